// The two catalog calls the phone's editor waits for: the list of installed applications over
// this machine's data folders and over 200 scratch desktop files (every call parses every
// desktop file again), and a 128 px icon
// of one installed application, drawn and encoded afresh. With 4 threads the icon calls meet
// at the lock around Qt's icon loader, as when the listener answers several icon requests.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "platform/linux/DesktopIconThemes.h"
#include "platform/linux/GioApplicationCatalog.h"

namespace {

using namespace kova;

constexpr double iconSize = 128;

// The first application in list order whose icon can be drawn; empty when none can.
QString applicationWithIcon() {
    for (const AppInfo& app : GioApplicationCatalog().installedApps()) {
        if (GioApplicationCatalog().iconPNG(app.bundleId, iconSize)) {
            return app.bundleId;
        }
    }
    return {};
}

void BM_InstalledApps(benchmark::State& state) {
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<AppInfo> apps = GioApplicationCatalog().installedApps();
        count = apps.size();
        benchmark::DoNotOptimize(apps.constData());
    }
    state.counters["apps"] = static_cast<double>(count);
}
BENCHMARK(BM_InstalledApps)->Unit(benchmark::kMicrosecond);

// The same over a scratch data folder of state.range(0) desktop files, for a machine with
// more applications than this one may have.
void BM_InstalledAppsOfManyFiles(benchmark::State& state) {
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("applications"));
    if (!scratch.isValid() || !QDir().mkpath(folder)) {
        state.SkipWithError("cannot make a scratch folder");
        return;
    }
    for (int64_t i = 0; i < state.range(0); ++i) {
        QFile file(folder + QStringLiteral("/org.example.App%1.desktop").arg(i));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write a desktop file");
            return;
        }
        file.write(
            "[Desktop Entry]\nType=Application\nExec=true\nIcon=org.example.App\n"
            "Name=Example Application " +
            QByteArray::number(state.range(0) - i) + "\nName[ja]=例 " + QByteArray::number(i) +
            "\nComment=An application for measuring\n");
    }
    const QByteArray savedDataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(scratch.path()));
    for (auto _ : state) {
        const QList<AppInfo> apps = GioApplicationCatalog().installedApps();
        benchmark::DoNotOptimize(apps.constData());
    }
    qputenv("XDG_DATA_DIRS", savedDataDirs);
    state.SetItemsProcessed(state.iterations() * state.range(0));  // desktop files per second
}
BENCHMARK(BM_InstalledAppsOfManyFiles)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_IconPNG(benchmark::State& state) {
    static const QString bundleId = applicationWithIcon();
    if (bundleId.isEmpty()) {
        state.SkipWithError("no installed application has an icon that can be drawn");
        return;
    }
    if (state.thread_index() == 0) {
        state.SetLabel(bundleId.toStdString());
    }
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto png = GioApplicationCatalog().iconPNG(bundleId, iconSize);
        bytes = png ? png->size() : 0;
        benchmark::DoNotOptimize(png);
    }
    state.SetItemsProcessed(state.iterations());  // icons per second, all threads together
    state.counters["pngBytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_IconPNG)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    useDesktopIconThemes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
