#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace kova {

// One row of the panel's status section: the label (12 px, `text2`), then, at the far end,
// the value (12 px medium, `text`) on one line, cut off with "…" when too long.
class StatusRow : public QWidget {
    Q_OBJECT

  public:
    StatusRow(const QString& label, QWidget* parent = nullptr);

    QString label() const;
    // The whole value, also when it is shown cut off.
    QString value() const { return m_value; }
    void setValue(const QString& value);

  protected:
    // The value is cut off again whenever its room changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showValue();

    QString m_value;
    QLabel* m_label = nullptr;
    QLabel* m_valueLabel = nullptr;
};

}  // namespace kova
