/*
 * Drives a ScriptScheduler by passing chosen moments to tick(), running real shell scripts from a
 * scratch home and checking what the scheduler logs, reports and stores. The fixture's callbacks
 * collect log lines and results in shared lists, and tickAndWait() compares the two to know when
 * started runs have finished. Registrations arrive through upsert() one at a time or through
 * syncAll() as a whole button list. The persistence cases write or read the settings file under
 * the scheduler's keys and then load it with a new scheduler. The settings object and the fixture
 * must outlive the scheduler that uses them.
 */
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

#include <QDateTime>
#include <QSettings>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

#include "ScratchHome.h"
#include "model/Graphemes.h"
#include "model/Json.h"
#include "scripts/ScriptScheduler.h"
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"

namespace kova {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look inside unnamed
// namespaces, so this stays outside the one below. A failed comparison then shows the fields as
// text instead of raw bytes.
static void PrintTo(const ScheduledScript& script, std::ostream* out) {
    *out << '{' << script.id.toStdString() << ", " << script.label.toStdString() << ", "
         << script.scriptPath.toStdString() << ", " << script.schedule.toStdString() << '}';
}

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The hex letters are uppercase because syncAll() yields uppercase ids, so these constants can be
// compared directly with the ids in entries().
const QString idA = u"AAAAAAAA-0000-4000-8000-000000000001"_s;
const QString idB = u"BBBBBBBB-0000-4000-8000-000000000002"_s;
const QString idC = u"CCCCCCCC-0000-4000-8000-000000000003"_s;

// Each test gets its own scratch home, settings file, clock value and record lists, so no
// registration or history entry carries over between tests.
class ScriptSchedulerTest : public ::testing::Test {
  protected:
    ScriptSchedulerTest() : tokyo("Asia/Tokyo") {}

    // The companion's settings, a real file beside the scratch home.
    QString settingsPath() const { return scratch.outside(u"settings.ini"_s); }

    // The scheduler receives the settings by reference and callbacks that capture this fixture.
    // The clock callback reads `now` when it is called, so a test can move time after
    // construction. Destroy the scheduler before replacing `settings`.
    std::unique_ptr<ScriptScheduler> makeScheduler(const QTimeZone& zone) {
        auto scheduler = std::make_unique<ScriptScheduler>(
            *settings, [this](const QString& line) { log.append(line); }, [this] { return now; },
            zone);
        // Stores the script together with its result, because runs started in one tick can finish
        // in a different order from their starts.
        scheduler->setOnScheduledResult(
            [this](const ScheduledScript& script, const ScriptResult& result) {
                results.append({script, result});
            });
        return scheduler;
    }
    std::unique_ptr<ScriptScheduler> makeScheduler() { return makeScheduler(tokyo); }

    // Writes the file before returning its path, so the path can go straight into upsert().
    // Calling it again with the same name writes the same file again.
    QString script(const QString& name, const QByteArray& content) const {
        const QString path = scratch.inHome(name);
        ScratchHome::writeFile(path, content, false);
        return path;
    }
    QString okScript() const { return script(u"ok.sh"_s, "echo ok\n"); }

    QDateTime at(QDate day, QTime time) const { return QDateTime(day, time, tokyo); }

    // Ticks at `moment`, waits for the results of every run started so far, and gives the
    // number of runs this tick started (each start is logged before tick() returns).
    qsizetype tickAndWait(ScriptScheduler& scheduler, const QDateTime& moment) {
        // The log accumulates over the whole test, so this tick's starts are the difference
        // between two counts. With 1 start logged earlier and 2 afterwards, the tick started 1.
        const qsizetype before = startCount();
        // The injected clock must agree with the moment passed to tick(), since history dates are
        // checked against that same moment.
        now = moment;
        scheduler.tick(moment);
        const qsizetype started = startCount() - before;
        // Compares totals, not just this tick's runs, so slower runs from an earlier tick are
        // awaited too. EXPECT is used because the ASSERT macros return without a value and cannot
        // appear in a function that returns one.
        EXPECT_TRUE(waitUntil([&] { return results.size() == startCount(); }, 30s));
        return started;
    }
    // The trailing space matters: outcome lines such as "scheduled ok.sh → ok" share the first
    // word but not this prefix, so they are not counted as starts.
    qsizetype startCount() const { return linesStartingWith(u"scheduled run "_s).size(); }

