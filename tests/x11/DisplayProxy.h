#pragma once

#include <string>
#include <thread>

namespace kova {

// A stand-in for the X server of $DISPLAY on a loopback TCP display (127.0.0.1:N): it passes
// every byte of every connection through to the real server until cut() drops them all, which
// to its clients looks like the X server going away.
class DisplayProxy {
  public:
    DisplayProxy();
    ~DisplayProxy();

    DisplayProxy(const DisplayProxy&) = delete;
    DisplayProxy& operator=(const DisplayProxy&) = delete;

    bool isListening() const { return m_listener >= 0; }
    // The DISPLAY that reaches the server through the proxy.
    std::string displayName() const;
    // Closes every connection and stops listening; returns when that is done.
    void cut();

  private:
    void run();

    std::string m_serverSocket;  // the real server's Unix socket
    int m_number = -1;           // the display number it listens as
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

}  // namespace kova
