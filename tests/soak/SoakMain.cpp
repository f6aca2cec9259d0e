// kova_soak: the companion under sustained hostile and careless load, with the paired phone
// pinging it throughout. See README.md.
#include <cstdio>

#include <QCoreApplication>

#include "Pinger.h"
#include "SoakOptions.h"
#include "SoakRun.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QString error;
    const auto options = kova::SoakOptions::parse(QCoreApplication::arguments(), error);
    if (!options) {
        std::fprintf(stderr, "kova_soak: %s\n%s", qUtf8Printable(error),
                     qUtf8Printable(kova::SoakOptions::usage()));
        return 2;
    }
    if (options->pinger) {
        return kova::runPinger(*options->pinger);
    }
    return kova::SoakRun(*options).exec();
}
