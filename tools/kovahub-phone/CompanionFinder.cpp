#include "CompanionFinder.h"

#include <QEventLoop>
#include <QTimer>

namespace kova {

CompanionFinder::CompanionFinder(ServiceBrowser& browser) : m_browser(browser) {}

CompanionFinder::Found CompanionFinder::find(std::chrono::milliseconds limit) {
    Found found;
    QEventLoop loop;
    QObject::connect(&m_browser, &ServiceBrowser::found, &loop,
                     [&found](const DiscoveredService& service) {
                         if (!found.services.contains(service)) {
                             found.services.append(service);
                         }
                     });
    QObject::connect(&m_browser, &ServiceBrowser::allForNow, &loop, &QEventLoop::quit);
    QObject::connect(&m_browser, &ServiceBrowser::failed, &loop,
                     [&found, &loop](const QString& problem) {
                         found.problem = problem;
                         loop.quit();
                     });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    // Queued, so a browser that answers at once is heard by the loop.
    QTimer::singleShot(0, &loop, [this] { m_browser.browse(QString::fromUtf16(serviceType)); });
    loop.exec();
    return found;
}

}  // namespace kova
