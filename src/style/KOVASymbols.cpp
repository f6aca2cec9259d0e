#include "style/KOVASymbols.h"

#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include "platform/IconLoaderLock.h"

namespace kova::KOVASymbols {

namespace {

// SF Symbols name → freedesktop names (Adwaita's symbolic ones first, then the classic names
// other themes have). The companion's own symbols, then those of the deck templates and
// common deck buttons.
const QHash<QString, QStringList>& table() {
    static const QHash<QString, QStringList> symbols = [] {
        // Each row: the symbol, then its icon names separated by spaces.
        static constexpr std::pair<const char*, const char*> rows[] = {
            // The companion's views.
            {"square.grid.3x3", "view-app-grid-symbolic view-grid-symbolic view-grid"},
            {"arrow.clockwise", "view-refresh-symbolic view-refresh"},
            {"slider.horizontal.3", "preferences-system-symbolic emblem-system-symbolic configure"},
            {"iphone.gen3.slash", "phone-apple-iphone-symbolic phone-symbolic phone"},
            {"iphone", "phone-apple-iphone-symbolic phone-symbolic phone"},
            // Not Adwaita's preferences-desktop-appearance-symbolic: a 45 kB file of embedded
            // pictures that draws as a filled square and costs a third of a second each time.
            {"paintpalette", "applications-graphics-symbolic preferences-desktop-theme"},
            {"plus.circle", "list-add-symbolic list-add"},
            {"plus", "list-add-symbolic list-add"},
            {"trash", "user-trash-symbolic edit-delete-symbolic edit-delete"},
            {"chevron.down", "pan-down-symbolic go-down-symbolic go-down"},
            {"chevron.up", "pan-up-symbolic go-up-symbolic go-up"},
            {"terminal", "utilities-terminal-symbolic utilities-terminal"},
            // Deck templates.
            {"1.square", "zoom-original-symbolic zoom-original"},
            // Not view-continuous-symbolic: a filled bar at small sizes.
            {"7.square", "x-office-calendar-symbolic view-calendar-week"},
            {"arrow.left.arrow.right", "object-flip-horizontal-symbolic object-flip-horizontal"},
            {"arrow.uturn.backward", "edit-undo-symbolic edit-undo"},
            {"arrow.uturn.backward.square",
             "document-revert-symbolic edit-undo-symbolic document-revert"},
            {"backward", "media-skip-backward-symbolic media-skip-backward"},
            {"forward", "media-skip-forward-symbolic media-skip-forward"},
            {"bold", "format-text-bold-symbolic format-text-bold"},
            {"italic", "format-text-italic-symbolic format-text-italic"},
            {"underline", "format-text-underline-symbolic format-text-underline"},
            {"bolt.square", "thunderbolt-symbolic system-run"},
            {"bolt", "thunderbolt-symbolic system-run"},
            {"bubble.left", "chat-message-new-symbolic mail-message-new"},
            {"plus.bubble", "chat-message-new-symbolic mail-message-new"},
            {"text.bubble", "insert-text-symbolic chat-message-new-symbolic insert-text"},
            {"calendar", "x-office-calendar-symbolic x-office-calendar"},
            {"calendar.badge.plus", "appointment-new-symbolic appointment-new"},
            {"camera.filters", "color-select-symbolic applications-graphics"},
            {"checklist", "checkbox-checked-symbolic view-list-bullet-symbolic view-task"},
            {"checkmark.diamond", "emblem-ok-symbolic emblem-default"},
            {"chevron.left.forwardslash.chevron.right",
             "applications-engineering-symbolic text-x-script"},
            {"curlybraces", "applications-engineering-symbolic text-x-script"},
            {"clock.arrow.circlepath", "document-open-recent-symbolic document-open-recent"},
            {"command", "input-keyboard-symbolic input-keyboard"},
            {"keyboard", "input-keyboard-symbolic input-keyboard"},
            {"diamond", "emblem-documents-symbolic x-office-document"},
            {"doc.on.clipboard", "edit-paste-symbolic edit-paste"},
            {"doc.on.doc", "edit-copy-symbolic edit-copy"},
            {"doc.plaintext", "format-text-plaintext-symbolic text-x-generic"},
            {"doc.text", "x-office-document-symbolic text-x-generic"},
            {"doc", "text-x-generic-symbolic text-x-generic"},
            {"doc.text.magnifyingglass", "document-open-symbolic document-open"},
            {"eraser", "edit-clear-all-symbolic edit-clear"},
            {"eye", "view-reveal-symbolic zoom-in"},
            {"film", "video-x-generic-symbolic video-x-generic"},
            {"film.stack", "folder-videos-symbolic video-x-generic-symbolic folder-videos"},
            {"folder", "folder-symbolic folder"},
            {"gearshape", "emblem-system-symbolic preferences-system"},
            {"gear", "emblem-system-symbolic preferences-system"},
            {"globe", "web-browser-symbolic web-browser"},
            {"safari", "web-browser-symbolic web-browser"},
            {"hammer", "applications-engineering-symbolic system-run"},
            {"hammer.circle", "applications-engineering-symbolic system-run"},
            {"hand.raised", "emblem-important-symbolic emblem-important"},
            {"i.circle", "go-first-symbolic go-first"},
            {"o.circle", "go-last-symbolic go-last"},
            {"info.circle", "dialog-information-symbolic help-about"},
            {"ladybug", "tools-check-spelling-symbolic tools-check-spelling"},
            {"line.3.horizontal.decrease", "view-sort-descending-symbolic view-sort-descending"},
            {"link", "insert-link-symbolic insert-link"},
            {"macwindow.badge.plus", "window-new-symbolic window-new"},
            {"magnifyingglass", "system-search-symbolic edit-find-symbolic edit-find"},
            {"magnifyingglass.circle", "system-search-symbolic system-search"},
            {"metronome", "alarm-symbolic chronometer"},
            {"mic", "audio-input-microphone-symbolic audio-input-microphone"},
            {"mic.slash", "microphone-disabled-symbolic audio-input-microphone"},
            {"music.note", "audio-x-generic-symbolic audio-x-generic"},
            {"note.text", "accessories-text-editor-symbolic accessories-text-editor"},
            {"pencil", "document-edit-symbolic document-edit"},
            {"square.and.pencil", "document-edit-symbolic document-new"},
            {"person.2", "system-users-symbolic system-users"},
            {"person", "avatar-default-symbolic user-info"},
            {"phone.down", "call-stop-symbolic call-stop"},
            {"play", "media-playback-start-symbolic media-playback-start"},
            {"play.circle", "media-playback-start-symbolic media-playback-start"},
            {"playpause", "media-playback-pause-symbolic media-playback-pause"},
            {"pause", "media-playback-pause-symbolic media-playback-pause"},
            {"plus.forwardslash.minus", "accessories-calculator-symbolic accessories-calculator"},
            {"plus.rectangle.on.rectangle", "tab-new-symbolic tab-new"},
            {"plus.square", "document-new-symbolic document-new"},
            {"plus.square.on.square", "edit-copy-symbolic edit-copy"},
            {"puzzlepiece", "application-x-addon-symbolic application-x-addon"},
            {"record.circle", "media-record-symbolic media-record"},
            {"rectangle.dashed", "edit-select-symbolic edit-select-all"},
            {"rectangle.on.rectangle", "view-dual-symbolic view-restore"},
            {"rectangle.on.rectangle.angled",
             "x-office-presentation-symbolic x-office-presentation"},
            {"repeat", "media-playlist-repeat-symbolic media-playlist-repeat"},
            {"scissors", "edit-cut-symbolic edit-cut"},
            {"scope", "find-location-symbolic go-jump"},
            {"sidebar.left", "sidebar-show-symbolic view-split-left-right"},
            {"sparkle", "starred-symbolic starred"},
            {"star", "bookmark-new-symbolic starred-symbolic bookmark-new"},
            {"speaker.slash", "audio-volume-muted-symbolic audio-volume-muted"},
            {"speaker.wave.1", "audio-volume-low-symbolic audio-volume-low"},
            {"speaker.wave.2", "audio-volume-medium-symbolic audio-volume-medium"},
            {"speaker.wave.3", "audio-volume-high-symbolic audio-volume-high"},
            {"square.and.arrow.down", "document-save-symbolic document-save"},
            {"square.and.arrow.up", "document-send-symbolic document-send"},
            {"square.on.circle", "applications-graphics-symbolic applications-graphics"},
            {"square.stack", "view-paged-symbolic edit-select-all"},
            {"stop", "media-playback-stop-symbolic media-playback-stop"},
            {"stop.circle", "process-stop-symbolic process-stop"},
            {"tablecells", "x-office-spreadsheet-symbolic x-office-spreadsheet"},
            {"text.aligncenter", "format-justify-center-symbolic format-justify-center"},
            {"text.alignleft", "format-justify-left-symbolic format-justify-left"},
            {"textformat", "font-x-generic-symbolic font-x-generic"},
            {"textformat.size", "font-select-symbolic preferences-desktop-font"},
            {"video", "camera-video-symbolic camera-video"},
            {"video.slash", "camera-disabled-symbolic camera-video"},
            {"wand.and.rays", "edit-find-replace-symbolic edit-find-replace"},
            {"xmark.square", "window-close-symbolic window-close"},
            // Common deck buttons.
            {"house", "go-home-symbolic user-home-symbolic go-home"},
            {"app", "application-x-executable-symbolic application-x-executable"},
            {"photo", "image-x-generic-symbolic image-x-generic"},
            {"camera", "camera-photo-symbolic camera-photo"},
            {"envelope", "mail-unread-symbolic mail-unread"},
            {"bell", "preferences-system-notifications-symbolic notification"},
            {"lock", "system-lock-screen-symbolic system-lock-screen"},
            {"power", "system-shutdown-symbolic system-shutdown"},
            {"moon", "weather-clear-night-symbolic weather-clear-night"},
            {"sun.max", "weather-clear-symbolic weather-clear"},
            {"wifi", "network-wireless-symbolic network-wireless"},
            {"desktopcomputer", "computer-symbolic computer"},
            {"display", "video-display-symbolic video-display"},
            {"printer", "printer-symbolic printer"},
            {"headphones", "audio-headphones-symbolic audio-headphones"},
            {"xmark", "window-close-symbolic window-close"},
            {"checkmark", "object-select-symbolic dialog-ok"},
            {"heart", "emblem-favorite-symbolic emblem-favorite"},
            {"clock", "alarm-symbolic appointment-soon"},
        };
        QHash<QString, QStringList> map;
        for (const auto& [symbol, names] : rows) {
            map.insert(QString::fromLatin1(symbol), QString::fromLatin1(names).split(u' '));
        }
        return map;
    }();
    return symbols;
}

// A rounded square outline, drawn in black for pixmap() to recolour.
class FallbackEngine : public QIconEngine {
  public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const qreal edge = std::min(rect.width(), rect.height());
        const qreal stroke = std::max<qreal>(1, edge / 12);
        const QRectF square(rect.x() + (rect.width() - edge) / 2 + edge * 0.15,
                            rect.y() + (rect.height() - edge) / 2 + edge * 0.15, edge * 0.7,
                            edge * 0.7);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Qt::black, stroke));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(square, edge * 0.16, edge * 0.16);
        painter->restore();
    }

    // The default leaves the pixmap's pixels undefined around the shape.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    QIconEngine* clone() const override { return new FallbackEngine; }
};

}  // namespace

