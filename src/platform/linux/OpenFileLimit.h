#pragma once

#include <sys/resource.h>

namespace kova {

// Raises this process's soft limit of open files to its hard limit. Desktops start programs
// with a soft limit of 1,024, which a listener for phones would reach long before the system
// does; the hard limit is what the administrator allows. Returns the soft limit now in force
// (unchanged when it cannot be raised).
rlim_t raiseOpenFileLimit();

}  // namespace kova
