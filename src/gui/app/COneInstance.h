#pragma once

#include <QObject>
#include <QString>

#include <filesystem>

class QLocalServer;

namespace cofferly {

// The single-instance guard: the first start of the user's client listens on a local socket in
// the user's runtime folder; a later start hands its command line to it and ends. A socket left
// behind by a crashed client is taken over.
//
// The hand-over is one message: a tag byte (0), the command line in UTF-8 and a zero byte,
// answered by one byte (1 taken, 0 refused).
class COneInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSocketName = "cofferly-instance";

    // Listens or connects in folder (the runtime folder when empty).
    explicit COneInstance(std::filesystem::path folder = {}, QObject* parent = nullptr);
    ~COneInstance() override;

    // Hands commandLine to a running instance and returns true when one took it (this start is
    // then to end); otherwise becomes the running instance and returns false.
    bool ActivateOtherInstance(const QString& commandLine);

    bool IsListening() const;
    QString SocketPath() const { return m_socketPath; }

signals:
    // A later start asked this instance to come to the front.
    void ActivateRequested();
    // A later start's command line, when it was not empty.
    void CommandLineReceived(const QString& commandLine);

private:
    void OnNewConnection();

    QString m_socketPath;
    QString m_lockFolder;
    QLocalServer* m_server;
};

} // namespace cofferly
