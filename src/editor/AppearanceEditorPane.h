#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QWidget>

#include "protocol/AppearanceSettings.h"

class QComboBox;
class QGridLayout;
class QLabel;

namespace kova {

class DeckSync;
class KOVASwitch;

// The editor window's detail area for the phone's appearance record, on `bg`. While the
// phones' record is not there it shows only "iPhone から外観設定を取得中…"; otherwise a form of
// four pickers and two switches. Every change of a control sends the whole record to the phones
// at once; there is no save step, and a record arriving from a phone replaces what is shown.
// The controls stand on a grouped panel of `bgSub`, the pickers all of one width.
class AppearanceEditorPane : public QWidget {
    Q_OBJECT

  public:
    explicit AppearanceEditorPane(DeckSync& deckSync, QWidget* parent = nullptr);

  private:
    using TextField = QString AppearanceSettings::*;
    using FlagField = bool AppearanceSettings::*;

    void redraw();
    void showWaiting();
    void buildForm();
    // A picker of every case of E, in the enumeration's order: display name shown, raw text
    // behind it.
    template <typename E>
    void addPicker(QGridLayout* grid, const char* label, const QString& name, TextField field);
    void addSwitch(QGridLayout* grid, const char* label, const QString& name, FlagField field);
    void addRow(QGridLayout* grid, const char* label, QWidget* control);
    void givePickersOneWidth();
    void showRecord(const AppearanceSettings& record);
    template <typename Change>
    void write(Change change);

    DeckSync& m_deckSync;
    // The record the form was last drawn from; what a change builds on when DeckSync holds
    // none.
    std::optional<AppearanceSettings> m_snapshot;
    QLabel* m_waiting = nullptr;
    QWidget* m_form = nullptr;
    QList<std::pair<QComboBox*, TextField>> m_pickers;
    QList<std::pair<KOVASwitch*, FlagField>> m_switches;
};

}  // namespace kova
