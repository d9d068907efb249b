#pragma once

#include "core/password/CPasswordGenChoices.h"
#include "core/password/CPasswordGenerator.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QListWidget;
class QSpinBox;

namespace cofferly {

class CSession;
class CStrengthMeter;

// "Generate Password": the character sets, the length and a strength preset, ten candidates
// to pick from and the meter of what the settings would give. The choices and their rules
// live in CPasswordGenChoices; this window mirrors them.
class CGeneratePasswordDlg : public QDialog {
    Q_OBJECT
public:
    CGeneratePasswordDlg(CSession& session, const QString& initialText, QWidget* parent = nullptr);

    // After exec(): the chosen candidate, or the initial text when none was chosen.
    QString Password() const;

private:
    void ShowChoices();
    void OnGenerate();
    void OnOk();
    void StoreFlags();

    CSession& m_session;
    CPasswordGenChoices m_choices;
    CPasswordGenerator m_generator;
    QString m_initialText;
    QString m_password;
    QCheckBox* m_lower;
    QCheckBox* m_upper;
    QCheckBox* m_digits;
    QCheckBox* m_symbols;
    QCheckBox* m_extended;
    QCheckBox* m_pronounceable;
    QSpinBox* m_length;
    QComboBox* m_preset;
    QListWidget* m_candidates;
    CStrengthMeter* m_meter;
};

} // namespace cofferly
