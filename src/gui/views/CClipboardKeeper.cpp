/*
 * Puts Windows-1252 text on the clipboard as UTF-8 with a secret hint and remembers it in m_ours.
 * The timer and the exit clear through ClearIfOurs, which matches against m_ours; the command
 * clears whatever is there. Each Copy resets m_cleared.
 */
#include "gui/views/CClipboardKeeper.h"

#include "core/platform/TextCodec.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/view/ClipboardRules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace cofferly {

namespace {

QString ClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace

CClipboardKeeper::CClipboardKeeper(QObject* parent) : QObject(parent) {
    m_timer.setObjectName(QStringLiteral("clipboardTimer"));
    connect(&m_timer, &QTimer::timeout, this, &CClipboardKeeper::ClearIfOurs);
}

bool CClipboardKeeper::Copy(const std::string& cp1252) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    // The clipboard takes ownership of the mime data, so nothing deletes it here.
    auto* data = new QMimeData;
    m_ours = QString::fromStdString(Cp1252ToUtf8(cp1252));
    data->setText(m_ours);
    data->setData(QString::fromLatin1(kSecretHintFormat), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data);
    m_cleared = false;
    return true;
}

void CClipboardKeeper::SetTimer(const ClipboardTimer& timer) {
    if (!timer.enabled) {
        m_timer.stop();
        return;
    }
    // At least one minute: 0 or a negative count arms 60,000 ms, and 5 minutes gives 300,000 ms.
    // The timer repeats.
    m_timer.start(std::max(1, timer.minutes) * 60'000);
}

bool CClipboardKeeper::IsClearCommandEnabled() const {
    return ClipboardRules::ClearCommandEnabled(ClipboardText().toStdString(), m_cleared);
}

void CClipboardKeeper::ClearCommand() {
    if (IsClearCommandEnabled())
        Clear();
}

void CClipboardKeeper::ClearIfOurs() {
    if (ClipboardRules::ShouldClear(ClipboardText().toStdString(), m_ours.toStdString(), m_cleared))
        Clear();
}

void CClipboardKeeper::Clear() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
    // Forgetting the text leaves a later ClearIfOurs nothing of ours to match.
    m_ours.clear();
    m_cleared = true;
}

} // namespace cofferly
