#pragma once

#include <QtGlobal>

#include "hub/ConnectionLimits.h"

namespace kova {

// The loopback address 127.b.c.d in host order, for RawSocket::connectTo. Every 127/8 address
// reaches the companion on 127.0.0.1.
constexpr quint32 loopbackAddress(int b, int c, int d) {
    return 0x7f00'0000u | quint32(b) << 16 | quint32(c) << 8 | quint32(d);
}

// Where each kind of load connects from. The companion keeps at most 8 connections that have
// not authenticated from one remote address and 64 in all; a new one beyond either closes the
// oldest stranger, of the newcomer's address first, one that has not said "hello" before one
// that has. So each kind of stranger has addresses of its own with at most 8 on one address
// at once, and the strangers alive at once across the phases that run together stay within
// the 64: phase 4's slow strangers (at most 48) and its silent one, beside phase 1's one at a
// time, or phase 3's 8 plain connections (one more while one is replaced) and its 2 sessions
// during their handshakes, or phase 5's one handshake at a time. Only phase 2 goes past the
// 64, on purpose, and counts what the companion keeps.
namespace SoakAddresses {

inline constexpr int strangersPerAddress = ConnectionLimits::unauthenticatedPerAddress;
inline constexpr int strangersInAll = ConnectionLimits::unauthenticatedInAll;

// The pinger, the garbage sessions and the download clients, all authenticated phones
// (Qt's sockets connect from 127.0.0.1): no stranger uses this address.
inline constexpr quint32 phones = loopbackAddress(0, 0, 1);
inline constexpr quint32 connectClose = loopbackAddress(1, 0, 1);
// The first of as many addresses as phase 2 needs, eight connections each.
inline constexpr quint32 partialFrames = loopbackAddress(2, 0, 1);
// The first of two addresses, four plain connections each: one being replaced never makes
// an address hold more than 8.
inline constexpr quint32 garbage = loopbackAddress(3, 0, 1);
// The first of as many addresses as phase 4 needs, eight slow strangers each.
inline constexpr quint32 slowStrangers = loopbackAddress(4, 0, 1);
inline constexpr quint32 silentStranger = loopbackAddress(4, 1, 1);

// The address of connection `index` when `perAddress` share one, counted from `first`.
constexpr quint32 spread(quint32 first, int index, int perAddress = strangersPerAddress) {
    return first + quint32(index / perAddress);
}

}  // namespace SoakAddresses

}  // namespace kova
