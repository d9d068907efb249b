/*
 * Tests the type editor dialogs: creating a type with field names, a masked field and an imported
 * icon; editing a type in place or renaming it into a copy; refusals for a user without rights;
 * and opening the definition from the panel button. Scripts wait for each named modal dialog and
 * act on it, and RunScripted opens the editor. RestartAs reloads everything from the server, so
 * each check after it shows what was stored there rather than what stayed in memory. Field edit
 * boxes are numbered from 1, while the type's field indices start at 0.
 */
#include "EditorsFixture.h"

#include "core/editors/CTypeEditor.h"
#include "core/model/CCustomIconRes.h"
#include "core/model/CRecord.h"
#include "core/model/Permissions.h"
#include "gui/dialogs/CChooseIconDlg.h"
#include "gui/views/CIconPainter.h"
#include "gui/views/CRecordListModel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QToolButton>

namespace cofferly::guitest {
namespace {

class TypeEditorTest : public EditorsFixture {};

// The picture is 20 by 10, not square, so the stored 48 by 48 size shows it was resized.
const QString kIconFile = QStringLiteral(COFFERLY_TEST_DATA "/custom-icon-20x10.png");

// A new type with field names, a masked field and a custom icon imported from a PNG.
TEST_F(TypeEditorTest, NewTypeWithImportedIconIsStoredAndTheIconComesFromTheServerAfterARestart) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    // Counted before, so exactly one new custom icon can be asserted afterwards.
    const std::size_t iconsBefore = Session().CustomIcons().GetCount();
    // Set by the icon step of the script and checked after the restart.
    std::uint16_t chosen = 0;
    CUiScript script;
    script
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [] {
                  QWidget* dialog = ModalNamed("editItemsDialog");
                  EXPECT_EQ(dialog->windowTitle(), "Edit Types");
                  // The types editor hides the duplicate button.
                  EXPECT_FALSE(Child<QAbstractButton>(dialog, "duplicateButton")->isVisible());
                  // With the add right, "New..." waits for a selection.
                  EXPECT_FALSE(Child<QAbstractButton>(dialog, "newButton")->isEnabled());
                  // Selecting a row is what enables New for a user with the add right.
                  Child<QListWidget>(dialog, "itemList")->setCurrentRow(0);
                  ClickLater(dialog, "newButton");
              },
              "type list")
        .Then([] { return ModalNamed("defineTypeDialog") != nullptr; },
              [] {
                  QWidget* dialog = ModalNamed("defineTypeDialog");
                  SetText(dialog, "typeNameEdit", "Router");
                  SetText(dialog, "fieldNameEdit1", "SSID");
                  SetText(dialog, "fieldNameEdit2", "Passphrase");
                  // maskBox2 belongs to the second field, which is field index 1 in the checks
                  // after the restart.
                  Child<QCheckBox>(dialog, "maskBox2")->setChecked(true);
                  // Clicking the icon frame opens the icon chooser, a modal dialog, hence
                  // ClickLater.
                  ClickLater(dialog, "iconFrame");
              },
              "define type")
        .Then([] { return ModalNamed("chooseIconDialog") != nullptr; },
              [] { ClickLater(ModalNamed("chooseIconDialog"), "addIconButton"); }, "choose icon")
        .Then([] { return ModalNamed("addIconFileDialog") != nullptr; },
              [] { ChooseFile(ModalNamed("addIconFileDialog"), kIconFile); }, "icon file")
        .Then(
            [] {
                auto* dialog = qobject_cast<CChooseIconDlg*>(ModalNamed("chooseIconDialog"));
                // Waits until the chooser has selected an icon numbered 64 or higher, the same
                // bound asserted on chosen below.
                return dialog && dialog->GetIcon() >= 64;
            },
            [&chosen] {
                auto* dialog = qobject_cast<CChooseIconDlg*>(ModalNamed("chooseIconDialog"));
                chosen = dialog->GetIcon();
                Click(dialog, "okButton");
            },
            "icon chosen")
        .Then([] { return ModalNamed("defineTypeDialog") != nullptr; },
              [] { Click(ModalNamed("defineTypeDialog"), "okButton"); }, "define type OK")
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [] {
                  QWidget* dialog = ModalNamed("editItemsDialog");
                  EXPECT_TRUE(ItemNames(dialog).contains("Router"));
                  Click(dialog, "doneButton");
              },
              "done");
    ASSERT_TRUE(RunScripted(script, [this] { Editors().EditTypes(); }));
    // No prompt was shown during the whole creation.
    EXPECT_TRUE(m_prompt->Texts().empty());
    ASSERT_GE(chosen, 64);
    ASSERT_EQ(Session().CustomIcons().GetCount(), iconsBefore + 1);

    // After the restart, the type and its icon are looked up from what the server returned.
    ASSERT_TRUE(RestartAs(e2e::kUser, e2e::kPassword));
    const CTypeItem* router = FindType("Router");
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(router->GetFieldName(0), "SSID");
    EXPECT_EQ(router->GetFieldName(1), "Passphrase");
    EXPECT_TRUE(router->IsFieldMasked(1));
    EXPECT_EQ(router->GetIcon(), chosen);
    const CCustomIconRes* icon = Session().CustomIcons().FindByIconNumber(chosen);
    ASSERT_NE(icon, nullptr);
    // The 20 x 10 picture was stretched to the icon size and stored as PNG.
    const QImage stored = QImage::fromData(reinterpret_cast<const uchar*>(icon->GetBytes().data()),
                                           static_cast<int>(icon->GetBytes().size()), "PNG");
    EXPECT_EQ(stored.size(), QSize(48, 48));

    // A record of the new type lists with the type's custom icon, which the painter draws.
    const CRecord* sibling = FindRecord("alice");
    ASSERT_NE(sibling, nullptr);
    // The view lets go of the vault while a record is added straight to the database, then
    // RefreshAll rebuilds it with the new record.
    View()->ReleaseVault();
    // The chosen icon number is passed in two positions of the call, and the listed record is
    // expected to carry it.
    const CRecord* added = Session().Database().AddImportedRecord(
        {"Router", "office-ap", "s3cret"}, 0x0002, {}, sibling->GetGroupID(), chosen, chosen,
        0x0002, {"SSID", "Passphrase"});
    View()->RefreshAll();
    ASSERT_NE(added, nullptr);
    auto* model =
        qobject_cast<CRecordListModel*>(Frame()->findChild<QTableView*>("recordList")->model());
    ASSERT_NE(model, nullptr);
    const CRecord* listed = nullptr;
    // Looks for the added record's pointer among the model's rows, so a match means it is actually
    // in the list.
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->RecordAt(row) == added)
            listed = added;
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->GetIcon(), chosen);
    QImage cell(24, 24, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    {
        QPainter painter(&cell);
        CIconPainter::Paint(painter, cell.rect(), listed->GetIcon(), Session().CustomIcons());
    }
    // A non-transparent centre pixel shows the custom icon was drawn into the cell.
    EXPECT_NE(cell.pixel(12, 12), QColor(Qt::transparent).rgba());
}

