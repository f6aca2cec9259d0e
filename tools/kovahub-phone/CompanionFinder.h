#pragma once

#include <chrono>

#include <QList>
#include <QString>

#include "platform/ServiceBrowser.h"

namespace kova {

// Collects the companions a browser finds until it has reported all that answered so far,
// it fails, or the time runs out.
class CompanionFinder {
  public:
    static constexpr auto serviceType = u"_kovahub._tcp";

    struct Found {
        QList<DiscoveredService> services;
        QString problem;  // set when browsing failed
    };

    explicit CompanionFinder(ServiceBrowser& browser);

    Found find(std::chrono::milliseconds limit);

  private:
    ServiceBrowser& m_browser;
};

}  // namespace kova
