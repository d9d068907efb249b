/*
 * Edits a group through a CGroupEditor built from the group, the session's users and the current
 * user, which must not be null because it is dereferenced. The constructor copies the editor's
 * name, members and, when the editor allows rule editing, its record-permission word and
 * precedence flag into widgets. OnOk copies them back in the same order and calls the editor's Ok.
 * The member tree lists rows in GetMembers order, so a row index is the member index passed to
 * SetChecked. The dialog closes only when Ok returns true.
 */
#include "gui/dialogs/CDefineCategoryDlg.h"

#include "core/app/CSession.h"
#include "core/model/CUserItem.h"
#include "core/model/Permissions.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cofferly {

namespace {

// Turns a bit position into its 16-bit mask, for example 2 into 4.
std::uint16_t Bit(int bit) {
    return static_cast<std::uint16_t>(1u << bit);
}

// A check box that starts ticked when that bit is set in word.
QCheckBox* RightBox(const char* text, const char* name, std::uint16_t word, int bit,
                    QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked((word & Bit(bit)) != 0);
    return box;
}

} // namespace

CDefineCategoryDlg::CDefineCategoryDlg(CSession& session, CCategoryItem& group, bool isNew,
                                       QWidget* parent)
    : QDialog(parent), m_editor(group, session.Users(), *session.CurrentUser()), m_isNew(isNew),
      m_name(new QLineEdit(this)), m_users(new QTreeWidget(this)) {
    setObjectName("defineGroupDialog");
    setWindowTitle("Define Group");

    auto* form = new QFormLayout;
    m_name->setObjectName("groupNameEdit");
    // Typing beyond the editor's name limit is refused by the box itself.
    m_name->setMaxLength(static_cast<int>(CGroupEditor::kMaxNameLength));
    m_name->setText(ToQt(m_editor.GetName()));
    form->addRow("Group Name:", m_name);

    m_users->setObjectName("memberList");
    m_users->setRootIsDecorated(false);
    m_users->setHeaderLabels({"name", "Description", "Permission"});
    const std::vector<CGroupEditor::Member>& members = m_editor.GetMembers();
    for (const CGroupEditor::Member& member : members) {
        auto* item = new QTreeWidgetItem(m_users);
        item->setText(0, ToQt(member.user->GetUserName()));
        item->setText(1, ToQt(member.user->GetDescription()));
        item->setText(2, ToQt(RecordRightsText(member.user->GetRecordPermission())));
        // Only column 0 carries the check box; the other columns are plain text.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, member.checked ? Qt::Checked : Qt::Unchecked);
    }
    m_users->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(m_users, "Add User");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(form);
    layout->addWidget(tabs);

    // Without rule editing the four rule pointers stay null, so OnOk guards its reads of them with
    // the same check.
    if (m_editor.CanEditRules()) {
        const std::uint16_t word = m_editor.GetRecordPermission();
        auto* rules = new QGroupBox("Record permissions of this group", this);
        rules->setObjectName("groupRulesBox");
        m_addRecords = RightBox("Add", "groupAddBox", word, PermissionBit::Add, rules);
        m_editRecords = RightBox("Edit", "groupEditBox", word, PermissionBit::Edit, rules);
        m_deleteRecords = RightBox("Delete", "groupDeleteBox", word, PermissionBit::Delete, rules);
        // Both radio buttons share the group box as parent, which makes them exclusive; the
        // user-decides button is not kept, and its choice is read as m_groupDecides being
        // unchecked.
        m_groupDecides = new QRadioButton("Group permissions overrides User permissions", rules);
        m_groupDecides->setObjectName("groupDecidesButton");
        auto* userDecides = new QRadioButton("User permissions overrides Group permissions", rules);
        userDecides->setObjectName("userDecidesButton");
        (m_editor.GetGroupPermissionPrevails() ? m_groupDecides : userDecides)->setChecked(true);
        auto* boxes = new QHBoxLayout;
        boxes->addWidget(m_addRecords);
        boxes->addWidget(m_editRecords);
        boxes->addWidget(m_deleteRecords);
        boxes->addStretch();
        auto* rulesLayout = new QVBoxLayout(rules);
        rulesLayout->addLayout(boxes);
        rulesLayout->addWidget(m_groupDecides);
        rulesLayout->addWidget(userDecides);
        layout->addWidget(rules);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    layout->addSpacing(8);
    layout->addWidget(buttons);
    setMinimumSize(480, 420);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDefineCategoryDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDefineCategoryDlg::OnOk() {
    m_editor.SetName(FromQt(m_name->text()));
    for (int row = 0; row < m_users->topLevelItemCount(); ++row)
        m_editor.SetChecked(static_cast<std::size_t>(row),
                            m_users->topLevelItem(row)->checkState(0) == Qt::Checked);
    if (m_editor.CanEditRules()) {
        // The word is rebuilt from zero, so only the Add, Edit and Delete bits can be set in what
        // is stored; with Add and Delete ticked it is Bit(Add) | Bit(Delete).
        std::uint16_t word = 0;
        if (m_addRecords->isChecked())
            word |= Bit(PermissionBit::Add);
        if (m_editRecords->isChecked())
            word |= Bit(PermissionBit::Edit);
        if (m_deleteRecords->isChecked())
            word |= Bit(PermissionBit::Delete);
        m_editor.SetRecordPermission(word);
        m_editor.SetGroupPermissionPrevails(m_groupDecides->isChecked());
    }
    // If Ok returns false, the dialog stays open with the user's entries in place.
    if (m_editor.Ok(AppPrompt()))
        accept();
}

} // namespace cofferly
