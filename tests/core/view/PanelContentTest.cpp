/*
 * Tests panel content built from a vault of three types and two groups: the type rows with their
 * counts for one group and search text, the branches with their sorted records, and the labels of
 * the smart rows. RowLabels gathers just the labels of TypeRows for a group and a search.
 */
#include "ViewTestVault.h"

#include "core/search/CSearchFilter.h"
#include "core/search/CSmartType.h"
#include "core/view/CPanelContent.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

using namespace view_testing;

class PanelContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_login = AddType(m_db, 1, "Web Login");
        m_bank = AddType(m_db, 2, "Bank Account");
        // The lower-case "notes" sorts between "Bank Account" and "Web Login", so name order
        // ignores letter case.
        m_notes = AddType(m_db, 3, "notes");
        m_shared = AddGroup(m_db, 1, "Shared");
        m_finance = AddGroup(m_db, 2, "Finance");

        AddRecord(m_db, m_login, m_shared, "build-bot");
        AddRecord(m_db, m_login, m_shared, "Alice")->SetNote("intranet login");
        AddRecord(m_db, m_login, m_finance, "bob")->SetField(2, "https://bank.example");
        AddRecord(m_db, m_bank, m_finance, "First Harbour Bank");
        // The deleted record is never counted, so the bank type shows 1.
        AddRecord(m_db, m_bank, m_finance, "deleted")->SetDeleted();
        // A type whose only record lives in another group.
        AddRecord(m_db, m_notes, m_finance, "memo");
    }

    std::vector<std::string> RowLabels(const CUID& group, std::string_view search) const {
        std::vector<std::string> labels;
        for (const auto& row : CPanelContent::TypeRows(m_db.GetTypes(), m_db.GetRecords(), group,
                                                       CSearchFilter(search, {})))
            labels.push_back(row.label);
        return labels;
    }

    CDatabaseObj m_db{"cofferly-panel-test", std::chrono::milliseconds(100)};
    CTypeItem* m_login = nullptr;
    CTypeItem* m_bank = nullptr;
    CTypeItem* m_notes = nullptr;
    CCategoryItem* m_shared = nullptr;
    CCategoryItem* m_finance = nullptr;
};

TEST_F(PanelContentTest, TypeRowsCountPassingRecordsAndLeaveOutEmptyTypes) {
    const struct {
        CUID group;
        std::string search;
        std::vector<std::string> labels;
    } cases[] = {
        {CUID::Wildcard(), "", {"Bank Account (1)", "notes (1)", "Web Login (3)"}},
        {m_shared->GetID(), "", {"Web Login (2)"}},
        {CUID::Wildcard(), "BANK", {"Bank Account (1)", "Web Login (1)"}},
        {m_finance->GetID(), "intranet", {}},
    };
    // "BANK" matches the bank record's title and bob's address field, ignoring case. The Finance
    // group holds no record with "intranet", so no rows remain, because types with no passing
    // records are left out.
    for (const auto& c : cases)
        EXPECT_EQ(RowLabels(c.group, c.search), c.labels) << c.search;
}

TEST_F(PanelContentTest, BranchesAreInNameOrderWithChildrenSortedByPlainField1) {
    m_login->SetMasks(0x0001);
    const auto branches = CPanelContent::Branches(m_db.GetTypes(), m_db.GetRecords(),
                                                  CUID::Wildcard(), CSearchFilter("", {}));
    ASSERT_EQ(branches.size(), 3u);
    EXPECT_EQ(branches[0].label, "Bank Account (1)");
    EXPECT_EQ(branches[1].label, "notes (1)");
    EXPECT_EQ(branches[2].label, "Web Login (3)");
    std::vector<std::string> children;
    for (const CRecord* record : branches[2].records)
        children.push_back(CPanelContent::RecordLabel(*record));
    // Children ignore letter case when sorted: Alice, bob, build-bot.
    EXPECT_EQ(children, (std::vector<std::string>{"Alice", "bob", "build-bot"}));

    const auto found = CPanelContent::Branches(m_db.GetTypes(), m_db.GetRecords(), CUID::Wildcard(),
                                               CSearchFilter("intranet", {}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].label, "Web Login (1)");
}

TEST(PanelContentLabels, SmartRowsReadTheirNameAndCountWithoutASpace) {
    EXPECT_EQ(CPanelContent::SmartRowLabel(0, 3), "Recently Modified(3)");
    EXPECT_EQ(CPanelContent::SmartRowLabel(1, 0), "Recently Viewed(0)");
    EXPECT_EQ(CPanelContent::SmartRowLabel(2, 10), "Most Viewed(10)");
    // Row numbers past 2 give an empty label, and SmartKindOfRow returns -1 for them.
    EXPECT_EQ(CPanelContent::SmartRowLabel(3, 1), "");
    EXPECT_EQ(CPanelContent::SmartKindOfRow(1), SmartKind::RecentlyViewed);
    EXPECT_EQ(CPanelContent::SmartKindOfRow(3), -1);
}

} // namespace
} // namespace cofferly
