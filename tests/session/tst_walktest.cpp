// The walk test: which stretches of the field are crossings, whether the unit's own alarm
// answered each, and what the crossings say about the threshold.
#include "protocol/DetectorUnits.h"
#include "session/SessionRecord.h"
#include "session/WalkTest.h"

#include <QtTest>

namespace {
// Threshold 5 is 1.5 V: the field is above it from 78 on the wire's scale.
constexpr TPosPorog THRESHOLD = 5;
constexpr std::uint32_t POLL_MS = 50;
constexpr int REST = 20;

// A walk written as the polls would bring it: "r3000" rests for 3 s, "c120:800" crosses with a
// peak of 120 for 800 ms while the unit raises its alarm over the threshold, "m120:800" the
// same with the unit silent, "a1500" rests with the alarm still held, "g" is a lost link,
// "p2" polls every 2 ms from then on.
struct Walk {
    std::vector<SessionSample> samples;
    std::uint32_t ms = 0;
    std::uint32_t step = POLL_MS;
    bool gap = false;

    void poll(int field, bool alarm)
    {
        SessionSample s;
        s.ms = ms;
        s.field = TValPole(field);
        s.threshold = THRESHOLD;
        s.flags = SessionSample::FieldKnown | SessionSample::SignalKnown;
        if (alarm)
            s.flags |= SessionSample::Alarm;
        if (std::exchange(gap, false))
            s.flags |= SessionSample::AfterGap;
        samples.push_back(s);
        ms += step;
    }
};

Walk walkOf(const QString& script, std::uint32_t from = 0)
{
    Walk w;
    w.ms = from;
    bool held = false;
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar kind = step.at(0);
        const QStringList args = step.mid(1).split(QLatin1Char(':'));
        if (kind == QLatin1Char('p')) {
            w.step = args[0].toUInt();
        } else if (kind == QLatin1Char('g')) {
            w.gap = true;
            held = false;
        } else if (kind == QLatin1Char('r') || kind == QLatin1Char('a')) {
            held = kind == QLatin1Char('a');
            for (std::uint32_t t = 0; t < args[0].toUInt(); t += w.step)
                w.poll(REST + int(t / w.step % 3) - 1, held);  // a little noise
            held = false;
        } else {
            const int peak = args[0].toInt();
            const std::uint32_t length = args[1].toUInt();
            // Up and down in a triangle, as a person walks through the beam.
            for (std::uint32_t t = 0; t <= length; t += w.step) {
                const double rise = 1.0 - std::abs(2.0 * t / length - 1.0);
                const int field = REST + int((peak - REST) * rise);
                held = held || (kind == QLatin1Char('c') && field > porogInPole(THRESHOLD));
                w.poll(field, held);
            }
        }
    }
    return w;
}

WalkTest run(const QString& script, double margin = WalkTest::DEFAULT_MARGIN)
{
    WalkTest test;
    test.setMargin(margin);
    test.start(0);
    for (const SessionSample& s : walkOf(script).samples)
        test.take(s);
    test.stop(1u << 30);
    return test;
}

QString detectedPattern(const WalkTest& t)
{
    QString p;
    for (const WalkCrossing& c : t.crossings())
        p += c.detected() ? QLatin1Char('+') : QLatin1Char('-');
    return p;
}
}  // namespace

class tst_WalkTest : public QObject {
    Q_OBJECT
private slots:
    void crossings_data();
    void crossings();
    void thresholdAdvice_data();
    void thresholdAdvice();
    void sessionKeepsItsWalkTest();
    void requiredPlaces_data();
    void requiredPlaces();
    void noiseWatch();
};

void tst_WalkTest::crossings_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("detected");  // one mark per crossing: + alarm, - none
    QTest::addColumn<QList<int>>("peaks");
    QTest::addColumn<bool>("passed");

    QTest::newRow("nobody crosses") << "r6000" << "" << QList<int>{} << false;
    QTest::newRow("one clear crossing") << "r3000 c120:1000 r2000" << "+" << QList<int>{120} << true;
    // Under the threshold the unit cannot answer: the crossing still counts, as a miss.
    QTest::newRow("under the threshold")
        << "r3000 c120:1000 r2000 m60:1000 r2000" << "+-" << QList<int>{120, 60} << false;
    QTest::newRow("over the threshold, the unit silent (a dip)")
        << "r3000 m110:1000 r2000" << "-" << QList<int>{110} << false;
    // Detected, but by 0.05 V over 1.5 V: less than the 10 % asked for.
    QTest::newRow("detected without the margin") << "r3000 c80:1000 r2000" << "+" << QList<int>{80} << false;
    // Two steps of one person: the field falls back for a moment and rises again.
    QTest::newRow("a dip between steps is one crossing")
        << "r3000 c110:600 r200 c115:600 r2000" << "+" << QList<int>{115} << true;
    // The alarm still held from the crossing before says nothing of the next one.
    QTest::newRow("a held alarm is not a detection")
        << "r3000 c120:800 a1000 m60:600 r2000" << "+-" << QList<int>{120, 60} << false;
    QTest::newRow("a lost link ends a crossing")
        << "r3000 c120:600 g c120:600 r2000" << "++" << QList<int>{120, 120} << true;
    // Hundreds of polls a second: the long slope up to the rise is the walker nearing, and
    // taken for rest it would lift the rest level ahead of the crossing for good.
    QTest::newRow("a fast line's slow rise") << "p2 r3000 c120:8000 r2000" << "+" << QList<int>{120} << true;
    // Before the rest level is known nothing counts: someone may stand in the zone.
    QTest::newRow("no crossing before the rest is learnt") << "r500 c120:800 r1000" << "" << QList<int>{} << false;
}

