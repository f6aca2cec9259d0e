#pragma once

#include <string_view>
#include <vector>

namespace kova {

// Turns chunks of UTF-16 code units into code points. A high surrogate at the end of a chunk
// waits for the low surrogate that begins the next one. A surrogate without its other half
// is no character and is dropped.
class CodePointJoiner {
  public:
    std::vector<char32_t> join(std::u16string_view chunk);

  private:
    char16_t m_pendingHigh = 0;  // 0 when none waits
};

}  // namespace kova
