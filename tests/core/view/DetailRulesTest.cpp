/*
 * Tests four view rules: which field values become link targets, the copy commands built for a
 * record from its type, when the clipboard is cleared, and the labels of the options page's
 * show-column boxes. The copy and options tests build small vaults with the view_testing helpers.
 */
#include "ViewTestVault.h"

#include "core/view/ClipboardRules.h"
#include "core/view/CopyCommands.h"
#include "core/view/DetailLinks.h"
#include "core/view/OptionsLabels.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

using namespace view_testing;

TEST(DetailLinks, PrefixesAndEmailShapesBecomeTargets) {
    const struct {
        const char* value;
        const char* target; // null: not a link
    } cases[] = {
        {"https://intranet.example/login", "https://intranet.example/login"},
        {"  HTTP://Example.com  ", "HTTP://Example.com"},
        {"ftp://files.example", "ftp://files.example"},
        {"www.example.com.", "http://www.example.com"},
        {"WWW.example.com", "http://WWW.example.com"},
        {"mailto:a@b.example", "mailto:a@b.example"},
        {"alice@example.com", "mailto:alice@example.com"},
        {"alice@example.com.", "mailto:alice@example.com"},
        {"@example.com", nullptr},
        {"alice@", nullptr},
        {"alice @example.com", nullptr},
        {"alice@.com", nullptr},
        {"example.com", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const auto& c : cases) {
        const auto target = LinkTarget(c.value);
        if (c.target == nullptr)
            EXPECT_FALSE(target.has_value()) << c.value;
        else
            EXPECT_EQ(target.value_or("<none>"), c.target) << c.value;
    }
}

TEST(CopyCommands, LabelsUseTheTypesFieldNamesAndEnableNonEmptyValues) {
    CDatabaseObj db{"cofferly-copy-test", std::chrono::milliseconds(100)};
    CTypeItem* login = AddType(db, 1, "Web Login");
    // Ten field names map to commands 1 to 10, whose shortcuts run Ctrl+1 to Ctrl+9 and then
    // Ctrl+0.
    login->SetFieldNames({"User Name", "Password", "URL", "", "", "", "", "", "", "Date Mod"});
    CRecord* record = AddRecord(db, login, AddGroup(db, 1, "Shared"), "alice");
    record->SetField(1, "secret");
    login->SetMasks(0x0002);
    // Even with a custom title on field 1, the command label keeps the type's field name.
    record->SetCustomTitle(1, "PIN");

    const auto commands = CopyCommandsFor(record, db.GetTypes());
    // Twelve commands: group first, then the ten fields, then the note.
    ASSERT_EQ(commands.size(), 12u);
    EXPECT_EQ(commands[0].label, "Copy Group");
    EXPECT_TRUE(commands[0].enabled);
    EXPECT_EQ(commands[1].label, "Copy User Name...\tCtrl+1");
    EXPECT_EQ(commands[2].label, "Copy Password...\tCtrl+2");
    EXPECT_TRUE(commands[2].enabled);
    // The URL field and the note are empty, so their commands are disabled.
    EXPECT_FALSE(commands[3].enabled);
    EXPECT_EQ(commands[10].label, "Copy Date Mod...\tCtrl+0");
    EXPECT_EQ(commands[11].label, "Copy N&ote");
    EXPECT_FALSE(commands[11].enabled);
    // The masked password is copied as it is.
    EXPECT_EQ(CopyValue(*record, commands[2], "Shared"), "secret");
    EXPECT_EQ(CopyValue(*record, commands[0], "Shared"), "Shared");

    // Without a record, every command is disabled.
    for (const CopyCommand& command : CopyCommandsFor(nullptr, db.GetTypes()))
        EXPECT_FALSE(command.enabled) << command.label;
}

TEST(ClipboardRules, ClearOnlyWhatTheClientPutThere) {
    // ShouldClear is true only when the clipboard still holds exactly what was copied and the flag
    // is false; empty text is never cleared.
    EXPECT_TRUE(ClipboardRules::ShouldClear("secret", "secret", false));
    EXPECT_FALSE(ClipboardRules::ShouldClear("copied elsewhere", "secret", false));
    EXPECT_FALSE(ClipboardRules::ShouldClear("secret", "secret", true));
    EXPECT_FALSE(ClipboardRules::ShouldClear("", "", false));

    EXPECT_TRUE(ClipboardRules::ClearCommandEnabled("secret", false));
    EXPECT_FALSE(ClipboardRules::ClearCommandEnabled("secret", true));
    // With the flag set, ordinary text no longer enables the command, but this export text still
    // does.
    EXPECT_TRUE(ClipboardRules::ClearCommandEnabled("Cofferly cvx File -v3.0\r\n...", true));
    EXPECT_FALSE(ClipboardRules::ClearCommandEnabled("", false));
}

TEST(OptionsLabels, ShowColumnBoxesTakeTheTypesFieldNames) {
    CDatabaseObj db{"cofferly-options-test", std::chrono::milliseconds(100)};
    CTypeItem* login = AddType(db, 1, "Web Login");
    login->SetFieldNames({"User Name", "", "URL", "", "", "", "", "", "", "Changed"});

    // The wildcard type gets generic labels: the type column at 0, numbered columns from index 2,
    // and a bare "Date Mod" at 11.
    const auto general = OptionsLabels::ShowColumnLabels(CUID::Wildcard(), db.GetTypes());
    EXPECT_EQ(general[0], "Show Type Column");
    EXPECT_EQ(general[2], "Show Column 1");
    EXPECT_EQ(general[11], "Date Mod");
    EXPECT_EQ(general[13], "Show Attachment Column");

    // For a real type, index 1 is the group column, and named fields become "Show" plus the type's
    // field name.
    const auto typed = OptionsLabels::ShowColumnLabels(login->GetID(), db.GetTypes());
    EXPECT_EQ(typed[1], "Show Group Column");
    EXPECT_EQ(typed[2], "Show User Name");
    EXPECT_EQ(typed[3], "Show Column 2"); // a field without a name keeps its label
    EXPECT_EQ(typed[11], "Show Changed");
    EXPECT_EQ(typed[12], "Show Note Column");

    EXPECT_EQ(OptionsLabels::FontLabel("DejaVu Sans", 12), "DejaVu Sans - 12 pt size");
}

} // namespace
} // namespace cofferly
