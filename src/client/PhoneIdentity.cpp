#include "PhoneIdentity.h"

#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <QUuid>

namespace kova {

namespace {

QString userName() {
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) {
            return name;
        }
    }
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("user");
}

}  // namespace

PhoneIdentity PhoneIdentity::fresh(const QString& name) {
    return {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
            name.isEmpty() ? defaultDeviceName() : name, QByteArray()};
}

QString PhoneIdentity::defaultDeviceName() {
    return userName() + u'@' + QSysInfo::machineHostName();
}

}  // namespace kova