// Changing a field name and answering No changes the type in place: its records without
// customisation follow; renaming builds a second type and the records stay with the first.
TEST_F(TypeEditorTest, FieldNameChangedInPlaceThenRenameMakesASecondType) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    const CRecord* record = FindRecord("build-bot");
    ASSERT_NE(record, nullptr);
    // Non-const: after the first edit the same object is read again to show it was changed in
    // place.
    CTypeItem* type = Database().GetTypes().FindType(record->GetTypeID());
    ASSERT_NE(type, nullptr);
    const QString typeName = QString::fromStdString(type->GetName());
    const CUID typeID = type->GetID();
    // Counts only live records of the type, for comparison after the restart.
    std::size_t records = 0;
    for (const CRecord* each : Database().GetRecords())
        records += !each->IsDeleted() && each->GetTypeID() == typeID ? 1 : 0;

    // Each run selects the type by its original name, then sets the name and the first field; Done
    // ends the editor.
    const auto editType = [this, typeName](const char* name, const char* field1) {
        CUiScript script;
        script
            .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
                  [typeName] {
                      SelectItem(ModalNamed("editItemsDialog"), typeName);
                      ClickLater(ModalNamed("editItemsDialog"), "editButton");
                  },
                  "type list")
            .Then([] { return ModalNamed("defineTypeDialog") != nullptr; },
                  [name, field1] {
                      QWidget* dialog = ModalNamed("defineTypeDialog");
                      SetText(dialog, "typeNameEdit", name);
                      SetText(dialog, "fieldNameEdit1", field1);
                      Click(dialog, "okButton");
                  },
                  "define type")
            .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
                  [] { Click(ModalNamed("editItemsDialog"), "doneButton"); }, "done");
        return RunScripted(script, [this] { Editors().EditTypes(); });
    };

    // The one queued No answers the single change question of the first edit, which keeps the
    // existing type.
    m_prompt->Queue(PromptAnswer::No);
    ASSERT_TRUE(editType(typeName.toUtf8().constData(), "Account"));
    EXPECT_EQ(m_prompt->Texts(), (std::vector<std::string>{std::string(kChangeTypeQuestion)}));
    EXPECT_EQ(type->GetFieldName(0), "Account");

    // A new name produces a separate type with its own ID.
    ASSERT_TRUE(editType("Login Copy", "Account"));
    const CTypeItem* copy = FindType("Login Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetID(), typeID);
    EXPECT_EQ(copy->GetFieldName(0), "Account");

    ASSERT_TRUE(RestartAs(e2e::kUser, e2e::kPassword));
    // Found by the original ID, so it is the same type, now with the new field label.
    const CTypeItem* reloaded = Database().GetTypes().FindType(typeID);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetName(), typeName.toStdString());
    EXPECT_EQ(reloaded->GetFieldName(0), "Account");
    ASSERT_NE(FindType("Login Copy"), nullptr);
    std::size_t after = 0;
    for (const CRecord* each : Database().GetRecords())
        after += !each->IsDeleted() && each->GetTypeID() == typeID ? 1 : 0;
    // The same number of live records still points at the first type, so none moved to the copy.
    EXPECT_EQ(after, records);
    // The record carries no titles of its own, so it shows the type's new label.
    const CRecord* again = FindRecord("build-bot");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->GetCustomTitle(0).empty());
}

