/*
 * Turns the export password dialog's two entries into a message number and an accepted password
 * into its key schedule, cutting each entry to the length its edit box allows first.
 */
#include "core/exchange/ExportPassword.h"

#include "core/exchange/CBlowfish.h"
#include "core/exchange/ExchangeUi.h"
#include "core/password/PasswordPolicy.h"

namespace cofferly {

unsigned CheckExportPassword(std::string_view password, std::string_view confirm) {
    password = password.substr(0, kMaxExchangePasswordLength);
    confirm = confirm.substr(0, kMaxExchangePasswordLength);
    // The policy check answers with refusal text; it is empty when the entries are accepted.
    const std::string_view refusal = CheckExportPasswordEntries(password, confirm);
    if (refusal.empty())
        return 0;
    // Only the mismatch text maps to the mismatch message; every other refusal is reported as too
    // weak.
    return refusal == kPasswordMismatchMessage ? exchange_msg::kPasswordMismatch
                                               : exchange_msg::kPasswordTooWeak;
}

std::unique_ptr<CBlowfish> MakeExchangeKey(std::string_view password) {
    password = password.substr(0, kMaxExchangePasswordLength);
    if (password.empty())
        return nullptr;
    return std::make_unique<CBlowfish>(password);
}

} // namespace cofferly
