#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// SF Symbols names, as the phone's decks and the companion's views name their icons, shown
// through the desktop's freedesktop icon theme.
namespace kova::KOVASymbols {

// The freedesktop icon names that stand for `symbol`, best first; empty for a name the table
// does not know. A name ending in ".fill" stands for the same icons as the name without it.
QStringList iconNames(const QString& symbol);
// Every symbol the table knows.
QStringList knownSymbols();

// The icon for `symbol`: the first of its icon names that the theme has, otherwise the generic
// fallback, so that every symbol shows something. Main thread.
QIcon icon(const QString& symbol);
// The generic icon: a rounded square, drawn without any theme.
QIcon fallbackIcon();
// `symbol` drawn `size` px square in `colour` (symbolic icons are one-colour shapes, which the
// colour replaces), for a screen of `devicePixelRatio`. Main thread.
QPixmap pixmap(const QString& symbol, int size, const QColor& colour, qreal devicePixelRatio = 1.0);

// When the icon theme has neither the symbolic nor the classic action icons (the desktop named
// no theme, or hicolor), uses Adwaita if it is installed. Main thread, once, at start, before
// icons are drawn on other threads.
void preferSymbolicIconTheme();

}  // namespace kova::KOVASymbols
