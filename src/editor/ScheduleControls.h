#pragma once

#include <QObject>

#include "editor/ButtonDraft.h"

class QComboBox;
class QWidget;

namespace kova {

class KOVASwitch;
class SheetForm;

// The schedule rows of a script button, in the sheet's form: the switch "スケジュール実行";
// while it is on, "頻度", "曜日" (for "毎週" only) and the time as "時" and "分".
class ScheduleControls : public QObject {
    Q_OBJECT

  public:
    // Adds the rows to `form`, which must already be set on its widget.
    explicit ScheduleControls(SheetForm& form);

    ScheduleDraft draft() const;
    void display(const ScheduleDraft& draft);
    // Shows the rows (as far as the switch and frequency allow) or hides them all.
    void setShown(bool shown);

  Q_SIGNALS:
    void changed();

  private:
    void addTimeRow();
    void updateRows();

    SheetForm& m_form;
    KOVASwitch* m_enabled = nullptr;
    QComboBox* m_frequency = nullptr;
    QComboBox* m_weekday = nullptr;
    QComboBox* m_hour = nullptr;
    QComboBox* m_minute = nullptr;
    QWidget* m_time = nullptr;
    bool m_shown = false;
};

}  // namespace kova
