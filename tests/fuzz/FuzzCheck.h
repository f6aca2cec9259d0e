#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QByteArrayView>
#include <QString>

#include "model/Json.h"

// What every fuzz target shares: its input as bytes or text, and the way a broken invariant
// is reported. Refusals (JsonError, HubProtocolError) are expected and caught by the targets;
// any other exception escapes and ends the run, which libFuzzer reports as a finding.
namespace kova::fuzz {

inline QByteArrayView bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Text from outside arrives as UTF-8 (JSON strings); invalid sequences become U+FFFD as they
// would there.
inline QString textOf(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(bytesOf(data, size));
}

// Never throws, whatever the value holds, so it can describe a failure.
inline std::string describe(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Aborting keeps the input: libFuzzer saves it as a crash artifact.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "kova fuzz: invariant broken: %s\n", what.c_str());
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) {
        fail(what);
    }
}

}  // namespace kova::fuzz
