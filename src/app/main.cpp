// kovahub-companion: the desktop companion of KOVA.HUB. Until the tray panel is there it runs
// headless, with the same service and the panel's controls as terminal commands.
#include <cstdio>
#include <unistd.h>

#include <QGuiApplication>
#include <QTextStream>

#include "app/CompanionOptions.h"
#include "app/CompanionServices.h"
#include "app/HeadlessConsole.h"
#include "app/TerminationSignals.h"
#include "catalog/AppCatalog.h"
#include "hub/HubListener.h"

using namespace kova;

namespace {

int runHeadless(const CompanionOptions& options) {
    CompanionServices services = CompanionServices::open();
    HubListener listener(services.hubServices(options));
    listener.init();

    QTextStream out(stdout);
    HeadlessConsole::Setup setup;
    setup.listener = &listener;
    setup.advertiser = services.advertiser.get();
    setup.tokenStore = services.tokenStoreDescription;
    setup.inputDescriptor = STDIN_FILENO;
    setup.inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    HeadlessConsole console(setup, out);
    TerminationSignals terminationSignals;
    QObject::connect(&console, &HeadlessConsole::quitRequested, qApp, &QCoreApplication::quit);
    QObject::connect(&terminationSignals, &TerminationSignals::received, qApp,
                     &QCoreApplication::quit);
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Headless, icons are still drawn for the phone: a GUI application on the offscreen
    // platform, which needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    AppCatalog::useDesktopIconThemes();
    QCoreApplication::setOrganizationName(QStringLiteral("KOVAHubCompanion"));
    QCoreApplication::setApplicationName(QStringLiteral("KOVAHubCompanion"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVA_VERSION));

    QString error;
    const auto options = CompanionOptions::parse(QCoreApplication::arguments(), error);
    if (!options) {
        std::fprintf(stderr, "kovahub-companion: %s\n", qUtf8Printable(error));
        return exitUsage;
    }
    if (options->showHelp) {
        QTextStream(stdout) << CompanionOptions::helpText();
        return exitOk;
    }
    if (options->showVersion) {
        QTextStream(stdout) << "kovahub-companion " << KOVA_VERSION << Qt::endl;
        return exitOk;
    }
    return runHeadless(*options);
}
