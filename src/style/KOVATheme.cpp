#include "style/KOVATheme.h"

#include <array>
#include <atomic>

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QThread>
#include <QWidget>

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

void applyTextColour(QWidget* widget, KOVAColour role) {
    QPalette palette = widget->palette();
    const QColor& value = colour(role);
    for (auto paletteRole : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(paletteRole, value);
    }
    widget->setPalette(palette);
}

void applyBackground(QWidget* widget, KOVAColour role) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour(role));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Hears the application palette change, resolves the colours again and hands them to the
// views that asked for them.
class Watcher : public QObject {
  public:
    explicit Watcher(QObject* parent) : QObject(parent), m_notifier(this) {
        current = appearanceOf(QGuiApplication::palette());
        parent->installEventFilter(this);
    }

    Notifier& notifier() { return m_notifier; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange &&
            watched == QCoreApplication::instance()) {
            refresh();
        }
        return false;
    }

  private:
    void refresh() {
        const Appearance resolved = appearanceOf(QGuiApplication::palette());
        if (current.exchange(resolved) == resolved) {
            return;
        }
        for (QWidget* widget : QApplication::allWidgets()) {
            const QVariant text = widget->property(textColourProperty);
            if (text.isValid()) {
                applyTextColour(widget, static_cast<KOVAColour>(text.toInt()));
            }
            const QVariant background = widget->property(backgroundProperty);
            if (background.isValid()) {
                applyBackground(widget, static_cast<KOVAColour>(background.toInt()));
            }
            widget->update();
        }
        Q_EMIT m_notifier.changed();
    }

    Notifier m_notifier;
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
