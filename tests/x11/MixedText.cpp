#include "x11/MixedText.h"

#include <QList>
#include <QStringList>

namespace kova {

QString mixedText(int count) {
    using namespace Qt::StringLiterals;
    const QStringList pieces{u"日本語の文章"_s, u"😀🎉"_s, u"Hello, world! "_s,
                             u"かなカナ漢字"_s, u"\n"_s, u"Ünïcödé ß "_s,
                             u"0123456789"_s,   u"🇯🇵"_s, u"键盘测试"_s};
    QString text;
    for (qsizetype i = 0; text.toUcs4().size() < count; ++i) {
        text += pieces[i % pieces.size()];
    }
    const QList<uint> codePoints = text.toUcs4().first(count);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()),
                             codePoints.size());
}

}  // namespace kova
