#include "style/KOVARule.h"

#include <QPainter>

namespace kova {

KOVARule::KOVARule(KOVAColour colour, QSize size, QWidget* parent)
    : QWidget(parent), m_colour(colour) {
    setFixedSize(size);
}

KOVARule* KOVARule::divider(QWidget* parent) {
    auto* rule = new KOVARule(KOVAColour::border, QSize(1, 1), parent);
    rule->setMinimumWidth(0);
    rule->setMaximumWidth(QWIDGETSIZE_MAX);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return rule;
}

void KOVARule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KOVATheme::colour(m_colour));
}

}  // namespace kova
