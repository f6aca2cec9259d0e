#include "platform/linux/X11FrontApplicationSource.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QMetaObject>
#include <QSocketNotifier>

namespace kova {
namespace {

// 4 KiB: far more than any application id or window class.
constexpr std::uint32_t textPropertyLongs = 1024;

struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeMemory>;

// Every request with a reply is a checked one, so that its error (BadWindow for a window that
// is gone) comes back here instead of into the event queue, and counts as no value.
PropertyReply takeReply(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    PropertyReply reply(xcb_get_property_reply(connection, cookie, &error));
    std::free(error);
    return reply;
}

xcb_get_property_cookie_t requestText(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type) {
    return xcb_get_property(connection, 0, window, property, type, 0, textPropertyLongs);
}

// The bytes of a text property; nothing when it is missing or of another type.
std::optional<QByteArray> textOf(const PropertyReply& reply, xcb_atom_t type) {
    if (!reply || reply->type != type || reply->format != 8) {
        return std::nullopt;
    }
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The n-th of the NUL-separated strings of a text property; nothing when it is empty or
// missing.
std::optional<QByteArray> nthString(const std::optional<QByteArray>& text, qsizetype n) {
    if (!text) {
        return std::nullopt;
    }
    const QList<QByteArray> strings = text->split('\0');
    if (strings.size() <= n || strings.at(n).isEmpty()) {
        return std::nullopt;
    }
    return strings.at(n);
}

std::optional<xcb_window_t> activeWindow(xcb_connection_t* connection, xcb_window_t root,
                                         xcb_atom_t activeWindowAtom) {
    // Any type: window managers set it as WINDOW, command-line tools as CARDINAL.
    const PropertyReply reply = takeReply(
        connection,
        xcb_get_property(connection, 0, root, activeWindowAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    const xcb_window_t window =
        *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    if (window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return window;
}

std::optional<xcb_window_t> rootOf(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int at = 0; screens.rem > 0; ++at, xcb_screen_next(&screens)) {
        if (at == screenNumber) {
            return screens.data->root;
        }
    }
    return std::nullopt;
}

std::optional<xcb_atom_t> takeAtom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeMemory> reply(
        xcb_intern_atom_reply(connection, cookie, &error));
    std::free(error);
    if (!reply) {
        return std::nullopt;
    }
    return reply->atom;
}

xcb_intern_atom_cookie_t requestAtom(xcb_connection_t* connection, std::string_view name) {
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
}

bool selectPropertyChanges(xcb_connection_t* connection, xcb_window_t root) {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_generic_error_t* error = xcb_request_check(
        connection,
        xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    std::free(error);
    return error == nullptr;
}

bool isPropertyChange(const xcb_generic_event_t* event, xcb_window_t window, xcb_atom_t property) {
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    return change->window == window && change->atom == property;
}

}  // namespace

void X11FrontApplicationSource::Disconnect::operator()(xcb_connection_t* connection) const {
    xcb_disconnect(connection);
}

std::unique_ptr<X11FrontApplicationSource> X11FrontApplicationSource::open() {
    int screenNumber = 0;
    Connection connection(xcb_connect(nullptr, &screenNumber));
    xcb_connection_t* const c = connection.get();
    if (xcb_connection_has_error(c) != 0) {
        return nullptr;
    }
    const std::array cookies{requestAtom(c, "_NET_ACTIVE_WINDOW"),
                             requestAtom(c, "_GTK_APPLICATION_ID"), requestAtom(c, "UTF8_STRING")};
    const std::optional<xcb_atom_t> activeWindow = takeAtom(c, cookies[0]);
    const std::optional<xcb_atom_t> gtkApplicationId = takeAtom(c, cookies[1]);
    const std::optional<xcb_atom_t> utf8String = takeAtom(c, cookies[2]);
    const std::optional<xcb_window_t> root = rootOf(c, screenNumber);
    if (!activeWindow || !gtkApplicationId || !utf8String || !root ||
        !selectPropertyChanges(c, *root)) {
        return nullptr;
    }
    return std::unique_ptr<X11FrontApplicationSource>(new X11FrontApplicationSource(
        std::move(connection), *root, Atoms{*activeWindow, *gtkApplicationId, *utf8String}));
}

X11FrontApplicationSource::X11FrontApplicationSource(Connection connection, std::uint32_t root,
                                                     Atoms atoms)
    : m_connection(std::move(connection)),
      m_root(root),
      m_atoms(atoms),
      m_notifier(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection.get()),
                                                   QSocketNotifier::Read, this)) {
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            &X11FrontApplicationSource::readEvents);
    // Waiting for the replies above may have pulled events off the socket already; the
    // notifier would not tell about those.
    QMetaObject::invokeMethod(this, &X11FrontApplicationSource::readEvents, Qt::QueuedConnection);
}

X11FrontApplicationSource::~X11FrontApplicationSource() = default;

// Drains xcb's queue whole: replies waited for while reporting read further events off the
// socket, which then no longer wakes the notifier.
void X11FrontApplicationSource::readEvents() {
    xcb_connection_t* const c = m_connection.get();
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const bool changed = isPropertyChange(event, m_root, m_atoms.activeWindow);
        std::free(event);
        if (changed) {
            reportActiveWindow();
        }
    }
    if (xcb_connection_has_error(c) != 0) {
        m_notifier->setEnabled(false);  // the server is gone: the socket stays readable
    }
}

void X11FrontApplicationSource::reportActiveWindow() {
    xcb_connection_t* const c = m_connection.get();
    const std::optional<xcb_window_t> window = activeWindow(c, m_root, m_atoms.activeWindow);
    if (!window) {
        return;
    }
    const xcb_get_property_cookie_t gtkCookie =
        requestText(c, *window, m_atoms.gtkApplicationId, m_atoms.utf8String);
    const xcb_get_property_cookie_t classCookie =
        requestText(c, *window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    const std::optional<QByteArray> gtkId =
        nthString(textOf(takeReply(c, gtkCookie), m_atoms.utf8String), 0);
    const std::optional<QByteArray> windowClass =  // WM_CLASS is "instance\0class\0"
        nthString(textOf(takeReply(c, classCookie), XCB_ATOM_STRING), 1);
    if (gtkId) {
        Q_EMIT activated(QString::fromUtf8(*gtkId));
    } else if (windowClass) {
        if (const std::optional<QString> id =
                m_applications.applicationFor(QString::fromLatin1(*windowClass))) {
            Q_EMIT activated(*id);
        }
    }
}

}  // namespace kova
