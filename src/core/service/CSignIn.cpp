/*
 * Connects the sign-in dialog's values to the connector. OpenFields loads stored values,
 * PrepareFields trims and checks them, and Attempt replaces the connector's settings as one
 * record, signs in, and stores the fields after a success. AuthorityFile falls back to the
 * connector's current authority file, so it must run before SetSettings replaces that record.
 */
#include "core/service/CSignIn.h"

#include "core/crypto/SecureWipe.h"
#include "core/service/CDBConnector.h"
#include "core/service/ServiceEndpoints.h"

namespace cofferly {

namespace {

// Strips white space at both ends. For "  bob \n", first is 2 and last is 4, giving substr(2, 3)
// == "bob". An empty or all-white-space text has no non-space character and is cleared.
void Trim(std::string& text) {
    static constexpr const char* kWhiteSpace = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    text = text.substr(first, last - first + 1);
}

} // namespace

std::string CSignIn::AuthorityFile(const SignInFields& fields) const {
    // A file set on the connection beforehand (a tool's option) holds when the dialog names none.
    return fields.caFile.empty() ? m_connector->GetSettings().caFile : fields.caFile;
}

CSignIn::CSignIn(std::shared_ptr<CDBConnector> connector, CSignInStore store)
    : m_connector(std::move(connector)), m_store(std::move(store)) {}

SignInFields CSignIn::OpenFields() {
    SignInFields fields;
    // Only when the store opened; the connector then gets a fresh record in which every other
    // setting is at its default.
    if (m_store.Load(fields)) {
        ConnectionSettings settings;
        settings.selfHostedHostName = fields.selfHostedHostName;
        settings.caFile = AuthorityFile(fields);
        m_connector->SetSettings(std::move(settings));
    }
    // Applies whether or not Load succeeded, and also when the stored host name was empty.
    if (fields.hostName.empty())
        fields.hostName = kDefaultHostName;
    return fields;
}

bool CSignIn::PrepareFields(SignInFields& fields) {
    Trim(fields.hostName);
    Trim(fields.userName);
    Trim(fields.password);
    Trim(fields.masterPassword);
    if (fields.userName.empty())
        return false;
    // The self-hosted host name is not trimmed before it replaces the host name.
    if (!fields.selfHostedHostName.empty())
        fields.hostName = fields.selfHostedHostName;
    return true;
}

int CSignIn::Attempt(const SignInFields& fields) {
    ConnectionSettings settings;
    settings.hostName = fields.hostName;
    settings.selfHostedHostName = fields.selfHostedHostName;
    settings.userName = fields.userName;
    settings.password = fields.password;
    settings.masterPassword = fields.masterPassword;
    settings.port = fields.port;
    // Reads the connector's previous settings, which SetSettings on the next line replaces.
    settings.caFile = AuthorityFile(fields);
    m_connector->SetSettings(std::move(settings));

    // The store is written only for kStatusSuccess; every other code is returned unchanged for
    // StatusMessage.
    const int status = m_connector->LoginAuth();
    // A registry that cannot be written is ignored: the sign-in stands.
    if (status == kStatusSuccess)
        m_store.Save(fields);
    return status;
}

std::string CSignIn::StatusMessage(int status) {
    switch (status) {
    case kStatusSuccess:
        return {};
    case kStatusWrongCompanyKey:
        return "Invalid Master Password.";
    case kStatusWrongUserOrPassword:
        return "Invalid login credentials.";
    case kStatusAccountDisabled:
        return "Account disabled.";
    case kStatusBlankCredentials:
        return "Blank Credentials.";
    // Any code not listed here, transport failures included, shows the connection message.
    default:
        return "Cannot connect to database.";
    }
}

std::string CSignIn::ResetPasswordUrl() const {
    ConnectionSettings settings = m_connector->GetSettings();
    std::string url(kServiceScheme);
    url += settings.EffectiveHost();
    url += kResetPasswordPath;
    // The URL holds only the scheme, host and path, so the secrets in the local copy are wiped
    // before it is returned.
    SecureWipe(settings.password);
    SecureWipe(settings.masterPassword);
    return url;
}

} // namespace cofferly
