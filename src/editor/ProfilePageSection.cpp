#include "editor/ProfilePageSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/UserText.h"
#include "style/KOVASymbols.h"
#include "style/KOVATheme.h"

namespace kova {

namespace {

constexpr int addSymbolSize = 12;
constexpr qreal boxRadius = 8;
constexpr int emptyPadding = 18;  // the style's spacing, above and below the text

// The outlined box behind a page's rows; its layout keeps the rows inside the 1 px line.
class RoundedBox : public QWidget {
  public:
    explicit RoundedBox(QWidget* parent) : QWidget(parent) {
        connect(&KOVATheme::notifier(), &KOVATheme::Notifier::changed, this, [this] { update(); });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(KOVATheme::border(), 1));
        painter.setBrush(KOVATheme::bgSub());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius,
                                boxRadius);
    }
};

QLabel* textLabel(const QString& text, const QFont& font, KOVAColour colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    KOVATheme::useTextColour(label, colour);
    return label;
}

}  // namespace

ProfilePageSection::ProfilePageSection(int pageIndex, const DeckPage& page,
                                       const ProfileRowActions& actions, QWidget* parent)
    : QWidget(parent), m_pageIndex(pageIndex), m_actions(actions) {
    setObjectName(QStringLiteral("pageSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(header(page.name));
    column->addWidget(box(page));
}

QWidget* ProfilePageSection::header(const QString& name) {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* title = textLabel(name, KOVATheme::font(13, QFont::Medium), KOVAColour::text2, header);
    title->setObjectName(QStringLiteral("pageName"));
    row->addWidget(title);
    row->addStretch();

    m_add = new QPushButton(userText("ボタンを追加"), header);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setFont(KOVATheme::font(12, QFont::Medium));
    m_add->setCursor(Qt::PointingHandCursor);
    paintAddButton();
    connect(&KOVATheme::notifier(), &KOVATheme::Notifier::changed, this,
            &ProfilePageSection::paintAddButton);
    connect(m_add, &QAbstractButton::clicked, this,
            [this] { m_actions.edit(m_pageIndex, std::nullopt); });
    row->addWidget(m_add);
    return header;
}

QWidget* ProfilePageSection::box(const DeckPage& page) {
    auto* box = new RoundedBox(this);
    box->setObjectName(QStringLiteral("buttonBox"));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(1);
    if (page.buttons.isEmpty()) {
        QLabel* empty =
            textLabel(userText("ボタンがありません"), KOVATheme::font(12), KOVAColour::text3, box);
        empty->setObjectName(QStringLiteral("emptyPage"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The space belongs to the box's layout: a label's own margins are left out of its
        // minimum size, and the scrolling pane squeezed the box down to the bare line.
        rows->setContentsMargins(1, 1 + emptyPadding, 1, 1 + emptyPadding);
        rows->addWidget(empty);
        return box;
    }
    const auto count = static_cast<int>(page.buttons.size());
    for (int index = 0; index < count; ++index) {
        rows->addWidget(new ProfileButtonRow({m_pageIndex, index, count}, page.buttons.at(index),
                                             m_actions, box));
    }
    return box;
}

// A small filled button: the accent as its face, the text and the "plus" in the background
// colour, which stands out against the accent in both appearances. Made again for each
// appearance, as a style sheet holds its colours as written.
void ProfilePageSection::paintAddButton() {
    const QColor face = KOVATheme::accent();
    const QColor ink = KOVATheme::bg();
    // The keyboard focus draws a line in the text colour round the face; unfocused the line
    // is there but clear, so that nothing moves.
    m_add->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2;"
                       " border: 2px solid transparent; border-radius: 5px; padding: 1px 7px; }"
                       " QPushButton:pressed { background-color: %3; }"
                       " QPushButton:focus { border-color: %4; }")
            .arg(face.name(), ink.name(), face.darker(125).name(), KOVATheme::text().name()));
    m_add->setIcon(QIcon(KOVASymbols::pixmap(QStringLiteral("plus"), addSymbolSize, ink,
                                             m_add->devicePixelRatioF())));
    m_add->setIconSize(QSize(addSymbolSize, addSymbolSize));
}

}  // namespace kova
