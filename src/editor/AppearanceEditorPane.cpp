#include "editor/AppearanceEditorPane.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "hub/DeckSync.h"
#include "model/DeckButtonSize.h"
#include "model/DeckSurface.h"
#include "model/DeckTheme.h"
#include "model/DeckWallpaper.h"
#include "model/UserText.h"
#include "style/KOVASwitch.h"
#include "style/KOVATheme.h"

namespace kova {

namespace {

constexpr int bodySize = 13;
constexpr int noteSize = 12;
constexpr int margin = 20;

QLabel* textLabel(const QString& text, int size, KOVAColour colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(KOVATheme::font(size));
    KOVATheme::useTextColour(label, colour);
    return label;
}

}  // namespace

// Builds on the latest record, which may be newer than the one drawn (a push earlier in the
// same event), and sends the whole record; the change notice that follows redraws the form.
template <typename Change>
void AppearanceEditorPane::write(Change change) {
    AppearanceSettings record =
        m_deckSync.latestAppearance().value_or(m_snapshot.value_or(AppearanceSettings{}));
    change(record);
    m_deckSync.pushAppearance(record);
}

AppearanceEditorPane::AppearanceEditorPane(DeckSync& deckSync, QWidget* parent)
    : QWidget(parent), m_deckSync(deckSync) {
    KOVATheme::useBackground(this, KOVAColour::bg);
    setFont(KOVATheme::font(bodySize));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);

    m_waiting =
        textLabel(userText("iPhone から外観設定を取得中…"), bodySize, KOVAColour::text3, this);
    m_waiting->setObjectName(QStringLiteral("waiting"));
    m_waiting->setAlignment(Qt::AlignCenter);
    column->addWidget(m_waiting);

    connect(&deckSync, &DeckSync::latestAppearanceChanged, this, &AppearanceEditorPane::redraw);
    redraw();
}

void AppearanceEditorPane::redraw() {
    const std::optional<AppearanceSettings>& latest = m_deckSync.latestAppearance();
    if (!latest) {
        showWaiting();
        return;
    }
    if (m_form == nullptr) {
        buildForm();
    }
    showRecord(*latest);
}

// The record is never dropped today; should it be, the form goes and no control is left.
void AppearanceEditorPane::showWaiting() {
    if (m_form != nullptr) {
        m_form->hide();
        m_form->deleteLater();
        m_form = nullptr;
        m_pickers.clear();
        m_switches.clear();
    }
    m_waiting->show();
}

void AppearanceEditorPane::buildForm() {
    m_waiting->hide();
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("form"));
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    addPicker<DeckTheme>(form, "テーマ", QStringLiteral("theme"), &AppearanceSettings::themeRaw);
    addPicker<DeckWallpaper>(form, "壁紙", QStringLiteral("wallpaper"),
                             &AppearanceSettings::wallpaperRaw);
    addPicker<DeckSurface>(form, "ボタンの質感", QStringLiteral("surface"),
                           &AppearanceSettings::surfaceRaw);
    addPicker<DeckButtonSize>(form, "ボタンサイズ", QStringLiteral("buttonSize"),
                              &AppearanceSettings::buttonSizeRaw);
    addSwitch(form, "ラベルを表示", QStringLiteral("showLabels"), &AppearanceSettings::showLabels);
    addSwitch(form, "画面をスリープさせない", QStringLiteral("keepAwake"),
              &AppearanceSettings::keepAwake);
    column->addLayout(form);

    QLabel* note = textLabel(userText("写真壁紙の画像選択は iPhone 側で行えます。"), noteSize,
                             KOVAColour::text2, m_form);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch();
    layout()->addWidget(m_form);
}

template <typename E>
void AppearanceEditorPane::addPicker(QFormLayout* form, const char* label, const QString& name,
                                     TextField field) {
    auto* picker = new QComboBox(m_form);
    picker->setObjectName(name);
    for (const E value : allCases<E>()) {
        picker->addItem(displayName(value), rawValue(value));
    }
    QLabel* title = textLabel(userText(label), bodySize, KOVAColour::text, m_form);
    title->setBuddy(picker);
    picker->setAccessibleName(title->text());
    // Only a user's pick gets here: refreshes from a new record block the picker's signals.
    // A pick of no row cannot be made, so an unknown text is sent back until a case is picked.
    connect(picker, &QComboBox::currentIndexChanged, this, [this, picker, field](int index) {
        if (index >= 0) {
            write([raw = picker->itemData(index).toString(), field](AppearanceSettings& record) {
                record.*field = raw;
            });
        }
    });
    form->addRow(title, picker);
    m_pickers.append({picker, field});
}

void AppearanceEditorPane::addSwitch(QFormLayout* form, const char* label, const QString& name,
                                     FlagField field) {
    auto* control = new KOVASwitch(m_form);
    control->setObjectName(name);
    QLabel* title = textLabel(userText(label), bodySize, KOVAColour::text, m_form);
    title->setBuddy(control);
    control->setAccessibleName(title->text());
    connect(control, &QAbstractButton::toggled, this, [this, field](bool on) {
        write([on, field](AppearanceSettings& record) { record.*field = on; });
    });
    form->addRow(title, control);
    m_switches.append({control, field});
}

// Signals stay blocked so that drawing a record never sends it back.
void AppearanceEditorPane::showRecord(const AppearanceSettings& record) {
    m_snapshot = record;
    for (const auto& [picker, field] : m_pickers) {
        const QSignalBlocker quiet(picker);
        picker->setCurrentIndex(picker->findData(record.*field));
    }
    for (const auto& [control, field] : m_switches) {
        const QSignalBlocker quiet(control);
        control->setChecked(record.*field);
    }
}

}  // namespace kova
