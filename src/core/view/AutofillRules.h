#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cofferly {

class CRecord;

// Which record the "Auto Fill" command fills into a web page, and which page elements take its
// values. The browser that shows the page is driven elsewhere; these rules hold for any browser.
namespace autofill {

inline constexpr std::string_view kWebLoginTypeID = "0000000000000012";
inline constexpr std::string_view kFailed = "Autofill failed";

// Compared with the "name" attribute of the page's inputs and forms, letter case ignored, as
// whole strings; earlier entries do not win over later ones, the first element that matches
// any entry does. Entries that differ only in letter case are kept as the lists were issued.
inline constexpr std::array<std::string_view, 50> kUserNameInputNames = {
    "txtLogin",
    "user",
    "username",
    "userid",
    "email",
    "emailid",
    "emailaddress",
    "email_address",
    "email_login",
    "emaillogin",
    "login_email",
    "loginemail",
    "login",
    "login_id",
    "loginid",
    "loginname",
    "login_name",
    "name",
    "_name",
    "txtemail",
    "navbar_username",
    "vb_login_username",
    "MyAccountLogin1:txtUser",
    "wireless_num",
    "vname",
    "ssn",
    "customer_id",
    "customerid",
    "customer",
    "id",
    "account",
    "accountname",
    "accountid",
    "account_name",
    "account_id",
    "accountnumber",
    "account_number",
    "txtMSISDN",
    "uid",
    "usr_name",
    "SignonAccountNumber",
    "entered_account_number",
    "Userid",
    "user_id",
    "UserNameTextbox",
    "theAccountName",
    "username_l",
    "_ctl0:EmailAddress",
    "_ctl0_EmailAddress",
    "tmp_account_number",
};

inline constexpr std::array<std::string_view, 28> kPasswordInputNames = {
    "passwd",
    "password",
    "pass",
    "txtPassword",
    "_password",
    "pword",
    "pwd",
    "pwdpassword",
    "navbar_password",
    "vb_login_password",
    "MyAccountLogin1:txtPwd",
    "passcode",
    "password1",
    "login_password",
    "login_pword",
    "login_pass",
    "usr_password",
    "SignonPassword",
    "rr_password",
    "Pword",
    "user_password",
    "UserPasswordTextbox",
    "theAccountPW",
    "password_l",
    "_ctl0:Password",
    "_ctl0_Password",
    "tmp_pin",
    "UserPassword",
};

inline constexpr std::array<std::string_view, 4> kLoginFormNames = {"loginform", "f1", "login_form",
                                                                    "gaia_loginform"};

// Only records of the built-in web-login type qualify.
bool IsAutofillRecord(const CRecord& record);

// What a qualifying record gives the page: field 2, field 3 and field 4, unmasked.
struct Credentials {
    std::string userName;
    std::string password;
    std::string address;

    Credentials() = default;
    Credentials(const Credentials&) = delete;
    Credentials& operator=(const Credentials&) = delete;
    // The password and the user name are zeroed before their memory is given back.
    ~Credentials();
};

// Empty address, user name and password for a record that does not qualify.
void ReadCredentials(const CRecord& record, Credentials& credentials);

// The address the browser opens: surrounding spaces trimmed, "http://" put in front of an
// address without a scheme. Only http and https pages are filled: nothing for any other scheme
// (a file, a script or a data address would receive the password without a site behind it),
// for an empty address and for one holding control characters.
std::optional<std::string> PageAddress(std::string_view address);

// The position of the first name that equals one of the list's entries (letter case ignored);
// nothing when none does.
std::optional<std::size_t> FirstMatching(std::span<const std::string> names,
                                         std::span<const std::string_view> list);

} // namespace autofill
} // namespace cofferly