// Without the type rights "New..." stays enabled and refuses; so do Edit and Delete.
TEST_F(TypeEditorTest, UserWithoutTypeRightsIsRefused) {
    ASSERT_TRUE(StartAs(e2e::kBob, e2e::kBobPassword));
    CUiScript script;
    script.Then([] { return ModalNamed("editItemsDialog") != nullptr; },
                [] {
                    QWidget* dialog = ModalNamed("editItemsDialog");
                    // Without the right, New stays enabled and refuses only when it is clicked.
                    EXPECT_TRUE(Child<QAbstractButton>(dialog, "newButton")->isEnabled());
                    Click(dialog, "newButton");
                    // A selection is needed before Edit and Delete, which then refuse in turn.
                    Child<QListWidget>(dialog, "itemList")->setCurrentRow(0);
                    Click(dialog, "editButton");
                    Click(dialog, "deleteButton");
                    Click(dialog, "doneButton");
                },
                "type list");
    ASSERT_TRUE(RunScripted(script, [this] { Editors().EditTypes(); }));
    // One gate message for each of the three refused clicks, in click order.
    EXPECT_EQ(m_prompt->Texts(),
              (std::vector<std::string>{std::string(GateMessage::AddTypeGroup),
                                        std::string(GateMessage::EditTypeGroup),
                                        std::string(GateMessage::DeleteTypeGroup)}));
}

// In panel mode the "New Type" button of the view opens the type definition directly.
TEST_F(TypeEditorTest, PanelNewTypeButtonOpensTheTypeDefinition) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    // Switching to panel mode is what makes the view's New Type button available.
    Frame()->findChild<QToolButton*>("panelViewButton")->click();
    auto* newType = Frame()->findChild<QToolButton*>("newTypeButton");
    ASSERT_NE(newType, nullptr);
    ASSERT_TRUE(newType->defaultAction()->isVisible());
    bool opened = false;
    CUiScript script;
    script.Then([] { return ModalNamed("defineTypeDialog") != nullptr; },
                [&opened] {
                    opened = true;
                    // Rejecting closes the definition dialog so RunScripted can return.
                    static_cast<QDialog*>(ModalNamed("defineTypeDialog"))->reject();
                },
                "type definition");
    ASSERT_TRUE(RunScripted(script, [newType] { newType->click(); }));
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace cofferly::guitest
