#include "platform/linux/GioApplicationCatalog.h"

#include <algorithm>
#include <cmath>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <memory>

#include <QBuffer>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QStringList>

#include "platform/IconLoaderLock.h"
#include "platform/linux/GObjectPointer.h"
#include "platform/linux/XdgDataFolders.h"

namespace kova {

namespace {

constexpr QLatin1StringView desktopSuffix(".desktop");

struct FoundApp {
    AppInfo app;
    bool shown = false;
};

// Nothing when GIO refuses the file (no application, TryExec missing, unparseable).
std::optional<FoundApp> readDesktopFile(const QString& path, const QString& bundleId) {
    const GObjectPtr<GDesktopAppInfo> info(
        g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData()));
    if (!info) {
        return std::nullopt;
    }
    const bool shown = !g_desktop_app_info_get_nodisplay(info.get()) &&
                       !g_desktop_app_info_get_is_hidden(info.get());
    return FoundApp{
        AppInfo{bundleId, QString::fromUtf8(g_app_info_get_name(G_APP_INFO(info.get())))}, shown};
}

// Hidden=true means the file's id is deleted for this user, whatever else the file holds: a
// file of that one key, with no Type or Exec, is how users hide an application.
bool marksDeleted(const QString& path) {
    const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(),
                                                                     &g_key_file_free);
    return g_key_file_load_from_file(file.get(), QFile::encodeName(path).constData(),
                                     G_KEY_FILE_NONE, nullptr) &&
           g_key_file_get_boolean(file.get(), G_KEY_FILE_DESKTOP_GROUP,
                                  G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr);
}

// An id belongs to its first desktop file that GIO accepts, even a Hidden or NoDisplay one:
// that copy shadows later folders, as it does when the desktop looks the id up. A file GIO
// refuses claims nothing, so the lookup (and this list) falls through to the next folder,
// unless it deletes the id.
void collectDesktopFile(const QString& path, const QString& bundleId, QSet<QString>& claimed,
                        QList<AppInfo>& apps) {
    if (claimed.contains(bundleId)) {
        return;
    }
    if (const auto found = readDesktopFile(path, bundleId)) {
        claimed.insert(bundleId);
        if (found->shown) {
            apps.append(found->app);
        }
    } else if (marksDeleted(path)) {
        claimed.insert(bundleId);
    }
}

// The desktop files of `folder`, then those of its subfolders, whose ids carry the subfolder
// names joined by "-" ("kde/konsole.desktop" is "kde-konsole"), as freedesktop forms them.
// `parents` holds the canonical folders above this one, so that a link back up ends the descent
// while a link to a sibling is read under its own name, as GIO reads it.
void collectFolder(const QString& folder, const QString& idPrefix, QStringList& parents,
                   QSet<QString>& claimed, QList<AppInfo>& apps) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || parents.contains(canonical)) {
        return;
    }
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(desktopSuffix)) {
            collectDesktopFile(folder + u'/' + name, idPrefix + name.chopped(desktopSuffix.size()),
                               claimed, apps);
        }
    }
    parents.append(canonical);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        collectFolder(folder + u'/' + name, idPrefix + name + u'-', parents, claimed, apps);
    }
    parents.removeLast();
}

// The user's folder first, so that their desktop files override and hide the system's.
QStringList applicationFolders() {
    QStringList folders{xdgDataHome() + QStringLiteral("/applications")};
    for (const QString& dir : xdgDataDirs()) {
        folders.append(dir + QStringLiteral("/applications"));
    }
    return folders;
}

void sortByName(QList<AppInfo>& apps) {
    QCollator collator;  // one per call: the user's locale, nothing shared between threads
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(), [&](const AppInfo& a, const AppInfo& b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

QImage themedIconImage(GThemedIcon* icon, int edge) {
    const IconLoaderLock lock;
    for (const char* const* name = g_themed_icon_get_names(icon); name && *name; ++name) {
        const QIcon themed = QIcon::fromTheme(QString::fromUtf8(*name));
        if (themed.isNull()) {
            continue;
        }
        QImage image = themed.pixmap(QSize(edge, edge), 1.0).toImage();
        if (!image.isNull()) {
            return image;
        }
    }
    return {};
}

// Scalable formats (SVG) are rendered at the final size instead of being scaled afterwards.
QImage fileIconImage(GFileIcon* icon, int edge) {
    const GText path(g_file_get_path(g_file_icon_get_file(icon)));
    if (!path) {
        return {};
    }
    QImageReader reader(QFile::decodeName(path.get()));
    const QSize natural = reader.size();
    if (natural.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(natural.scaled(edge, edge, Qt::KeepAspectRatio));
    }
    return reader.read();
}

QImage iconImage(GIcon* icon, int edge) {
    if (G_IS_THEMED_ICON(icon)) {
        return themedIconImage(G_THEMED_ICON(icon), edge);
    }
    if (G_IS_FILE_ICON(icon)) {
        return fileIconImage(G_FILE_ICON(icon), edge);
    }
    return {};
}

// The picture scaled (up or down) to fit the square, centred on transparency.
QImage squared(QImage picture, int edge) {
    picture.setDevicePixelRatio(1.0);
    if (std::max(picture.width(), picture.height()) != edge) {
        picture = picture.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QImage square(edge, edge, QImage::Format_ARGB32_Premultiplied);
    if (square.isNull() || picture.isNull()) {
        return {};
    }
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage(QPoint((edge - picture.width()) / 2, (edge - picture.height()) / 2), picture);
    return square;
}

std::optional<QByteArray> encodePNG(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty()) {
        return std::nullopt;
    }
    return png;
}

}  // namespace

QList<AppInfo> GioApplicationCatalog::installedApps() const {
    QList<AppInfo> apps;
    QSet<QString> claimed;
    for (const QString& folder : applicationFolders()) {
        QStringList parents;
        collectFolder(folder, QString(), parents, claimed, apps);
    }
    sortByName(apps);
    return apps;
}

std::optional<QByteArray> GioApplicationCatalog::iconPNG(const QString& bundleId,
                                                         double size) const {
    const double rounded = std::round(size);
    if (!(rounded >= 1 && rounded <= largestIconEdge)) {  // NaN too
        return std::nullopt;
    }
    const int edge = static_cast<int>(rounded);
    const GObjectPtr<GDesktopAppInfo> info(
        g_desktop_app_info_new((bundleId + desktopSuffix).toUtf8().constData()));
    if (!info) {
        return std::nullopt;
    }
    GIcon* icon = g_app_info_get_icon(G_APP_INFO(info.get()));
    if (!icon) {
        return std::nullopt;
    }
    const QImage picture = iconImage(icon, edge);
    if (picture.isNull()) {
        return std::nullopt;
    }
    const QImage square = squared(picture, edge);
    if (square.isNull()) {
        return std::nullopt;
    }
    return encodePNG(square);
}

}  // namespace kova
