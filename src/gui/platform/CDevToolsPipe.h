#pragma once

#include "gui/platform/CFileDescriptor.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QProcess;

namespace cofferly {

// A browser started by this process and driven over its DevTools protocol on a pair of pipes
// (--remote-debugging-pipe): the browser reads commands from its descriptor 3 and writes answers
// and events to its descriptor 4, each message a JSON text ended by a NUL byte. Only this
// process holds the other ends, so no other local user can reach the browser; there is no port.
// Chromium quits by itself once the pipes close, that is when this object goes or Close() runs.
//
// One command at a time, each answered before the next is sent. While a call waits, the event
// loop keeps running (the windows repaint, timers fire) but holds back the user's input until the
// answer is in, so no other command starts in between. Every wait is bounded.
class CDevToolsPipe : public QObject {
    Q_OBJECT
public:
    explicit CDevToolsPipe(QObject* parent = nullptr);
    ~CDevToolsPipe() override;

    // Ends a browser started before and starts program with arguments and the pipe; false when
    // the process cannot be started. Whether it speaks the protocol shows in the first call.
    bool Start(const QString& program, const QStringList& arguments);
    // Closes the pipe; a browser that has not quit within a few seconds after that is killed.
    void Close();
    // The browser runs and its pipe has not closed (it was not quit, killed or closed by the user).
    bool IsOpen() const;
    // The browser's process, 0 when none was started or it has ended.
    qint64 ProcessId() const;

    // Sends a command (to a page when sessionId is set) and waits for its answer: the result, or
    // nothing for an error answer, a closed pipe, an ended browser or no answer within limit.
    std::optional<QJsonObject> Call(const QString& method, const QJsonObject& params = {},
                                    const QString& sessionId = {},
                                    std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Runs the event loop (the user's input held back) for the given time.
    static void Pause(std::chrono::milliseconds time);

signals:
    // An answer came in or the pipe closed.
    void Changed();

private:
    void OnReadable();
    // Takes what the browser wrote before it ended, then hangs up.
    void OnFinished();
    void Flush();
    void OnMessage(const QByteArray& message);
    // Stops talking to the browser: our ends of the pipe close, the process is left alone (answers
    // already in stay).
    void Hangup();
    // Runs the event loop until done() holds, the pipe closes or limit passes.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    std::unique_ptr<QProcess> m_process;
    CFileDescriptor m_commands;
    CFileDescriptor m_replies;
    QPointer<QSocketNotifier> m_readable;
    QPointer<QSocketNotifier> m_writable;
    QByteArray m_incoming;
    QByteArray m_outgoing;
    int m_lastID = 0;
    // Answers by command number; events (messages without a number) are not kept.
    std::map<int, QJsonObject> m_answers;
};

} // namespace cofferly
