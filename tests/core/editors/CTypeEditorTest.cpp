/*
 * Tests the type editor's Ok outcomes and how the items editor stores them. For a new type Ok
 * validates and writes the entries. For an existing one Ok only decides: it returns Unchanged,
 * asks whether to create a new type or change in place, or, on a rename, prepares a copy taken
 * with TakeNewType. StoreTypeEdit then applies that result through the vault backend, updating
 * records of the type that have no custom field titles and putting the type back when the backend
 * rejects it. The fixture adds two web-type records, one with a custom title for field 0.
 */
#include "core/editors/CTypeEditor.h"
#include "core/editors/CItemsEditor.h"

#include "FakePrompt.h"
#include "core/edit/EditTestUtil.h"
#include "core/edit/TagScriptCheck.h"
#include "core/model/CRecord.h"
#include "core/model/Permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cofferly {
namespace {

using test::DemoVault;
using test::FakePrompt;

TEST(CTypeEditorTest, NewTypeNeedsACleanNameAndTakesEverything) {
    CTypeItem type;
    CTypeEditor editor(type, true);
    FakePrompt prompt;
    // Each refusal keeps the dialog open and shows one message: an empty name, tags in the name,
    // then tags in a field name.
    EXPECT_EQ(editor.Ok(prompt), TypeEditResult::StayOpen);
    editor.SetName("Server <Script>");
    EXPECT_EQ(editor.Ok(prompt), TypeEditResult::StayOpen);
    editor.SetName("Server");
    editor.SetFieldName(2, "<meta");
    EXPECT_EQ(editor.Ok(prompt), TypeEditResult::StayOpen);
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{std::string(kNameRequiredMessage),
                                                         std::string(kTagsAndScriptsMessage),
                                                         std::string(kTagsAndScriptsMessage)}));

    editor.SetFieldName(2, "Host");
    editor.SetFieldName(9, "ignored"); // field 10 is always "Date Mod"
    editor.SetFieldMasked(1, true);
    editor.SetIcon(70);
    // A 40-character name is cut to 31 characters when stored.
    editor.SetName(std::string(40, 'n'));
    EXPECT_EQ(editor.Ok(prompt), TypeEditResult::NewType);
    EXPECT_EQ(type.GetName(), std::string(31, 'n'));
    EXPECT_EQ(type.GetField(2), "Host");
    EXPECT_EQ(type.GetFieldName(9), "Date Mod");
    // Masks keep one bit per field index, so masking field 1 gives 0x0002.
    EXPECT_EQ(type.GetMasks(), 0x0002);
    EXPECT_EQ(type.GetIcon(), 70);
    // A new type is written without any question.
    EXPECT_TRUE(prompt.questions.empty());
}

class TypeEditFlowTest : public ::testing::Test {
protected:
    TypeEditFlowTest() {
        m_plain = m_vault.AddRecord(m_vault.webType, m_vault.shared, "plain");
        m_custom = m_vault.AddRecord(m_vault.webType, m_vault.shared, "custom");
        m_custom->SetCustomTitle(0, "Login");
        // Compares the record's titles with the type's, so the Login title on field 0 marks this
        // record as customised.
        m_custom->UpdateCustomFlag(m_vault.webType);
    }

    DemoVault m_vault;
    FakePrompt m_prompt;
    CRecord* m_plain;
    CRecord* m_custom;
};

TEST_F(TypeEditFlowTest, OutcomesOfAnExistingType) {
    CTypeItem& web = *m_vault.webType;
    {
        CTypeEditor editor(web, false);
        // With no edits Ok returns Unchanged and asks nothing.
        EXPECT_EQ(editor.Ok(m_prompt), TypeEditResult::Unchanged);
        EXPECT_TRUE(m_prompt.questions.empty());
    }
    struct Case {
        PromptAnswer answer;
        TypeEditResult result;
    };
    for (const Case& c : {Case{PromptAnswer::Yes, TypeEditResult::CreateNewInstead},
                          Case{PromptAnswer::Cancel, TypeEditResult::StayOpen},
                          Case{PromptAnswer::No, TypeEditResult::ChangeInPlace}}) {
        CTypeEditor editor(web, false);
        editor.SetFieldName(0, "Account");
        // Yes creates a new type instead, Cancel keeps the dialog open and No changes the type in
        // place; each answer is consumed by one question.
        m_prompt.answers = {c.answer};
        EXPECT_EQ(editor.Ok(m_prompt), c.result);
        EXPECT_EQ(m_prompt.questions.back(), kChangeTypeQuestion);
        // GetChanges keeps one bit per changed field name, here bit 0 for field 0.
        EXPECT_EQ(editor.GetChanges().fieldNames, 0x0001);
    }
    // Deciding changes nothing yet.
    EXPECT_EQ(web.GetField(0), "User Name");

    CTypeEditor renamed(web, false);
    renamed.SetName("Site Login");
    renamed.SetFieldName(1, "Secret");
    const std::size_t asked = m_prompt.questions.size();
    // A rename with a field change goes straight to saving as a new type without asking.
    EXPECT_EQ(renamed.Ok(m_prompt), TypeEditResult::SaveAsNewType);
    EXPECT_EQ(m_prompt.questions.size(), asked);
    // The new type carries the new name and edited field, the source's other fields and masks, and
    // a null ID, while the source keeps its name.
    const std::unique_ptr<CTypeItem> created = renamed.TakeNewType();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetName(), "Site Login");
    EXPECT_EQ(created->GetField(0), "User Name");
    EXPECT_EQ(created->GetField(1), "Secret");
    EXPECT_EQ(created->GetMasks(), web.GetMasks());
    EXPECT_TRUE(created->GetID().IsNull());
    EXPECT_EQ(web.GetName(), "Web Login");
}

