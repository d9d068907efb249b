#include "EditorsFixture.h"

#include "core/editors/CItemsEditor.h"
#include "core/model/CRecord.h"
#include "core/model/Permissions.h"

namespace cofferly::guitest {
namespace {

class ItemDeletionTest : public EditorsFixture {};

// An empty type asks only the final confirmation; No keeps it, Yes deletes it.
TEST_F(ItemDeletionTest, EmptyTypeAsksOnlyTheConfirmation) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    auto empty = std::make_unique<CTypeItem>();
    empty->SetName("Spare");
    CItemsEditor items(Database(), *Session().CurrentUser(), AppPrompt());
    ASSERT_NE(items.StoreNewType(std::move(empty)), nullptr);

    m_prompt->Queue(PromptAnswer::No);
    m_prompt->Queue(PromptAnswer::Yes);
    CUiScript script;
    script
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [] {
                  QWidget* dialog = ModalNamed("editItemsDialog");
                  SelectItem(dialog, "Spare");
                  Click(dialog, "deleteButton");
                  EXPECT_TRUE(ItemNames(dialog).contains("Spare"));
                  Click(dialog, "deleteButton");
              },
              "type list")
        .Then(
            [] {
                QWidget* dialog = ModalNamed("editItemsDialog");
                return dialog && !ItemNames(dialog).contains("Spare");
            },
            [] { Click(ModalNamed("editItemsDialog"), "doneButton"); }, "done");
    ASSERT_TRUE(RunScripted(script, [this] { Editors().EditTypes(); }));
    EXPECT_EQ(m_prompt->Texts(),
              (std::vector<std::string>(2, std::string(kConfirmDeleteTypeQuestion))));
    EXPECT_EQ(FindType("Spare"), nullptr);
}

} // namespace
} // namespace cofferly::guitest
