#pragma once

#include "gui/app/GuiTestSupport.h"

#include "gui/platform/CDevToolsPipe.h"

#include <QJsonArray>

#include <csignal>

namespace cofferly::guitest {

using namespace std::chrono_literals;

// The page the browser shows, seen through the autofill's own pipe to it: nothing else can
// reach that browser.
class CPageReader {
public:
    explicit CPageReader(CDevToolsPipe& devTools) : m_devTools(devTools) {}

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
    // Ends the browser the run left open; by its process when it does not answer.
    void CloseBrowser(qint64 pid) {
        m_devTools.Call("Browser.close");
        if (!WaitFor([pid] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, 10s))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

private:
    CDevToolsPipe& m_devTools;
    QString m_session;
};

} // namespace cofferly::guitest
