/*
 * Tests the group box model and the main view state against a small vault built with the
 * view_testing helpers. The vault has three groups; one holds only a deleted record. The tests
 * check entry order and labels, how deleted groups and unknown stored ids fall back to the
 * wildcard, and how stored view numbers map to modes.
 */
#include "ViewTestVault.h"

#include "core/view/CGroupBoxModel.h"
#include "core/view/CMainViewState.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

using namespace view_testing;

class GroupBoxTest : public ::testing::Test {
protected:
    // Beta gets id 1 and is added first, yet alpha is listed first, which shows the box orders by
    // name, ignoring letter case, not by id or by insertion.
    void SetUp() override {
        CTypeItem* login = AddType(m_db, 1, "Web Login");
        m_beta = AddGroup(m_db, 1, "Beta");
        m_alpha = AddGroup(m_db, 2, "alpha");
        m_gamma = AddGroup(m_db, 3, "Gamma");
        AddRecord(m_db, login, m_beta, "b1");
        AddRecord(m_db, login, m_beta, "b2");
        AddRecord(m_db, login, m_alpha, "a1");
        // Gamma's only record is deleted, so Gamma shows 0 and "All Groups" counts 3, not 4.
        AddRecord(m_db, login, m_gamma, "g1")->SetDeleted();
    }

    CDatabaseObj m_db{"cofferly-view-test", std::chrono::milliseconds(100)};
    CCategoryItem* m_beta = nullptr;
    CCategoryItem* m_alpha = nullptr;
    CCategoryItem* m_gamma = nullptr;
};

TEST_F(GroupBoxTest, ListsAllGroupsThenGroupsInCollationOrderThenEditGroups) {
    CGroupBoxModel box;
    box.Fill(m_db.GetGroups(), m_db.GetRecords());
    const auto& entries = box.Entries();
    // Five entries: "All Groups", the three groups and "Edit Groups...".
    ASSERT_EQ(entries.size(), 5u);
    const std::pair<const char*, CUID> expected[] = {
        {"All Groups (3)", CUID::Wildcard()},   {"alpha (1)", m_alpha->GetID()},
        {"Beta (2)", m_beta->GetID()},          {"Gamma (0)", m_gamma->GetID()},
        {"Edit Groups...", CUID::EditMarker()},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].label, expected[i].first);
        EXPECT_EQ(box.IdAt(static_cast<int>(i)), expected[i].second);
    }
    // An index of -1 (no selection) resolves to the wildcard.
    EXPECT_EQ(box.IdAt(-1), CUID::Wildcard());
}

TEST_F(GroupBoxTest, DeletedGroupIsLeftOutAndItsIdResolvesToTheWildcard) {
    m_db.GetGroups().MarkDeleted(m_gamma);
    CGroupBoxModel box;
    box.Fill(m_db.GetGroups(), m_db.GetRecords());
    // With Gamma marked deleted, four entries remain.
    ASSERT_EQ(box.Entries().size(), 4u);
    // Resolve turns any id that has no entry in the box into the wildcard.
    EXPECT_EQ(box.Resolve(m_gamma->GetID()), CUID::Wildcard());
    EXPECT_EQ(box.Resolve(m_beta->GetID()), m_beta->GetID());
    // The edit marker is never a current group.
    EXPECT_EQ(box.IndexOf(CUID::EditMarker()), -1);
    EXPECT_EQ(box.Resolve(CUID::EditMarker()), CUID::Wildcard());
}

TEST_F(GroupBoxTest, StoredIdsThatNameNoLiveItemOpenOnTheWildcard) {
    CTypeItem* login = static_cast<CTypeItem*>(m_db.GetTypes().FindByName("Web Login"));
    m_db.GetGroups().MarkDeleted(m_gamma);
    struct Case {
        CUID type, group, wantType, wantGroup;
    };
    const Case cases[] = {
        {login->GetID(), m_beta->GetID(), login->GetID(), m_beta->GetID()},
        {IdOf(9, 0x20), m_gamma->GetID(), CUID::Wildcard(), CUID::Wildcard()},
        {CUID::Null(), CUID::Null(), CUID::Wildcard(), CUID::Wildcard()},
    };
    // A live type and group are kept. An unknown type with a deleted group, or null ids, both fall
    // back to the wildcard.
    for (const Case& c : cases) {
        CMainViewState state;
        state.currentType = c.type;
        state.currentGroup = c.group;
        // CheckIDs rewrites the current ids in place.
        state.CheckIDs(m_db.GetTypes(), m_db.GetGroups());
        EXPECT_EQ(state.currentType, c.wantType);
        EXPECT_EQ(state.currentGroup, c.wantGroup);
    }
}

TEST(MainViewStateTest, EveryStoredViewOtherThanPanelAndTreeIsList) {
    const std::pair<int, int> cases[] = {{0, CMainViewState::kPanel}, {1, CMainViewState::kList},
                                         {2, CMainViewState::kTree},  {3, CMainViewState::kList},
                                         {7, CMainViewState::kList},  {-1, CMainViewState::kList}};
    // Only stored 0 and 2 give panel and tree; every other number in the table, including -1,
    // gives list.
    for (const auto& [stored, mode] : cases)
        EXPECT_EQ(CMainViewState::ModeFromStored(stored), mode) << stored;
}

} // namespace
} // namespace cofferly
