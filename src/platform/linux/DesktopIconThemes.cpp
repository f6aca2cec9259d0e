#include "platform/linux/DesktopIconThemes.h"

#include <algorithm>
#include <gio/gio.h>

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>

#include "platform/linux/GObjectPointer.h"
#include "platform/linux/XdgDataFolders.h"

namespace kova {

namespace {

QStringList iconThemeSearchPaths() {
    QStringList paths{QDir::homePath() + QStringLiteral("/.icons"),
                      xdgDataHome() + QStringLiteral("/icons")};
    for (const QString& dir : xdgDataDirs()) {
        paths.append(dir + QStringLiteral("/icons"));
    }
    paths.append(QStringLiteral("/usr/share/pixmaps"));
    paths.removeDuplicates();
    return paths;
}

bool isInstalledTheme(const QString& theme, const QStringList& searchPaths) {
    return !theme.isEmpty() && !theme.contains(u'/') &&
           std::any_of(searchPaths.begin(), searchPaths.end(), [&](const QString& path) {
               return QFileInfo::exists(path + u'/' + theme + QStringLiteral("/index.theme"));
           });
}

// GNOME's chosen icon theme; empty when its settings schema is not installed (asking
// GSettings for a missing schema would abort the program).
QString gnomeIconTheme() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) {
        return {};
    }
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema) {
        return {};
    }
    QString theme;
    if (g_settings_schema_has_key(schema, "icon-theme")) {
        const GObjectPtr<GSettings> settings(g_settings_new_full(schema, nullptr, nullptr));
        const GText value(g_settings_get_string(settings.get(), "icon-theme"));
        theme = QString::fromUtf8(value.get());
    }
    g_settings_schema_unref(schema);
    return theme;
}

}  // namespace

void useDesktopIconThemes() {
    const QStringList searchPaths = iconThemeSearchPaths();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackSearchPaths({QStringLiteral("/usr/share/pixmaps")});
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    if (!QIcon::themeName().isEmpty()) {
        return;
    }
    const QString gnomeTheme = gnomeIconTheme();
    QIcon::setThemeName(isInstalledTheme(gnomeTheme, searchPaths) ? gnomeTheme
                                                                  : QStringLiteral("hicolor"));
}

}  // namespace kova
