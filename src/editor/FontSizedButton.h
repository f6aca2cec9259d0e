#pragma once

#include <QPushButton>

namespace kova {

// A push button whose room around its text grows with its font: the style's own minimum
// suits the usual font size only, and a larger system font leaves the text touching the
// button's edges. The keyboard focus shows as a line inside its edge, on the default button
// too.
class FontSizedButton : public QPushButton {
    Q_OBJECT

  public:
    explicit FontSizedButton(const QString& text, QWidget* parent = nullptr);

    // Room on each side of the text, and above and below it, for `metrics`.
    static int sidePadding(const QFontMetrics& metrics) { return metrics.height() * 3 / 4; }
    static int endPadding(const QFontMetrics& metrics) { return metrics.height() / 3; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int focusInset = 3;  // inside the style's frame
    static constexpr qreal focusLineWidth = 1.5;
};

}  // namespace kova
