/*
 * Tests the group editor from the Edit Groups list: a CUiScript answers the list and define-group
 * dialogs, the answering prompt records every message shown, and afterwards the test checks the
 * vault and, signed in again as bob, that the new group reached him. MemberRow finds a user's row
 * in the member tree by the name in column 0.
 */
#include "EditorsFixture.h"

#include "core/editors/CGroupEditor.h"
#include "core/model/Permissions.h"

#include <QTreeWidget>

namespace cofferly::guitest {
namespace {

class GroupEditorTest : public EditorsFixture {};

// Null when the user has no row or the dialog has no member list.
QTreeWidgetItem* MemberRow(QWidget* dialog, const QString& userName) {
    auto* users = Child<QTreeWidget>(dialog, "memberList");
    for (int row = 0; users && row < users->topLevelItemCount(); ++row) {
        if (users->topLevelItem(row)->text(0) == userName)
            return users->topLevelItem(row);
    }
    return nullptr;
}

// A new group with bob ticked is stored and bob sees it; the reserved prefix is refused; the
// own personal group can be neither edited, duplicated nor deleted; Duplicate proposes a copy.
TEST_F(GroupEditorTest, NewGroupForBobReservedPrefixPersonalGroupAndDuplicate) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    const QString personal = QString("Personal-") + e2e::kUser;
    CUiScript script;
    script
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [] {
                  QWidget* dialog = ModalNamed("editItemsDialog");
                  EXPECT_EQ(dialog->windowTitle(), "Edit Groups");
                  SelectItem(dialog, "Shared");
                  ClickLater(dialog, "newButton");
              },
              "group list")
        .Then([] { return ModalNamed("defineGroupDialog") != nullptr; },
              [this] {
                  QWidget* dialog = ModalNamed("defineGroupDialog");
                  // The signed-in user is not offered as a member; bob is, with Edit in column 2.
                  EXPECT_EQ(MemberRow(dialog, e2e::kUser), nullptr);
                  QTreeWidgetItem* bob = MemberRow(dialog, e2e::kBob);
                  ASSERT_NE(bob, nullptr);
                  EXPECT_EQ(bob->text(2), "Edit");
                  // alice may change groups: the group's own rules are offered.
                  EXPECT_NE(Child<QWidget>(dialog, "groupRulesBox"), nullptr);
                  bob->setCheckState(0, Qt::Checked);
                  // A name with the Personal- prefix is refused with a message and the dialog
                  // stays open, so the name is changed and OK pressed again.
                  SetText(dialog, "groupNameEdit", "Personal-Team");
                  Click(dialog, "okButton");
                  EXPECT_TRUE(Shown(kPersonalPrefixRefusal));
                  SetText(dialog, "groupNameEdit", "Audit");
                  Click(dialog, "okButton");
              },
              "define group")
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [personal] {
                  QWidget* dialog = ModalNamed("editItemsDialog");
                  EXPECT_TRUE(ItemNames(dialog).contains("Audit"));
                  SelectItem(dialog, personal);
                  // On the own personal group, Edit, Duplicate and Delete each show a gate message
                  // instead of opening a dialog, so plain clicks are enough here.
                  Click(dialog, "editButton");
                  Click(dialog, "duplicateButton");
                  Click(dialog, "deleteButton");
                  SelectItem(dialog, "Shared");
                  // Queued because duplicating Shared does open the define-group dialog.
                  ClickLater(dialog, "duplicateButton");
              },
              "personal group")
        .Then([] { return ModalNamed("defineGroupDialog") != nullptr; },
              [] {
                  QWidget* dialog = ModalNamed("defineGroupDialog");
                  // Duplicate proposes the name with -Copy added; rejecting the dialog means no
                  // such group is stored.
                  EXPECT_EQ(Child<QLineEdit>(dialog, "groupNameEdit")->text(), "Shared-Copy");
                  qobject_cast<QDialog*>(dialog)->reject();
              },
              "duplicate")
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [] { Click(ModalNamed("editItemsDialog"), "doneButton"); }, "done");
    ASSERT_TRUE(RunScripted(script, [this] { Editors().EditGroups(); }));
    // Exactly these four messages in this order: the refusal, then the three gates in the order
    // clicked.
    EXPECT_EQ(m_prompt->Texts(),
              (std::vector<std::string>{std::string(kPersonalPrefixRefusal),
                                        std::string(GateMessage::EditPersonalGroup),
                                        std::string(GateMessage::DuplicatePersonalGroup),
                                        std::string(GateMessage::DeletePersonalGroup)}));
    EXPECT_EQ(FindGroup("Shared-Copy"), nullptr);
    EXPECT_TRUE(GroupEntries().filter("Audit").size() == 1);

    // RestartAs skips the closing work, so bob finding Audit shows it was stored when OK was
    // pressed.
    ASSERT_TRUE(RestartAs(e2e::kBob, e2e::kBobPassword));
    EXPECT_NE(FindGroup("Audit"), nullptr);
    EXPECT_EQ(GroupEntries().filter("Audit").size(), 1);
}

} // namespace
} // namespace cofferly::guitest
