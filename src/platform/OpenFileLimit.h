#pragma once

#include <sys/resource.h>

namespace kova {

// Raises this process's soft limit of open files to its hard limit. Desktops start programs
// with a soft limit of 1,024, which a listener for phones would reach long before the system
// does; the hard limit is what the administrator allows. Returns the soft limit now in force
// (unchanged when it cannot be raised). Call it once, first thing, before any thread starts.
rlim_t raiseOpenFileLimit();

// In a child process between fork and exec (async-signal-safe): puts back the soft limit the
// companion was started with, so that scripts and shortcuts get what programs expect (many
// still use select(), which cannot watch a descriptor above 1,023). Does nothing when the
// limit was never raised.
void restoreOpenFileLimitInChild();

}  // namespace kova
