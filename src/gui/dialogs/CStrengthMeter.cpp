/*
 * Paints a strength bar from the last rating given to it, either for a typed password or for the
 * generator's settings.
 */
#include "gui/dialogs/CStrengthMeter.h"

#include "core/password/PasswordStrength.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace cofferly {

CStrengthMeter::CStrengthMeter(QWidget* parent) : QWidget(parent) {
    setObjectName("strengthMeter");
    setMinimumHeight(24);
}

void CStrengthMeter::Rate(std::string_view password) {
    ShowRating(RateTypedPassword(password));
}

void CStrengthMeter::RateSettings(const GeneratorStrengthSettings& settings) {
    ShowRating(RateGeneratorSettings(settings));
}

void CStrengthMeter::ShowRating(const StrengthRating& rating) {
    m_score = rating.score;
    // The rating label is read as Latin-1, and update() schedules a repaint that shows the new
    // score.
    m_label = QString::fromLatin1(rating.label.data(), static_cast<int>(rating.label.size()));
    update();
}

void CStrengthMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect();
    // The background gradient runs from top to bottom. The bar's gradient runs diagonally across
    // the widget.
    QLinearGradient background(area.topLeft(), area.bottomLeft());
    background.setColorAt(0, Qt::white);
    background.setColorAt(1, QColor(128, 128, 128));
    painter.fillRect(area, background);

    QLinearGradient bar(area.topLeft(), area.bottomRight());
    bar.setColorAt(0, Qt::red);
    bar.setColorAt(1, QColor(0, 128, 0));
    // The bar length comes from the score and is clamped so it never runs past the widget's width.
    const int width = std::min(StrengthBarLength(m_score), area.width());
    painter.fillRect(QRect(area.left(), area.top(), width, area.height()), bar);

    QFont font("Arial");
    // Where Arial is missing the bold sans-serif the desktop offers looks closest.
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(17);
    painter.setFont(font);
    painter.drawText(area.adjusted(5, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_label);
}

} // namespace cofferly
