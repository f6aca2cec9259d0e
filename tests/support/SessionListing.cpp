#include "support/SessionListing.h"

#include <QFile>
#include <QProcess>

namespace kova {
namespace {

// Prints the socket and the PID of the bus and of every program connected to it, then exits 3.
const char* const listTheSession = R"(
bus() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method "org.freedesktop.DBus.$1" ${2:+"$2"}
}
echo "socket $WAYLAND_DISPLAY"
for name in org.freedesktop.DBus $(bus ListNames | grep -o "':[0-9.]*'" | tr -d "'"); do
    bus GetConnectionUnixProcessID "$name" 2>/dev/null | sed -n 's/^(uint32 \([0-9]*\),)$/pid \1/p'
done
exit 3
)";

}  // namespace

SessionListing SessionListing::of(const QString& fixture, const QStringList& fixtureArguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(fixture, QStringList(fixtureArguments)
                               << QStringLiteral("sh") << QStringLiteral("-c")
                               << QString::fromUtf8(listTheSession));
    SessionListing listing;
    listing.finished = process.waitForFinished(60000);
    if (!listing.finished) {
        process.kill();
        process.waitForFinished(5000);
        return listing;
    }
    listing.exitCode = process.exitCode();
    listing.output = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString& line : listing.output.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"socket ")) {
            listing.socket = line.mid(7);
        } else if (line.startsWith(u"pid ")) {
            listing.pids.insert(line.mid(4).toLongLong());
        }
    }
    return listing;
}

bool processIsGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray fields = stat.readAll();
    const qsizetype nameEnd = fields.lastIndexOf(')');
    return nameEnd >= 0 && fields.mid(nameEnd + 2, 1) == "Z";
}

}  // namespace kova