    // What another process would read from the settings file now.
    QByteArray stored(const QString& key) const {
        // A key that was never written yields an empty byte array, which differs from the "[]"
        // stored for a list that was emptied.
        return QSettings(settingsPath(), QSettings::IniFormat).value(key).toByteArray();
    }
    void store(const QString& key, const QByteArray& value) const {
        QSettings file(settingsPath(), QSettings::IniFormat);
        file.setValue(key, value);
        file.sync();
    }
    Json storedHistory() const { return parseJson(stored(ScriptScheduler::historyKey)); }

    QStringList linesStartingWith(const QString& prefix) const {
        QStringList lines;
        for (const QString& line : log) {
            if (line.startsWith(prefix)) {
                lines.append(line);
            }
        }
        return lines;
    }

    static QStringList labels(const QList<ScheduledScript>& entries) {
        QStringList list;
        for (const ScheduledScript& entry : entries) {
            list.append(entry.label);
        }
        return list;
    }

    // Must be declared before `settings`, whose initializer calls settingsPath() and so needs a
    // constructed scratch home. Reverse destruction order also closes the settings while the
    // scratch home still exists.
    ScratchHome scratch;
    std::unique_ptr<QSettings> settings =
        std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    QTimeZone tokyo;
    // Invalid until a test assigns it, so set it before a tick that is meant to start something.
    QDateTime now;
    QStringList log;
    QList<std::pair<ScheduledScript, ScriptResult>> results;
};

// A Friday, so it matches both "weekdays" and "weekly:6". Weekly day numbers therefore count from
// Sunday as 1, which makes "weekly:7" Saturday.
const QDate friday(2025, 3, 14);

// ---------------------------------------------------------------- running

TEST_F(ScriptSchedulerTest, StartsADueScriptOncePerMinute) {
    auto scheduler = makeScheduler();
    ASSERT_TRUE(scheduler->upsert(idA, u"Morning"_s, okScript(), u"daily@09:00"_s));

    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 5))), 1);
    // 09:00:35 is still the minute 202503140900 that the first tick used up. The 09:01 tick is a
    // new minute but does not match the rule, and the next day's 09:00 gives a new key and runs
    // again.
    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 35))), 0);
    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 1, 5))), 0);
    ASSERT_EQ(tickAndWait(*scheduler, at(friday.addDays(1), QTime(9, 0, 2))), 1);

    EXPECT_EQ(linesStartingWith(u"scheduled run "_s).size(), 2);
    EXPECT_EQ(results[0].first,
              (ScheduledScript{idA, u"Morning"_s, scratch.inHome(u"ok.sh"_s), u"daily@09:00"_s}));
    EXPECT_TRUE(results[0].second.ok);
    // The script prints "ok" and a newline; the result carries the text without that newline.
    EXPECT_EQ(results[0].second.output, u"ok"_s);
}

