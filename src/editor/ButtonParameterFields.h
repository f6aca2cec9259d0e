#pragma once

#include <memory>

#include <QObject>

#include "editor/ButtonDraft.h"
#include "platform/ApplicationCatalog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kova {

class ScheduleControls;
class SheetForm;

// The rows of the sheet's form that depend on the action type. Every row exists from the start
// and only the current type's are shown, so each field keeps its text while another type is
// chosen.
class ButtonParameterFields : public QObject {
    Q_OBJECT

  public:
    // Adds the rows to `form`, which must already be set on its widget.
    explicit ButtonParameterFields(SheetForm& form);

    // Copies the parameter texts and the schedule into `draft`.
    void read(ButtonDraft& draft) const;
    // Shows the parameter texts and the schedule of `draft`; the application list is read again
    // when the rows are next shown.
    void display(const ButtonDraft& draft);
    void setScriptPath(const QString& path);
    // Shows the rows of `type` only; the application list is read whenever the application rows
    // appear.
    void showFor(HubActionType type);

  Q_SIGNALS:
    void changed();
    void chooseScriptClicked();

  private:
    QLineEdit* addField(const QString& objectName, const char* title);
    QLabel* addNote(const char* text);
    void addScriptRow();
    void fillAppPicker();
    void showChosenApp();
    void takePickedApp(int index);

    SheetForm& m_form;
    // Where the application picker's list comes from.
    const std::unique_ptr<const ApplicationCatalog> m_catalog;
    std::optional<HubActionType> m_shownType;
    QComboBox* m_appPicker = nullptr;
    QLineEdit* m_bundleId = nullptr;
    QLineEdit* m_keys = nullptr;
    QLineEdit* m_shortcutName = nullptr;
    QWidget* m_scriptRow = nullptr;
    QLineEdit* m_scriptPath = nullptr;
    QPushButton* m_chooseScript = nullptr;
    ScheduleControls* m_schedule = nullptr;
    QLabel* m_typeTextNote = nullptr;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_scheme = nullptr;
    QLabel* m_displayNote = nullptr;
};

}  // namespace kova
