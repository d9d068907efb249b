#include "gui/app/COneInstance.h"

#include "core/platform/CNamedMutex.h"
#include "core/platform/XdgPaths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <chrono>

namespace cofferly {

namespace {

constexpr char kTag = 0;
constexpr char kTaken = 1;
constexpr char kRefused = 0;
constexpr int kConnectMs = 1000;
constexpr int kReplyMs = 5000;
// Longer messages are not a command line of ours.
constexpr qint64 kMaxMessageBytes = 64 * 1024;
constexpr auto kClaimTimeout = std::chrono::milliseconds(5000);

} // namespace

COneInstance::COneInstance(std::filesystem::path folder, QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
    if (folder.empty())
        folder = RuntimeDir();
    if (!folder.empty()) {
        m_lockFolder = QString::fromStdString(folder.string());
        m_socketPath = QString::fromStdString((folder / kSocketName).string());
    }
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &COneInstance::OnNewConnection);
}

COneInstance::~COneInstance() = default;

bool COneInstance::IsListening() const {
    return m_server->isListening();
}

bool COneInstance::ActivateOtherInstance(const QString& commandLine) {
    // Without a private folder there is no place only this user's clients share: no guard.
    if (m_lockFolder.isEmpty())
        return false;
    // Two starts at the same moment take turns, so only one of them listens.
    CNamedMutex claim("cofferly-instance-claim", m_lockFolder.toStdString());
    const bool claimed = claim.Lock(kClaimTimeout);

    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(kConnectMs)) {
        QByteArray message(1, kTag);
        message += commandLine.toUtf8();
        message += '\0';
        socket.write(message);
        socket.flush();
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kReplyMs)) {
        }
        if (socket.waitForReadyRead(kReplyMs) && socket.read(1) == QByteArray(1, kTaken)) {
            if (claimed)
                claim.Unlock();
            return true;
        }
    }
    // Nobody answers: whatever socket file is left belongs to a client that died.
    QLocalServer::removeServer(m_socketPath);
    m_server->listen(m_socketPath);
    if (claimed)
        claim.Unlock();
    return false;
}

void COneInstance::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            // The shortest message is the tag and the zero byte.
            if (buffer->size() < 2 || !buffer->endsWith('\0'))
                return;
            const bool ours = buffer->at(0) == kTag;
            socket->write(QByteArray(1, ours ? kTaken : kRefused));
            socket->flush();
            socket->disconnectFromServer();
            if (!ours)
                return;
            const QString commandLine = QString::fromUtf8(buffer->mid(1, buffer->size() - 2));
            buffer->clear();
            emit ActivateRequested();
            if (!commandLine.isEmpty())
                emit CommandLineReceived(commandLine);
        });
    }
}

} // namespace cofferly