TEST_F(ScriptSchedulerTest, StartsEveryScriptDueInTheSameTick) {
    auto scheduler = makeScheduler();
    // The sleep keeps this run going while the second one starts, so a scheduler that waited for
    // each run would have a visible effect on the order of events.
    ASSERT_TRUE(scheduler->upsert(idA, u"One"_s, script(u"one.sh"_s, "sleep 0.2; echo 1\n"),
                                  u"weekdays@09:00"_s));
    ASSERT_TRUE(scheduler->upsert(idB, u"Two"_s, script(u"two.sh"_s, "echo 2\n"),
                                  u"weekly:6@09:00"_s));  // Friday
    // Registered for Saturday, so it must stay out of the Friday start list below.
    ASSERT_TRUE(scheduler->upsert(idC, u"Three"_s, okScript(), u"weekly:7@09:00"_s));

    now = at(friday, QTime(9, 0, 30));
    scheduler->tick(now);
    // Both started before either finished.
    EXPECT_EQ(linesStartingWith(u"scheduled run "_s),
              (QStringList{u"scheduled run one.sh (weekdays@09:00)"_s,
                           u"scheduled run two.sh (weekly:6@09:00)"_s}));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }, 30s));
    QStringList finished{results[0].first.label, results[1].first.label};
    // The finishing order depends on process timing, so the labels are sorted before comparison.
    // "Two" will usually finish first because "One" sleeps.
    finished.sort();
    EXPECT_EQ(finished, (QStringList{u"One"_s, u"Two"_s}));
}

TEST_F(ScriptSchedulerTest, LogsEachStartAndOutcome) {
    auto scheduler = makeScheduler();
    ASSERT_TRUE(scheduler->upsert(idA, u"A ok"_s, okScript(), u"daily@09:00"_s));
    // The labels begin with A, B and C to fix the list order, and with it the order of the start
    // lines.
    ASSERT_TRUE(scheduler->upsert(
        idB, u"B bad"_s, script(u"bad.sh"_s, "echo 'bad input'\nexit 2\n"), u"daily@09:00"_s));
    ASSERT_TRUE(
        scheduler->upsert(idC, u"C gone"_s, scratch.inHome(u"tools/gone.sh"_s), u"daily@09:00"_s));

    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 1))), 3);
    ASSERT_EQ(log.size(), 6);
    // Starts in list order; a refused run reports before the next one starts.
    EXPECT_EQ(log[0], u"scheduled run ok.sh (daily@09:00)"_s);
    EXPECT_EQ(log[1], u"scheduled run bad.sh (daily@09:00)"_s);
    EXPECT_EQ(log[2], u"scheduled run gone.sh (daily@09:00)"_s);
    // The missing file is refused inside tick() without launching a process, so its outcome
    // directly follows its own start line, ahead of the two real runs.
    EXPECT_EQ(log[3], u"scheduled gone.sh → NG: スクリプトが見つかりません（gone.sh）"_s);
    // The two launched scripts may finish in either order, so these lines are looked up by content
    // instead of by index.
    EXPECT_TRUE(log.contains(u"scheduled ok.sh → ok"_s));
    EXPECT_TRUE(log.contains(u"scheduled bad.sh → NG: 失敗（exit 2）: bad input"_s));
}

TEST_F(ScriptSchedulerTest, StartsARepeatedLocalMinuteOnlyOnce) {
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    auto scheduler = makeScheduler(berlin);
    ASSERT_TRUE(scheduler->upsert(idA, u"Night"_s, okScript(), u"daily@02:30"_s));
    // 2025-10-26: 02:30 summer time, then 02:30 winter time an hour later.
    const QDateTime first(QDate(2025, 10, 26), QTime(0, 30, 10), QTimeZone::utc());
    // 00:30:10 UTC is 02:30:10 at UTC+2, and 01:30:10 UTC is 02:30:10 at UTC+1. Both give the key
    // 202510260230, so the second tick counts as the same minute even though an hour has passed.
    const QDateTime second = first.addSecs(3600);
    EXPECT_EQ(ScriptScheduler::minuteKey(first, berlin), u"202510260230"_s);
    EXPECT_EQ(ScriptScheduler::minuteKey(second, berlin), u"202510260230"_s);
    ASSERT_EQ(tickAndWait(*scheduler, first), 1);
    ASSERT_EQ(tickAndWait(*scheduler, second), 0);
}

