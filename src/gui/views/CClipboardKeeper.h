#pragma once

#include <QObject>
#include <QTimer>

#include <string>

namespace cofferly {

struct ClipboardTimer;

// What the client copies and when it takes it off the clipboard again. Copies carry the
// "x-kde-passwordManagerHint: secret" part, so clipboard managers keep them out of their
// histories. The clearing timer repeats every given number of minutes and, like clearing at
// exit, takes off only the text the client itself put there.
class CClipboardKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSecretHintFormat = "x-kde-passwordManagerHint";

    explicit CClipboardKeeper(QObject* parent = nullptr);

    // Windows-1252 text; false when there is no clipboard.
    bool Copy(const std::string& cp1252);
    // The timer as CLEARCLIPBOARDTIMER gives it: armed while enabled, else stopped.
    void SetTimer(const ClipboardTimer& timer);
    // "Clear Clipboard": whatever text is there, while the command is enabled.
    void ClearCommand();
    bool IsClearCommandEnabled() const;
    // The timer's and the exit's clearing.
    void ClearIfOurs();
    QTimer& Timer() { return m_timer; }

private:
    void Clear();

    QTimer m_timer;
    QString m_ours;
    bool m_cleared = true;
};

} // namespace cofferly
