#pragma once

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPixmap>

#include "style/KOVATheme.h"

namespace kova {

// Return or Enter without modifiers (Enter of the keypad too): the keys that activate a
// focused button of the style, as Space does.
bool activatesButton(const QKeyEvent& event);

// A borderless button: its text and optional symbol in one theme colour, dimmed while pressed
// or disabled, with a pointing-hand cursor. Reached by Tab, it shows a ring in `accent`;
// Return, Enter and Space click it.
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

    static constexpr qreal focusRingWidth = 1.5;

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Return and Enter click, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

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
