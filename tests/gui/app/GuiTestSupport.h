#pragma once

#include "core/platform/IPrompt.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/service/CDBConnector.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/platform/ExitAtOnce.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace cofferly::guitest {

// Message boxes answered without a display: each is recorded; questions get Yes.
class CScriptedPrompt : public IPrompt {
public:
    struct Shown {
        std::string text;
        std::string caption;
        MessageIcon icon;
    };

    void ShowMessage(const std::string& text, MessageIcon icon,
                     const std::string& caption) override {
        std::lock_guard lock(m_mutex);
        m_shown.push_back({text, caption, icon});
    }
    bool AskYesNo(const std::string& text, MessageIcon icon, const std::string& caption) override {
        ShowMessage(text, icon, caption);
        return true;
    }
    PromptAnswer AskYesNoCancel(const std::string& text, MessageIcon icon,
                                const std::string& caption) override {
        ShowMessage(text, icon, caption);
        return PromptAnswer::Yes;
    }

    std::vector<Shown> All() const {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    std::vector<std::string> Texts() const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> texts;
        for (const Shown& shown : m_shown)
            texts.push_back(shown.text);
        return texts;
    }
    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_shown.size();
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_shown.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Shown> m_shown;
};

// Records the title of every window of a name when it is shown (the busy window, the
// "Connecting to server..." text), however briefly.
class CShowRecorder : public QObject {
public:
    explicit CShowRecorder(QString objectName) : m_name(std::move(objectName)) {
        qApp->installEventFilter(this);
    }
    ~CShowRecorder() override { qApp->removeEventFilter(this); }
    const QStringList& Titles() const { return m_titles; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == m_name) {
            auto* widget = static_cast<QWidget*>(watched);
            m_titles << (widget->isWindow() ? widget->windowTitle() : m_name);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_name;
    QStringList m_titles;
};

// Steps run one after another from the event loop of whatever modal dialog is open: each waits
// until its condition holds, then acts. A script that stalls past its limit fails the test and
// rejects every open dialog, so no modal loop is left waiting.
class CUiScript : public QObject {
public:
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;

    explicit CUiScript(std::chrono::milliseconds limit = std::chrono::seconds(60))
        : m_limit(limit) {
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    }

    CUiScript& Then(Condition condition, Action action, std::string what) {
        m_steps.push_back({std::move(condition), std::move(action), std::move(what)});
        return *this;
    }
    void Start() {
        m_clock.start();
        m_timer.start(20);
    }
    bool Done() const { return m_next >= m_steps.size(); }
    // Runs the event loop until the script is done; false when it stalled.
    bool Finish() {
        while (!Done() && !m_failed)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return !m_failed;
    }

private:
    struct Step {
        Condition condition;
        Action action;
        std::string what;
    };

    void Tick() {
        if (m_running || m_failed)
            return;
        if (m_clock.elapsed() > m_limit.count()) {
            // Past the limit: a stalled step, or a dialog the script left open.
            QWidget* modal = QApplication::activeModalWidget();
            if (Done() && modal == nullptr)
                return;
            m_failed = true;
            m_timer.stop();
            ADD_FAILURE() << "UI script stalled at: "
                          << (Done() ? "a dialog left open" : m_steps[m_next].what);
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                    dialog->reject();
            }
            return;
        }
        if (Done())
            return;
        Step& step = m_steps[m_next];
        if (!step.condition())
            return;
        ++m_next;
        // An action may open a modal loop of its own, inside which later steps run.
        m_running = true;
        step.action();
        m_running = false;
    }

    std::chrono::milliseconds m_limit;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_failed = false;
    bool m_running = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// The open modal dialog of that object name, or null.
inline QWidget* ModalNamed(const char* name) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == name && modal->isVisible() ? modal : nullptr;
}

template <typename T> T* Child(QWidget* parent, const char* name) {
    return parent ? parent->findChild<T*>(name) : nullptr;
}

// Runs the event loop until condition holds or limit passes; the condition's last value.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limit.count())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Each test's own configuration, data and runtime folders, a scripted prompt, a recorded
// exit, and fresh process-wide connector and preference manager.
class CIsolatedClient {
public:
    CIsolatedClient() {
        static int counter = 0;
        m_root = std::filesystem::temp_directory_path() /
                 ("cofferly-gui-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(m_root);
        for (const char* name : {"config", "data", "runtime"}) {
            std::filesystem::create_directories(m_root / name);
            std::filesystem::permissions(m_root / name, std::filesystem::perms::owner_all);
        }
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
        CDBConnector::SetInstance(nullptr);
        CAppPrefMgr::SetInstance(nullptr);
        SetAppPrompt(m_prompt);
        SetExitAtOnce([this](int code) { m_exitCodes.push_back(code); });
    }
    ~CIsolatedClient() {
        SetExitAtOnce(nullptr);
        SetAppPrompt(nullptr);
        CDBConnector::SetInstance(nullptr);
        CAppPrefMgr::SetInstance(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    const std::filesystem::path& Root() const { return m_root; }
    CScriptedPrompt& Prompt() { return *m_prompt; }
    const std::vector<int>& ExitCodes() const { return m_exitCodes; }

private:
    std::filesystem::path m_root;
    std::shared_ptr<CScriptedPrompt> m_prompt = std::make_shared<CScriptedPrompt>();
    std::vector<int> m_exitCodes;
};

} // namespace cofferly::guitest
