#pragma once

#include <QtGlobal>
#include <gtest/gtest.h>

// Skips a test whose fixture (a daemon, a prepared environment) is not there; under CI=true
// that is a failure instead. `variable` is set to 1 by the fixture script or the CTest entry.
#define KOVA_REQUIRE_FIXTURE(variable, what)                                \
    do {                                                                    \
        if (qEnvironmentVariable(variable) != QStringLiteral("1")) {        \
            if (qEnvironmentVariable("CI") == QStringLiteral("true")) {     \
                FAIL() << "needs " << (what) << ", which is not there";     \
            }                                                               \
            GTEST_SKIP() << "needs " << (what) << "; run it through ctest"; \
        }                                                                   \
    } while (false)
