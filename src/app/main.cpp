// The desktop companion's entry point. The network listener and the desktop services
// arrive layer by layer; until the listener is there, the program says what it has.
#include <QCoreApplication>
#include <QTextStream>

#include "protocol/HubCodec.h"
#include "protocol/HubMessage.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KOVAHubCompanion"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVA_VERSION));

    QTextStream out(stdout);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--version"))) {
        out << "kovahub-companion " << KOVA_VERSION << Qt::endl;
        return 0;
    }
    out << "kovahub-companion " << KOVA_VERSION << Qt::endl
        << "Built so far: the deck document model and the wire protocol (frames of up to "
        << kova::HubCodec::maxPayloadLength << " bytes, sealed with AES-256-GCM, protocol version "
        << kova::HubMessage::protocolVersion << ")." << Qt::endl
        << "The network listener is not built yet; nothing is listening." << Qt::endl;
    return 0;
}
