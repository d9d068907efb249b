/*
 * Serves HTML over HTTP/1.1 from a free localhost port, answering one request per connection. Each
 * readyRead adds bytes to that socket's buffer in m_pending. The request line is parsed only once
 * the headers and their Content-Length body have fully arrived. Every reply ends with Connection:
 * close and a disconnect. Pages must be registered with AddPage or HoldPage before the browser
 * asks for them. Url reads the port back from the listening socket.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

#include <string>
#include <vector>

namespace cofferly::guitest {

// The search form comes first; the login form's submit button is named "submit", which hides
// the form's own submit() from scripts.
inline const QByteArray kLoginPage = R"(<html><body>
<form name="search" action="/search">Search: <input name="q"></form>
<h3>Sign in</h3>
<form name="loginform" method="post" action="/submit">
  User name: <input name="USERNAME"> Password: <input type="password" name="Password">
  <input type="submit" name="submit" value="Sign in">
</form></body></html>)";

// A web server on 127.0.0.1 for the autofill tests: answers GET of the pages it was given, keeps
// the requests for held pages waiting for ever and records the body of every POST.
class CLoginPageServer : public QObject {
public:
    CLoginPageServer() {
        // One newConnection signal can cover several queued sockets, so all of them are drained;
        // parenting each socket to this object deletes it together with the server.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            }
        });
        // Port 0 lets the system choose a free port, which Url then reads back through
        // serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    void AddPage(const QByteArray& path, const QByteArray& html) { m_pages[path] = html; }
    // A held path starts as false and becomes true when a request for it arrives; QMap::value also
    // gives false for paths never held.
    void HoldPage(const QByteArray& path) { m_held[path] = false; }
    bool WasRequested(const QByteArray& path) const { return m_held.value(path); }
    QByteArray Url(const QByteArray& path) const {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + path;
    }
    const std::vector<QByteArray>& Posts() const { return m_posts; }

private:
    void Read(QTcpSocket* socket) {
        // Requests can arrive in several reads, so bytes pile up in this socket's buffer until
        // they form a whole request.
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = request.left(headerEnd);
        qsizetype length = 0;
        // Header names are matched after lowercasing; mid(15) skips the 15 characters of
        // "content-length:", and trimmed() drops the space and the '\r' left by splitting on '\n'.
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // For example, headerEnd 100 and Content-Length 20 wait for at least 124 bytes: the head,
        // the 4-byte blank line and the body.
        if (request.size() < headerEnd + 4 + length)
            return;
        // A request line such as "POST /submit HTTP/1.1" yields method "POST" and path "/submit";
        // missing parts come back empty.
        const QList<QByteArray> first = head.left(head.indexOf('\r')).split(' ');
        const QByteArray method = first.value(0);
        const QByteArray path = first.value(1);
        // A held request gets no reply at all: its buffer is dropped and the socket stays open.
        if (m_held.contains(path)) {
            m_held[path] = true;
            m_pending.remove(socket);
            return;
        }
        QByteArray status = "200 OK";
        QByteArray body;
        // Every POST is recorded and answered the same way, whatever its path.
        if (method == "POST") {
            m_posts.push_back(request.mid(headerEnd + 4, length));
            body = "<html><body>Signed in</body></html>";
        } else if (m_pages.contains(path)) {
            body = m_pages.value(path);
        } else {
            status = "404 Not Found";
        }
        m_pending.remove(socket);
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // The reply is written first, then the connection is closed, which matches the Connection:
        // close header.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QByteArray, QByteArray> m_pages;
    // Held pages, and whether one was asked for.
    QMap<QByteArray, bool> m_held;
    // Keyed by socket pointer; an entry is removed once its request is answered or held.
    QMap<QTcpSocket*, QByteArray> m_pending;
    std::vector<QByteArray> m_posts;
};

} // namespace cofferly::guitest
