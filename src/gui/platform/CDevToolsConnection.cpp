/*
 * Sends DevTools commands as JSON text over a WebSocket and blocks each Call in a nested event
 * loop until the answer carrying its id arrives. OnMessage files numbered answers into m_answers,
 * and each message as well as each socket change (connected, disconnected, error) raises
 * AnswerArrived, which wakes WaitUntil to check its condition again. Open and the destructor go
 * through Close, which drops answers from an earlier connection, and Call refuses to send unless
 * the socket is connected.
 */
#include "gui/platform/CDevToolsConnection.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

namespace cofferly {

CDevToolsConnection::CDevToolsConnection(QObject* parent) : QObject(parent) {
    // The protocol's messages can be large (a page's attributes, a screenshot).
    m_socket.setMaxAllowedIncomingMessageSize(256 * 1024 * 1024);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &CDevToolsConnection::OnMessage);
    // Connection changes reuse AnswerArrived so that a wait in Open or Call also wakes on them,
    // not only on messages.
    connect(&m_socket, &QWebSocket::disconnected, this, &CDevToolsConnection::AnswerArrived);
    connect(&m_socket, &QWebSocket::connected, this, &CDevToolsConnection::AnswerArrived);
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &CDevToolsConnection::AnswerArrived);
}

CDevToolsConnection::~CDevToolsConnection() {
    Close();
}

bool CDevToolsConnection::Open(const QUrl& endpoint, std::chrono::milliseconds limit) {
    Close();
    m_socket.open(endpoint);
    // The wait ends once the socket leaves the connecting states; success or failure is read
    // afterwards, and abort drops a socket the limit left still connecting.
    WaitUntil(
        [this] {
            return m_socket.state() != QAbstractSocket::ConnectingState &&
                   m_socket.state() != QAbstractSocket::HostLookupState;
        },
        limit);
    if (IsOpen())
        return true;
    m_socket.abort();
    return false;
}

void CDevToolsConnection::Close() {
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    m_answers.clear();
}

bool CDevToolsConnection::IsOpen() const {
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

std::optional<QJsonObject> CDevToolsConnection::Call(const QString& method,
                                                     const QJsonObject& params,
                                                     const QString& sessionId,
                                                     std::chrono::milliseconds limit) {
    if (!IsOpen())
        return std::nullopt;
    // Ids start at 1 and only grow (Close does not reset them), so OnMessage can reject answers to
    // ids never sent.
    const int id = ++m_lastID;
    QJsonObject command{{"id", id}, {"method", method}, {"params", params}};
    if (!sessionId.isEmpty())
        command.insert("sessionId", sessionId);
    m_socket.sendTextMessage(
        QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)));
    WaitUntil([this, id] { return m_answers.contains(id); }, limit);
    const auto found = m_answers.find(id);
    if (found == m_answers.end())
        return std::nullopt;
    const QJsonObject answer = found->second;
    m_answers.erase(found);
    // An answer with "error", or one whose result is missing or not an object, comes back empty
    // just like a timeout.
    if (answer.contains("error") || !answer.value("result").isObject())
        return std::nullopt;
    return answer.value("result").toObject();
}

void CDevToolsConnection::Pause(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void CDevToolsConnection::OnMessage(const QString& message) {
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    const QJsonValue id = object.value("id");
    // Events carry no id and are dropped, as are ids outside 1 to m_lastID; the signal below still
    // fires so that a waiting loop checks again.
    if (id.isDouble() && id.toInt() > 0 && id.toInt() <= m_lastID)
        m_answers[id.toInt()] = object;
    emit AnswerArrived();
}

bool CDevToolsConnection::WaitUntil(const std::function<bool()>& done,
                                    std::chrono::milliseconds limit) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &CDevToolsConnection::AnswerArrived, &loop, [&] {
        // A closed socket ends the wait early because no answer can come any more; the caller then
        // finds its id missing.
        if (done() || m_socket.state() == QAbstractSocket::UnconnectedState)
            loop.quit();
    });
    deadline.start(limit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

} // namespace cofferly
