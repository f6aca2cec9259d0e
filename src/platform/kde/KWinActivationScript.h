#pragma once

#include <QString>

namespace kova {

// Where a KWin script reports activated windows: a method taking the window's
// desktopFileName and resourceClass (two strings) of an object on the session bus.
struct KWinActivationCallback {
    QString service;  // the receiver's unique connection name
    QString path;
    QString interface;
    QString method;
};

// The text of a KWin script (JavaScript) that calls `callback` with the activated window on
// every activation (workspace.windowActivated in KWin 6, clientActivated in KWin 5) and once
// with the active window when it starts. No call is made while no window is active.
QString kwinActivationScript(const KWinActivationCallback& callback);

}  // namespace kova
