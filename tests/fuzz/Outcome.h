#pragma once

#include <string>
#include <utility>
#include <variant>

#include "fuzz/FuzzCheck.h"
#include "model/Json.h"
#include "protocol/HubProtocolError.h"

namespace kova::fuzz {

// What one decoding gives: the record as JSON, or the text of the refusal it throws.
using Outcome = std::variant<Json, std::string>;

// Runs `decode`, which gives a Json; a JsonError or HubProtocolError becomes its text.
template <typename Decode>
Outcome outcomeOf(Decode&& decode) {
    try {
        return std::forward<Decode>(decode)();
    } catch (const JsonError& error) {
        return std::string("JsonError: ") + error.what();
    } catch (const HubProtocolError& error) {
        return std::string("HubProtocolError: ") + error.what();
    }
}

inline std::string describe(const Outcome& outcome) {
    if (const auto* json = std::get_if<Json>(&outcome)) {
        return describe(*json);
    }
    return std::get<std::string>(outcome);
}

inline void checkSame(const Outcome& a, const Outcome& b, const char* what) {
    if (a != b) {
        fail(std::string(what) + "\n  one:   " + describe(a) + "\n  other: " + describe(b));
    }
}

}  // namespace kova::fuzz
