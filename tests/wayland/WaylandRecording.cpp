/*
 * Turns the output of a recorder process into key events and focus state that a test can wait for.
 * The process writes to a file in a temporary directory; each wait polls through waitFor, where
 * readLines cuts the new bytes into lines and take sorts them into the lists and flags. The
 * accessors read only those members, so they show nothing newer than the last wait. start must
 * come first, because it launches the process and opens the file. The static helpers run
 * short-lived programs instead and need no recording.
 */
#include "wayland/WaylandRecording.h"

#include <algorithm>
#include <optional>

#include <QDeadlineTimer>

namespace kova {
namespace {

// "press <keysym> <keycode> <modifiers>[ char <character>]"
std::optional<RecordedWaylandKey> parseKey(const QString& line) {
    // "press c 54 Control char c" gives six fields, while "keymap" gives one and is no key.
    const QStringList fields = line.split(u' ');
    if (fields.size() < 4 || (fields[0] != u"press" && fields[0] != u"release")) {
        return std::nullopt;
    }
    RecordedWaylandKey key;
    key.press = fields[0] == u"press";
    key.keysym = fields[1];
    key.keycode = fields[2].toInt();
    if (fields[3] != u"-") {
        key.modifiers = fields[3].split(u'+');
    }
    // Cut from the whole line, not from the fields: a typed space would vanish in the split. The
    // marker is six characters long, so the rest is the character itself.
    const qsizetype marker = line.indexOf(u" char ");
    if (marker >= 0) {
        key.character = line.mid(marker + 6);
    }
    return key;
}

// Once per program, detached: the holder outlives every recording and ends with the
// compositor (or after ten minutes), so recordings one after another all find a keyboard on
// the seat. It exits at once where the seat has a keyboard already.
void giveTheSeatAKeyboard() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    QProcess holder;
    holder.setProgram(QStringLiteral(KOVA_WAYLAND_SEAT_KEYBOARD_PATH));
    holder.setStandardOutputFile(QProcess::nullDevice());
    // A child begun with start() would be killed when this local QProcess is destroyed; a detached
    // one is not.
    holder.startDetached();
}

// Runs `program arguments...` with its output to a file; the output, or nothing when it did
// not end well within `timeout`.
std::optional<QByteArray> outputOf(const QString& program, const QStringList& arguments,
                                   std::chrono::milliseconds timeout) {
    QTemporaryDir directory;
    const QString outputPath = directory.filePath(QStringLiteral("output.txt"));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(outputPath);
    process.start(program, arguments);
    // Also false when the program could not be started; the kill then has nothing to do.
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    QFile output(outputPath);
    // A program that succeeds without printing gives an empty array, not nothing; swaymsg depends
    // on the difference.
    return output.open(QIODevice::ReadOnly) ? std::optional(output.readAll()) : std::nullopt;
}

}  // namespace

// m_directory is declared before m_outputFile, so its path exists here, and it is removed only
// after the file and the process are gone.
WaylandRecording::WaylandRecording()
    : m_outputFile(m_directory.filePath(QStringLiteral("keys.txt"))) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(m_outputFile.fileName());
}

WaylandRecording::~WaylandRecording() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool WaylandRecording::start(const QString& appId, std::chrono::milliseconds timeout) {
    giveTheSeatAKeyboard();
    // Ends by itself after two minutes should the test not stop it.
    m_process.start(
        QStringLiteral(KOVA_WAYLAND_RECORDER_PATH),
        {QStringLiteral("--app-id"), appId, QStringLiteral("--seconds"), QStringLiteral("120")});
    // The file is opened after the launch because redirecting the output creates it. One object
    // serves one run: neither m_ready nor the lists are ever reset.
    return m_process.waitForStarted() && m_outputFile.open(QIODevice::ReadOnly) &&
           waitFor(timeout, [this] { return m_ready; });
}

bool WaylandRecording::waitForKeyUp(const QString& keysym, std::chrono::milliseconds timeout) {
    return waitFor(timeout, [this, &keysym] {
        // Looks at the newest key only, so another key event recorded after the release hides it.
        return !m_keys.isEmpty() && !m_keys.last().press && m_keys.last().keysym == keysym;
    });
}

bool WaylandRecording::waitForLine(const LinePredicate& predicate,
                                   std::chrono::milliseconds timeout) {
    // Searches all lines since the start, so one printed before this call satisfies it at once.
    return waitFor(timeout, [this, &predicate] {
        return std::any_of(m_lines.cbegin(), m_lines.cend(), predicate);
    });
}

