#pragma once

#include <QSize>
#include <QWidget>

#include "style/KOVATheme.h"

namespace kova {

// A filled rectangle in one theme colour: a section label's 20 × 1 dash, or a divider 1 px high
// across the whole width of its column.
class KOVARule : public QWidget {
    Q_OBJECT

  public:
    // Exactly `size`.
    KOVARule(KOVAColour colour, QSize size, QWidget* parent = nullptr);
    // 1 px high, as wide as its column; in `border`.
    static KOVARule* divider(QWidget* parent = nullptr);

    KOVAColour colour() const { return m_colour; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KOVAColour m_colour;
};

}  // namespace kova