TEST_F(TypeEditFlowTest, InPlaceChangeIsStoredThenFollowedByUncustomisedRecords) {
    CTypeEditor editor(*m_vault.webType, false);
    editor.SetFieldName(0, "Account");
    editor.SetFieldMasked(0, true);
    editor.SetIcon(50);
    // The title is stored, but because it equals the type's own name for field 2 the record still
    // counts as not customised and follows the type.
    m_plain->SetCustomTitle(2, "URL"); // equal to the type's name: not a customisation
    m_prompt.answers = {PromptAnswer::No};
    const TypeEditResult result = editor.Ok(m_prompt);

    CItemsEditor items(m_vault.database, m_vault.alice, m_prompt);
    // One kSaveEdited call carries the change; the type's masks go from 0x0002 to 0x0003 with
    // field 0 now masked.
    ASSERT_TRUE(items.StoreTypeEdit(*m_vault.webType, editor, result));
    ASSERT_EQ(m_vault.backend->calls.size(), 1u);
    EXPECT_EQ(m_vault.backend->calls[0].action, IVaultBackend::kSaveEdited);
    EXPECT_EQ(m_vault.webType->GetField(0), "Account");
    EXPECT_EQ(m_vault.webType->GetMasks(), 0x0003);

    // The uncustomised record takes the new masks and icon, is marked modified and reads field 0's
    // title from the type.
    EXPECT_EQ(m_plain->GetMasks(), 0x0003);
    EXPECT_EQ(m_plain->GetIcon(), 50);
    EXPECT_TRUE(m_plain->IsModified());
    EXPECT_EQ(m_plain->GetFieldTitle(0, m_vault.webType, false), "Account");
    EXPECT_FALSE(m_plain->HasCustomFields());

    // The customised record is left as it was and not marked modified.
    EXPECT_EQ(m_custom->GetCustomTitle(0), "Login");
    EXPECT_EQ(m_custom->GetMasks(), 0x0002);
    EXPECT_FALSE(m_custom->IsModified());
    EXPECT_TRUE(m_custom->HasCustomFields());
}

TEST_F(TypeEditFlowTest, RefusedInPlaceChangePutsTheTypeBackAndLeavesRecords) {
    m_vault.backend->status = IVaultBackend::Status::Rejected;
    CTypeEditor editor(*m_vault.webType, false);
    editor.SetFieldName(0, "Account");
    editor.SetIcon(50);
    m_prompt.answers = {PromptAnswer::No};
    const TypeEditResult result = editor.Ok(m_prompt);

    CItemsEditor items(m_vault.database, m_vault.alice, m_prompt);
    // A rejected change returns false, shows the reload message and restores the type's field name
    // and icon 12, while the records keep their icon and stay unmodified.
    EXPECT_FALSE(items.StoreTypeEdit(*m_vault.webType, editor, result));
    EXPECT_EQ(m_prompt.messages.back(), "Operation failed. Please reload the database first.");
    EXPECT_EQ(m_vault.webType->GetField(0), "User Name");
    EXPECT_EQ(m_vault.webType->GetIcon(), 12);
    EXPECT_EQ(m_plain->GetIcon(), 12);
    EXPECT_FALSE(m_plain->IsModified());
}

TEST_F(TypeEditFlowTest, RenamedTypeIsStoredAsNewOnlyWithTheAddRight) {
    CTypeEditor editor(*m_vault.webType, false);
    editor.SetName("Site Login");
    const TypeEditResult result = editor.Ok(m_prompt);

    CItemsEditor asBob(m_vault.database, m_vault.bob, m_prompt);
    // Bob lacks the add right, so the new type is refused before any backend call.
    EXPECT_FALSE(asBob.StoreTypeEdit(*m_vault.webType, editor, result));
    EXPECT_EQ(m_prompt.messages.back(), GateMessage::AddTypeGroup);
    EXPECT_TRUE(m_vault.backend->calls.empty());

    CTypeEditor again(*m_vault.webType, false);
    again.SetName("Site Login");
    CItemsEditor asAlice(m_vault.database, m_vault.alice, m_prompt);
    // Alice's store adds a third type named Site Login while the records stay on the original web
    // type.
    ASSERT_TRUE(asAlice.StoreTypeEdit(*m_vault.webType, again, again.Ok(m_prompt)));
    EXPECT_EQ(m_vault.database.GetTypes().GetCount(), 3u);
    EXPECT_NE(m_vault.database.GetTypes().FindByName("Site Login"), nullptr);
    EXPECT_EQ(m_plain->GetTypeID(), m_vault.webType->GetID());
}

TEST_F(TypeEditFlowTest, RefusedNewTypeIsDiscardedWithItsMessage) {
    m_vault.backend->status = IVaultBackend::Status::Rejected;
    CItemsEditor items(m_vault.database, m_vault.alice, m_prompt);
    auto type = std::make_unique<CTypeItem>();
    type->SetName("Server");
    // A rejected new type is discarded with an error message and the type count stays at 2.
    EXPECT_EQ(items.StoreNewType(std::move(type)), nullptr);
    EXPECT_EQ(m_prompt.messages, std::vector<std::string>{"Unable to create type."});
    EXPECT_EQ(m_prompt.icons.back(), MessageIcon::Error);
    EXPECT_EQ(m_vault.database.GetTypes().GetCount(), 2u);
}

} // namespace
} // namespace cofferly
