/*
 * Backs the group definition dialog: the editor copies the group's name, record word, precedence
 * flag and a member check list when built, the dialog changes those copies, and Ok writes them
 * into the group and into the users' membership lists only after its checks pass. Members are held
 * as user-id strings, kept free of repeats by AddUnique. Free helpers turn a rights word into
 * text, fold sub-group members into a group and build the copy "Duplicate" proposes.
 */
#include "core/editors/CGroupEditor.h"

#include "core/edit/TagScriptCheck.h"
#include "core/editors/CTypeEditor.h"
#include "core/model/CCategoryList.h"
#include "core/model/CUserList.h"
#include "core/model/Permissions.h"
#include "core/platform/IPrompt.h"

#include <algorithm>

namespace cofferly {

namespace {

constexpr std::string_view kPersonalPrefix = "Personal-";

// Keeps the order ids first appear in; a repeated id is dropped.
void AddUnique(std::vector<std::string>& ids, const std::string& id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

} // namespace

// Bits 0, 1 and 2 stand for Add, Edit and Delete; higher bits are ignored. Example: word 5 (bits 0
// and 2) gives "Add, Delete", word 0 gives "None".
std::string RecordRightsText(std::int32_t word) {
    static constexpr std::string_view kRights[] = {"Add", "Edit", "Delete"};
    std::string text;
    for (int bit = 0; bit < 3; ++bit) {
        if ((word >> bit & 1) == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += kRights[bit];
    }
    return text.empty() ? std::string("None") : text;
}

CGroupEditor::CGroupEditor(CCategoryItem& group, const CUserList& users, CUserItem& signedIn)
    : m_group(group), m_signedIn(signedIn), m_name(group.GetName()),
      m_previousName(group.GetName()), m_recordPermission(group.GetRecordPermission()),
      m_prevails(group.GetGroupPermissionPrevails()) {
    // Ok uses this id's text as the membership key, so it must exist before any user gains the
    // group.
    if (m_group.GetID().IsNull())
        m_group.SetID(CUID::Generate());
    const std::vector<std::string>& members = m_group.GetMemberIDs();
    for (std::size_t i = 0; i < users.GetCount(); ++i) {
        CUserItem* user = users.GetAt(i);
        // Users without an id cannot be listed by id, and the signed-in user is left out because
        // Ok adds them in every case.
        if (user->GetUserID().empty() || user->GetUserName() == signedIn.GetUserName())
            continue;
        const bool member =
            std::find(members.begin(), members.end(), user->GetUserID()) != members.end();
        m_members.push_back({user, member});
    }
}

void CGroupEditor::SetName(std::string name) {
    if (name.size() > kMaxNameLength)
        name.resize(kMaxNameLength);
    m_name = std::move(name);
}

void CGroupEditor::SetChecked(std::size_t row, bool checked) {
    if (row < m_members.size())
        m_members[row].checked = checked;
}

bool CGroupEditor::CanEditRules() const {
    return CanDo(m_signedIn, PermissionLevel::Group, PermissionBit::Edit, nullptr);
}

bool CGroupEditor::Ok(IPrompt& prompt) {
    std::string_view refusal;
    // Checked in this order; only the first failure is shown and nothing is written.
    if (m_name.empty())
        refusal = kNameRequiredMessage;
    else if (ContainsTagOrScript(m_name))
        refusal = kTagsAndScriptsMessage;
    else if (m_name.starts_with(kPersonalPrefix))
        refusal = kPersonalPrefixRefusal;
    if (!refusal.empty()) {
        prompt.ShowMessage(std::string(refusal), MessageIcon::Exclamation);
        return false;
    }

    m_group.SetName(m_name);
    // Without the group-level edit right the working values are dropped and the group keeps its
    // stored rules.
    if (CanEditRules()) {
        m_group.SetRecordPermission(m_recordPermission);
        m_group.SetGroupPermissionPrevails(m_prevails);
    }
    const std::string groupID = m_group.GetID().ToText();
    std::vector<std::string> memberIDs;
    // Every listed user is touched: checked ones gain the group id, unchecked ones lose it.
    for (const Member& member : m_members) {
        if (member.checked) {
            AddUnique(memberIDs, member.user->GetUserID());
            member.user->AddMembership(groupID);
        } else {
            member.user->RemoveMembership(groupID);
        }
    }
    // The signed-in user is not listed and always stays a member of the groups they edit.
    if (!m_signedIn.GetUserID().empty())
        AddUnique(memberIDs, m_signedIn.GetUserID());
    m_signedIn.AddMembership(groupID);
    // The old member list is replaced, not merged, so an id held by no listed user other than the
    // signed-in one is dropped here.
    m_group.SetMemberIDs(std::move(memberIDs));
    return true;
}

// Only direct sub-groups are read; unknown ids and a group naming itself are skipped. The group's
// own members stay first, new ones follow in sub-group order.
void MergeSubGroupMembers(CCategoryItem& group, const CCategoryList& groups) {
    std::vector<std::string> members = group.GetMemberIDs();
    for (const std::string& subGroupID : group.GetSubGroupIDs()) {
        const CCategoryItem* subGroup = groups.FindGroup(CUID::FromText(subGroupID));
        if (subGroup == nullptr || subGroup == &group)
            continue;
        for (const std::string& member : subGroup->GetMemberIDs())
            AddUnique(members, member);
    }
    group.SetMemberIDs(std::move(members));
}

// The id is left null so CGroupEditor generates a fresh one when the copy is opened.
std::unique_ptr<CCategoryItem> MakeGroupCopy(const CCategoryItem& source) {
    auto copy = std::make_unique<CCategoryItem>();
    copy->SetName(source.GetName() + "-Copy");
    copy->SetIcon(source.GetIcon());
    copy->SetRecordPermission(source.GetRecordPermission());
    copy->SetGroupPermissionPrevails(source.GetGroupPermissionPrevails());
    copy->SetSubGroupIDs(source.GetSubGroupIDs());
    copy->SetMemberIDs(source.GetMemberIDs());
    return copy;
}

} // namespace cofferly