QStringList iconNames(const QString& symbol) {
    const auto& symbols = table();
    auto found = symbols.constFind(symbol);
    if (found == symbols.constEnd() && symbol.endsWith(QStringLiteral(".fill"))) {
        found = symbols.constFind(symbol.chopped(5));
    }
    return found == symbols.constEnd() ? QStringList() : *found;
}

QStringList knownSymbols() {
    return table().keys();
}

QIcon fallbackIcon() {
    return QIcon(new FallbackEngine);
}

QIcon icon(const QString& symbol) {
    const IconLoaderLock lock;
    for (const QString& name : iconNames(symbol)) {
        if (QIcon::hasThemeIcon(name)) {
            return QIcon::fromTheme(name);
        }
    }
    return fallbackIcon();
}

QPixmap pixmap(const QString& symbol, int size, const QColor& colour, qreal devicePixelRatio) {
    const QIcon themed = icon(symbol);
    QPixmap picture;
    {
        const IconLoaderLock lock;
        picture = themed.pixmap(QSize(size, size), devicePixelRatio);
    }
    if (picture.isNull()) {
        picture = fallbackIcon().pixmap(QSize(size, size), devicePixelRatio);
    }
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), picture.size()), colour);
    return picture;
}

void preferSymbolicIconTheme() {
    // A theme with the classic names serves too: every row of the table ends with them.
    if (QIcon::hasThemeIcon(QStringLiteral("view-refresh-symbolic")) ||
        QIcon::hasThemeIcon(QStringLiteral("view-refresh"))) {
        return;
    }
    for (const QString& path : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(path + QStringLiteral("/Adwaita/index.theme"))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
    }
}

}  // namespace kova::KOVASymbols
