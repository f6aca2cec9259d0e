#include "x11/KeyRecording.h"

#include <csignal>
#include <optional>

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

namespace kova {
namespace {

// "press <keysym> <keycode> <state hex> <translated keysym>[ char <character>]"
std::optional<RecordedKey> parseKey(const QString& line) {
    const QStringList fields = line.split(u' ');
    if (fields.size() < 5 || (fields[0] != u"press" && fields[0] != u"release")) {
        return std::nullopt;
    }
    RecordedKey key;
    key.press = fields[0] == u"press";
    key.keysym = fields[1];
    key.keycode = fields[2].toInt();
    key.state = fields[3].toUInt(nullptr, 16);
    key.translated = fields[4];
    const qsizetype marker = line.indexOf(u" char ");
    if (marker >= 0) {
        key.character = line.mid(marker + 6);
    }
    return key;
}

}  // namespace

KeyRecording::KeyRecording() : m_outputFile(m_directory.filePath(QStringLiteral("keys.txt"))) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(m_outputFile.fileName());
}

KeyRecording::~KeyRecording() {
    if (m_process.state() != QProcess::NotRunning) {
        resume();
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool KeyRecording::start(std::chrono::milliseconds timeout) {
    // Ends by itself after two minutes should the test not stop it.
    m_process.start(QStringLiteral(KOVA_KEY_RECORDER_PATH),
                    {QStringLiteral("120"), QStringLiteral("--translated")});
    return m_process.waitForStarted() && m_outputFile.open(QIODevice::ReadOnly) &&
           waitFor(timeout, [this] { return m_ready; });
}

bool KeyRecording::waitForKeyUp(const QString& keysym, std::chrono::milliseconds timeout) {
    return waitFor(timeout, [this, &keysym] {
        return !m_keys.isEmpty() && !m_keys.last().press && m_keys.last().keysym == keysym;
    });
}

// Returns once the recorder has stopped ("T" in /proc/PID/stat), at most after 5 s.
void KeyRecording::suspend() {
    const auto pid = static_cast<pid_t>(m_process.processId());
    ::kill(pid, SIGSTOP);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && stat.open(QIODevice::ReadOnly)) {
        const QByteArray fields = stat.readAll();
        stat.close();
        const qsizetype nameEnd = fields.lastIndexOf(')');
        if (nameEnd < 0 || fields.mid(nameEnd + 2, 1) == "T") {
            return;
        }
        QThread::usleep(500);
    }
}

void KeyRecording::resume() {
    ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
}

QList<RecordedKey> KeyRecording::keysBefore(const QString& keysym) const {
    for (qsizetype i = m_keys.size() - 1; i >= 0; --i) {
        if (m_keys[i].press && m_keys[i].keysym == keysym) {
            return m_keys.first(i);
        }
    }
    return m_keys;
}

QString KeyRecording::textBefore(const QString& keysym) const {
    QString text;
    for (const RecordedKey& key : keysBefore(keysym)) {
        if (!key.press) {
            continue;
        }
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

// Reads what the recorder has written so far until `condition` holds; between reads it
// waits 2 ms, bounded by `timeout`.
template <typename Condition>
bool KeyRecording::waitFor(std::chrono::milliseconds timeout, Condition condition) {
    const QDeadlineTimer deadline(timeout);
    while (true) {
        readLines();
        if (condition()) {
            return true;
        }
        if (deadline.hasExpired() || m_process.state() != QProcess::Running) {
            return false;
        }
        m_process.waitForFinished(2);
    }
}

void KeyRecording::readLines() {
    if (!m_outputFile.isOpen()) {
        return;
    }
    m_partialLine += m_outputFile.readAll();
    qsizetype end = 0;
    while ((end = m_partialLine.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_partialLine.first(end));
        m_partialLine.remove(0, end + 1);
        m_output += line + u'\n';
        if (line == u"ready") {
            m_ready = true;
        } else if (const auto key = parseKey(line)) {
            m_keys.append(*key);
        }
    }
}

QString describe(const QList<RecordedKey>& keys) {
    QString text;
    for (const RecordedKey& key : keys) {
        text += QStringLiteral("%1 %2 %3 0x%4 %5 %6\n")
                    .arg(key.press ? u"press" : u"release", key.keysym)
                    .arg(key.keycode)
                    .arg(key.state, 0, 16)
                    .arg(key.translated, key.character);
    }
    return text;
}

}  // namespace kova
