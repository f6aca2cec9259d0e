// Text typed through the X11 keyboard poster the way the companion types it (chunks of 20
// UTF-16 code units through postText, 8 ms pause after each, on a thread of its own without
// an event loop) into kova_key_recorder, a real X client, optionally while stress-ng keeps
// every core busy. Reports for each round how long the text took until its last key had
// arrived, and how many characters were lost or changed (the edit distance between the text
// and what the client read). Runs on the display of $DISPLAY: start it under with-xvfb.sh.
//
//   tests/integration/with-xvfb.sh build/bench/kova_x11_typing_bench [--load]
//       [--mixed-rounds N] [--mixed-characters N] [--ascii-rounds N] [--ascii-characters N]
//       [--rest MS]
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
#include "x11/KeyRecording.h"
#include "x11/MixedText.h"

namespace {

using namespace kova;
using namespace std::chrono_literals;

constexpr qsizetype chunkUnits = 20;
constexpr auto chunkPause = 8ms;
constexpr quint16 escapeKey = 53;  // the marker after each text

struct Options {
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
        if (arguments[i] == u"--load") {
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
    explicit InputThread(std::chrono::milliseconds rest) : m_thread([this, rest] { run(rest); }) {}
    ~InputThread() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    std::future<bool> post(std::function<bool(X11KeyboardPoster&)> job) {
        std::packaged_task<bool(X11KeyboardPoster&)> task(std::move(job));
        std::future<bool> done = task.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(task));
        }
        m_wake.notify_one();
        return done;
    }

  private:
    void run(std::chrono::milliseconds rest) {
        X11KeyboardPoster poster(rest);
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                return;
            }
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job(poster);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<bool(X11KeyboardPoster&)>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

bool typeText(X11KeyboardPoster& poster, const std::u16string& units) {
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

Round typeOnce(InputThread& input, const QString& text) {
    KeyRecording recording;
    Round round;
    if (!recording.start()) {
        std::fprintf(stderr, "kova_key_recorder did not start\n");
        return round;
    }
    QElapsedTimer timer;
    timer.start();
    std::future<bool> typed =
        input.post([units = text.toStdU16String()](X11KeyboardPoster& poster) {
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
bool runSeries(InputThread& input, const char* name, const QString& text, int rounds) {
    bool allArrived = true;
    std::vector<double> seconds;
    int errors = 0;
    for (int i = 0; i < rounds; ++i) {
        const Round round = typeOnce(input, text);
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
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: run it under tests/integration/with-xvfb.sh\n");
        return 2;
    }
    Load load;
    if (options.load && !load.start()) {
        std::fprintf(stderr, "stress-ng did not start\n");
        return 2;
    }
    std::printf("%s, spare keys rest %lld ms, %d cores\n",
                options.load ? "under stress-ng --cpu (every core)" : "no extra load",
                static_cast<long long>(options.rest.count()), usableCores());
    InputThread input(options.rest);
    bool allArrived =
        runSeries(input, "mixed", mixedText(options.mixedCharacters), options.mixedRounds);
    allArrived =
        runSeries(input, "ascii", asciiText(options.asciiCharacters), options.asciiRounds) &&
        allArrived;
    return allArrived ? 0 : 1;
}
