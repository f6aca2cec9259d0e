#include "editor/ProfileButtonRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStylePainter>
#include <QVBoxLayout>

#include "editor/ButtonSummary.h"
#include "model/UserText.h"
#include "style/KOVAPlainButton.h"
#include "style/KOVASymbols.h"
#include "style/KOVATheme.h"

namespace kova {

namespace {

constexpr int symbolSize = 14;
constexpr int symbolSlotWidth = 26;
constexpr int controlSymbolSize = 12;
constexpr int controlSize = 18;  // room to click around the 12 px symbol

// One line that gives up width instead of asking for it: the text is shortened where
// `mode` says when the row is too narrow. text() stays the whole text.
class ElidedLabel : public QLabel {
  public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
        : QLabel(text, parent), m_mode(mode) {
        setTextFormat(Qt::PlainText);
    }

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), m_mode, area.width());
        painter.drawItemText(area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                             foregroundRole());
    }

  private:
    Qt::TextElideMode m_mode;
};

// The label and summary of a row; a click on it (pressed and released inside) edits the
// button. Labels leave their mouse events to it.
class ClickableBlock : public QWidget {
  public:
    ClickableBlock(std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), m_onClick(std::move(onClick)) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    // The second press of a double click is not a second click.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool clicked = m_pressed && event->button() == Qt::LeftButton &&
                             rect().contains(event->position().toPoint());
        m_pressed = false;
        event->accept();
        if (clicked) {
            m_onClick();
        }
    }

  private:
    std::function<void()> m_onClick;
    bool m_pressed = false;
};

KOVAPlainButton* iconButton(const QString& symbol, const QString& name, QWidget* parent) {
    auto* button =
        new KOVAPlainButton(QString(), KOVAColour::text2, controlSymbolSize, QFont::Normal, parent);
    button->setObjectName(name);
    button->setSymbol(symbol, controlSymbolSize);
    button->setFixedSize(controlSize, controlSize);
    return button;
}

}  // namespace

ProfileButtonRow::ProfileButtonRow(Place place, const DeckButton& button, ProfileRowActions actions,
                                   QWidget* parent)
    : QWidget(parent), m_place(place), m_button(button), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("buttonRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);

    m_symbol = new QLabel(this);
    m_symbol->setObjectName(QStringLiteral("buttonSymbol"));
    m_symbol->setFixedWidth(symbolSlotWidth);
    m_symbol->setAlignment(Qt::AlignCenter);
    showSymbol();
    connect(&KOVATheme::notifier(), &KOVATheme::Notifier::changed, this,
            &ProfileButtonRow::showSymbol);

    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(textBlock(button), 1, Qt::AlignVCenter);
    row->addWidget(controls(), 0, Qt::AlignVCenter);
}

QWidget* ProfileButtonRow::textBlock(const DeckButton& button) {
    auto* block = new ClickableBlock([this] { m_actions.edit(m_place.pageIndex, m_button); }, this);
    block->setObjectName(QStringLiteral("buttonText"));
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);

    auto* label = new ElidedLabel(button.label, Qt::ElideRight, block);
    label->setObjectName(QStringLiteral("buttonLabel"));
    label->setFont(KOVATheme::font(13, QFont::Medium));
    KOVATheme::useTextColour(label, KOVAColour::text);
    auto* summary = new ElidedLabel(buttonSummary(button), Qt::ElideMiddle, block);
    summary->setObjectName(QStringLiteral("buttonSummary"));
    summary->setFont(KOVATheme::font(11));
    KOVATheme::useTextColour(summary, KOVAColour::text3);
    lines->addWidget(label);
    lines->addWidget(summary);
    return block;
}

QWidget* ProfileButtonRow::controls() {
    auto* group = new QWidget(this);
    auto* buttons = new QHBoxLayout(group);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);

    KOVAPlainButton* up = iconButton(QStringLiteral("chevron.up"), QStringLiteral("moveUp"), group);
    up->setEnabled(m_place.buttonIndex > 0);
    KOVAPlainButton* down =
        iconButton(QStringLiteral("chevron.down"), QStringLiteral("moveDown"), group);
    down->setEnabled(m_place.buttonIndex < m_place.buttonCount - 1);
    KOVAPlainButton* edit =
        iconButton(QStringLiteral("pencil"), QStringLiteral("editButton"), group);
    edit->setToolTip(userText("編集"));
    KOVAPlainButton* remove =
        iconButton(QStringLiteral("trash"), QStringLiteral("deleteButton"), group);
    remove->setToolTip(userText("削除"));

    // Each action may make the window draw the pane again, so the handlers touch nothing of
    // the row after the call.
    connect(up, &QAbstractButton::clicked, this,
            [this] { m_actions.move(m_place.pageIndex, m_place.buttonIndex, -1); });
    connect(down, &QAbstractButton::clicked, this,
            [this] { m_actions.move(m_place.pageIndex, m_place.buttonIndex, +1); });
    connect(edit, &QAbstractButton::clicked, this,
            [this] { m_actions.edit(m_place.pageIndex, m_button); });
    connect(remove, &QAbstractButton::clicked, this,
            [this] { m_actions.remove(m_place.pageIndex, m_place.buttonIndex); });

    for (QWidget* button : {static_cast<QWidget*>(up), static_cast<QWidget*>(down),
                            static_cast<QWidget*>(edit), static_cast<QWidget*>(remove)}) {
        buttons->addWidget(button);
    }
    return group;
}

void ProfileButtonRow::showSymbol() {
    m_symbol->setPixmap(
        KOVASymbols::pixmap(m_button.symbol, symbolSize, KOVATheme::accent(), devicePixelRatioF()));
}

}  // namespace kova
