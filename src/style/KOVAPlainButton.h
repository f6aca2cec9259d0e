#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include "style/KOVATheme.h"

namespace kova {

// A borderless button: its text and optional symbol in one theme colour, dimmed while pressed
// or disabled, with a pointing-hand cursor.
class KOVAPlainButton : public QAbstractButton {
    Q_OBJECT

  public:
    KOVAPlainButton(const QString& text, KOVAColour colour, int pixelSize,
                    QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);

    KOVAColour colour() const { return m_colour; }
    // An SF Symbols name drawn before the text, `size` px square.
    void setSymbol(const QString& symbol, int size);
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int symbolSpacing = 4;

    const QPixmap& symbolPixmap();

    KOVAColour m_colour;
    QString m_symbol;
    int m_symbolSize = 0;
    QPixmap m_symbolPixmap;  // drawn again only when the colour or the screen changes
    QRgb m_symbolPixmapColour = 0;
};

}  // namespace kova
