/*
 * Shows modal Qt message boxes for the four IPrompt questions and keeps the process-wide prompt.
 * Each question goes through Run, which builds the box inside CUiDispatcher::RunAndWait, so a
 * worker's call runs on the user-interface thread and blocks until it is answered; the answer
 * comes back through a captured local. Texts arrive in Windows-1252 and are converted to UTF-8
 * before Qt sees them. AppPrompt creates a CQtPrompt on first use, under a mutex, only when
 * SetAppPrompt has not put another prompt there.
 */
#include "gui/platform/CQtPrompt.h"

#include "core/platform/TextCodec.h"
#include "gui/platform/CUiDispatcher.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <mutex>

namespace cofferly {

namespace {

// None, and any value outside the listed cases, fall through to no icon.
QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// When retryText is given, the Retry button is relabelled and Escape answers No instead; buttons
// must then include Retry, since the button is looked up and used directly.
QMessageBox::StandardButton Run(const std::string& text, MessageIcon icon,
                                const std::string& caption, QMessageBox::StandardButtons buttons,
                                const char* retryText = nullptr) {
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    CUiDispatcher::Instance().RunAndWait([&] {
        QMessageBox box(ToQt(icon),
                        QString::fromStdString(Cp1252ToUtf8(
                            caption.empty() ? std::string(CQtPrompt::kDefaultCaption) : caption)),
                        QString::fromStdString(Cp1252ToUtf8(text)), buttons,
                        QApplication::activeWindow());
        if (retryText != nullptr) {
            box.button(QMessageBox::Retry)->setText(retryText);
            box.setEscapeButton(QMessageBox::No);
        }
        answer = static_cast<QMessageBox::StandardButton>(box.exec());
    });
    return answer;
}

std::mutex g_promptMutex;
std::shared_ptr<IPrompt> g_prompt;

} // namespace

void CQtPrompt::ShowMessage(const std::string& text, MessageIcon icon, const std::string& caption) {
    Run(text, icon, caption, QMessageBox::Ok);
}

bool CQtPrompt::AskYesNo(const std::string& text, MessageIcon icon, const std::string& caption) {
    return Run(text, icon, caption, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

PromptAnswer CQtPrompt::AskYesNoCancel(const std::string& text, MessageIcon icon,
                                       const std::string& caption) {
    // Any result other than Yes or No, such as Cancel or Escape, maps to Cancel.
    switch (Run(text, icon, caption, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        return PromptAnswer::Cancel;
    }
}

// The Retry button carries the "Backup" label, so choosing it comes back as Cancel; No and Escape
// both give No.
PromptAnswer CQtPrompt::AskYesNoBackup(const std::string& text, MessageIcon icon,
                                       const std::string& caption) {
    switch (Run(text, icon, caption, QMessageBox::Yes | QMessageBox::No | QMessageBox::Retry,
                "Backup")) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::Retry:
        return PromptAnswer::Cancel;
    default:
        return PromptAnswer::No;
    }
}

// An empty holder gets a CQtPrompt; a prompt set earlier through SetAppPrompt is returned as is.
IPrompt& AppPrompt() {
    std::lock_guard lock(g_promptMutex);
    if (!g_prompt)
        g_prompt = std::make_shared<CQtPrompt>();
    return *g_prompt;
}

void SetAppPrompt(std::shared_ptr<IPrompt> prompt) {
    std::lock_guard lock(g_promptMutex);
    g_prompt = std::move(prompt);
}

} // namespace cofferly
