#include "app/StatusRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "style/KOVATheme.h"

namespace kova {

namespace {

constexpr int labelSpacing = 12;  // at least this much between the label and the value

}  // namespace

StatusRow::StatusRow(const QString& label, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(labelSpacing);
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setFont(KOVATheme::font(12));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    KOVATheme::useTextColour(m_label, KOVAColour::text2);
    m_valueLabel = new QLabel(this);
    m_valueLabel->setObjectName(QStringLiteral("value"));
    m_valueLabel->setFont(KOVATheme::font(12, QFont::Medium));
    m_valueLabel->setTextFormat(Qt::PlainText);
    m_valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_valueLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    KOVATheme::useTextColour(m_valueLabel, KOVAColour::text);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addWidget(m_valueLabel, 1, Qt::AlignVCenter);
    m_valueLabel->installEventFilter(this);
}

QString StatusRow::label() const {
    return m_label->text();
}

void StatusRow::setValue(const QString& value) {
    m_value = value;
    m_valueLabel->setToolTip(value);
    m_valueLabel->setAccessibleName(value);
    showValue();
}

bool StatusRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_valueLabel && event->type() == QEvent::Resize) {
        showValue();
    }
    return QWidget::eventFilter(watched, event);
}

void StatusRow::showValue() {
    const int room = std::max(0, m_valueLabel->width());
    m_valueLabel->setText(m_valueLabel->fontMetrics().elidedText(m_value, Qt::ElideRight, room));
}

}  // namespace kova
