#include "app/PairingRequestBanner.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "model/ControlCharacters.h"
#include "model/UserText.h"
#include "style/KOVAPlainButton.h"
#include "style/KOVATheme.h"

namespace kova {

PairingRequestBanner::PairingRequestBanner(QWidget* parent) : QWidget(parent) {
    KOVATheme::useBackground(this, KOVAColour::bgSub);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("pairingRequestName"));
    m_name->setFont(KOVATheme::font(12, QFont::Medium));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    KOVATheme::useTextColour(m_name, KOVAColour::text);
    auto* question = new QLabel(userText("ペアリングを求めています。許可しますか？"), this);
    question->setObjectName(QStringLiteral("pairingRequestQuestion"));
    question->setFont(KOVATheme::font(11));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    KOVATheme::useTextColour(question, KOVAColour::text2);
    column->addWidget(m_name);
    column->addWidget(question);

    auto* answers = new QHBoxLayout;
    answers->setContentsMargins(0, 6, 0, 0);
    answers->setSpacing(16);
    answers->addStretch();
    auto* refuse =
        new KOVAPlainButton(userText("拒否"), KOVAColour::text2, 12, QFont::Normal, this);
    refuse->setObjectName(QStringLiteral("refusePairing"));
    auto* allow =
        new KOVAPlainButton(userText("許可"), KOVAColour::accent, 12, QFont::Medium, this);
    allow->setObjectName(QStringLiteral("allowPairing"));
    answers->addWidget(refuse);
    answers->addWidget(allow);
    column->addLayout(answers);

    connect(refuse, &QAbstractButton::clicked, this, [this] { Q_EMIT answered(false); });
    connect(allow, &QAbstractButton::clicked, this, [this] { Q_EMIT answered(true); });
    m_refuse = refuse;
    m_allow = allow;
    refuse->installEventFilter(this);
    allow->installEventFilter(this);
}

bool PairingRequestBanner::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_allow || watched == m_refuse) &&
        completesClick(static_cast<QAbstractButton*>(watched), event)) {
        Q_EMIT answered(watched == m_allow);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A press and a release of the left button inside the same answer is a click, even when the
// button let go of its pressed state in between: QAbstractButton does on losing the keyboard
// focus, which another window (a notification, a tray's balloon) may take in the middle of
// the click. Clicks the button still holds are left to it.
bool PairingRequestBanner::completesClick(QAbstractButton* button, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            m_pressed = button->rect().contains(press->position().toPoint()) ? button : nullptr;
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* release = static_cast<QMouseEvent*>(event);
    if (release->button() != Qt::LeftButton) {
        return false;
    }
    const bool pressedHere = std::exchange(m_pressed, nullptr) == button;
    return pressedHere && !button->isDown() && button->isEnabled() &&
           button->rect().contains(release->position().toPoint());
}

void PairingRequestBanner::setPhoneName(const QString& name) {
    m_phoneName = withControlCharactersReplaced(name);
    m_name->setToolTip(m_phoneName);
    showName();
}

QString PairingRequestBanner::phoneName() const {
    return m_phoneName;
}

void PairingRequestBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showName();
}

// A long name is cut off on its one line rather than pushing the panel wider.
void PairingRequestBanner::showName() {
    const int room = width() - 32;
    m_name->setText(m_name->fontMetrics().elidedText(m_phoneName, Qt::ElideRight, room));
}

}  // namespace kova
