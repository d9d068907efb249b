#include "gui/platform/CDevToolsPipe.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace cofferly {

namespace {

// The browser's ends of the pipe, as Chromium expects them.
constexpr int kBrowserCommandFd = 3;
constexpr int kBrowserReplyFd = 4;
// The protocol's messages can be large (a page's attributes, a screenshot); a stream that grows
// past this without a message end is no DevTools peer.
constexpr qsizetype kMaxMessage = 256 * 1024 * 1024;
constexpr int kQuitLimitMs = 3000;
constexpr int kStartLimitMs = 10000;

struct PipePair {
    CFileDescriptor read;
    CFileDescriptor write;
};

std::optional<PipePair> MakePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    return PipePair{CFileDescriptor(fds[0]), CFileDescriptor(fds[1])};
}

bool SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A browser gone mid-write must not end this process with SIGPIPE: the signal is held back for
// this thread during the write and taken away again when the write raised it.
ssize_t WriteWithoutSigpipe(int fd, const char* data, size_t size) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t written = ::write(fd, data, size);
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

} // namespace

CDevToolsPipe::CDevToolsPipe(QObject* parent) : QObject(parent) {}

CDevToolsPipe::~CDevToolsPipe() {
    Close();
}

bool CDevToolsPipe::Start(const QString& program, const QStringList& arguments) {
    Close();
    m_answers.clear();
    std::optional<PipePair> commands = MakePipe();
    std::optional<PipePair> replies = MakePipe();
    if (!commands || !replies)
        return false;

    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(QStringList(arguments) << "--remote-debugging-pipe");
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec: only async-signal-safe calls. The browser's ends
    // are first copied above 4 so that placing them on 3 and 4 cannot overwrite one another; the
    // copies close at exec, 3 and 4 stay open.
    const int commandRead = commands->read.Get();
    const int replyWrite = replies->write.Get();
    m_process->setChildProcessModifier([commandRead, replyWrite] {
        const int in = ::fcntl(commandRead, F_DUPFD_CLOEXEC, kBrowserReplyFd + 1);
        const int out = ::fcntl(replyWrite, F_DUPFD_CLOEXEC, kBrowserReplyFd + 1);
        if (in < 0 || out < 0 || ::dup2(in, kBrowserCommandFd) < 0 ||
            ::dup2(out, kBrowserReplyFd) < 0)
            ::_exit(127);
    });
    connect(m_process.get(), &QProcess::finished, this, &CDevToolsPipe::OnFinished);
    m_process->start();
    const bool started = m_process->waitForStarted(kStartLimitMs);
    // Only the browser holds its ends now, so its exit shows here as the end of the replies.
    commands->read.Close();
    replies->write.Close();
    if (!started || !SetNonBlocking(commands->write.Get()) ||
        !SetNonBlocking(replies->read.Get())) {
        Close();
        return false;
    }

    m_commands = std::move(commands->write);
    m_replies = std::move(replies->read);
    m_readable = new QSocketNotifier(m_replies.Get(), QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &CDevToolsPipe::OnReadable);
    m_writable = new QSocketNotifier(m_commands.Get(), QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &CDevToolsPipe::Flush);
    return true;
}

void CDevToolsPipe::Close() {
    Hangup();
    if (!m_process)
        return;
    // Chromium quits once its pipe closes.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(kQuitLimitMs)) {
        m_process->kill();
        m_process->waitForFinished(kQuitLimitMs);
    }
    m_process.reset();
}

bool CDevToolsPipe::IsOpen() const {
    return m_replies.IsOpen() && m_process && m_process->state() == QProcess::Running;
}

qint64 CDevToolsPipe::ProcessId() const {
    return m_process ? m_process->processId() : 0;
}

std::optional<QJsonObject> CDevToolsPipe::Call(const QString& method, const QJsonObject& params,
                                               const QString& sessionId,
                                               std::chrono::milliseconds limit) {
    if (!IsOpen())
        return std::nullopt;
    const int id = ++m_lastID;
    QJsonObject command{{"id", id}, {"method", method}, {"params", params}};
    if (!sessionId.isEmpty())
        command.insert("sessionId", sessionId);
    m_outgoing += QJsonDocument(command).toJson(QJsonDocument::Compact);
    m_outgoing += '\0';
    Flush();
    WaitUntil([this, id] { return m_answers.contains(id); }, limit);
    const auto found = m_answers.find(id);
    if (found == m_answers.end())
        return std::nullopt;
    const QJsonObject answer = found->second;
    m_answers.erase(found);
    if (answer.contains("error") || !answer.value("result").isObject())
        return std::nullopt;
    return answer.value("result").toObject();
}

void CDevToolsPipe::Pause(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void CDevToolsPipe::OnReadable() {
    char chunk[65536];
    bool ended = false;
    while (!ended && m_incoming.size() <= kMaxMessage) {
        const ssize_t count = ::read(m_replies.Get(), chunk, sizeof chunk);
        if (count > 0)
            m_incoming.append(chunk, count);
        else if (count < 0 && errno == EAGAIN)
            break;
        else if (count == 0 || errno != EINTR)
            ended = true;
    }
    // What came before the end still counts: the answer to Browser.close precedes it.
    qsizetype start = 0;
    for (qsizetype end; (end = m_incoming.indexOf('\0', start)) >= 0; start = end + 1)
        OnMessage(m_incoming.sliced(start, end - start));
    m_incoming.remove(0, start);
    if (ended || m_incoming.size() > kMaxMessage)
        Hangup();
    emit Changed();
}

void CDevToolsPipe::OnFinished() {
    if (m_replies.IsOpen())
        OnReadable();
    Hangup();
}

void CDevToolsPipe::Flush() {
    while (!m_outgoing.isEmpty() && m_commands.IsOpen()) {
        const ssize_t written =
            WriteWithoutSigpipe(m_commands.Get(), m_outgoing.constData(), m_outgoing.size());
        if (written > 0) {
            m_outgoing.remove(0, written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN)
            break;
        Hangup();
        return;
    }
    if (m_writable)
        m_writable->setEnabled(!m_outgoing.isEmpty());
}

void CDevToolsPipe::OnMessage(const QByteArray& message) {
    const QJsonObject object = QJsonDocument::fromJson(message).object();
    const QJsonValue id = object.value("id");
    if (id.isDouble() && id.toInt() > 0 && id.toInt() <= m_lastID)
        m_answers[id.toInt()] = object;
}

void CDevToolsPipe::Hangup() {
    const bool wasOpen = m_replies.IsOpen() || m_commands.IsOpen();
    // A notifier may be the one that called here, so it goes once its signal is over.
    for (QPointer<QSocketNotifier>* notifier : {&m_readable, &m_writable}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
        }
        *notifier = nullptr;
    }
    m_commands.Close();
    m_replies.Close();
    m_incoming.clear();
    m_outgoing.clear();
    if (wasOpen)
        emit Changed();
}

bool CDevToolsPipe::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (done() || !IsOpen())
        return done();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &CDevToolsPipe::Changed, &loop, [&] {
        if (done() || !IsOpen())
            loop.quit();
    });
    deadline.start(limit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

} // namespace cofferly
