#pragma once

#include <QString>

namespace kova {

// Qt's settings file is guarded by "FILE.lock", which Qt creates first and fills in afterwards.
// A process killed between the two leaves an empty lock that Qt cannot tell from a live one, so
// every later write waits for it to become 30 seconds old. A lock that is still empty a tenth of
// a second later was abandoned (filling it in takes microseconds): this removes it. Call before
// the first write to `settingsFile`; it waits only when it finds an empty lock.
void removeAbandonedSettingsLock(const QString& settingsFile);

}  // namespace kova
