/*
 * Shared scaffolding for the server tests. It builds request bodies the way the client writes
 * them, seals and opens vault values with the company key, parses JSON replies and sets up a
 * throwaway company. CompanyFixture owns a TempDir and opens a CVaultStore inside it. It then
 * initialises the company with kCompanyKey through CCompanyAdmin and adds three users, so each
 * test starts from a fresh store file. FormBody and MultipartBody both put the credentials from
 * Credentials ahead of any endpoint parameters. Seal and Open undo each other under the same key,
 * so tests can write values and compare decoded replies.
 */
#pragma once

#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/Encodings.h"
#include "core/crypto/ServiceCredentials.h"
#include "server/CCompanyAdmin.h"
#include "server/CVaultService.h"
#include "server/CVaultStore.h"

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cofferly::testing {

// MultipartBody and MultipartContentType both use this boundary, so the body's delimiters always
// match the boundary named in the content type.
inline constexpr const char* kBoundary = "_____________0xKbdsKBkUBIbYBYUbyBbBhTmLbOuNdArY";
// The fixture initialises the company with this key, and Seal, Open and Credentials use it by
// default; credentials carrying another key fail sign-in with auth 0.
inline constexpr const char* kCompanyKey = "Harbour Key 2024";
// The host name a self-hosted client fills in, which selects the self-hosted service key.
inline constexpr const char* kSelfHost = "127.0.0.1";
// The client address the service sees in the tests.
inline constexpr const char* kPeer = "192.0.2.10";

// A fresh directory, removed with everything in it.
class TempDir {
public:
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable string
    // passed through data(); if it fails, m_path stays empty.
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cofferly-server-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    // remove_all takes an error_code so the destructor never throws, and an empty path from a
    // failed mkdtemp is skipped.
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) {
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    // Copying is deleted so that only one object ever removes the directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The request bodies exactly as the client writes them.
inline std::string FormBody(const EncryptedCredentials& credentials, const std::string& params) {
    // params is appended directly after the credential fields, so callers pass it starting with
    // '&', as in "&RECORDID=...".
    return CredentialsText(credentials) + params;
}

// Every part sits between CRLF--boundary CRLF delimiters, and the three credential parts come
// before the extra pairs, in order; with no pairs the body ends after masterpwd's trailing
// delimiter.
inline std::string MultipartBody(const EncryptedCredentials& credentials, const Pairs& pairs) {
    const std::string delimiter = std::string("\r\n--") + kBoundary + "\r\n";
    const auto part = [](const std::string& name, const std::string& value) {
        // The header is followed by a bare double newline rather than CRLF, and the value is
        // appended raw, unescaped.
        return "Content-Disposition: form-data; name=\"" + name + "\"\n\n" + value;
    };
    std::string body = delimiter + part("user_name", credentials.userName) + delimiter +
                       part("pwd", credentials.password) + delimiter +
                       part("masterpwd", credentials.masterPassword) + delimiter;
    for (const auto& [name, value] : pairs) {
        body += part(name, value) + delimiter;
    }
    return body;
}

inline std::string MultipartContentType() {
    return std::string("multipart/form-data; boundary=") + kBoundary;
}

inline constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

// A vault value as the client's writer encodes it with the company key.
inline std::string Seal(const std::string& text) {
    // A fresh encrypter is keyed from kCompanyKey on each call, and the ciphertext is returned as
    // 0x-prefixed lower-case hex, the only form the service accepts for vault fields.
    CDBEncrypter encrypter;
    encrypter.SetKeyFromText(kCompanyKey);
    return Hex0xLower(encrypter.EncryptText(text));
}

// A value of a reply as the client's reader decodes it.
inline std::string Open(const std::string& base64) {
    // Replies carry vault fields as base64, so the text is decoded with DecodeFieldBase64 before
    // decryption; Open(Seal-then-stored "PIN") gives back "PIN".
    CDBEncrypter encrypter;
    encrypter.SetKeyFromText(kCompanyKey);
    return encrypter.DecryptText(DecodeFieldBase64(base64));
}

// read_json throws on malformed text, so a reply that is not JSON ends the test with an exception
// rather than a failed expectation.
inline boost::property_tree::ptree ParseJson(const std::string& text) {
    std::istringstream in(text);
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

// id is what CCompanyAdmin::AddUser returned, empty if adding failed; the tests also use it as the
// user's personal group id.
struct TestUser {
    std::string email;
    std::string password;
    std::string id;
};

// A company with key kCompanyKey and three users: alice may do everything,
// bob may only edit records, carol's account is disabled.
class CompanyFixture : public ::testing::Test {
protected:
    // The ASSERTs stop the test at once if the store cannot be opened or the company cannot be
    // initialised; the users are added only after Init has succeeded.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_store.Open((m_dir.Path() / "vault.sqlite").string(), error)) << error;
        CCompanyAdmin admin(m_store, HashStrength::Minimal);
        ASSERT_TRUE(admin.Init(kCompanyKey, error)) << error;
        m_alice = AddUser(admin, "alice@example.com", "alice-pw", {7, 7, 7, 63}, false);
        m_bob = AddUser(admin, "bob@example.com", "bob-pw", {0, 0, 2, 0}, false);
        m_carol = AddUser(admin, "carol@example.com", "carol-pw", {7, 7, 7, 63}, true);
    }

    // The four permissions go in order to group, type, record and data permission. A failed add is
    // only an EXPECT failure, so SetUp carries on and the returned id is empty.
    TestUser AddUser(CCompanyAdmin& admin, const std::string& email, const std::string& password,
                     std::array<int, 4> permissions, bool disabled) {
        UserRow user;
        user.userName = email;
        user.groupPermission = permissions[0];
        user.typePermission = permissions[1];
        user.recordPermission = permissions[2];
        user.dataPermission = permissions[3];
        user.accountDisabled = disabled;
        std::string error;
        const auto id = admin.AddUser(user, password, error);
        EXPECT_TRUE(id.has_value()) << error;
        return {email, password, id.value_or("")};
    }

    // The host is always kSelfHost, which selects the self-hosted service key; any companyKey
    // other than the default gives credentials that fail the company-key check.
    static EncryptedCredentials Credentials(const TestUser& user,
                                            const std::string& companyKey = kCompanyKey) {
        return EncryptCredentials(kSelfHost, user.email, user.password, companyKey);
    }

    TempDir m_dir;
    CVaultStore m_store;
    TestUser m_alice;
    TestUser m_bob;
    TestUser m_carol;
};

} // namespace cofferly::testing
