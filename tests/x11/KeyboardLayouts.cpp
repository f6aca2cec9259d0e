#include "x11/KeyboardLayouts.h"

#include <QProcess>
#include <QStringList>

#include "x11/DisplayKeyboard.h"

namespace kova {

bool useLayouts(const QString& layouts, int group) {
    QProcess setxkbmap;
    setxkbmap.setProcessChannelMode(QProcess::ForwardedChannels);
    setxkbmap.start(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts});
    return setxkbmap.waitForFinished(20000) && setxkbmap.exitStatus() == QProcess::NormalExit &&
           setxkbmap.exitCode() == 0 && lockGroup(group);
}

}  // namespace kova
