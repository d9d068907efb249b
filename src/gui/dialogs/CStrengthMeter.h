#pragma once

#include <QWidget>

#include <string_view>

namespace cofferly {

struct GeneratorStrengthSettings;
struct StrengthRating;

// The strength bar of a typed password or of the generator's settings: a grey gradient, a
// red-to-green bar as long as the score calls for, and the rating's word.
class CStrengthMeter : public QWidget {
    Q_OBJECT
public:
    explicit CStrengthMeter(QWidget* parent = nullptr);

    void Rate(std::string_view password);
    void RateSettings(const GeneratorStrengthSettings& settings);
    int Score() const { return m_score; }
    const QString& Label() const { return m_label; }

    QSize sizeHint() const override { return {280, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowRating(const StrengthRating& rating);

    int m_score = 0;
    QString m_label;
};

} // namespace cofferly
