#pragma once

#include <chrono>
#include <optional>

#include <QHostAddress>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "model/Json.h"
#include "protocol/HubCodec.h"
#include "protocol/HubProtocolError.h"
#include "support/EventLoopWait.h"

namespace kova {

// A connection from a chosen loopback address: 127.0.0.x stands for another host on the
// network. It speaks frames as a phone does, sealed with `key` when one is set, so a test can
// tell whether the listener still serves it. Its waits run the event loop, so a listener in
// the same thread is served meanwhile.
class Stranger {
  public:
    Stranger(const QHostAddress& from, quint16 port) {
        m_socket.bind(from);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

    bool waitForConnected() {
        return waitUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }

    void send(const HubMessage& message) {
        m_socket.write(HubCodec::encodeFrame(message, key));
        m_socket.flush();
    }

    // The next message, opened with `key`; nothing when the connection closes or nothing whole
    // arrives in time.
    std::optional<HubMessage> receive(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto whole = [this] {
            m_buffer += m_socket.readAll();
            try {
                return m_buffer.size() >= HubCodec::headerSize &&
                       (m_message = HubCodec::decodeFrame(m_buffer, key)).has_value();
            } catch (const HubProtocolError&) {
                return true;
            } catch (const JsonError&) {
                return true;
            }
        };
        m_message.reset();
        waitUntil([&] { return whole() || m_socket.state() != QAbstractSocket::ConnectedState; },
                  timeout);
        return std::exchange(m_message, std::nullopt);
    }

    // True when the listener still answers a ping.
    bool isServed() {
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            return false;
        }
        send(HubMessage::make(HubMessageKind::ping));
        const auto reply = receive();
        return reply && reply->kind == HubMessageKind::pong;
    }

    bool waitForClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return waitUntil(
            [this] {
                m_socket.readAll();
                return m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            timeout);
    }

    std::optional<SymmetricKey> key;

  private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    std::optional<HubMessage> m_message;
};

}  // namespace kova
