#pragma once

#include <chrono>

#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kova {

// One key event as kova_key_recorder printed it.
struct RecordedKey {
    bool press = false;
    QString keysym;  // the keysym name, "U65E5" for a character without one
    int keycode = 0;
    unsigned state = 0;  // modifier mask (and group) at the event
    QString translated;  // the keysym name with the event's modifiers and group: "dollar"
    QString character;   // what the key types, empty for keys that type nothing printable

    friend bool operator==(const RecordedKey&, const RecordedKey&) = default;
};

// kova_key_recorder --translated running on $DISPLAY with the input focus, and what it has
// printed. Its
// output goes to a file, not a pipe: a pipe nobody reads while the test types would fill up
// and hold the recorder back, and a client held back reads remapped keys too late.
class KeyRecording {
  public:
    KeyRecording();
    ~KeyRecording();

    // Starts the recorder and waits until it has the focus.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until a press and a release of `keysym` are recorded; everything posted before
    // them has then arrived too.
    bool waitForKeyUp(const QString& keysym,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // Stops the recorder (SIGSTOP) and lets it go on (SIGCONT): while it is stopped, its
    // events wait, and afterwards it reads them late, like a client on a busy machine.
    void suspend();
    void resume();

    const QList<RecordedKey>& keys() const { return m_keys; }
    // The keys recorded before the last press of `keysym` (a marker posted after the rest).
    QList<RecordedKey> keysBefore(const QString& keysym) const;
    // The characters typed before the marker: printable characters of the presses, Return as
    // "\n", Tab as "\t".
    QString textBefore(const QString& keysym) const;
    QString output() const { return m_output; }

  private:
    template <typename Condition>
    bool waitFor(std::chrono::milliseconds timeout, Condition condition);
    void readLines();

    QTemporaryDir m_directory;
    QFile m_outputFile;
    QProcess m_process;
    QString m_output;
    QByteArray m_partialLine;
    QList<RecordedKey> m_keys;
    bool m_ready = false;
};

// A list of keys, one per line, for failure messages.
QString describe(const QList<RecordedKey>& keys);

}  // namespace kova
