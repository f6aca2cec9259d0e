#include "style/KOVATheme.h"

#include <array>
#include <atomic>
#include <initializer_list>

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include "platform/portal/DesktopColourScheme.h"

namespace kova::KOVATheme {

namespace {

constexpr auto textColourProperty = "kovaTextColour";
constexpr auto backgroundProperty = "kovaBackground";

// A 24-bit sRGB value 0xRRGGBB, fully opaque.
QColor fromRgb(quint32 value) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | value));
}

using Values = std::array<QColor, 7>;  // in the order of KOVAColour

// Built once, on first use (thread-safe static initialisation), then shared.
const Values& values(Appearance appearance) {
    static const Values dark{fromRgb(0x1A1A18), fromRgb(0x262624), fromRgb(0xF2F1EC),
                             fromRgb(0xB3B2AC), fromRgb(0x8A8983), fromRgb(0x3A3934),
                             fromRgb(0x9DB4DD)};
    static const Values light{fromRgb(0xF9F8F3), fromRgb(0xF3EDE1), fromRgb(0x1A1A18),
                              fromRgb(0x6B6B67), fromRgb(0xA0A09C), fromRgb(0xE0D8C8),
                              fromRgb(0x1E396B)};
    return appearance == Appearance::dark ? dark : light;
}

std::atomic<Appearance> current{Appearance::light};

// Sets the roles to `value` where they differ; unchanged palettes are left alone, so that
// the PaletteChange a change sends ends here.
void setRoles(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
              const QColor& value) {
    QPalette palette = widget->palette();
    bool differs = false;
    for (QPalette::ColorRole role : roles) {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            differs = differs || palette.color(group, role) != value;
        }
        palette.setColor(role, value);
    }
    if (differs) {
        widget->setPalette(palette);
    }
}

void applyTextColour(QWidget* widget, KOVAColour role) {
    setRoles(widget, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, colour(role));
}

void applyBackground(QWidget* widget, KOVAColour role) {
    setRoles(widget, {QPalette::Window}, colour(role));
    widget->setAutoFillBackground(true);
}

std::optional<KOVAColour> chosen(const QWidget* widget, const char* property) {
    const QVariant value = widget->property(property);
    return value.isValid() ? std::optional(static_cast<KOVAColour>(value.toInt())) : std::nullopt;
}

// The text colour `widget` inherits from the nearest ancestor that chose one.
std::optional<KOVAColour> inheritedTextColour(const QWidget* widget) {
    for (const QWidget* ancestor = widget->parentWidget(); ancestor != nullptr;
         ancestor = ancestor->isWindow() ? nullptr : ancestor->parentWidget()) {
        if (auto role = chosen(ancestor, textColourProperty)) {
            return role;
        }
    }
    return std::nullopt;
}

// Gives `widget` the colours it asked for again. Qt recomputes a widget's palette after the
// application palette or the style changes (a new style sheet, a platform theme's change),
// and a widget under a style sheet no longer inherits its parent's palette: each of those
// sends the widget one of the events the Watcher hears, and this runs after them.
void keepColours(QWidget* widget) {
    if (auto role = chosen(widget, textColourProperty)) {
        applyTextColour(widget, *role);
    } else if (widget->testAttribute(Qt::WA_StyleSheet) && widget->styleSheet().isEmpty()) {
        if (auto inherited = inheritedTextColour(widget)) {
            applyTextColour(widget, *inherited);
        }
    }
    if (auto role = chosen(widget, backgroundProperty)) {
        applyBackground(widget, *role);
    }
}

// Hears every change of the application palette and every event after which Qt may have
// recomputed a widget's palette, resolves the appearance again (the desktop's preference
// first, then the palette) and hands the colours to the views that asked for them.
class Watcher : public QObject {
  public:
    explicit Watcher(QObject* parent) : QObject(parent), m_notifier(this) {
        saveDesktopPalette();
        current = appearanceOf(m_desktopPalette);
        parent->installEventFilter(this);
    }

    Notifier& notifier() { return m_notifier; }

    std::optional<Appearance> preferred() const { return m_preferred; }
    void setPreferred(std::optional<Appearance> preferred) {
        m_preferred = preferred;
        resolve();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ApplicationPaletteChange:
                if (watched == QCoreApplication::instance() && !m_settingPalette) {
                    paletteChanged();
                }
                break;
            case QEvent::PaletteChange:
            case QEvent::StyleChange:
            case QEvent::Polish:
                if (watched->isWidgetType()) {
                    keepColours(static_cast<QWidget*>(watched));
                }
                break;
            default:
                break;
        }
        return false;
    }

  private:
    void saveDesktopPalette() {
        m_desktopPalette = QGuiApplication::palette();
        m_desktopPaletteSet = QCoreApplication::testAttribute(Qt::AA_SetPalette);
    }

    void paletteChanged() {
        // A palette other than the theme's own is the desktop's (or the user's) new one.
        if (!m_ownPalette || QGuiApplication::palette() != *m_ownPalette) {
            m_ownPalette.reset();
            saveDesktopPalette();
        }
        resolve();
    }

    void resolve() {
        const Appearance ofPalette = appearanceOf(m_desktopPalette);
        const Appearance resolved = m_preferred.value_or(ofPalette);
        if (resolved != ofPalette) {
            if (!m_ownPalette || appearanceOf(*m_ownPalette) != resolved) {
                m_ownPalette = palette(resolved);
                setApplicationPalette(*m_ownPalette);
            }
        } else if (m_ownPalette) {
            m_ownPalette.reset();
            // An empty palette lets Qt follow the platform theme again.
            setApplicationPalette(m_desktopPaletteSet ? m_desktopPalette : QPalette());
        }
        const bool changed = current.exchange(resolved) != resolved;
        // Every time, not only when the appearance changed: a new palette of the same
        // appearance replaces the roles the widgets took from the old one.
        for (QWidget* widget : QApplication::allWidgets()) {
            keepColours(widget);
            widget->update();
        }
        if (changed) {
            Q_EMIT m_notifier.changed();
        }
    }

    void setApplicationPalette(const QPalette& palette) {
        m_settingPalette = true;
        QApplication::setPalette(palette);
        m_settingPalette = false;
    }

    Notifier m_notifier;
    std::optional<Appearance> m_preferred;
    QPalette m_desktopPalette;
    bool m_desktopPaletteSet = false;
    std::optional<QPalette> m_ownPalette;  // set while the preference overrides the palette
    bool m_settingPalette = false;
};