bool WaylandRecording::waitForLine(const QString& line, std::chrono::milliseconds timeout) {
    return waitForLine([&line](const QString& printed) { return printed == line; }, timeout);
}

bool WaylandRecording::waitForFocus(bool focused, std::chrono::milliseconds timeout) {
    return waitFor(timeout, [this, focused] { return m_focused == focused; });
}

QList<RecordedWaylandKey> WaylandRecording::keysBefore(const QString& keysym) const {
    // Searches backwards: with a, F12, b, F12 the result still holds the first F12. Without a
    // press of the keysym, all keys are returned.
    for (qsizetype i = m_keys.size() - 1; i >= 0; --i) {
        if (m_keys[i].press && m_keys[i].keysym == keysym) {
            return m_keys.first(i);
        }
    }
    return m_keys;
}

QString WaylandRecording::textBefore(const QString& keysym) const {
    QString text;
    for (const RecordedWaylandKey& key : keysBefore(keysym)) {
        if (!key.press) {
            continue;
        }
        // The recorder prints no character for control codes, so these two are told by keysym.
        // Modifier presses add an empty string.
        if (key.keysym == u"Return") {
            text += u'\n';
        } else if (key.keysym == u"Tab") {
            text += u'\t';
        } else {
            text += key.character;
        }
    }
    return text;
}

QString WaylandRecording::output() const {
    QString text;
    for (const QString& line : m_lines) {
        text += line + u'\n';
    }
    return text;
}

QMap<QString, int> WaylandRecording::listGlobals(std::chrono::milliseconds timeout) {
    QMap<QString, int> globals;
    const auto output = outputOf(QStringLiteral(KOVA_WAYLAND_RECORDER_PATH),
                                 {QStringLiteral("--list-globals")}, timeout);
    // A failed run becomes one empty line, which the field check drops. An interface offered twice
    // keeps the version listed last.
    for (const QByteArray& line : output.value_or(QByteArray()).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[0] == "global") {
            globals.insert(QString::fromUtf8(fields[1]), fields[2].toInt());
        }
    }
    return globals;
}

bool WaylandRecording::swaymsg(const QStringList& arguments, std::chrono::milliseconds timeout) {
    return outputOf(QStringLiteral("swaymsg"), arguments, timeout).has_value();
}

// Reads what the recorder has written so far until `condition` holds; between reads it
// waits 2 ms, bounded by `timeout`.
template <typename Condition>
bool WaylandRecording::waitFor(std::chrono::milliseconds timeout, Condition condition) {
    const QDeadlineTimer deadline(timeout);
    while (true) {
        // Reading comes before the deadline and state checks, so even a zero timeout gets one
        // look, and lines written just before the process ended still count.
        readLines();
        if (condition()) {
            return true;
        }
        if (deadline.hasExpired() || m_process.state() != QProcess::Running) {
            return false;
        }
        // Serves as the pause and also lets QProcess notice an exit without an event loop.
        m_process.waitForFinished(2);
    }
}

void WaylandRecording::readLines() {
    if (!m_outputFile.isOpen()) {
        return;
    }
    // A read can end inside a line or a UTF-8 sequence, so bytes are decoded only once their
    // newline has come: "press c 5" waits here for "4 -".
    m_partialLine += m_outputFile.readAll();
    qsizetype end = 0;
    while ((end = m_partialLine.indexOf('\n')) >= 0) {
        take(QString::fromUtf8(m_partialLine.first(end)));
        m_partialLine.remove(0, end + 1);
    }
}

void WaylandRecording::take(const QString& line) {
    m_lines.append(line);
    // The recorder prints "enter" before its single "ready", so m_focused is already set when
    // start sees m_ready.
    if (line == u"ready") {
        m_ready = true;
    } else if (line == u"enter") {
        m_focused = true;
    } else if (line == u"leave") {
        m_focused = false;
    } else if (const auto key = parseKey(line)) {
        m_keys.append(*key);
    }
}

QString describe(const QList<RecordedWaylandKey>& keys) {
    QString text;
    for (const RecordedWaylandKey& key : keys) {
        text += QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(key.press ? u"press" : u"release", key.keysym)
                    .arg(key.keycode)
                    .arg(key.modifiers.isEmpty() ? QStringLiteral("-") : key.modifiers.join(u'+'),
                         key.character);
    }
    return text;
}

}  // namespace kova
