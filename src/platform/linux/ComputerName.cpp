#include "platform/linux/ComputerName.h"

#include <QFile>
#include <QSysInfo>

namespace kova {
namespace {

bool isNewline(QChar c) {
    return c == u'\n' || c == u'\r';
}
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Reads one value the way systemd reads its environment-like files: quotes count at the start
// of the value and right after a closing quote; unquoted, a backslash takes the next character
// as it is and trailing blanks are dropped; inside double quotes a backslash escapes only
// " \ ` $ and a line break; single quotes take everything literally. A backslash before a line
// break continues the value on the next line. `pos` ends after the value's line.
class ValueReader {
  public:
    ValueReader(QStringView text, qsizetype& pos) : m_text(text), m_pos(pos) {}

    QString read() {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (isNewline(c) && m_mode != Mode::single && m_mode != Mode::doubled) {
                break;
            }
            take(c);
        }
        m_value.truncate(m_keptLength);
        return m_value;
    }

  private:
    enum class Mode { start, plain, single, doubled };

    void take(QChar c) {
        switch (m_mode) {
            case Mode::start:
            case Mode::plain:
                return takeUnquoted(c);
            case Mode::single:
                return c == u'\'' ? void(m_mode = Mode::start) : append(c);
            case Mode::doubled:
                return takeDoubleQuoted(c);
        }
    }

    void takeUnquoted(QChar c) {
        if (m_mode == Mode::start && (c == u'\'' || c == u'"')) {
            m_mode = c == u'\'' ? Mode::single : Mode::doubled;
        } else if (c == u'\\') {
            takeEscaped(nullptr);
        } else if (isBlank(c)) {
            if (m_mode == Mode::plain) {
                m_value.append(c);  // kept only if more follows
            }
        } else {
            m_mode = Mode::plain;
            append(c);
        }
    }

    void takeDoubleQuoted(QChar c) {
        if (c == u'"') {
            m_mode = Mode::start;
        } else if (c == u'\\') {
            takeEscaped(u"\"\\`$");
        } else {
            append(c);
        }
    }

    // The character after a backslash; outside `escapable` (when given) the backslash stays.
    void takeEscaped(const char16_t* escapable) {
        if (m_pos >= m_text.size()) {
            return;
        }
        const QChar next = m_text[m_pos++];
        if (next == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n') {
            ++m_pos;
        }
        if (isNewline(next)) {
            return;  // a continued line
        }
        if (escapable && !QStringView(escapable).contains(next)) {
            append(u'\\');
        }
        if (m_mode == Mode::start) {
            m_mode = Mode::plain;
        }
        append(next);
    }

    void append(QChar c) {
        m_value.append(c);
        m_keptLength = m_value.size();
    }

    QStringView m_text;
    qsizetype& m_pos;
    Mode m_mode = Mode::start;
    QString m_value;
    qsizetype m_keptLength = 0;
};

qsizetype endOfLine(QStringView text, qsizetype pos) {
    while (pos < text.size() && !isNewline(text[pos])) {
        ++pos;
    }
    return pos;
}

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString machineInfoValue(const QString& text, const QString& key) {
    QString found;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype lineEnd = endOfLine(text, pos);
        const QStringView line = QStringView(text).sliced(pos, lineEnd - pos);
        const QStringView content = line.trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (content.startsWith(u'#') || content.startsWith(u';') || equals < 0) {
            pos = lineEnd + 1;
            continue;
        }
        pos += equals + 1;
        QString value = ValueReader(text, pos).read();
        if (line.first(equals).trimmed() == key) {
            found = std::move(value);  // the last assignment wins
        }
    }
    return found;
}

QString computerName(const QString& machineInfoPath) {
    QString name = machineInfoValue(readFile(machineInfoPath), QStringLiteral("PRETTY_HOSTNAME"));
    if (name.isEmpty()) {
        name = QSysInfo::machineHostName();
    }
    return name.isEmpty() ? QStringLiteral("Mac") : name;
}

}  // namespace kova
