/*
 * Encrypts a user's three credentials with the web service key and formats them as the form fields
 * that begin each request. The key text is chosen on every call from the self-hosted host name, so
 * changing that name changes the key used by later requests.
 */
#include "core/crypto/ServiceCredentials.h"

#include "core/crypto/CDBEncrypter.h"

namespace cofferly {

std::string_view ServiceKeyText(std::string_view selfHostedHostName) {
    return selfHostedHostName.empty() ? kHostedServiceKeyText : kSelfHostedServiceKeyText;
}

EncryptedCredentials EncryptCredentials(std::string_view selfHostedHostName,
                                        std::string_view userName, std::string_view password,
                                        std::string_view masterPassword) {
    CDBEncrypter encrypter(ServiceKeyText(selfHostedHostName));
    // One encrypter serves all three values; each value is encrypted on its own and then written
    // as upper-case hex.
    return EncryptedCredentials{HexUpper(encrypter.EncryptText(userName)),
                                HexUpper(encrypter.EncryptText(password)),
                                HexUpper(encrypter.EncryptText(masterPassword))};
}

std::string CredentialsText(const EncryptedCredentials& credentials) {
    return "user_name=" + credentials.userName + "&pwd=" + credentials.password +
           "&masterpwd=" + credentials.masterPassword;
}

} // namespace cofferly
