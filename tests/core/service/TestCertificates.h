#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>

namespace cofferly::test {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// A key and the certificate made for it.
struct TestCertificate {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key;
    std::unique_ptr<X509, CertificateDeleter> certificate;
};

// A self-signed authority that can sign server certificates.
TestCertificate MakeAuthority(const std::string& commonName);

// A server certificate signed by authority for the given subject alternative names (as in
// "IP:127.0.0.1,DNS:localhost"), valid from validFromDays to validToDays counted from now
// (negative days lie in the past).
TestCertificate MakeServerCertificate(const TestCertificate& authority, const std::string& altNames,
                                      long validFromDays = -1, long validToDays = 30);

bool WritePem(const std::filesystem::path& path, X509* certificate);

} // namespace cofferly::test
