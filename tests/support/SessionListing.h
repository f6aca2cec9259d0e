#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace kova {

// What a fixture script run inside a test showed of its session before it returned: the
// Wayland socket and the PID of the session bus and of every program connected to it. Made
// by running the fixture with a command that lists them and exits 3.
struct SessionListing {
    bool finished = false;  // the fixture returned within the time given
    int exitCode = -1;
    QString socket;
    QSet<qint64> pids;
    QString output;

    // Runs `fixture fixtureArguments... sh -c LIST` for up to a minute.
    static SessionListing of(const QString& fixture, const QStringList& fixtureArguments = {});
};

// True when no process `pid` runs (a zombie counts as gone: its parent may reap it later).
bool processIsGone(qint64 pid);

}  // namespace kova
