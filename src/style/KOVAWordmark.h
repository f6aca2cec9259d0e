#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace kova {

// The product's word mark: "KOVA" in `text`, "." in `text3`, then the suffix verbatim in
// `text`, as one word at 17 px medium with 1 px of extra spacing after every character. Read
// by assistive technologies as one label, "KOVA." followed by the suffix.
class KOVAWordmark : public QWidget {
    Q_OBJECT

  public:
    explicit KOVAWordmark(const QString& suffix = {}, QWidget* parent = nullptr);

    QString suffix() const { return m_suffix; }
    void setSuffix(const QString& suffix);

  private:
    QLabel* part(const QString& name, const QString& text);

    QString m_suffix;
    QLabel* m_suffixLabel = nullptr;
};

}  // namespace kova
