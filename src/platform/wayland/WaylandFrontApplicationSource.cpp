#include "platform/wayland/WaylandFrontApplicationSource.h"

#include <algorithm>
#include <wayland-client.h>

#include <QSocketNotifier>

#include "platform/wayland/WaylandDisplay.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace kova {

namespace {

// Version 3 adds only the parent event, which is read and ignored.
constexpr std::uint32_t managerVersion = 3;

bool isActivated(const wl_array* states) {
    const auto* begin = static_cast<const std::uint32_t*>(states->data);
    const auto* end = begin + states->size / sizeof(std::uint32_t);
    return std::find(begin, end, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) != end;
}

}  // namespace

// A toplevel's state arrives in parts; "done" says they are all there.
struct WaylandFrontApplicationSource::Toplevel {
    WaylandFrontApplicationSource* source = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    QString appId;
    bool activated = false;
    QString pendingAppId;
    bool pendingActivated = false;

    static const zwlr_foreign_toplevel_handle_v1_listener listener;

    static Toplevel& of(void* data) { return *static_cast<Toplevel*>(data); }
    static void onTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    static void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        of(data).pendingAppId = QString::fromUtf8(appId);
    }
    static void onOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        of(data).pendingActivated = isActivated(states);
    }
    static void onDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
        Toplevel& toplevel = of(data);
        toplevel.appId = toplevel.pendingAppId;
        toplevel.activated = toplevel.pendingActivated;
        toplevel.source->toplevelDone(toplevel);
    }
    static void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        of(data).source->forget(handle);
    }
    static void onParent(void*, zwlr_foreign_toplevel_handle_v1*,
                         zwlr_foreign_toplevel_handle_v1*) {}
};

const zwlr_foreign_toplevel_handle_v1_listener WaylandFrontApplicationSource::Toplevel::listener{
    .title = &Toplevel::onTitle,
    .app_id = &Toplevel::onAppId,
    .output_enter = &Toplevel::onOutput,
    .output_leave = &Toplevel::onOutput,
    .state = &Toplevel::onState,
    .done = &Toplevel::onDone,
    .closed = &Toplevel::onClosed,
    .parent = &Toplevel::onParent,
};

std::unique_ptr<WaylandFrontApplicationSource> WaylandFrontApplicationSource::open() {
    auto display = WaylandDisplay::connect();
    if (!display || !display->offers(zwlr_foreign_toplevel_manager_v1_interface.name)) {
        return nullptr;
    }
    std::unique_ptr<WaylandFrontApplicationSource> source(
        new WaylandFrontApplicationSource(std::move(display)));
    if (source->m_manager == nullptr) {
        return nullptr;
    }
    return source;
}

WaylandFrontApplicationSource::WaylandFrontApplicationSource(
    std::unique_ptr<WaylandDisplay> display)
    : m_display(std::move(display)) {
    static const zwlr_foreign_toplevel_manager_v1_listener listener{
        .toplevel = &WaylandFrontApplicationSource::onToplevel,
        .finished = &WaylandFrontApplicationSource::onFinished,
    };
    m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        m_display->bind(zwlr_foreign_toplevel_manager_v1_interface, managerVersion));
    if (m_manager == nullptr) {
        return;
    }
    zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &listener, this);
    // The toplevels there are now, and their state, come in answer to the bind.
    if (!m_display->roundtrip()) {
        m_manager = nullptr;
        return;
    }
    m_started = true;
    m_notifier = std::make_unique<QSocketNotifier>(m_display->descriptor(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            &WaylandFrontApplicationSource::readEvents);
}

WaylandFrontApplicationSource::~WaylandFrontApplicationSource() {
    m_notifier.reset();
    for (const auto& toplevel : m_toplevels) {
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    }
    if (m_manager != nullptr) {
        zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    }
    m_display->flush();
}

void WaylandFrontApplicationSource::readEvents() {
    if (!m_display->dispatchArrived() || !m_display->flush()) {
        // The compositor is gone: nothing more will come.
        m_notifier->setEnabled(false);
    }
}

void WaylandFrontApplicationSource::onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                               zwlr_foreign_toplevel_handle_v1* handle) {
    auto* source = static_cast<WaylandFrontApplicationSource*>(data);
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->source = source;
    toplevel->handle = handle;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &Toplevel::listener, toplevel.get());
    source->m_toplevels.push_back(std::move(toplevel));
}

void WaylandFrontApplicationSource::onFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    auto* source = static_cast<WaylandFrontApplicationSource*>(data);
    // The compositor destroyed the manager: only its proxy is left to free.
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(source->m_manager));
    source->m_manager = nullptr;
}

void WaylandFrontApplicationSource::toplevelDone(Toplevel& toplevel) {
    if (!toplevel.activated) {
        if (m_active == &toplevel) {
            m_active = nullptr;
        }
        return;
    }
    const bool changed = m_active != &toplevel || m_activeAppId != toplevel.appId;
    m_active = &toplevel;
    m_activeAppId = toplevel.appId;
    if (changed && m_started && !toplevel.appId.isEmpty()) {
        Q_EMIT activated(m_applications.bundleIdFor(toplevel.appId));
    }
}

void WaylandFrontApplicationSource::forget(zwlr_foreign_toplevel_handle_v1* handle) {
    const auto it =
        std::find_if(m_toplevels.begin(), m_toplevels.end(),
                     [handle](const auto& toplevel) { return toplevel->handle == handle; });
    if (it == m_toplevels.end()) {
        return;
    }
    if (m_active == it->get()) {
        m_active = nullptr;
    }
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    m_toplevels.erase(it);
}

}  // namespace kova
