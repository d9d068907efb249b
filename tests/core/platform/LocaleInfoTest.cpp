/*
 * Tests LocaleInfo, which derives a date-order code, a decimal separator and a date separator from
 * a locale's date format and radix. LocaleInfoFromFormats is checked on raw format strings.
 * CaptureLocaleNamed and CaptureLocale are checked on real locales, including a German one that
 * may be compiled at run time, and the process-wide locale must be left as it was.
 */
#include "core/platform/LocaleInfo.h"

#include "core/platform/ScopedTempDir.h"
#include "core/platform/TestLocales.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// glibc keeps the search list it builds from LOCPATH when loading a locale, which the
// German locale compiled for these tests relies on; the leak checker is told to expect it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__argz_add_sep\n";
}

namespace cofferly {
namespace {

using testing::ScopedEnv;

// Fields are compared one by one so that a mismatch shows which field differs, tagged with the
// label.
void ExpectInfo(const LocaleInfo& actual, const LocaleInfo& expected, const std::string& label) {
    EXPECT_EQ(actual.dateOrder, expected.dateOrder) << label;
    EXPECT_EQ(actual.decimalSeparator, expected.decimalSeparator) << label;
    EXPECT_EQ(actual.dateSeparator, expected.dateSeparator) << label;
}

TEST(LocaleInfoTest, ReadsOrderAndSeparatorsFromTheFormats) {
    struct Case {
        std::string dateFormat;
        std::string radix;
        bool utf8;
        LocaleInfo expected;
    };
    // In these cases order 0 is month-day-year, 1 is day-month-year and 2 is year-month-day. %D
    // and %F count as their expansions, flags such as '-' and 'E' are skipped, and the separator
    // is the first character after a field. With no separator, '/' is used. With utf8 false, a
    // lone byte 0xB7 gives '.', while an empty or cut-off format gives kDefaultLocaleInfo.
    const Case cases[] = {
        {"%m/%d/%y", ".", false, {0, '.', '/'}},
        {"%d.%m.%Y", ",", true, {1, ',', '.'}},
        {"%Y-%m-%d", ",", true, {2, ',', '-'}},
        {"%D", ".", false, {0, '.', '/'}},
        {"%F", ".", false, {2, '.', '-'}},
        {"%e/%m/%Y", ".", false, {1, '.', '/'}},
        {"%-d/%-m/%Y", ".", false, {1, '.', '/'}},
        {"%d-%b-%Y", ".", false, {1, '.', '-'}},
        {"%Ey/%m/%d", ".", false, {2, '.', '/'}},
        {"%Y. %m. %d.", ",", true, {2, ',', '.'}},
        // A separator or radix outside Windows-1252 falls back to the C locale's.
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "\xD9\xAB", true, {2, '.', '/'}},
        // A middle dot exists in Windows-1252 and is kept.
        {"%d/%m/%Y", "\xC2\xB7", true, {1, '\xB7', '/'}},
        {"%d/%m/%Y", "\xB7", false, {1, '.', '/'}},
        {"", "", false, kDefaultLocaleInfo},
        {"%d%m%Y", ".", false, {1, '.', '/'}},
        {"%", ".", false, kDefaultLocaleInfo},
    };
    for (const Case& c : cases) {
        // The date format labels each failure.
        ExpectInfo(LocaleInfoFromFormats(c.dateFormat, c.radix, c.utf8), c.expected, c.dateFormat);
    }
}

TEST(LocaleInfoTest, CapturesNamedLocalesWithoutTouchingTheGlobalOne) {
    // The global locale is recorded first so the test can show that capturing never switches it.
    const std::string globalBefore = std::setlocale(LC_ALL, nullptr);
    const auto c = CaptureLocaleNamed("C");
    ASSERT_TRUE(c.has_value());
    ExpectInfo(*c, {0, '.', '/'}, "C");
    // An unknown locale name gives no value at all rather than defaults.
    EXPECT_FALSE(CaptureLocaleNamed("xx_NOWHERE.UTF-8").has_value());
    {
        ScopedEnv lcAll("LC_ALL", "xx_NOWHERE.UTF-8");
        // CaptureLocale takes the user locale from the environment, and both an unknown name and
        // plain "C" give kDefaultLocaleInfo.
        ExpectInfo(CaptureLocale(), kDefaultLocaleInfo, "missing user locale");
    }
    {
        ScopedEnv lcAll("LC_ALL", "C");
        ExpectInfo(CaptureLocale(), kDefaultLocaleInfo, "user locale C");
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), globalBefore);
}

TEST(LocaleInfoTest, CapturesAGermanLocale) {
    const auto german = testing::GermanLocale();
    if (!german) {
        GTEST_SKIP() << "no German locale installed or buildable";
    }
    // LOCPATH is set only when the locale was compiled into a temporary folder.
    testing::ScopedLocalePath locPath(*german);
    const auto info = CaptureLocaleNamed(german->name);
    ASSERT_TRUE(info.has_value());
    // German formats give day-month-year order, ',' as the decimal separator and '.' between date
    // fields.
    ExpectInfo(*info, {1, ',', '.'}, german->name);
    ScopedEnv lcAll("LC_ALL", german->name.c_str());
    ExpectInfo(CaptureLocale(), {1, ',', '.'}, "user locale " + german->name);
}

} // namespace
} // namespace cofferly