void tst_WalkTest::crossings()
{
    QFETCH(QString, script);
    QFETCH(QString, detected);
    QFETCH(QList<int>, peaks);
    QFETCH(bool, passed);

    const WalkTest t = run(script);
    QCOMPARE(detectedPattern(t), detected);
    QList<int> seen;
    for (const WalkCrossing& c : t.crossings()) {
        seen << c.peak;
        QVERIFY(c.ended);
        QVERIFY(c.startMs < c.peakMs && c.peakMs <= c.endMs);
        if (c.detected() && c.overMs != WalkCrossing::NONE)
            QVERIFY(c.alarmDelayMs().has_value());
    }
    QCOMPARE(seen, peaks);
    QCOMPARE(t.verdict().passed(), passed);
    // The rest level is the field between crossings, not the slopes into them.
    const RestLevel rest = t.rest();
    if (!t.crossings().empty())
        QVERIFY2(rest.median == REST && rest.lowest >= REST - 1 && rest.highest <= REST + 1,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(rest.median).arg(rest.lowest).arg(rest.highest)));
}

void tst_WalkTest::thresholdAdvice_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("possible");
    QTest::addColumn<double>("highest");  // volts
    QTest::addColumn<double>("lowest");

    // The weakest crossing, 100 (1.95 V), clears 1.7 V by 10 %, 1.8 V by less.
    QTest::newRow("room between rest and crossings") << "r3000 c120:800 r2000 c100:800 r2000" << true << 1.7 << 1.0;
    // 100 without an alarm is over the threshold: a lower threshold would not have caught it,
    // so the advice is set by the crossings a threshold answers for.
    QTest::newRow("a crossing the unit ignored does not bound it") << "r3000 c120:800 r2000 m100:800 r2000" << true
                                                                   << 2.1 << 1.0;
    // 40 is 0.78 V: no threshold of 1.0 V or more lets it through.
    QTest::newRow("a crossing too weak for any threshold") << "r3000 c120:800 r2000 m40:800 r2000" << false << 0.0
                                                           << 1.0;
    QTest::newRow("the strongest crossings allow the top") << "r3000 c150:800 r2000" << true << 2.5 << 1.0;
}

void tst_WalkTest::thresholdAdvice()
{
    QFETCH(QString, script);
    QFETCH(bool, possible);
    QFETCH(double, highest);
    QFETCH(double, lowest);

    const ThresholdAdvice a = run(script).advice();
    QCOMPARE(a.possible, possible);
    if (possible)
        QCOMPARE(porogVolts(a.highest), highest);
    QCOMPARE(porogVolts(a.lowest), lowest);
}

void tst_WalkTest::sessionKeepsItsWalkTest()
{
    // The record feeds its walk test while it runs, and the session's end stops it.
    SessionRecord record;
    record.walk().start(0);
    for (const SessionSample& s : walkOf(QStringLiteral("r3000 m90:800 r1000 c120:800")).samples)
        record.add(s);
    record.end();
    QVERIFY(!record.walk().running());
    QCOMPARE(detectedPattern(record.walk()), QStringLiteral("-+"));
    // The last crossing was still under way when the session ended: it ends with it.
    QVERIFY(record.walk().crossings().back().ended);
}

