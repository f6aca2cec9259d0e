// kova-icon-renderer SVG SIZE PNG: draws the application icon at SIZE × SIZE pixels for the
// icon themes that want a bitmap next to the scalable one. Run at build time.
#include <cstdio>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

int fail(const char* problem, const QString& detail) {
    std::fprintf(stderr, "kova-icon-renderer: %s %s\n", problem, qUtf8Printable(detail));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Shapes only: the raster engine draws them without a windowing system.
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        return fail("usage:", QStringLiteral("kova-icon-renderer SVG SIZE PNG"));
    }
    bool ok = false;
    const int size = arguments[2].toInt(&ok);
    if (!ok || size < 1 || size > 4096) {
        return fail("the size is not a number of pixels:", arguments[2]);
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        return fail("cannot read", arguments[1]);
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!image.save(arguments[3], "PNG")) {
        return fail("cannot write", arguments[3]);
    }
    return 0;
}
