#pragma once

#include <optional>

#include <QString>

namespace kova {

// The outcome of one desktop action, with the Japanese text the phone shows on failure.
struct ExecutionResult {
    bool ok = false;
    std::optional<QString> message;

    static ExecutionResult success(std::optional<QString> message = std::nullopt) {
        return {true, std::move(message)};
    }
    static ExecutionResult failure(QString message) { return {false, std::move(message)}; }

    friend bool operator==(const ExecutionResult&, const ExecutionResult&) = default;
};

}  // namespace kova
