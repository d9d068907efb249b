#pragma once

#include "core/platform/LocaleInfo.h"

#include <QDate>
#include <QString>
#include <QToolButton>

class QCalendarWidget;
class QLineEdit;

namespace cofferly {

// The drop-down button beside a field whose title names a date: it opens a calendar and puts
// the chosen day into the field in the locale's short form, so that the record list sorts the
// field as a date.
class CDatePickerButton : public QToolButton {
    Q_OBJECT
public:
    // field must outlive the button (both belong to the same dialog).
    CDatePickerButton(QLineEdit* field, const LocaleInfo& locale, QWidget* parent = nullptr);

    // Day and month with two digits, the year with four, in the locale's order and with its
    // separator: "03/05/2026" for month-day-year with "/".
    static QString FormatDate(const QDate& date, const LocaleInfo& locale);
    // The reverse of FormatDate; an invalid date for text in another shape.
    static QDate ParseDate(const QString& text, const LocaleInfo& locale);

private:
    void OpenCalendar();
    void TakeDate(const QDate& date);

    QLineEdit* m_field;
    LocaleInfo m_locale;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace cofferly
