/*
 * Builds throwaway OpenSSL certificates for tests: a self-signed authority, server certificates
 * signed by it, and a PEM file holding one certificate. NewCertificate fills in what both kinds
 * share: a fresh P-256 key, a serial, a validity window counted in days from now, the public key
 * and a common name. MakeAuthority and MakeServerCertificate then set the issuer, add extensions
 * through AddExtension and sign with the authority's key. Extensions must be in place before
 * X509_sign, because the signature covers them.
 */
#include "core/service/TestCertificates.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>

namespace cofferly::test {

namespace {

constexpr long kSecondsPerDay = 24L * 60 * 60;

// Pre-incremented before use, so the first certificate gets serial 1001. Being atomic, it never
// hands the same serial to two certificates in one process.
std::atomic<long> g_serial{1000};

bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Passing the issuer and the subject lets values such as "hash" and "keyid" find the key they
    // derive from. The context has no configuration database, so only inline values like the ones
    // used here work.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    // Null when the value text does not parse for nid; the certificate then lacks that extension
    // and the caller gets false.
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) {
        return false;
    }
    // X509_add_ext adds a copy at the end (-1), so the local extension is freed whether or not
    // adding worked.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

TestCertificate NewCertificate(const std::string& commonName, long validFromDays,
                               long validToDays) {
    TestCertificate made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.certificate.reset(X509_new());
    X509* certificate = made.certificate.get();
    // Version value 2 means X.509 v3, the version that can carry extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++g_serial);
    // Offsets are in seconds from now; validFromDays -1 puts notBefore 86400 seconds in the past,
    // so the certificate is already valid when used.
    X509_gmtime_adj(X509_getm_notBefore(certificate), validFromDays * kSecondsPerDay);
    X509_gmtime_adj(X509_getm_notAfter(certificate), validToDays * kSecondsPerDay);
    X509_set_pubkey(certificate, made.key.get());
    // Length -1 takes the name up to its terminating null; loc -1 with set 0 appends a new entry.
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    return made;
}

} // namespace

TestCertificate MakeAuthority(const std::string& commonName) {
    TestCertificate authority = NewCertificate(commonName, -1, 365);
    X509* certificate = authority.certificate.get();
    // Self-signed: the issuer name is the subject name, and the certificate passes itself as the
    // issuer to AddExtension.
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
    AddExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    // "hash" derives the identifier from the public key, and a server certificate's "keyid"
    // authority identifier copies it.
    AddExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    X509_sign(certificate, authority.key.get(), EVP_sha256());
    return authority;
}

TestCertificate MakeServerCertificate(const TestCertificate& authority, const std::string& altNames,
                                      long validFromDays, long validToDays) {
    TestCertificate server = NewCertificate("Cofferly test server", validFromDays, validToDays);
    X509* certificate = server.certificate.get();
    X509* issuer = authority.certificate.get();
    // The issuer name is copied from the authority's subject so the two can be matched when a
    // chain is built.
    X509_set_issuer_name(certificate, X509_get_subject_name(issuer));
    AddExtension(certificate, issuer, NID_basic_constraints, "CA:FALSE");
    AddExtension(certificate, issuer, NID_key_usage, "critical,digitalSignature");
    AddExtension(certificate, issuer, NID_ext_key_usage, "serverAuth");
    AddExtension(certificate, issuer, NID_subject_alt_name, altNames.c_str());
    AddExtension(certificate, issuer, NID_authority_key_identifier, "keyid");
    // Signed with the authority's key, not the server's own key.
    X509_sign(certificate, authority.key.get(), EVP_sha256());
    return server;
}

bool WritePem(const std::filesystem::path& path, X509* certificate) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = PEM_write_X509(file, certificate) == 1;
    // Once the file is open, fclose runs even after a failed write; the result is true only when
    // both the write and the close succeeded.
    return std::fclose(file) == 0 && written;
}

} // namespace cofferly::test
