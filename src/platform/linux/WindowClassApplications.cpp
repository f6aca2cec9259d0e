#include "platform/linux/WindowClassApplications.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <vector>

#include "platform/linux/GObjectPointer.h"

namespace kova {
namespace {

constexpr QLatin1StringView desktopSuffix(".desktop");

struct Installed {
    QString bundleId;
    QString startupWmClass;  // empty when the file names none
};

// Every installed desktop file GIO accepts (Hidden ones are not installed), in GIO's order.
// Reading them all again takes GIO about 19 ms for 300 files, hence the index.
std::vector<Installed> installedApplications() {
    const GObjectList all(g_app_info_get_all());
    std::vector<Installed> installed;
    for (const GList* item = all.get(); item != nullptr; item = item->next) {
        if (!G_IS_DESKTOP_APP_INFO(item->data)) {
            continue;
        }
        auto* info = G_DESKTOP_APP_INFO(item->data);
        const QString desktopId = QString::fromUtf8(g_app_info_get_id(G_APP_INFO(info)));
        if (!desktopId.endsWith(desktopSuffix)) {
            continue;
        }
        installed.push_back({desktopId.chopped(desktopSuffix.size()),
                             QString::fromUtf8(g_desktop_app_info_get_startup_wm_class(info))});
    }
    return installed;
}

template <typename Matches>
std::optional<QString> firstMatching(const std::vector<Installed>& installed, Matches matches) {
    for (const Installed& application : installed) {
        if (matches(application)) {
            return application.bundleId;
        }
    }
    return std::nullopt;
}

}  // namespace

struct WindowClassApplications::Index {
    Index() : monitor(g_app_info_monitor_get()) {
        handler = g_signal_connect(monitor.get(), "changed", G_CALLBACK(&Index::changed), this);
    }
    ~Index() { g_signal_handler_disconnect(monitor.get(), handler); }

    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    // GIO tells once, then again only after the next listing.
    static void changed(GAppInfoMonitor*, gpointer self) {
        static_cast<Index*>(self)->installed.reset();
    }

    const std::vector<Installed>& current() {
        if (!installed) {
            installed = installedApplications();
        }
        return *installed;
    }

    const GObjectPtr<GAppInfoMonitor> monitor;
    gulong handler = 0;
    std::optional<std::vector<Installed>> installed;
};

WindowClassApplications::WindowClassApplications() : m_index(std::make_unique<Index>()) {}

WindowClassApplications::~WindowClassApplications() = default;

std::optional<QString> WindowClassApplications::applicationFor(const QString& windowClass) {
    if (windowClass.isEmpty()) {
        return std::nullopt;
    }
    const std::vector<Installed>& installed = m_index->current();
    if (auto found = firstMatching(installed, [&](const Installed& application) {
            return application.startupWmClass == windowClass;
        })) {
        return found;
    }
    if (auto found = firstMatching(installed, [&](const Installed& application) {
            return application.bundleId == windowClass;
        })) {
        return found;
    }
    if (auto found = firstMatching(installed, [&](const Installed& application) {
            return application.bundleId.compare(windowClass, Qt::CaseInsensitive) == 0;
        })) {
        return found;
    }
    return firstMatching(installed, [&](const Installed& application) {
        return application.startupWmClass.compare(windowClass, Qt::CaseInsensitive) == 0;
    });
}

QString WindowClassApplications::bundleIdFor(const QString& windowClass) {
    return applicationFor(windowClass).value_or(windowClass);
}

}  // namespace kova
