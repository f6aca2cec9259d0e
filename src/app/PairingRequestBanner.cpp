#include "app/PairingRequestBanner.h"

#include <QHBoxLayout>
#include <QLabel>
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