// The key is built in the given zone, not in the zone of the QDateTime: 00:05 UTC becomes 09:05 in
// Tokyo. Seconds are dropped, not rounded, and 23:59 UTC on 31 December moves to 08:59 on 1
// January, changing the year.
TEST(ScriptSchedulerMinuteKey, FormatsTheLocalMinuteInTwelveDigits) {
    const QTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(ScriptScheduler::minuteKey(QDateTime(friday, QTime(9, 5, 59), tokyo), tokyo),
              u"202503140905"_s);
    EXPECT_EQ(ScriptScheduler::minuteKey(
                  QDateTime(QDate(2025, 3, 14), QTime(0, 5), QTimeZone::utc()), tokyo),
              u"202503140905"_s);
    EXPECT_EQ(ScriptScheduler::minuteKey(
                  QDateTime(QDate(2025, 12, 31), QTime(23, 59), QTimeZone::utc()), tokyo),
              u"202601010859"_s);
}

TEST_F(ScriptSchedulerTest, TicksEveryThirtySecondsFromTheStart) {
    auto scheduler = makeScheduler();
    // The timer is reached through Qt's parent-child tree, so it must remain a descendant of the
    // scheduler. A 30-second interval is shorter than a minute, and the started-minute record
    // absorbs the second tick that falls in one.
    const auto timers = scheduler->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_TRUE(timers[0]->isActive());
    EXPECT_FALSE(timers[0]->isSingleShot());
    EXPECT_EQ(timers[0]->intervalAsDuration(), 30s);
    EXPECT_EQ(timers[0]->timerType(), Qt::CoarseTimer);
}

// ---------------------------------------------------------------- the list

TEST_F(ScriptSchedulerTest, RegistersReplacesAndClearsOneScript) {
    auto scheduler = makeScheduler();
    int changes = 0;
    QObject::connect(scheduler.get(), &ScriptScheduler::entriesChanged, [&] { ++changes; });
    const QString path = okScript();

    EXPECT_TRUE(scheduler->upsert(idA, u"Weekly"_s, path, u"weekly:2@09:00"_s));
    EXPECT_EQ(scheduler->entries(),
              (QList<ScheduledScript>{{idA, u"Weekly"_s, path, u"weekly:2@09:00"_s}}));
    // The same id replaces the entry instead of adding a second one, and counts as one change.
    EXPECT_TRUE(scheduler->upsert(idA, u"Daily"_s, path, u"daily@10:00"_s));
    EXPECT_EQ(scheduler->entries(),
              (QList<ScheduledScript>{{idA, u"Daily"_s, path, u"daily@10:00"_s}}));
    EXPECT_EQ(scheduler->property("entries").value<QList<ScheduledScript>>(), scheduler->entries());
    EXPECT_EQ(changes, 2);

    // No schedule means removal. The stored value becomes an empty array and entriesChanged fires
    // a third time.
    EXPECT_TRUE(scheduler->upsert(idA, u"Daily"_s, path, std::nullopt));
    EXPECT_TRUE(scheduler->entries().isEmpty());
    EXPECT_EQ(stored(ScriptScheduler::scriptsKey), "[]");
    // An empty schedule also means removal, which is why the missing path is accepted here.
    // Removing an unknown id succeeds but emits no signal, so the count stays at 3.
    EXPECT_TRUE(scheduler->upsert(idB, u"Unknown"_s, std::nullopt, u""_s));
    EXPECT_EQ(changes, 3);
}

