#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FrontApplicationSource.h"
#include "platform/linux/WindowClassApplications.h"

class QSocketNotifier;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace kova {

class WaylandDisplay;

// The frontmost application of a wlroots compositor (sway, Hyprland, river, labwc, Wayfire):
// the toplevel that foreign-toplevel management (zwlr_foreign_toplevel_manager_v1) says is
// activated, watched on a connection of its own whose socket the main thread's event loop
// listens to. Each time another toplevel becomes the activated one, its app_id is reported
// as the installed desktop file it names (see WindowClassApplications), else as the app_id
// itself; a toplevel without an app_id reports nothing. The toplevel active when the source
// opens is not reported: the first report comes with the first change. Make and use it on
// the main thread.
class WaylandFrontApplicationSource final : public FrontApplicationSource {
    Q_OBJECT

  public:
    // Null when no compositor answers at $WAYLAND_DISPLAY or it offers no foreign-toplevel
    // management.
    static std::unique_ptr<WaylandFrontApplicationSource> open();
    ~WaylandFrontApplicationSource() override;

  private:
    struct Toplevel;

    explicit WaylandFrontApplicationSource(std::unique_ptr<WaylandDisplay> display);

    void readEvents();
    void toplevelDone(Toplevel& toplevel);
    void forget(zwlr_foreign_toplevel_handle_v1* handle);
    static void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                           zwlr_foreign_toplevel_handle_v1* handle);
    static void onFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager);

    std::unique_ptr<WaylandDisplay> m_display;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    std::vector<std::unique_ptr<Toplevel>> m_toplevels;
    Toplevel* m_active = nullptr;  // the activated toplevel, as last reported or seen
    QString m_activeAppId;
    bool m_started = false;  // past the toplevels listed when it opened
    WindowClassApplications m_applications;
    // A child too, but deleted here, before the connection whose socket it listens to.
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace kova
