#include "editor/SheetForm.h"

#include <algorithm>

#include <QLabel>

namespace kova {

SheetForm::SheetForm(QWidget* parent) : QGridLayout(parent) {
    setColumnStretch(1, 1);
    // Rows keep their own height at the top while the panel around them is still being resized
    // after a change of type.
    setAlignment(Qt::AlignTop);
}

void SheetForm::addRow(const QString& title, QWidget* field) {
    auto* label = new QLabel(title, parentWidget());
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(field);
    m_titles.insert(field, label);
    keepTitleColumnWidth();
    addWidget(label, m_rows, 0, Qt::AlignLeft | Qt::AlignVCenter);
    addWidget(field, m_rows, 1);
    ++m_rows;
}

void SheetForm::addRow(QWidget* field) {
    addWidget(field, m_rows, 0, 1, 2);
    ++m_rows;
}

void SheetForm::setRowVisible(QWidget* field, bool visible) {
    if (QLabel* title = m_titles.value(field)) {
        title->setVisible(visible);
    }
    field->setVisible(visible);
    keepTitleColumnWidth();  // also picks up a font changed since
}

// The widest title, shown or not, so that the fields keep their place as rows come and go.
void SheetForm::keepTitleColumnWidth() {
    int widest = 0;
    for (const QLabel* title : std::as_const(m_titles)) {
        widest = std::max(widest, title->sizeHint().width());
    }
    setColumnMinimumWidth(0, widest);
}

}  // namespace kova
