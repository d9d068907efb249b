#pragma once

#include "core/platform/LocaleInfo.h"
#include "core/platform/ScopedTempDir.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace cofferly::testing {

struct TestLocale {
    std::string name;
    std::string locPath; // empty when the system has the locale installed
};

// A German UTF-8 locale: the installed one, or one compiled once per test run from the
// system's locale sources into a temporary directory (used through LOCPATH). Nothing when
// neither is possible.
inline std::optional<TestLocale> GermanLocale() {
    static const std::optional<TestLocale> locale = []() -> std::optional<TestLocale> {
        const std::string name = "de_DE.UTF-8";
        if (CaptureLocaleNamed(name)) {
            return TestLocale{name, {}};
        }
        if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) {
            return std::nullopt;
        }
        static ScopedTempDir directory;
        const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                    (directory.Path() / name).string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1) {
            return std::nullopt;
        }
        ScopedEnv locPath("LOCPATH", directory.Path().c_str());
        if (!CaptureLocaleNamed(name)) {
            return std::nullopt;
        }
        return TestLocale{name, directory.Path().string()};
    }();
    return locale;
}

// Makes the locale reachable by name for one scope.
class ScopedLocalePath {
public:
    explicit ScopedLocalePath(const TestLocale& locale) {
        if (!locale.locPath.empty()) {
            m_env.emplace("LOCPATH", locale.locPath.c_str());
        }
    }

private:
    std::optional<ScopedEnv> m_env;
};

} // namespace cofferly::testing
