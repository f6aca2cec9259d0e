#pragma once

#include <chrono>
#include <functional>

#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kova {

// One key event as kova_wayland_recorder printed it.
struct RecordedWaylandKey {
    bool press = false;
    QString keysym;   // with the modifiers of the event; "U65E5" for a character without a name
    int keycode = 0;  // the xkb keycode (evdev + 8)
    QStringList modifiers;  // the active real modifiers: "Shift", "Control", "Mod1"...
    QString character;      // what the key types, empty for keys that type nothing printable

    friend bool operator==(const RecordedWaylandKey&, const RecordedWaylandKey&) = default;
};

// kova_wayland_recorder running on $WAYLAND_DISPLAY, and what it has printed. Its output goes
// to a file, not a pipe: a pipe nobody reads while the test types would fill up and hold the
// recorder back. What the accessors return is what the last wait (or start) has read.
class WaylandRecording {
  public:
    using LinePredicate = std::function<bool(const QString&)>;

    WaylandRecording();
    ~WaylandRecording();
    WaylandRecording(const WaylandRecording&) = delete;
    WaylandRecording& operator=(const WaylandRecording&) = delete;

    // Starts the recorder with a window of `appId` and waits until it has the keyboard focus.
    // The first start in a program also gives a seat without keyboard one (see
    // kova_wayland_seat_keyboard): a virtual keyboard that never types, held until the
    // compositor ends.
    bool start(const QString& appId = QStringLiteral("kova.recorder"),
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until a press and a release of `keysym` are recorded; everything posted before
    // them has then arrived too.
    bool waitForKeyUp(const QString& keysym,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until some line printed since the start (a key, "keymap", "leave") satisfies
    // `predicate` or equals `line`.
    bool waitForLine(const LinePredicate& predicate,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool waitForLine(const QString& line,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until the window has (or has lost) the keyboard focus.
    bool waitForFocus(bool focused, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    const QList<RecordedWaylandKey>& keys() const { return m_keys; }
    // The keys recorded before the last press of `keysym` (a marker posted after the rest).
    QList<RecordedWaylandKey> keysBefore(const QString& keysym) const;
    // The characters typed before the marker: printable characters of the presses, Return as
    // "\n", Tab as "\t".
    QString textBefore(const QString& keysym) const;
    const QStringList& lines() const { return m_lines; }
    // Everything printed, one line each.
    QString output() const;
    // Whether the last of "enter" and "leave" was "enter".
    bool hasFocus() const { return m_focused; }

    // The globals of $WAYLAND_DISPLAY's registry with their versions (kova_wayland_recorder
    // --list-globals); empty when the display does not answer within `timeout`.
    static QMap<QString, int> listGlobals(
        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Runs `swaymsg ARGUMENTS...` against $SWAYSOCK ("[app_id=\"x\"] focus"); true when it
    // succeeded within `timeout`.
    static bool swaymsg(const QStringList& arguments,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

  private:
    template <typename Condition>
    bool waitFor(std::chrono::milliseconds timeout, Condition condition);
    void readLines();
    void take(const QString& line);

    QTemporaryDir m_directory;
    QFile m_outputFile;
    QProcess m_process;
    QByteArray m_partialLine;
    QStringList m_lines;
    QList<RecordedWaylandKey> m_keys;
    bool m_ready = false;
    bool m_focused = false;
};

// A list of keys, one per line, for failure messages.
QString describe(const QList<RecordedWaylandKey>& keys);

}  // namespace kova
