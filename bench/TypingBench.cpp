// Text typed through a keyboard poster the way the companion types it (chunks of 20 UTF-16
// code units through postText, 8 ms pause after each, on a thread of its own without an event
// loop) into a real client, optionally while stress-ng keeps every core busy: on X11 the X11
// poster into kova_key_recorder on the display of $DISPLAY (start it under with-xvfb.sh), on
// Wayland the Wayland poster into kova_wayland_recorder on the compositor of $WAYLAND_DISPLAY
// (under with-sway.sh). Reports for each round how long the text took until its last key had
// arrived, and how many characters were lost or changed (the edit distance between the text
// and what the client read). bench/typing-on-each-desktop.sh runs both, one after the other.
//
//   tests/integration/with-xvfb.sh build/bench/kova_typing_bench --desktop x11 [--load]
//       [--mixed-rounds N] [--mixed-characters N] [--ascii-rounds N] [--ascii-characters N]
//       [--rest MS]
//   tests/integration/with-sway.sh build/bench/kova_typing_bench --desktop wayland [...]
//
// Exit status 1 when any character was lost or changed, or the client did not receive the
// end of a text within 120 s.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <sched.h>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include "platform/linux/X11KeyboardPoster.h"
#include "platform/wayland/WaylandKeyboardPoster.h"
#include "wayland/WaylandRecording.h"
#include "x11/KeyRecording.h"
#include "x11/MixedText.h"

namespace {

using namespace kova;
using namespace std::chrono_literals;

constexpr qsizetype chunkUnits = 20;
constexpr auto chunkPause = 8ms;
constexpr quint16 escapeKey = 53;  // the marker after each text

struct Options {
    bool wayland = false;
    bool load = false;
    int mixedRounds = 10;
    int mixedCharacters = 1000;
    int asciiRounds = 3;
    int asciiCharacters = 5000;
    std::chrono::milliseconds rest = X11KeyboardPoster::defaultSpareKeyRest;
};

Options parseOptions(const QStringList& arguments) {
    Options options;
    const auto number = [&arguments](qsizetype i, int low, int high) {
        return std::clamp(arguments.value(i + 1).toInt(), low, high);
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--desktop") {
            options.wayland = arguments.value(i + 1) == u"wayland";
        } else if (arguments[i] == u"--load") {
            options.load = true;
        } else if (arguments[i] == u"--mixed-rounds") {
            options.mixedRounds = number(i, 0, 100);
        } else if (arguments[i] == u"--mixed-characters") {
            options.mixedCharacters = number(i, 1, 20000);
        } else if (arguments[i] == u"--ascii-rounds") {
            options.asciiRounds = number(i, 0, 100);
        } else if (arguments[i] == u"--ascii-characters") {
            options.asciiCharacters = number(i, 1, 50000);
        } else if (arguments[i] == u"--rest") {
            options.rest = std::chrono::milliseconds(number(i, 0, 10000));
        }
    }
    return options;
}

// One plain thread that owns the poster and runs jobs in order, as the companion's input
// thread does.
class InputThread {
  public:
    using MakePoster = std::function<std::unique_ptr<KeyboardPoster>()>;

    explicit InputThread(MakePoster makePoster)
        : m_thread([this, makePoster = std::move(makePoster)] { run(makePoster); }) {}
    ~InputThread() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    std::future<bool> post(std::function<bool(KeyboardPoster&)> job) {
        std::packaged_task<bool(KeyboardPoster&)> task(std::move(job));
        std::future<bool> done = task.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(task));
        }
        m_wake.notify_one();
        return done;
    }

  private:
    void run(const MakePoster& makePoster) {
        const std::unique_ptr<KeyboardPoster> poster = makePoster();
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                return;
            }
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job(*poster);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<bool(KeyboardPoster&)>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

bool typeText(KeyboardPoster& poster, const std::u16string& units) {
    for (std::size_t at = 0; at < units.size(); at += chunkUnits) {
        if (!poster.postText(std::u16string_view(units).substr(at, chunkUnits))) {
            return false;
        }
        poster.pause(chunkPause);
    }
    return poster.postKey(escapeKey, 0, true) && poster.postKey(escapeKey, 0, false);
}