TEST_F(ScriptSchedulerTest, RefusesAMalformedRegistrationAndChangesNothing) {
    auto scheduler = makeScheduler();
    const QString path = okScript();
    ASSERT_TRUE(scheduler->upsert(idA, u"Kept"_s, path, u"daily@09:00"_s));
    const QByteArray before = stored(ScriptScheduler::scriptsKey);
    int changes = 0;
    QObject::connect(scheduler.get(), &ScriptScheduler::entriesChanged, [&] { ++changes; });

    // A refusal must leave the existing entry alone even when the id is already registered. The
    // four calls cover an impossible hour, an unknown rule form, a missing path and an empty path.
    EXPECT_FALSE(scheduler->upsert(idA, u"Kept"_s, path, u"daily@25:00"_s));
    EXPECT_FALSE(scheduler->upsert(idB, u"New"_s, path, u"every day"_s));
    EXPECT_FALSE(scheduler->upsert(idB, u"New"_s, std::nullopt, u"daily@09:00"_s));
    EXPECT_FALSE(scheduler->upsert(idA, u"Kept"_s, u""_s, u"daily@09:00"_s));

    EXPECT_EQ(scheduler->entries(),
              (QList<ScheduledScript>{{idA, u"Kept"_s, path, u"daily@09:00"_s}}));
    EXPECT_EQ(stored(ScriptScheduler::scriptsKey), before);
    EXPECT_EQ(changes, 0);
}

TEST_F(ScriptSchedulerTest, KeepsTheStartedMinuteOfAReRegisteredScript) {
    auto scheduler = makeScheduler();
    const QString path = okScript();
    ASSERT_TRUE(scheduler->upsert(idA, u"A"_s, path, u"daily@09:00"_s));
    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 1))), 1);
    // Replacing an entry keeps its started minute, so editing a label at 09:00:15 does not cause a
    // second run at 09:00:31. Removal drops that record, so the re-added script runs again within
    // the same minute.
    ASSERT_TRUE(scheduler->upsert(idA, u"A again"_s, path, u"daily@09:00"_s));
    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 31))), 0);
    // Cleared and registered again: its minute is forgotten.
    ASSERT_TRUE(scheduler->upsert(idA, u"A"_s, path, std::nullopt));
    ASSERT_TRUE(scheduler->upsert(idA, u"A"_s, path, u"daily@09:00"_s));
    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 45))), 1);
}

// Builds a button with a runnable type by default. The id passes through QUuid, which does not
// keep letter case, so a lowercase id comes back from syncAll() in uppercase.
DeckButton scriptButton(const QString& id, const QString& label, std::optional<QString> scriptPath,
                        std::optional<QString> schedule,
                        HubActionType type = HubActionType::runScript) {
    DeckButton button;
    button.id = QUuid::fromString(id);
    button.type = type;
    button.label = label;
    button.scriptPath = std::move(scriptPath);
    button.schedule = std::move(schedule);
    return button;
}

TEST_F(ScriptSchedulerTest, RebuildsTheListFromValidScriptButtons) {
    auto scheduler = makeScheduler();
    const QString path = okScript();
    // Registered through upsert() and absent from the button list, so syncAll() must remove it:
    // the list is replaced, not merged.
    ASSERT_TRUE(scheduler->upsert(idC, u"From a phone"_s, path, u"daily@08:00"_s));
    const QString lowerId = u"dddddddd-0000-4000-8000-00000000000d"_s;
    const QList<DeckButton> buttons{
        scriptButton(lowerId, u"Valid"_s, path, u"daily@09:00"_s),
        scriptButton(idA, u"No path"_s, std::nullopt, u"daily@09:00"_s),
        scriptButton(idA, u"Empty path"_s, u""_s, u"daily@09:00"_s),
        scriptButton(idA, u"Bad schedule"_s, path, u"daily@9"_s),
        scriptButton(idA, u"No schedule"_s, path, std::nullopt),
        scriptButton(idB, u"Not a script"_s, path, u"daily@09:00"_s, HubActionType::launchApp),
        scriptButton(idB, u"Also valid"_s, path, u"weekdays@09:00"_s),
    };
    scheduler->syncAll(buttons);
    // The result is sorted by label, so "Also valid" precedes "Valid" although its button came
    // last.
    EXPECT_EQ(scheduler->entries(),
              (QList<ScheduledScript>{{idB, u"Also valid"_s, path, u"weekdays@09:00"_s},
                                      {lowerId.toUpper(), u"Valid"_s, path, u"daily@09:00"_s}}));

    scheduler->syncAll({});
    EXPECT_TRUE(scheduler->entries().isEmpty());
    EXPECT_EQ(stored(ScriptScheduler::scriptsKey), "[]");
}

