#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>

class QWidget;

namespace kova {

class DesktopColourScheme;

// The seven named colours of the companion's views.
enum class KOVAColour { bg, bgSub, text, text2, text3, border, accent };

// The companion's colours for the current appearance: the desktop's colour-scheme preference
// when it states one (followDesktopPreference), otherwise dark when the window colour of the
// application palette is dark, light otherwise; resolved again on every change of either.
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

// Follows the desktop's colour-scheme preference as `scheme` reports it, for as long as it
// lives; "no preference" leaves the choice to the application palette. Main thread.
void followDesktopPreference(DesktopColourScheme& scheme);
// The appearance the desktop prefers, or none to follow the application palette. While it
// differs from the palette's, the application palette is the theme's own (palette()), so that
// Qt's controls match; the desktop's palette comes back when the two agree again. Main thread.
void setPreferredAppearance(std::optional<Appearance> preferred);
std::optional<Appearance> preferredAppearance();
// A whole palette in the theme's colours of `appearance`, for Qt's own controls.
QPalette palette(Appearance appearance);

// The system font at `pixelSize`, with Japanese drawn in Noto Sans CJK JP (the Japanese forms
// of the shared Han characters).
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
inline constexpr auto japaneseFamily = "Noto Sans CJK JP";

// Draws the texts of `widget` (and of its children that choose none) in `colour`, now and
// after every change of appearance or palette, also where a style sheet or a style change
// would reset them. Main thread.
void useTextColour(QWidget* widget, KOVAColour colour);
// Fills the background of `widget` with `colour`, now and after every change of appearance
// or palette.
void useBackground(QWidget* widget, KOVAColour colour);

// Signals after the appearance changed and the views took their new colours: views that
// paint with colour() (and cache pictures in them) need no more than update(), which every
// widget gets; changed() is for what is not a widget (a tray icon) or caches more.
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
