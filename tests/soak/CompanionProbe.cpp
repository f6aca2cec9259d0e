#include "CompanionProbe.h"

#include <algorithm>
#include <dirent.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

namespace kova {

namespace {

QByteArray readProcFile(const QString& path) {
    QFile file(path);
    // /proc files report no size: read to the end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The receive queues of the rows for `port` in one /proc/net table: of established
// connections the bytes the companion has not read, of the listening socket the connections
// it has not accepted.
qint64 queuedIn(const QString& table, quint16 port, bool listening) {
    qint64 queued = 0;
    const QList<QByteArray> lines = readProcFile(table).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // sl local_address rem_address st tx_queue:rx_queue ...
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 5 || (fields[3] == "0A") != listening) {
            continue;
        }
        const QByteArray& local = fields[1];
        bool ok = false;
        if (local.mid(local.lastIndexOf(':') + 1).toUInt(&ok, 16) != port || !ok) {
            continue;
        }
        const QByteArray& queues = fields[4];
        queued += queues.mid(queues.indexOf(':') + 1).toLongLong(&ok, 16);
    }
    return queued;
}

qint64 queued(quint16 port, bool listening) {
    return queuedIn(QStringLiteral("/proc/net/tcp"), port, listening) +
           queuedIn(QStringLiteral("/proc/net/tcp6"), port, listening);
}

}  // namespace

qint64 CompanionProbe::statusKiB(const char* field) const {
    const QByteArrayView name(field);
    for (const QByteArray& line :
         readProcFile(QStringLiteral("/proc/%1/status").arg(m_pid)).split('\n')) {
        if (line.startsWith(name) && line.size() > name.size() && line[name.size()] == ':') {
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

qint64 CompanionProbe::rssKiB() const {
    return statusKiB("VmRSS");
}

qint64 CompanionProbe::peakRssKiB() const {
    return statusKiB("VmHWM");
}

int CompanionProbe::openDescriptors() const {
    const QByteArray folder = QStringLiteral("/proc/%1/fd").arg(m_pid).toLocal8Bit();
    DIR* directory = ::opendir(folder.constData());
    if (directory == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = ::readdir(directory)) {
        count += entry->d_name[0] != '.';
    }
    ::closedir(directory);
    return count;
}

QStringList CompanionProbe::descriptorTargets() const {
    const QString folder = QStringLiteral("/proc/%1/fd").arg(m_pid);
    QStringList targets;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::System)) {
        char target[512];
        const QByteArray link = QFile::encodeName(folder + u'/' + name);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        targets.append(name + QStringLiteral(" -> ") +
                       QString::fromLocal8Bit(target, std::max<ssize_t>(length, 0)));
    }
    return targets;
}

qint64 CompanionProbe::unreadBytes() const {
    return queued(m_port, false);
}

qint64 CompanionProbe::pendingAccepts() const {
    return queued(m_port, true);
}

}  // namespace kova
