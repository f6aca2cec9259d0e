#pragma once

#include <QString>

namespace kova {

// The name phones see: the pretty host name (PRETTY_HOSTNAME in the systemd machine-info
// file), else the host name, else "Mac".
QString computerName(const QString& machineInfoPath = QStringLiteral("/etc/machine-info"));

// The value of `key` in machine-info text (KEY=VALUE lines; a value may be quoted, single or
// double, with the shell's backslash escapes; '#' and ';' begin comment lines). Empty when the
// key is absent.
QString machineInfoValue(const QString& text, const QString& key);

}  // namespace kova
