#pragma once

#include <chrono>

#include "client/PhoneClient.h"
#include "client/PhoneConnection.h"
#include "client/PhoneIdentity.h"

namespace kova {

// One authenticated connection of the paired phone to the companion on 127.0.0.1. Lives on
// the thread that made it: its waits run that thread's event loop.
class PhoneSession {
  public:
    PhoneSession() : m_client(m_connection) {}

    // Connects and proves the stored token; the connection is closed first when open.
    PhoneResult open(quint16 port, const PhoneIdentity& identity,
                     std::chrono::milliseconds timeout);

    PhoneConnection& connection() { return m_connection; }
    PhoneClient& client() { return m_client; }

  private:
    PhoneConnection m_connection;
    PhoneClient m_client;
};

}  // namespace kova
