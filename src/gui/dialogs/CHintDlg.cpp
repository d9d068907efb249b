/*
 * Shows the user's password hint in one of three ways, which ShowHint chooses from the stored hint
 * question number and answer. With no hint it shows a message, and with a plain hint it shows the
 * hint text at once. With a question it runs a modal CHintDlg, which shows the question and passes
 * the typed answer to AnswerHint on OK. A wrong answer shows a warning and leaves the dialog open;
 * a right one shows the returned hint and closes it.
 */
#include "gui/dialogs/CHintDlg.h"

#include "core/editors/PasswordHint.h"
#include "core/prefs/CAppPrefMgr.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cofferly {

// prefs is held by reference, so it must outlive the dialog.
CHintDlg::CHintDlg(const CAppPrefMgr& prefs, QWidget* parent)
    : QDialog(parent), m_prefs(prefs), m_answer(new QLineEdit(this)) {
    setObjectName("hintDialog");
    setWindowTitle("Hint Question");
    auto* question = new QLabel(ToQt(HintQuestionText(prefs.GetHintQuestionNumber())), this);
    question->setObjectName("hintQuestionLabel");
    m_answer->setObjectName("hintAnswerEdit");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(question);
    layout->addWidget(m_answer);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHintDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CHintDlg::OnOk() {
    std::string hint;
    // On failure a fixed message is shown and the dialog stays open for another try; on success
    // the hint text filled in by AnswerHint is shown.
    if (!AnswerHint(m_prefs.GetHintQuestionNumber(), m_prefs.GetHintQuestion(),
                    m_prefs.GetHintAnswer(), FromQt(m_answer->text()), hint)) {
        AppPrompt().ShowMessage(std::string(kHintAnswerIncorrect), MessageIcon::Exclamation);
        return;
    }
    AppPrompt().ShowMessage(hint, MessageIcon::Information);
    accept();
}

void CHintDlg::ShowHint(const CAppPrefMgr& prefs, QWidget* parent) {
    // Static, so callers need no instance. Only the question case builds a dialog, on the stack,
    // and returns once exec() ends. The switch has no default, so a state outside the three cases
    // shows nothing.
    switch (GetHintState(prefs.GetHintQuestionNumber(), prefs.GetHintAnswer())) {
    case HintState::None:
        AppPrompt().ShowMessage(std::string(kNoHintMessage), MessageIcon::Information,
                                std::string(kNoHintCaption));
        return;
    case HintState::Plain:
        AppPrompt().ShowMessage(PlainHint(prefs.GetHintAnswer()), MessageIcon::Information);
        return;
    case HintState::Question: {
        CHintDlg dialog(prefs, parent);
        dialog.exec();
        return;
    }
    }
}

} // namespace cofferly
