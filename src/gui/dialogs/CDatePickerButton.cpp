/*
 * Pairs a line edit with a drop-down calendar and converts between QDate and the locale's short
 * numeric date text. FormatDate and ParseDate share one position table, LayoutOf, and the locale's
 * separator, so text written by TakeDate parses back to the same day. OpenCalendar builds the
 * popup on first use, preselects the field's date (or today when the text does not parse) and
 * places it under the button. A click or an activation then goes through TakeDate into the field.
 */
#include "gui/dialogs/CDatePickerButton.h"

#include "gui/dialogs/QtText.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QStringList>

#include <string>

namespace cofferly {

namespace {

// The positions of day, month and year in the locale's order.
struct DateLayout {
    int day;
    int month;
    int year;
};

// dateOrder 1 gives day-month-year, 2 gives year-month-day, and any other value gives
// month-day-year; each number is the index of that part among the three.
DateLayout LayoutOf(const LocaleInfo& locale) {
    switch (locale.dateOrder) {
    case 1:
        return {0, 1, 2};
    case 2:
        return {2, 1, 0};
    default:
        return {1, 0, 2};
    }
}

QString SeparatorOf(const LocaleInfo& locale) {
    return ToQt(std::string(1, locale.dateSeparator));
}

} // namespace

CDatePickerButton::CDatePickerButton(QLineEdit* field, const LocaleInfo& locale, QWidget* parent)
    : QToolButton(parent), m_field(field), m_locale(locale) {
    setArrowType(Qt::DownArrow);
    setToolTip("Choose a date");
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, &CDatePickerButton::OpenCalendar);
}

QString CDatePickerButton::FormatDate(const QDate& date, const LocaleInfo& locale) {
    const DateLayout layout = LayoutOf(locale);
    QStringList parts(3);
    // With day-month-year and '.', 5 March 2026 becomes the parts "05", "03" and "2026", joined as
    // "05.03.2026".
    parts[layout.day] = QString("%1").arg(date.day(), 2, 10, QChar('0'));
    parts[layout.month] = QString("%1").arg(date.month(), 2, 10, QChar('0'));
    parts[layout.year] = QString("%1").arg(date.year(), 4, 10, QChar('0'));
    return parts.join(SeparatorOf(locale));
}

QDate CDatePickerButton::ParseDate(const QString& text, const LocaleInfo& locale) {
    // With month-day-year and '/', "5/3/2026" gives month 5 and day 3; out-of-range numbers such
    // as month 13 still reach QDate, which then yields an invalid date.
    const QStringList parts = text.trimmed().split(SeparatorOf(locale));
    if (parts.size() != 3)
        return {};
    const DateLayout layout = LayoutOf(locale);
    bool dayOk = false;
    bool monthOk = false;
    bool yearOk = false;
    const int day = parts[layout.day].toInt(&dayOk);
    const int month = parts[layout.month].toInt(&monthOk);
    const int year = parts[layout.year].toInt(&yearOk);
    if (!dayOk || !monthOk || !yearOk)
        return {};
    return QDate(year, month, day);
}

void CDatePickerButton::OpenCalendar() {
    if (m_calendar == nullptr) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName("datePickerCalendar");
        m_calendar->setWindowFlags(Qt::Popup);
        connect(m_calendar, &QCalendarWidget::clicked, this, &CDatePickerButton::TakeDate);
        connect(m_calendar, &QCalendarWidget::activated, this, &CDatePickerButton::TakeDate);
    }
    const QDate shown = ParseDate(m_field->text(), m_locale);
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_calendar->adjustSize();
    // Under the field, right-aligned with the button, as a drop-down list opens.
    const QPoint below = mapToGlobal(QPoint(width(), height()));
    m_calendar->move(below.x() - m_calendar->width(), below.y());
    m_calendar->show();
    m_calendar->setFocus();
}

void CDatePickerButton::TakeDate(const QDate& date) {
    m_calendar->hide();
    m_field->setText(FormatDate(date, m_locale));
    m_field->setFocus();
}

} // namespace cofferly
