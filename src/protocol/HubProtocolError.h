#pragma once

#include <stdexcept>

namespace kova {

// A frame that the codec refuses. JSON faults are JsonError instead.
class HubProtocolError : public std::runtime_error {
  public:
    enum class Code {
        frameTooLarge,  // announced payload length above the frame limit
        cryptoFailed,   // sealing or opening failed
    };

    explicit HubProtocolError(Code code)
        : std::runtime_error(code == Code::frameTooLarge ? "frame too large" : "crypto failed"),
          m_code(code) {}

    Code code() const { return m_code; }

  private:
    Code m_code;
};

}  // namespace kova