TEST_F(ScriptSchedulerTest, ForgetsTheStartedMinuteOfScriptsThatSyncDropped) {
    auto scheduler = makeScheduler();
    const QString path = okScript();
    const QList<DeckButton> withA{scriptButton(idA, u"A"_s, path, u"daily@09:00"_s)};
    scheduler->syncAll(withA);
    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 1))), 1);
    // A sync that still contains the id keeps its started minute. Only the empty sync further down
    // forgets it, which lets the same minute start the script once more.
    scheduler->syncAll(withA);  // still there: still started in this minute
    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 20))), 0);
    scheduler->syncAll({});
    scheduler->syncAll(withA);
    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 40))), 1);
}

TEST_F(ScriptSchedulerTest, SortsByCodePointsAfterCompositionAndKeepsEqualLabelsInOrder) {
    auto scheduler = makeScheduler();
    const QString path = okScript();
    const auto add = [&](const QString& label) {
        // A fresh id per call makes each label a separate entry, even when two labels are equal.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        EXPECT_TRUE(scheduler->upsert(id, label, path, u"daily@09:00"_s));
        return id;
    };
    add(u"B"_s);
    add(u"a"_s);
    add(u"A"_s);
    // Plain code point order puts capitals first: A is 65, B is 66 and a is 97. A case-insensitive
    // or locale-aware sort would give a different list.
    EXPECT_EQ(labels(scheduler->entries()), (QStringList{u"A"_s, u"B"_s, u"a"_s}));

    scheduler->syncAll({});
    add(u"\U0001F600"_s);  // U+1F600, stored as a surrogate pair starting 0xD83D
    add(u"\uFF21"_s);      // U+FF21 comes first by code point, last by UTF-16 unit
    add(u"f"_s);
    add(u"e\u0301"_s);  // composes to U+00E9, after "f"
    // Without composition the accented label would begin with "e" and sort before "f". Comparing
    // UTF-16 units would put 0xD83D before 0xFF21 and swap the last two. The stored label itself
    // keeps its decomposed form.
    EXPECT_EQ(labels(scheduler->entries()),
              (QStringList{u"f"_s, u"e\u0301"_s, u"\uFF21"_s, u"\U0001F600"_s}));

    scheduler->syncAll({});
    const QString first = add(u"Same"_s);
    const QString second = add(u"\u00E9"_s);
    const QString third = add(u"Same"_s);
    const QString fourth = add(u"e\u0301"_s);  // equal to "é" once composed
    const auto ids = [&] {
        QStringList list;
        for (const ScheduledScript& entry : scheduler->entries()) {
            list.append(entry.id);
        }
        return list;
    };
    // Equal labels keep the order in which they were added, so the two "Same" entries come first
    // and then the two forms of "é".
    EXPECT_EQ(ids(), (QStringList{first, third, second, fourth}));
    // Replacing an entry removes it and inserts it anew, so it loses its place among equal labels
    // even though its label is unchanged.
    ASSERT_TRUE(scheduler->upsert(first, u"Same"_s, path, u"daily@10:00"_s));
    EXPECT_EQ(ids(), (QStringList{third, first, second, fourth}));  // re-added after its equal
}

// ---------------------------------------------------------------- persistence

