#include "HubActionTraits.h"

namespace kova {

QString logTarget(const DeckButton& button) {
    for (const ButtonParameter field : logTargetFields()) {
        if (const std::optional<QString>& value = button.*field) {
            return *value;
        }
    }
    return QStringLiteral("-");
}

}  // namespace kova
