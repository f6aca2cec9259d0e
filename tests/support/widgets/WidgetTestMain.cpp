// Test programs of views run inside a QApplication on the offscreen platform, which needs no
// display, with the Fusion style and the installed icon themes (Adwaita's symbolic icons when
// present). Compiled into such a program, this main is found before the support library's.
#include <QApplication>
#include <QIcon>
#include <gtest/gtest.h>

#include "style/KOVASymbols.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setFallbackSearchPaths({QStringLiteral("/usr/share/pixmaps")});
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    QIcon::setThemeName(QStringLiteral("hicolor"));
    kova::KOVASymbols::preferSymbolicIconTheme();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