// Characters lost, changed or added: the edit distance, by code point.
int lostOrChanged(const QString& expected, const QString& received) {
    const QList<uint> a = expected.toUcs4();
    const QList<uint> b = received.toUcs4();
    std::vector<int> previous(b.size() + 1);
    std::iota(previous.begin(), previous.end(), 0);
    std::vector<int> current(b.size() + 1);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// Where the text the client read first differs from the text typed, for a failed round.
void reportFirstDifference(const QString& expected, const QString& received) {
    qsizetype at = 0;
    while (at < expected.size() && at < received.size() && expected[at] == received[at]) {
        ++at;
    }
    const qsizetype from = std::max<qsizetype>(0, at - 10);
    std::printf("  first difference at UTF-16 unit %lld: typed \"%s\", read \"%s\"\n",
                static_cast<long long>(at), qPrintable(expected.mid(from, 30)),
                qPrintable(received.mid(from, 30)));
}

struct Round {
    bool arrived = false;
    double seconds = 0;  // from the first chunk until the marker has arrived
    int errors = 0;
};

template <typename Recording>
Round typeOnce(InputThread& input, const QString& text) {
    Recording recording;
    Round round;
    if (!recording.start()) {
        std::fprintf(stderr, "the recording client did not start\n");
        return round;
    }
    QElapsedTimer timer;
    timer.start();
    std::future<bool> typed = input.post([units = text.toStdU16String()](KeyboardPoster& poster) {
        return typeText(poster, units);
    });
    round.arrived = recording.waitForKeyUp(QStringLiteral("Escape"), 120s) && typed.get();
    round.seconds = double(timer.nsecsElapsed()) / 1e9;
    const QString received = recording.textBefore(QStringLiteral("Escape"));
    round.errors = lostOrChanged(text, received);
    if (round.errors != 0) {
        reportFirstDifference(text, received);
    }
    return round;
}

// Printable ASCII of every kind, with line breaks.
QString asciiText(int count) {
    const QString pattern = QStringLiteral(
        "The quick brown fox jumps over the lazy dog 0123456789, THE QUICK BROWN FOX! "
        "~`@#$%^&*()_+-=[]{};':\"\\|<>?/.\n");
    QString text;
    for (int i = 0; i < count; ++i) {
        text += pattern.at(i % pattern.size());
    }
    return text;
}

// Runs `rounds` rounds of `text`; true when every character of every round arrived.
template <typename Recording>
bool runSeries(InputThread& input, const char* name, const QString& text, int rounds) {
    bool allArrived = true;
    std::vector<double> seconds;
    int errors = 0;
    for (int i = 0; i < rounds; ++i) {
        const Round round = typeOnce<Recording>(input, text);
        std::printf("%s round %d: %d characters in %.2f s, %d lost or changed%s\n", name, i + 1,
                    static_cast<int>(text.toUcs4().size()), round.seconds, round.errors,
                    round.arrived ? "" : " (the end never arrived)");
        std::fflush(stdout);
        allArrived = allArrived && round.arrived && round.errors == 0;
        seconds.push_back(round.seconds);
        errors += round.errors;
    }
    if (!seconds.empty()) {
        std::ranges::sort(seconds);
        std::printf("%s: median %.2f s, slowest %.2f s, %d lost or changed in %d rounds\n", name,
                    seconds[seconds.size() / 2], seconds.back(), errors, rounds);
    }
    return allArrived;
}

// The cores this process may run on, as nproc counts them (taskset narrows them).
int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
}

// stress-ng on every core while it lives, bounded to ten minutes should it not be stopped.
class Load {
  public:
    bool start() {
        m_stress.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_stress.start(
            QStringLiteral("stress-ng"),
            {QStringLiteral("--cpu"), QString::number(std::thread::hardware_concurrency()),
             QStringLiteral("--timeout"), QStringLiteral("600s"), QStringLiteral("--quiet")});
        if (!m_stress.waitForStarted()) {
            return false;
        }
        std::this_thread::sleep_for(1s);  // let it take the cores
        return m_stress.state() == QProcess::Running;
    }
    ~Load() {
        if (m_stress.state() != QProcess::NotRunning) {
            m_stress.terminate();
            if (!m_stress.waitForFinished(5000)) {
                m_stress.kill();
                m_stress.waitForFinished(5000);
            }
        }
    }

  private:
    QProcess m_stress;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    if (!options.wayland && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: run it under tests/integration/with-xvfb.sh\n");
        return 2;
    }
    if (options.wayland && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "no WAYLAND_DISPLAY: run it under tests/integration/with-sway.sh\n");
        return 2;
    }
    Load load;
    if (options.load && !load.start()) {
        std::fprintf(stderr, "stress-ng did not start\n");
        return 2;
    }
    if (options.wayland) {
        std::printf("Wayland (virtual keyboard), %s, %d cores\n",
                    options.load ? "under stress-ng --cpu (every core)" : "no extra load",
                    usableCores());
    } else {
        std::printf("X11 (XTEST), %s, spare keys rest %lld ms, %d cores\n",
                    options.load ? "under stress-ng --cpu (every core)" : "no extra load",
                    static_cast<long long>(options.rest.count()), usableCores());
    }
    const auto rest = options.rest;
    InputThread input([wayland = options.wayland, rest]() -> std::unique_ptr<KeyboardPoster> {
        if (wayland) {
            return std::make_unique<WaylandKeyboardPoster>();
        }
        return std::make_unique<X11KeyboardPoster>(rest);
    });
    const auto series = [&](const char* name, const QString& text, int rounds) {
        return options.wayland ? runSeries<WaylandRecording>(input, name, text, rounds)
                               : runSeries<KeyRecording>(input, name, text, rounds);
    };
    bool allArrived = series("mixed", mixedText(options.mixedCharacters), options.mixedRounds);
    allArrived =
        series("ascii", asciiText(options.asciiCharacters), options.asciiRounds) && allArrived;
    return allArrived ? 0 : 1;
}
