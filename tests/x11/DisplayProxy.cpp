#include "x11/DisplayProxy.h"

#include <arpa/inet.h>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace kova {
namespace {

constexpr int firstNumber = 150;  // TCP ports 6150…6199, far from the displays tests use
constexpr int lastNumber = 199;

// "/tmp/.X11-unix/X90" for DISPLAY ":90" or ":90.0"; empty for a display elsewhere.
std::string unixSocketOf(const char* display) {
    if (display == nullptr || display[0] != ':') {
        return {};
    }
    return "/tmp/.X11-unix/X" + std::to_string(std::atoi(display + 1));
}

int listenOn(int number) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(6000 + number));
    if (listener >= 0 &&
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener, 4) == 0) {
        return listener;
    }
    if (listener >= 0) {
        ::close(listener);
    }
    return -1;
}

int connectTo(const std::string& path) {
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (server >= 0 &&
        ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return server;
    }
    if (server >= 0) {
        ::close(server);
    }
    return -1;
}

// Copies what is waiting on `from` to `to`; false at the end of the connection or on an error.
bool pass(int from, int to) {
    std::array<char, 65536> buffer{};
    const ssize_t read = ::read(from, buffer.data(), buffer.size());
    for (ssize_t written = 0; read > 0 && written < read;) {
        const ssize_t now =
            ::write(to, buffer.data() + written, static_cast<size_t>(read - written));
        if (now <= 0) {
            return false;
        }
        written += now;
    }
    return read > 0;
}

}  // namespace

DisplayProxy::DisplayProxy() : m_serverSocket(unixSocketOf(std::getenv("DISPLAY"))) {
    if (m_serverSocket.empty() || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        return;
    }
    for (int number = firstNumber; number <= lastNumber && m_listener < 0; ++number) {
        m_listener = listenOn(number);
        m_number = number;
    }
    if (m_listener >= 0) {
        m_thread = std::thread([this] { run(); });
    }
}

DisplayProxy::~DisplayProxy() {
    cut();
    for (const int end : m_wake) {
        if (end >= 0) {
            ::close(end);
        }
    }
}

std::string DisplayProxy::displayName() const {
    return "127.0.0.1:" + std::to_string(m_number);
}

void DisplayProxy::cut() {
    if (m_thread.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
}

void DisplayProxy::run() {
    std::map<int, int> peers;  // each end of a passed-through connection → the other end
    while (true) {
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const auto& [end, peer] : peers) {
            watched.push_back({end, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0 || watched[0].revents != 0) {
            break;
        }
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? connectTo(m_serverSocket) : -1;
            if (server >= 0) {
                peers[client] = server;
                peers[server] = client;
            } else if (client >= 0) {
                ::close(client);
            }
        }
        for (std::size_t i = 2; i < watched.size(); ++i) {
            const auto it = peers.find(watched[i].fd);
            if (watched[i].revents != 0 && it != peers.end() && !pass(it->first, it->second)) {
                const int other = it->second;
                ::close(it->first);
                ::close(other);
                peers.erase(it);
                peers.erase(other);
            }
        }
    }
    for (const auto& [end, peer] : peers) {
        ::close(end);
    }
    ::close(m_listener);
    m_listener = -1;
}

}  // namespace kova