TEST_F(ScriptSchedulerTest, StoresTheListAsCompactJsonThatLoadsBack) {
    const QString path = okScript();
    {
        auto scheduler = makeScheduler();
        ASSERT_TRUE(scheduler->upsert(idB, u"Zeta"_s, path, u"daily@09:00"_s));
        ASSERT_TRUE(scheduler->upsert(idA, u"Alpha ✓"_s, path, u"weekly:2@07:05"_s));
    }
    // The comparison is byte for byte, which fixes the key order, the lack of spaces and the raw
    // UTF-8 for "✓". Alpha comes first because the sorted list is what gets stored, not the
    // registration order.
    const QByteArray expected =
        (u"[{\"id\":\""_s + idA + u"\",\"label\":\"Alpha ✓\",\"scriptPath\":\""_s + path +
         u"\",\"schedule\":\"weekly:2@07:05\"},{\"id\":\""_s + idB +
         u"\",\"label\":\"Zeta\",\"scriptPath\":\""_s + path +
         u"\",\"schedule\":\"daily@09:00\"}]"_s)
            .toUtf8();
    EXPECT_EQ(stored(ScriptScheduler::scriptsKey), expected);

    // The first scheduler was destroyed at the end of the block above, so the settings object it
    // used can be replaced here.
    settings = std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    auto reloaded = makeScheduler();
    EXPECT_EQ(labels(reloaded->entries()), (QStringList{u"Alpha ✓"_s, u"Zeta"_s}));
    EXPECT_EQ(reloaded->entries()[1], (ScheduledScript{idB, u"Zeta"_s, path, u"daily@09:00"_s}));
}

TEST_F(ScriptSchedulerTest, LoadsTheStoredOrderAsItIs) {
    // Loading neither sorts nor checks rules: "b" stays before "a", "not a rule" is kept as a
    // schedule, and the unknown "extra" field is ignored. Validation happens in upsert() and
    // syncAll().
    store(ScriptScheduler::scriptsKey,
          R"([{"id":"2","label":"b","scriptPath":"/p","schedule":"daily@09:00","extra":1},)"
          R"({"id":"1","label":"a","scriptPath":"/p","schedule":"not a rule"}])");
    settings = std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    auto scheduler = makeScheduler();
    EXPECT_EQ(labels(scheduler->entries()), (QStringList{u"b"_s, u"a"_s}));
}

TEST_F(ScriptSchedulerTest, LoadsACorruptListAsEmptyAndKeepsItUntilTheNextSave) {
    // This entry would be due at the tick below. Several cases put it before a broken element to
    // show that one bad element empties the whole list instead of leaving a partial one.
    const QByteArray valid = R"({"id":"1","label":"a","scriptPath":"/p","schedule":"daily@09:00"})";
    const QByteArray corrupt[] = {
        "not json",
        "{}",
        "[" + valid + ",",
        R"([{"id":"1","label":"a","scriptPath":"/p"}])",
        "[" + valid + R"(,{"id":null,"label":"a","scriptPath":"/p","schedule":"daily@09:00"}])",
        "[" + valid + R"(,{"id":2,"label":"a","scriptPath":"/p","schedule":"daily@09:00"}])",
        "[" + valid + ",[]]",
    };
    for (const QByteArray& bytes : corrupt) {
        SCOPED_TRACE(bytes.toStdString());
        store(ScriptScheduler::scriptsKey, bytes);
        settings = std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
        auto scheduler = makeScheduler();
        EXPECT_TRUE(scheduler->entries().isEmpty());
        scheduler->tick(at(friday, QTime(9, 0)));
        // Neither loading nor ticking may write the list, so the unreadable bytes are still there
        // until a successful upsert() replaces them.
        EXPECT_EQ(stored(ScriptScheduler::scriptsKey), bytes);
        ASSERT_TRUE(scheduler->upsert(idA, u"A"_s, u"/p"_s, u"daily@09:00"_s));
        EXPECT_EQ(ScheduledScript::decodeList(stored(ScriptScheduler::scriptsKey)),
                  scheduler->entries());
    }
}