void tst_WalkTest::requiredPlaces_data()
{
    QTest::addColumn<QVector<WalkPlace>>("checklist");
    QTest::addColumn<QStringList>("crossedAt");  // one clear crossing at each
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<bool>("passed");

    const QVector<WalkPlace> field = defaultPlaces();
    QStringList everyRequired;
    for (const WalkPlace& p : field)
        if (p.required)
            everyRequired << placeLabel(p);
    const QString middle = QStringLiteral("Середина участка, в рост");
    const QString receiver = QStringLiteral("У приёмника (15–20 м), в рост");
    const QString crawl = QStringLiteral("Середина участка, ползком");
    QStringList allButReceiver = everyRequired;
    allButReceiver.removeAll(receiver);
    QVector<WalkPlace> crawlRequired = field;
    crawlRequired.last().required = true;

    QTest::newRow("every required place crossed") << field << everyRequired << QStringList{} << true;
    QTest::newRow("one required place missing") << field << allButReceiver << QStringList{receiver} << false;
    QTest::newRow("twice at one place does not make up for another")
        << field << (allButReceiver << middle) << QStringList{receiver} << false;
    QTest::newRow("a crawl the site does not call for may be left") << field << everyRequired << QStringList{} << true;
    QTest::newRow("a crawl the site calls for") << crawlRequired << everyRequired << QStringList{crawl} << false;
    QTest::newRow("the place as typed, in other case and spacing")
        << QVector<WalkPlace>{field[0]} << QStringList{QStringLiteral("  середина   участка,  В РОСТ ")}
        << QStringList{} << true;
    QTest::newRow("a place off the checklist is a crossing, not a place")
        << QVector<WalkPlace>{field[0], field[3]} << QStringList{QStringLiteral("Калитка"), middle}
        << QStringList{receiver} << false;
    QTest::newRow("no checklist: any crossing will do")
        << QVector<WalkPlace>{} << QStringList{QStringLiteral("Калитка")} << QStringList{} << true;
    QTest::newRow("every place crossed, one without an alarm")
        << QVector<WalkPlace>{field[0]} << QStringList{QStringLiteral("!") + middle} << QStringList{} << false;
}

void tst_WalkTest::requiredPlaces()
{
    QFETCH(QVector<WalkPlace>, checklist);
    QFETCH(QStringList, crossedAt);
    QFETCH(QStringList, missing);
    QFETCH(bool, passed);

    WalkTest t;
    t.setPlaces(checklist);
    t.start(0);
    // The places one after another, as the installer picks each before crossing there; a
    // place marked "!" is crossed without the unit's alarm.
    std::uint32_t ms = 0;
    const auto feed = [&](const QString& script) {
        const Walk w = walkOf(script, ms);
        for (const SessionSample& s : w.samples)
            t.take(s);
        ms = w.ms;
    };
    feed(QStringLiteral("r3000"));
    for (const QString& at : crossedAt) {
        const bool silent = at.startsWith(QLatin1Char('!'));
        t.setPlace(silent ? at.mid(1) : at);
        feed(silent ? QStringLiteral("m120:800 r2000") : QStringLiteral("c120:800 r2000"));
    }
    t.stop(1u << 30);
    QCOMPARE(t.crossings().size(), std::size_t(crossedAt.size()));
    const WalkVerdict v = t.verdict();
    QCOMPARE(v.missing, missing);
    QCOMPARE(v.passed(), passed);
}

void tst_WalkTest::noiseWatch()
{
    // Two minutes of a quiet field with a gust at 1.17 V that the unit alarmed on, and an
    // alarm still held from before the watch began, which the watch does not count.
    WalkTest t;
    Walk w;
    for (int i = 0; i < 10; ++i)
        w.poll(REST, true);
    const std::uint32_t begin = w.ms;
    t.noise().start(begin, NoiseWatch::DEFAULT_MS);
    for (int i = 0; i < 20; ++i)
        w.poll(REST, true);
    for (int i = 0; i < 1000; ++i)
        w.poll(REST + (i % 2), false);
    for (int field : {40, 60, 40})
        w.poll(field, true);
    while (w.ms < begin + NoiseWatch::DEFAULT_MS + 5000)
        w.poll(REST, false);
    for (const SessionSample& s : w.samples)
        t.take(s);
    QVERIFY(!t.noise().running());
    const auto f = t.noise().figures();
    QVERIFY(f);
    QCOMPARE(f->durationMs, int(NoiseWatch::DEFAULT_MS));
    QCOMPARE(f->median, REST);
    QCOMPARE(f->lowest, REST);
    QCOMPARE(f->highest, REST + 1);
    QCOMPARE(f->peak, 60);
    QCOMPARE(f->falseAlarms, 1);

    // The walk after it: a crossing of 100 (1.95 V) would allow 1.0 V with a quiet rest level,
    // but the gust's 1.17 V needs 1.3 V under it with the 10 % margin.
    t.start(w.ms);
    Walk walk = walkOf(QStringLiteral("r3000 c100:800 r2000"));
    for (SessionSample s : walk.samples) {
        s.ms += w.ms;
        t.take(s);
    }
    const ThresholdAdvice a = t.advice();
    QVERIFY(a.possible);
    QCOMPARE(porogVolts(a.lowest), 1.3);
    QCOMPARE(porogVolts(a.highest), 1.7);
}

QTEST_GUILESS_MAIN(tst_WalkTest)
#include "tst_walktest.moc"
