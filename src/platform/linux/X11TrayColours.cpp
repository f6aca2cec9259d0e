/*
 * Opens a short-lived X connection, finds the window that owns the screen's tray selection and
 * turns the colour property on it into four colours. Each request needs the result of the one
 * before, so they run in sequence, each waiting for its reply. A step that gets nothing ends the
 * lookup with an empty result. Owning pointers hold the replies and the connection, so early
 * returns release them too.
 */
#include "platform/linux/X11TrayColours.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace kova {
namespace {

constexpr int colourCount = 4;
constexpr int channelCount = 3 * colourCount;

struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Every request is a checked one, so that an error (a tray window that is gone) comes back as
// no reply instead of into the event queue.
template <typename Reply, typename Cookie, typename Take>
std::unique_ptr<Reply, FreeMemory> take(xcb_connection_t* connection, Cookie cookie, Take reply) {
    // XCB hands over the reply and the error as malloc'ed memory for the caller to free. On an
    // error the reply is null; on success the error stays null, which free() accepts.
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<Reply, FreeMemory> result(reply(connection, cookie, &error));
    std::free(error);
    return result;
}

std::optional<xcb_atom_t> atom(xcb_connection_t* connection, const std::string& name,
                               bool onlyIfExists) {
    const auto reply = take<xcb_intern_atom_reply_t>(
        connection,
        xcb_intern_atom(connection, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(name.size()),
                        name.data()),
        xcb_intern_atom_reply);
    if (!reply || reply->atom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    return reply->atom;
}

std::optional<xcb_window_t> trayManager(xcb_connection_t* connection, int screen) {
    // A selection nobody ever owned has no atom yet: no tray.
    const auto selection =
        atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screen), /*onlyIfExists=*/true);
    if (!selection) {
        return std::nullopt;
    }
    const auto reply = take<xcb_get_selection_owner_reply_t>(
        connection, xcb_get_selection_owner(connection, *selection), xcb_get_selection_owner_reply);
    if (!reply || reply->owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return reply->owner;
}

// Index 1 reads channels 3, 4 and 5; the casts keep the low 16 bits of each 32-bit item.
TrayColour colourAt(const std::uint32_t* channels, int index) {
    return {static_cast<std::uint16_t>(channels[3 * index]),
            static_cast<std::uint16_t>(channels[3 * index + 1]),
            static_cast<std::uint16_t>(channels[3 * index + 2])};
}

std::optional<TrayColours> coloursOf(xcb_connection_t* connection, xcb_window_t tray) {
    const auto property = atom(connection, "_NET_SYSTEM_TRAY_COLORS", /*onlyIfExists=*/true);
    if (!property) {
        return std::nullopt;
    }
    const auto reply = take<xcb_get_property_reply_t>(
        connection,
        xcb_get_property(connection, 0, tray, *property, XCB_ATOM_CARDINAL, 0, channelCount),
        xcb_get_property_reply);
    // The request counts in 32-bit units but this length is in bytes, so 12 channels need 48. Type
    // and format must match before the data is read as 32-bit integers.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < channelCount * 4) {
        return std::nullopt;
    }
    const auto* channels = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return TrayColours{colourAt(channels, 0), colourAt(channels, 1), colourAt(channels, 2),
                       colourAt(channels, 3)};
}

}  // namespace

std::optional<TrayColours> readX11TrayColours() {
    int screen = 0;
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, &screen));
    // xcb_connect() returns an object even when it fails, so failure shows only here, and that
    // object still has to be disconnected.
    if (xcb_connection_has_error(connection.get()) != 0) {
        return std::nullopt;
    }
    const auto tray = trayManager(connection.get(), screen);
    if (!tray) {
        return std::nullopt;
    }
    return coloursOf(connection.get(), *tray);
}

}  // namespace kova
