#pragma once

#include "gui/app/GuiTestSupport.h"

#include "gui/platform/CDevToolsConnection.h"

#include <QFile>
#include <QJsonArray>

#include <csignal>
#include <filesystem>

namespace cofferly::guitest {

using namespace std::chrono_literals;

// The page the browser shows, seen through a DevTools connection of the test's own.
class CPageReader {
public:
    explicit CPageReader(std::filesystem::path profile) : m_profile(std::move(profile)) {}

    bool Connect() {
        QFile file(QString::fromStdString((m_profile / "DevToolsActivePort").string()));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = file.readAll().split('\n');
        return lines.size() >= 2 &&
               m_devTools.Open(QUrl("ws://127.0.0.1:" + lines[0].trimmed() + lines[1].trimmed()),
                               5s);
    }
    // Attaches to the page showing url.
    bool Attach(const QByteArray& url) {
        const auto targets = m_devTools.Call("Target.getTargets");
        if (!targets)
            return false;
        for (const QJsonValue target : targets->value("targetInfos").toArray()) {
            if (target["type"].toString() == "page" && target["url"].toString() == url) {
                const auto attached = m_devTools.Call(
                    "Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}});
                m_session = attached ? attached->value("sessionId").toString() : QString();
                return attached.has_value();
            }
        }
        return false;
    }
    QString Value(const QString& inputName) {
        const auto result = m_devTools.Call(
            "Runtime.evaluate",
            {{"expression", "document.querySelector('input[name=\"" + inputName + "\"]').value"},
             {"returnByValue", true}},
            m_session);
        return result ? result->value("result").toObject().value("value").toString() : "(none)";
    }
    QByteArray Screenshot() {
        const auto shot = m_devTools.Call("Page.captureScreenshot", {{"format", "png"}}, m_session);
        return shot ? QByteArray::fromBase64(shot->value("data").toString().toLatin1())
                    : QByteArray();
    }
    // Ends the browser the run left open; by its process when it does not listen.
    void CloseBrowser(qint64 pid) {
        m_devTools.Call("Browser.close");
        if (!WaitFor([pid] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, 10s))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

private:
    std::filesystem::path m_profile;
    CDevToolsConnection m_devTools;
    QString m_session;
};

} // namespace cofferly::guitest