bool onMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// Made on the main thread at the first use there; gone with the application.
Watcher* watcher() {
    static QPointer<Watcher> instance;
    if (instance.isNull() && onMainThread()) {
        instance = new Watcher(QCoreApplication::instance());
    }
    return instance.data();
}

}  // namespace

const QColor& colour(KOVAColour role, Appearance appearance) {
    return values(appearance)[static_cast<std::size_t>(role)];
}

const QColor& colour(KOVAColour role) {
    return colour(role, appearance());
}

Appearance appearance() {
    if (onMainThread()) {
        watcher();
    }
    return current.load();
}

void followDesktopPreference(DesktopColourScheme& scheme) {
    const auto follow = [](ColourScheme value) {
        switch (value) {
            case ColourScheme::preferDark:
                setPreferredAppearance(Appearance::dark);
                break;
            case ColourScheme::preferLight:
                setPreferredAppearance(Appearance::light);
                break;
            case ColourScheme::noPreference:
                setPreferredAppearance(std::nullopt);
                break;
        }
    };
    QObject::connect(&scheme, &DesktopColourScheme::changed, watcher(), follow);
    // Gone with the reader: back to the palette.
    QObject::connect(&scheme, &QObject::destroyed, watcher(),
                     [] { setPreferredAppearance(std::nullopt); });
    if (scheme.settled()) {
        follow(scheme.scheme());
    }
}

void setPreferredAppearance(std::optional<Appearance> preferred) {
    watcher()->setPreferred(preferred);
}

std::optional<Appearance> preferredAppearance() {
    return watcher()->preferred();
}

QPalette palette(Appearance appearance) {
    const auto theme = [appearance](KOVAColour role) { return colour(role, appearance); };
    QPalette result(theme(KOVAColour::bgSub), theme(KOVAColour::bg));
    const std::pair<QPalette::ColorRole, KOVAColour> roles[] = {
        {QPalette::Window, KOVAColour::bg},        {QPalette::WindowText, KOVAColour::text},
        {QPalette::Base, KOVAColour::bgSub},       {QPalette::AlternateBase, KOVAColour::bg},
        {QPalette::Text, KOVAColour::text},        {QPalette::Button, KOVAColour::bgSub},
        {QPalette::ButtonText, KOVAColour::text},  {QPalette::ToolTipBase, KOVAColour::bgSub},
        {QPalette::ToolTipText, KOVAColour::text}, {QPalette::PlaceholderText, KOVAColour::text3},
        {QPalette::Highlight, KOVAColour::accent}, {QPalette::HighlightedText, KOVAColour::bg},
        {QPalette::Link, KOVAColour::accent},      {QPalette::LinkVisited, KOVAColour::accent},
        {QPalette::Mid, KOVAColour::border},
    };
    for (const auto& [role, themed] : roles) {
        result.setColor(role, theme(themed));
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        result.setColor(QPalette::Disabled, role, theme(KOVAColour::text3));
    }
    return result;
}

Appearance appearanceOf(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? Appearance::dark
                                                              : Appearance::light;
}

const QColor& bg() {
    return colour(KOVAColour::bg);
}
const QColor& bgSub() {
    return colour(KOVAColour::bgSub);
}
const QColor& text() {
    return colour(KOVAColour::text);
}
const QColor& text2() {
    return colour(KOVAColour::text2);
}
const QColor& text3() {
    return colour(KOVAColour::text3);
}
const QColor& border() {
    return colour(KOVAColour::border);
}
const QColor& accent() {
    return colour(KOVAColour::accent);
}

QFont font(int pixelSize, QFont::Weight weight) {
    QFont result = QGuiApplication::font();
    QStringList families = result.families();
    if (families.isEmpty()) {
        families << result.family();
    }
    families << QString::fromLatin1(japaneseFamily);
    result.setFamilies(families);
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

void useTextColour(QWidget* widget, KOVAColour role) {
    watcher();
    widget->setProperty(textColourProperty, static_cast<int>(role));
    applyTextColour(widget, role);
}

void useBackground(QWidget* widget, KOVAColour role) {
    watcher();
    widget->setProperty(backgroundProperty, static_cast<int>(role));
    applyBackground(widget, role);
}

Notifier& notifier() {
    return watcher()->notifier();
}

}  // namespace kova::KOVATheme
