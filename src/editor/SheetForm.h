#pragma once

#include <QGridLayout>
#include <QHash>

class QLabel;

namespace kova {

// The rows of the button sheet's form: a title column and a field column, or a field across
// both. Rows are shown and hidden whole; a hidden row takes no room. The title column is as
// wide as the widest title, shown or hidden, so the fields never move sideways.
//
// A grid rather than QFormLayout: hiding rows of a QFormLayout (setRowVisible) overruns a heap
// buffer in Qt 6.4 and can leave a row shown again 0 px high.
class SheetForm : public QGridLayout {
  public:
    explicit SheetForm(QWidget* parent);

    void addRow(const QString& title, QWidget* field);
    // A field across both columns, without a title.
    void addRow(QWidget* field);
    void setRowVisible(QWidget* field, bool visible);

  private:
    void keepTitleColumnWidth();

    int m_rows = 0;
    QHash<QWidget*, QLabel*> m_titles;
};

}  // namespace kova
