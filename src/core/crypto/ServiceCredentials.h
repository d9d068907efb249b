#pragma once

#include <string>
#include <string_view>

namespace cofferly {

// Fixed key texts of the web service. Only the first 16 characters of either become the key.
inline constexpr std::string_view kHostedServiceKeyText = "Lanternfish quay, harbour 9, Morrowby. ";
inline constexpr std::string_view kSelfHostedServiceKeyText = "hG7v!Rw2#pLq9&Zm4";

// The service key text for the connection's self-hosted host name as it is right now: the
// self-hosted key when that name is not empty, else the hosted one. Values stored under one key
// (the remembered master password) cannot be read under the other.
std::string_view ServiceKeyText(std::string_view selfHostedHostName);

// The three credentials, each encrypted with the service key and written with HexUpper; an empty
// value gives an empty text. Multipart requests send them as the parts "user_name", "pwd" and
// "masterpwd".
struct EncryptedCredentials {
    std::string userName;
    std::string password;
    std::string masterPassword;
};

EncryptedCredentials EncryptCredentials(std::string_view selfHostedHostName,
                                        std::string_view userName, std::string_view password,
                                        std::string_view masterPassword);

// "user_name=" + user name + "&pwd=" + password + "&masterpwd=" + master password, the start of
// every form request body. Hex digits need no URL escaping.
std::string CredentialsText(const EncryptedCredentials& credentials);

} // namespace cofferly
