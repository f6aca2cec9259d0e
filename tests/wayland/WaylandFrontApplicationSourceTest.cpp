// The front application of a real headless sway: toplevels of kova_wayland_recorder take the
// focus as they open and when swaymsg focuses them, and the source reports their app_id as
// the installed desktop file it names, or as itself.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/wayland/WaylandFrontApplicationSource.h"
#include "support/QtPrinters.h"
#include "wayland/WaylandRecording.h"

namespace kova {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

QStringList reported(const QSignalSpy& spy) {
    QStringList ids;
    for (const QList<QVariant>& arguments : spy) {
        ids << arguments.at(0).toString();
    }
    return ids;
}

bool waitForReports(QSignalSpy& spy, qsizetype count) {
    for (int i = 0; i < 50 && spy.size() < count; ++i) {
        spy.wait(100);
    }
    return spy.size() >= count;
}

TEST(WaylandFrontApplicationSource, ReportsEachToplevelThatTakesTheFocusOnceByItsApplication) {
    ASSERT_FALSE(qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty()) << "run inside with-sway.sh";
    // A desktop file whose StartupWMClass is the viewer's app_id, in another case.
    QTemporaryDir data;
    QDir().mkpath(data.filePath(u"applications"_s));
    QFile entry(data.filePath(u"applications/org.example.Viewer.desktop"_s));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\n"
        "StartupWMClass=ExampleViewer\n");
    entry.close();
    qputenv("XDG_DATA_DIRS", data.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.filePath(u"nothing"_s).toUtf8());

    WaylandRecording editor;
    ASSERT_TRUE(editor.start(u"org.example.Editor"_s)) << editor.output().toStdString();
    const auto source = WaylandFrontApplicationSource::open();
    ASSERT_TRUE(source);
    QSignalSpy spy(source.get(), &FrontApplicationSource::activated);

    WaylandRecording viewer;
    ASSERT_TRUE(viewer.start(u"exampleviewer"_s)) << viewer.output().toStdString();
    ASSERT_TRUE(waitForReports(spy, 1));
    WaylandRecording unknown;
    ASSERT_TRUE(unknown.start(u"org.example.Unknown"_s));
    ASSERT_TRUE(waitForReports(spy, 2));
    ASSERT_TRUE(WaylandRecording::swaymsg({u"[app_id=\"org.example.Editor\"] focus"_s}));
    ASSERT_TRUE(waitForReports(spy, 3));
    // Focusing the focused window again changes nothing.
    ASSERT_TRUE(WaylandRecording::swaymsg({u"[app_id=\"org.example.Editor\"] focus"_s}));
    spy.wait(300);

    // The editor, focused when the source opened, is not reported until it takes the focus
    // again.
    EXPECT_EQ(reported(spy), (QStringList{u"org.example.Viewer"_s, u"org.example.Unknown"_s,
                                          u"org.example.Editor"_s}));
}

TEST(WaylandFrontApplicationSource, IsNoneWithoutACompositor) {
    const QByteArray saved = qgetenv("WAYLAND_DISPLAY");
    qputenv("WAYLAND_DISPLAY", "/nonexistent/wayland-socket");
    EXPECT_FALSE(WaylandFrontApplicationSource::open());
    qputenv("WAYLAND_DISPLAY", saved);
}

}  // namespace
}  // namespace kova
