#include "hub/EventLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "model/ControlCharacters.h"
#include "platform/StateHome.h"

namespace kova::EventLog {

namespace {

bool ensureFolder(const QString& folder) {
    if (QDir(folder).exists()) {
        return true;
    }
    if (!QDir().mkpath(folder)) {
        return false;
    }
    return QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

QString path() {
    return xdgStateHome() + QStringLiteral("/KOVAHubCompanion/KOVAHubCompanion.log");
}

void append(const QString& text) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QByteArray entry = (stamp + u' ' + escapedControlCharacters(text) + u'\n').toUtf8();
    const QByteArray file = QFile::encodeName(path());
    // Plain open, write, close: one entry costs three system calls. The folder is looked at
    // only when the file cannot be opened.
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    int descriptor = ::open(file.constData(), flags, 0600);
    if (descriptor < 0) {
        if (!ensureFolder(QFileInfo(QFile::decodeName(file)).absolutePath())) {
            return;
        }
        descriptor = ::open(file.constData(), flags, 0600);
        if (descriptor < 0) {
            return;
        }
    }
    [[maybe_unused]] const auto written =
        ::write(descriptor, entry.constData(), static_cast<size_t>(entry.size()));
    ::close(descriptor);
}

}  // namespace kova::EventLog
