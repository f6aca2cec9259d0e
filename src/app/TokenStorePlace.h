#pragma once

#include <chrono>

#include <QString>

namespace kova {

// Where the pairing tokens are kept, for the panel to say in its own words: the Secret
// Service, or the 0600 file when none could be used, and why.
struct TokenStorePlace {
    enum class Why {
        secretService,  // kept in the Secret Service
        noAnswer,       // in the file: no Secret Service answered within `timeout`
        refused,        // in the file: the Secret Service failed or could not be reached
    };
    Why why = Why::secretService;
    QString filePath;                      // the file, when it is used
    std::chrono::milliseconds timeout{0};  // how long the Secret Service was given
    QString problem;                       // the store's own one-line reason, in English

    bool inFile() const { return why != Why::secretService; }
};

}  // namespace kova
