/*
 * Builds one QAction per copy command, plus a clear-clipboard action, all owned by this object,
 * which is itself a child of the desktop view. Menus holding the actions refresh their texts and
 * enabled states from the selected record through Update when they open. A triggered action goes
 * to Copy, which recomputes the commands for the current selection rather than trusting the
 * action's state, so shortcuts work even if no menu has opened.
 */
#include "gui/views/CCopyCommandSet.h"

#include "core/app/CSession.h"
#include "core/model/CCategoryList.h"
#include "core/model/CDatabaseObj.h"
#include "core/platform/TextCodec.h"
#include "core/view/CopyCommands.h"
#include "gui/views/CClipboardKeeper.h"
#include "gui/views/CCofferlyDesktopView.h"

#include <QAction>
#include <QMenu>

#include <vector>

namespace cofferly {

namespace {

// The shortcut part after the tab is shown by the shortcut itself.
QString MenuText(const std::string& label) {
    // find returns npos when there is no tab, and substr then keeps the whole label; "Copy
    // Group\tCtrl+B" becomes "Copy Group".
    const std::string text = label.substr(0, label.find('\t'));
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// Index 0 gets Ctrl+B and 11 gets Ctrl+O; the rest use their last digit, so 1 to 9 map to
// Ctrl+1..Ctrl+9 and 10 maps to Ctrl+0.
QKeySequence ShortcutOf(int index) {
    if (index == 0)
        return QKeySequence(Qt::CTRL | Qt::Key_B);
    if (index == 11)
        return QKeySequence(Qt::CTRL | Qt::Key_O);
    return QKeySequence(Qt::CTRL | (Qt::Key_0 + index % 10));
}

} // namespace

CCopyCommandSet::CCopyCommandSet(CCofferlyDesktopView& view) : QObject(&view), m_view(view) {
    // With no record, the labels stay record-independent until a menu opens and Update replaces
    // them.
    const std::vector<CopyCommand> commands =
        CopyCommandsFor(nullptr, view.Session().Database().GetTypes());
    for (int i = 0; i < static_cast<int>(commands.size()); ++i) {
        auto* action = new QAction(MenuText(commands[static_cast<std::size_t>(i)].label), this);
        action->setObjectName(QStringLiteral("copyAction%1").arg(i));
        action->setShortcut(ShortcutOf(i));
        // i is captured by value, so each action copies its own command.
        connect(action, &QAction::triggered, this, [this, i] { Copy(i); });
        m_copyActions.push_back(action);
    }
    m_clearAction = new QAction(QStringLiteral("Clear Clipboard"), this);
    m_clearAction->setObjectName(QStringLiteral("clearClipboardAction"));
    connect(m_clearAction, &QAction::triggered, this,
            [this] { m_view.Clipboard().ClearCommand(); });
}

void CCopyCommandSet::AddToMenu(QMenu* menu) {
    for (QAction* action : m_copyActions)
        menu->addAction(action);
    menu->addSeparator();
    menu->addAction(m_clearAction);
    // Each opening of this menu reruns Update, so the entries match whichever record is selected
    // at that moment.
    connect(menu, &QMenu::aboutToShow, this, &CCopyCommandSet::Update);
}

void CCopyCommandSet::Update() {
    const CRecord* record = m_view.GetSelectedRecord();
    const std::vector<CopyCommand> commands =
        CopyCommandsFor(record, m_view.Session().Database().GetTypes());
    // Action i is paired with command i, in the order the constructor created them.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        m_copyActions[i]->setText(MenuText(commands[i].label));
        m_copyActions[i]->setEnabled(commands[i].enabled);
    }
    m_clearAction->setEnabled(m_view.Clipboard().IsClearCommandEnabled());
}

void CCopyCommandSet::ShowPaneMenu(const QPoint& globalPosition) {
    const CRecord* record = m_view.GetSelectedRecord();
    if (record == nullptr)
        return;
    // Update runs first so that isEnabled reflects this record's fields before the entries are
    // filtered.
    Update();
    QMenu menu;
    menu.setObjectName(QStringLiteral("paneMenu"));
    // Only the field commands 1..kFieldCount go in, skipping Copy Group at 0 and Copy Note after
    // them; the menu borrows the shared actions without owning them.
    for (int i = 1; i <= static_cast<int>(CBaseItem::kFieldCount); ++i) {
        if (m_copyActions[static_cast<std::size_t>(i)]->isEnabled())
            menu.addAction(m_copyActions[static_cast<std::size_t>(i)]);
    }
    // A record whose fields are all empty gets no menu at all.
    if (!menu.isEmpty())
        menu.exec(globalPosition);
}

void CCopyCommandSet::Copy(int index) {
    CRecord* record = m_view.GetSelectedRecord();
    if (record == nullptr)
        return;
    const CDatabaseObj& database = m_view.Session().Database();
    const std::vector<CopyCommand> commands = CopyCommandsFor(record, database.GetTypes());
    // The commands are recomputed for the record selected now, so a shortcut cannot copy from a
    // stale or disabled entry.
    if (index < 0 || static_cast<std::size_t>(index) >= commands.size())
        return;
    const CopyCommand& command = commands[static_cast<std::size_t>(index)];
    if (!command.enabled)
        return;
    // A record whose group is not found copies with an empty group name.
    const CBaseItem* group = database.GetGroups().Lookup(record->GetGroupID());
    m_view.Clipboard().Copy(CopyValue(*record, command, group ? group->GetName() : std::string()));
}

} // namespace cofferly
