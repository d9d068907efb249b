/*
 * Checks CDBEncrypter, which enciphers text with a 16-byte key made from the first 16 characters
 * of a key text, space-padded when shorter, after zero-padding the text to whole 16-byte blocks.
 * Cipher texts are compared with fixed hex strings and then decrypted back. Further tests cover
 * cut, wrongly keyed and unkeyed input, how ServiceKeyText picks a key text from the host name,
 * and how EncryptCredentials and CredentialsText carry three encrypted values. The last test
 * builds an encrypter in raw storage to confirm that destruction leaves no key bytes behind.
 */
#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/ServiceCredentials.h"

#include "core/crypto/TestHex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace cofferly {
namespace {

using test::Bytes;
using test::FromHex;
using test::ToHex;

// Expected cipher texts come from `openssl enc -aes-128-ecb -nopad -K <key>` over the text
// zero-padded to a multiple of 16 bytes. Hosted service key: "Lanternfish quay" (its first 16
// characters); self-hosted: "hG7v!Rw2#pLq9&Zm"; vault key for "abc": "abc" and 13 spaces.
constexpr const char* kAliceHosted =
    "BD6860D2A71D6ABA56DBAE13C4598BBBC784396DD6365DE8408E7DF854C17FC9";
constexpr const char* kSecretHosted = "B99CB3A2B929F0EC7D7A2D18B92C49E1";
constexpr const char* kCompanyKeyHosted = "5F2146AD1C5FF26B457C076A6B1CD4C2";
constexpr const char* kAliceSelfHosted =
    "7637FDA14E56EEAACA6E27F204243106A2CAA8B4E08FC5F68BB7AB3426805BC8";
// Lowercase, unlike the others, because it is compared with ToHex and with Hex0xLower output, and
// both write lowercase digits.
constexpr const char* kSwordfishUnderAbc = "52d91b1ff972fd4f5d12c71e17a4960b";

TEST(CDBEncrypterTest, TextKeysMatchOpenSsl) {
    CDBEncrypter hosted(kHostedServiceKeyText);
    EXPECT_EQ(HexUpper(hosted.EncryptText("alice@example.com")), kAliceHosted);
    CDBEncrypter selfHosted(kSelfHostedServiceKeyText);
    EXPECT_EQ(HexUpper(selfHosted.EncryptText("alice@example.com")), kAliceSelfHosted);

    CDBEncrypter vault;
    ASSERT_TRUE(vault.SetKeyFromText("abc"));
    EXPECT_EQ(Hex0xLower(vault.EncryptText("Swordfish")), std::string("0x") + kSwordfishUnderAbc);
    ASSERT_TRUE(vault.SetKeyFromText("abc             "));
    // Getting the same cipher text as under "abc" shows that a short key text is padded with
    // spaces to 16 characters.
    EXPECT_EQ(ToHex(vault.EncryptText("Swordfish")), kSwordfishUnderAbc);
}

// "master password one" and "master password two" share their first 16 characters, "master
// password " with its trailing space, so they key alike. "master passwor" has only 14 and is
// padded to "master passwor  ", which differs from them at positions 14 and 15.
TEST(CDBEncrypterTest, OnlyFirstSixteenCharactersOfKeyTextCount) {
    CDBEncrypter a("master password one");
    CDBEncrypter b("master password two");
    CDBEncrypter c("master passwor");
    EXPECT_EQ(a.EncryptText("value"), b.EncryptText("value"));
    EXPECT_NE(a.EncryptText("value"), c.EncryptText("value"));

    // An empty key text means 16 spaces.
    CDBEncrypter empty;
    ASSERT_TRUE(empty.SetKeyFromText(""));
    CDBEncrypter spaces("                ");
    EXPECT_EQ(empty.EncryptText("value"), spaces.EncryptText("value"));
}

// Each length rounds up to a multiple of 16 and zero stays zero: 1 and 5 give 16, 17 gives 32,
// 4095 gives 4096. The round trip returns the text because 'x' is never a zero byte, so the
// decrypted text ends where the padding starts.
TEST(CDBEncrypterTest, LengthRoundsUpToWholeBlocks) {
    CDBEncrypter encrypter(kHostedServiceKeyText);
    const struct {
        std::size_t length;
        std::size_t encrypted;
    } cases[] = {{0, 0}, {1, 16}, {5, 16}, {16, 16}, {17, 32}, {32, 32}, {4095, 4096}};
    for (const auto& c : cases) {
        const std::string text(c.length, 'x');
        const auto encrypted = encrypter.EncryptText(text);
        EXPECT_EQ(encrypted.size(), c.encrypted) << c.length;
        EXPECT_EQ(HexUpper(encrypted).size(), 2 * c.encrypted);
        EXPECT_EQ(encrypter.DecryptText(encrypted), text);
    }
}

// The last character is set to 'E' so that a text encrypted only in part would lose it and fail
// the comparison. 4097 rounds up to 4112 bytes, and 10000, already a whole number of blocks, stays
// 10000.
TEST(CDBEncrypterTest, TextsBeyondOldWorkAreaAreEncryptedWhole) {
    CDBEncrypter encrypter("key");
    for (const std::size_t length : {4096u, 4097u, 10000u}) {
        std::string text(length, 'n');
        text.back() = 'E';
        const auto encrypted = encrypter.EncryptText(text);
        EXPECT_EQ(encrypted.size(), (length + 15) / 16 * 16);
        EXPECT_EQ(encrypter.DecryptText(encrypted), text);
    }
}

TEST(CDBEncrypterTest, ReceivedValueDecodesAndDecrypts) {
    CDBEncrypter vault("abc");
    // The server's Base64 of the cipher text above, wrapped as it may arrive.
    EXPECT_EQ(vault.DecryptText(DecodeFieldBase64("UtkbH/ly/U9d\r\nEsceF6SWCw==")), "Swordfish");
    // A 16-character value fills its block; there is no zero byte to end it.
    const auto full = vault.EncryptText("0123456789abcdef");
    EXPECT_EQ(vault.DecryptText(full), "0123456789abcdef");
    // DecryptBytes returns the whole block, all 16 bytes, while DecryptText turns the same bytes
    // into the 16-character text.
    EXPECT_EQ(vault.DecryptBytes(full).size(), 16u);
    // Empty values travel as "0x" and come back empty.
    EXPECT_EQ(Hex0xLower(vault.EncryptText("")), "0x");
    // An empty field decodes to no bytes, and those decrypt to an empty text.
    EXPECT_EQ(vault.DecryptText(DecodeFieldBase64("")), "");
}

TEST(CDBEncrypterTest, UndecryptableValuesReadAsEmptyText) {
    CDBEncrypter vault("abc");
    const auto encrypted = FromHex(kSwordfishUnderAbc);
    const std::vector<unsigned char> cut(encrypted.begin(), encrypted.end() - 1);
    // 15 bytes are not a whole block, so DecryptText yields empty text and DecryptBytes yields 15
    // zero bytes, keeping the length but none of the content.
    EXPECT_EQ(vault.DecryptText(cut), "");
    EXPECT_EQ(vault.DecryptBytes(cut), SecureBytes(15, 0));

    // Under the wrong master password the bytes decrypt, but not to the value.
    CDBEncrypter other("abd");
    // "abd" and "abc" pad to 16-character keys that differ in a single byte, which is enough to
    // change the decrypted text.
    EXPECT_NE(other.DecryptText(encrypted), "Swordfish");

    // Not keyed: encryption gives zero bytes of the rounded length, decryption nothing.
    CDBEncrypter unkeyed;
    // "hello" rounds up to one block, which an unkeyed encrypter fills with zeros.
    EXPECT_EQ(unkeyed.EncryptText("hello"), std::vector<unsigned char>(16, 0));
    EXPECT_EQ(unkeyed.DecryptText(encrypted), "");
}

// The empty host selects the hosted key text and a named host the self-hosted one. The test of
// stored master passwords shows that a second named host gets the same key.
TEST(CDBEncrypterTest, CredentialsTextCarriesThreeEncryptedValues) {
    EXPECT_EQ(ServiceKeyText(""), kHostedServiceKeyText);
    EXPECT_EQ(ServiceKeyText("vault.example.org"), kSelfHostedServiceKeyText);

    // CredentialsText joins user_name, pwd and masterpwd in that order, with uppercase hex.
    // "secret" fills one block, and the 16-character master password fills exactly one, so each
    // gives 32 digits.
    EXPECT_EQ(
        CredentialsText(EncryptCredentials("", "alice@example.com", "secret", "Company Key 2024")),
        std::string("user_name=") + kAliceHosted + "&pwd=" + kSecretHosted +
            "&masterpwd=" + kCompanyKeyHosted);

    const auto selfHosted = EncryptCredentials("vault.example.org", "alice@example.com", "", "");
    EXPECT_EQ(selfHosted.userName, kAliceSelfHosted);
    // Empty values give empty fields rather than "0x", and userName already holds the hex text.
    EXPECT_EQ(CredentialsText(selfHosted),
              std::string("user_name=") + kAliceSelfHosted + "&pwd=&masterpwd=");

    EXPECT_EQ(CredentialsText(EncryptCredentials("", "", "secret", "")),
              std::string("user_name=&pwd=") + kSecretHosted + "&masterpwd=");
}

// A master password stored under the self-hosted key cannot be read under the hosted one, yet a
// reader with a different named host reads it.
TEST(CDBEncrypterTest, MasterPasswordStoredUnderOtherServiceKeyIsUnusable) {
    CDBEncrypter writer(ServiceKeyText("vault.example.org"));
    const auto stored = writer.EncryptText("Company Key 2024");
    CDBEncrypter reader(ServiceKeyText(""));
    EXPECT_NE(reader.DecryptText(stored), "Company Key 2024");
    CDBEncrypter sameReader(ServiceKeyText("another.host"));
    EXPECT_EQ(sameReader.DecryptText(stored), "Company Key 2024");
}

TEST(CDBEncrypterTest, DestructionWipesKeySchedule) {
    // Placement new into aligned local storage keeps the object's bytes readable after the
    // destructor runs, since the memory itself is never freed.
    alignas(CDBEncrypter) unsigned char storage[sizeof(CDBEncrypter)];
    auto* encrypter = new (storage) CDBEncrypter("QQQQQQQQQQQQQQQQ");
    const unsigned char keyWord[4] = {'Q', 'Q', 'Q', 'Q'};
    // Scans every 4-byte window of the storage for four 'Q' bytes, which the all-'Q' key text puts
    // there while the encrypter lives.
    const auto contains = [&] {
        for (std::size_t i = 0; i + sizeof keyWord <= sizeof storage; ++i) {
            if (std::memcmp(storage + i, keyWord, sizeof keyWord) == 0) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(contains());
    encrypter->~CDBEncrypter();
    EXPECT_FALSE(contains());
}

} // namespace
} // namespace cofferly
