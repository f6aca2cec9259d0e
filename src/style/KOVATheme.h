#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

class QPalette;
class QWidget;

namespace kova {

// The seven named colours of the companion's views.
enum class KOVAColour { bg, bgSub, text, text2, text3, border, accent };

// The companion's colours for the current appearance: dark when the window colour of the
// application palette is dark, light otherwise, resolved again whenever that palette changes.
// Every colour value is built once and shared; views read them and never build their own.
// Sizes handed to font() are device-independent pixels, the unit of every other length of the
// views (the panel is 300 wide).
namespace KOVATheme {

enum class Appearance { light, dark };

const QColor& bg();
const QColor& bgSub();
const QColor& text();
const QColor& text2();
const QColor& text3();
const QColor& border();
const QColor& accent();

// `colour` under the current appearance.
const QColor& colour(KOVAColour colour);
// `colour` under `appearance`, whatever the current one is.
const QColor& colour(KOVAColour colour, Appearance appearance);

Appearance appearance();
// Dark when the window colour of `palette` is dark (lightness below one half).
Appearance appearanceOf(const QPalette& palette);

// The system font at `pixelSize`, with Japanese drawn in Noto Sans CJK JP (the Japanese forms
// of the shared Han characters).
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
inline constexpr auto japaneseFamily = "Noto Sans CJK JP";

// Draws the texts of `widget` (and of its children that choose none) in `colour`, now and
// after every change of appearance. Main thread.
void useTextColour(QWidget* widget, KOVAColour colour);
// Fills the background of `widget` with `colour`, now and after every change of appearance.
void useBackground(QWidget* widget, KOVAColour colour);

// Signals after the colours were resolved again and the views took their new colours.
class Notifier : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

  Q_SIGNALS:
    void changed();
};
// The one notifier; main thread, after the QApplication is made.
Notifier& notifier();

}  // namespace KOVATheme

}  // namespace kova
