#include "editor/ButtonEditContext.h"

namespace kova {

QString ButtonEditContext::id() const {
    const QString buttonPart =
        button ? button->id.toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("new");
    return QString::number(profileIndex) + u'-' + QString::number(pageIndex) + u'-' + buttonPart;
}

}  // namespace kova