TEST_F(ScriptSchedulerTest, KeepsTheLastTwentyRunsInTheHistory) {
    auto scheduler = makeScheduler();
    ASSERT_TRUE(scheduler->upsert(idA, u"Daily"_s, okScript(), u"daily@09:00"_s));
    const QDate first(2025, 3, 1);
    // Runs on 1 to 21 March make 21 entries, one over the limit. The 1 March entry is dropped,
    // leaving 2 March first and 21 March last, so the history runs from oldest to newest.
    for (int day = 0; day < 21; ++day) {
        ASSERT_EQ(tickAndWait(*scheduler, at(first.addDays(day), QTime(9, 0, 10))), 1);
    }
    const auto history = HistoryEntry::decodeList(stored(ScriptScheduler::historyKey));
    ASSERT_EQ(history.size(), 20);
    EXPECT_EQ(history.first().date, at(first.addDays(1), QTime(9, 0, 10)));
    EXPECT_EQ(history.last().date, at(first.addDays(20), QTime(9, 0, 10)));
    // The entry's own summary is placed in the expected value so this line checks the other
    // fields; the summary is then checked by its prefix alone.
    EXPECT_EQ(history.last(), (HistoryEntry{at(first.addDays(20), QTime(9, 0, 10)), u"Daily"_s,
                                            true, 0, history.last().summary}));
    EXPECT_TRUE(history.last().summary.startsWith(u"完了（"_s));
}

TEST_F(ScriptSchedulerTest, CutsTheSummaryAtFiveHundredCharacters) {
    auto scheduler = makeScheduler();
    const QString flag = u"\U0001F1EF\U0001F1F5"_s;  // one character, two code points
    // "失敗（exit 1）: " is 12 characters; the flag is the 500th.
    const QString line = QString(487, u'x') + flag + QString(600, u'y');
    ASSERT_TRUE(scheduler->upsert(idA, u"Long"_s,
                                  script(u"long.sh"_s, "echo '" + line.toUtf8() + "'\nexit 1\n"),
                                  u"daily@09:00"_s));
    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 10))), 1);
    // The result handed to the callback keeps the full message; the cut applies to the history
    // entry.
    EXPECT_EQ(results[0].second.message, u"失敗（exit 1）: "_s + line);

    const auto history = HistoryEntry::decodeList(stored(ScriptScheduler::historyKey));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].summary, u"失敗（exit 1）: "_s + QString(487, u'x') + flag);
    EXPECT_EQ(Graphemes::count(history[0].summary), 500);
    EXPECT_EQ(history[0].exitCode, 1);
}

TEST_F(ScriptSchedulerTest, StoresHistoryDatesAsSecondsSince2001AndOmitsAMissingExitCode) {
    auto scheduler = makeScheduler();
    ASSERT_TRUE(scheduler->upsert(idA, u"Gone"_s, scratch.inHome(u"gone.sh"_s), u"daily@09:00"_s));
    ASSERT_TRUE(scheduler->upsert(idB, u"Ok"_s, okScript(), u"daily@09:00"_s));
    ASSERT_EQ(tickAndWait(*scheduler, at(friday, QTime(9, 0, 10))), 2);

    const Json history = storedHistory();
    ASSERT_EQ(history.size(), 2u);
    const Json& gone = history[0];  // refused at once, so first
    // 8838 days lie between 1 January 2001 and 14 March 2025. 09:00:10 in Tokyo is 00:00:10 UTC,
    // so the value is 8838 × 86400 + 10 = 763603210.
    EXPECT_EQ(gone.dump(), R"({"date":763603210.0,"label":"Gone","ok":false,)"
                           R"("summary":"スクリプトが見つかりません（gone.sh）"})");
    EXPECT_FALSE(gone.contains("exitCode"));
    // A real exit code of 0 is written out, so a reader can tell a successful exit from a script
    // that never started, where the key is absent.
    EXPECT_EQ(history[1]["exitCode"], 0);
    EXPECT_EQ(history[1]["date"].get<double>(), 763603210.0);
}

}  // namespace
}  // namespace kova
