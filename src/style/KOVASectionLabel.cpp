#include "style/KOVASectionLabel.h"

#include <QHBoxLayout>
#include <QLabel>

#include "style/KOVARule.h"
#include "style/KOVATheme.h"
#include "style/TabularDigits.h"

namespace kova {

KOVASectionLabel::KOVASectionLabel(const QString& index, const QString& label, QWidget* parent)
    : QWidget(parent), m_label(label) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_indexLabel = new QLabel(this);
    m_indexLabel->setObjectName(QStringLiteral("index"));
    m_indexLabel->setFont(KOVATheme::font(10));
    m_indexLabel->setTextFormat(Qt::PlainText);
    KOVATheme::useTextColour(m_indexLabel, KOVAColour::text3);

    auto* dash = new KOVARule(KOVAColour::border, QSize(20, 1), this);
    dash->setObjectName(QStringLiteral("dash"));

    QFont labelFont = KOVATheme::font(11);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.8);
    m_labelLabel = new QLabel(shownLabel(), this);
    m_labelLabel->setObjectName(QStringLiteral("label"));
    m_labelLabel->setFont(labelFont);
    m_labelLabel->setTextFormat(Qt::PlainText);
    KOVATheme::useTextColour(m_labelLabel, KOVAColour::accent);

    row->addWidget(m_indexLabel, 0, Qt::AlignVCenter);
    row->addWidget(dash, 0, Qt::AlignVCenter);
    row->addWidget(m_labelLabel, 0, Qt::AlignVCenter);
    row->addStretch();
    setIndex(index);
}

QString KOVASectionLabel::shownLabel() const {
    return m_label.toUpper();
}

void KOVASectionLabel::setIndex(const QString& index) {
    m_index = index;
    m_indexLabel->setText(index);
    // Digits of equal width: the index keeps its width when its digits change.
    m_indexLabel->setMinimumWidth(tabularWidth(m_indexLabel->font(), index));
    updateAccessibleName();
}

void KOVASectionLabel::updateAccessibleName() {
    setAccessibleName(m_index + u' ' + shownLabel());
}

}  // namespace kova
