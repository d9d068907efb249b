#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace cofferly {

// A client of a browser's DevTools protocol over its local WebSocket: one command at a time,
// each answered before the next is sent. While a call waits, the event loop keeps running (the
// windows repaint, timers fire) but holds back the user's input until the answer is in, so no
// other command starts in between.
class CDevToolsConnection : public QObject {
    Q_OBJECT
public:
    explicit CDevToolsConnection(QObject* parent = nullptr);
    ~CDevToolsConnection() override;

    // Connects to the browser's endpoint (ws://127.0.0.1:port/devtools/browser/...); false when
    // the connection is not open within limit.
    bool Open(const QUrl& endpoint, std::chrono::milliseconds limit);
    void Close();
    bool IsOpen() const;

    // Sends a command (to a page when sessionId is set) and waits for its answer: the result, or
    // nothing for an error answer, a closed connection or no answer within limit.
    std::optional<QJsonObject> Call(const QString& method, const QJsonObject& params = {},
                                    const QString& sessionId = {},
                                    std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Runs the event loop (the user's input held back) for the given time.
    static void Pause(std::chrono::milliseconds time);

signals:
    void AnswerArrived();

private:
    void OnMessage(const QString& message);
    // Runs the event loop until done() holds, the connection closes or limit passes.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    QWebSocket m_socket;
    int m_lastID = 0;
    // Answers by command number; events (messages without a number) are not kept.
    std::map<int, QJsonObject> m_answers;
};

} // namespace cofferly
