#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace cofferly {

// The per-user preference columns of APPPREFTABLE, in the order the preference
// reply lists them, with the values a user starts with.
struct PreferenceColumn {
    enum class Kind { Integer, Text, Identifier, Binary };
    std::string_view name;
    Kind kind;
    long long defaultNumber;
    std::string_view defaultText;
    // Longest accepted text; binary values are capped by kMaxPreferenceBinary.
    std::size_t maxLength;
    // Company-controlled values a client may read but not write.
    bool readOnly;
};

inline constexpr std::size_t kMaxPreferenceBinary = 4096;

// A tip preference with both of its halves non-zero.
inline constexpr long long kBothTipsShown = 0x00010001;

inline constexpr std::array<PreferenceColumn, 39> kPreferenceColumns{{
    {"CURRENTTYPE", PreferenceColumn::Kind::Identifier, 0, "", 16, false},
    {"CURRENTCATEGORY", PreferenceColumn::Kind::Identifier, 0, "", 16, false},
    {"WINDOWPOS", PreferenceColumn::Kind::Text, 0, "", 260, false},
    {"SORTINFO", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"SHOWDETAILPANE", PreferenceColumn::Kind::Integer, 1, "", 0, false},
    {"DETAILPANEWIDTH", PreferenceColumn::Kind::Integer, 250, "", 0, false},
    {"AUTOLOCK", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTHEIGHT", PreferenceColumn::Kind::Integer, 9, "", 0, false},
    {"FONTWIDTH", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTESCAPEMENT", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTORIENTATION", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTWEIGHT", PreferenceColumn::Kind::Integer, 400, "", 0, false},
    {"FONTITALIC", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTUNDERLINE", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTSTRIKEOUT", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTCHARSET", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTOUTPRECISION", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTCLIPPRECISION", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTQUALITY", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTPITCHANDFAMILY", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"FONTNAME", PreferenceColumn::Kind::Text, 0, "Sans", 32, false},
    {"ROWCOLOR", PreferenceColumn::Kind::Integer, 0xFFFFFF, "", 0, false},
    {"SLEEPMINUTES", PreferenceColumn::Kind::Integer, 60, "", 0, false},
    {"MAXSLEEPMINUTES", PreferenceColumn::Kind::Integer, 60, "", 0, true},
    {"PWDGENFLAG", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"CSAESENSITIVESEARCH", PreferenceColumn::Kind::Integer, 0, "", 0, true},
    {"WHOLEWORDSEARCH", PreferenceColumn::Kind::Integer, 0, "", 0, true},
    {"HINTQNO", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"HINTQANSWER", PreferenceColumn::Kind::Binary, 0, "", 0, false},
    {"HINTQUESTION", PreferenceColumn::Kind::Binary, 0, "", 0, false},
    {"LASTVIEW", PreferenceColumn::Kind::Integer, 1, "", 0, false},
    {"AUTOSUBMIT", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"SEARCHCOLUMN", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"CLEARCLIPBOARDONEXIT", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"CLEARCLIPBOARDTIMER", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"MINIMISETOSYSTRAY", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    {"LOGINATTEMPTCOUNT", PreferenceColumn::Kind::Integer, 0, "", 0, false},
    // Each half (low 16 bits, high 16 bits) shows one tip until the user turns it off, so a
    // new user sees all four.
    {"EXPORTIMPORTTIP", PreferenceColumn::Kind::Integer, kBothTipsShown, "", 0, false},
    {"BACKUPRESTORETIP", PreferenceColumn::Kind::Integer, kBothTipsShown, "", 0, false},
}};

inline constexpr int kColumnCount = 14;

} // namespace cofferly
