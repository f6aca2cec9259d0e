#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace kova {

// A numbered heading over a group of controls, in one row 8 px apart: the index (10 px, digits
// of equal width, `text3`), a 20 × 1 dash in `border`, and the label in upper case whatever its
// case (11 px, 1.8 px letter spacing, `accent`). Read as one element, its texts together.
class KOVASectionLabel : public QWidget {
    Q_OBJECT

  public:
    KOVASectionLabel(const QString& index, const QString& label, QWidget* parent = nullptr);

    QString index() const { return m_index; }
    QString label() const { return m_label; }
    // The label as shown.
    QString shownLabel() const;
    void setIndex(const QString& index);

  private:
    void updateAccessibleName();

    QString m_index;
    QString m_label;
    QLabel* m_indexLabel = nullptr;
    QLabel* m_labelLabel = nullptr;
};

}  // namespace kova
