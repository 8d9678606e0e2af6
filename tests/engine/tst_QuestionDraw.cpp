// The question draw: which kana it may give, the repeat pass, the mistake picks and the sources.
#include "engine/KanaCatalogue.h"
#include "engine/QuestionDraw.h"
#include "engine/QuizState.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace sorami;

namespace {

using History = std::array<std::int32_t, RecentCount>;

// What a scripted source was asked, shared with the test after the draw owns the source.
struct SourceLog {
    // Counts Reseed calls. The draw reseeds once per pass, so this is also the number of passes it
    // took.
    int Reseeds = 0;
    // The lo and hi of each Uniform call, in call order.
    std::vector<std::pair<std::int32_t, std::int32_t>> Ranges;
    // Numbers still to be handed out. An empty script after a draw shows that each of them was
    // used.
    std::deque<std::int32_t> Script;
};

// Hands out the numbers of its script in order, one per Uniform call.
class ScriptedSource final : public RandomSource {
public:
    explicit ScriptedSource(std::shared_ptr<SourceLog> log) : m_log(std::move(log)) {}

    // Only counts. The script goes on where it was, so a test can list the numbers of several
    // passes in a row.
    void Reseed() override { ++m_log->Reseeds; }

    // Returns the scripted number without holding it against lo and hi, so a test has to pick
    // numbers that fit the range it means to imitate.
    std::int32_t Uniform(std::int32_t lo, std::int32_t hi) override
    {
        // Logged before the script is looked at, so even the call that runs dry leaves its range
        // behind.
        m_log->Ranges.emplace_back(lo, hi);
        if (m_log->Script.empty()) {
            // A test that runs out of numbers has a draw looping where it should not.
            QTest::qFail("scripted source ran dry", __FILE__, __LINE__);
            // qFail only records the failure and returns. The exception is what gets out of the
            // draw's loop, and it also keeps front from being called on an empty deque.
            throw std::logic_error("scripted source ran dry");
        }
        const std::int32_t value = m_log->Script.front();
        m_log->Script.pop_front();
        return value;
    }

private:
    std::shared_ptr<SourceLog> m_log;
};

// A quiz state, a draw working on it and the log of its source. Draw is declared last and so
// destroyed first, while the state it works on still exists.
struct Rig {
    std::unique_ptr<QuizState> State = std::make_unique<QuizState>();
    std::shared_ptr<SourceLog> Log = std::make_shared<SourceLog>();
    std::unique_ptr<QuestionDraw> Draw;

    // Hint and mistaken-first are off unless asked for, so by default a draw depends on the script
    // choice, the history and the given numbers alone.
    explicit Rig(const std::string& script, bool hint = false, bool mistakenFirst = false)
    {
        QuizSettings settings;
        settings.ScriptChoice = script;
        settings.QuestionCount = 10;
        settings.HintEnabled = hint;
        settings.MistakenFirst = mistakenFirst;
        settings.PlayerName = "Test";
        State->BeginQuiz(settings);
        // The draw takes ownership of the source. The shared log is the one way left to see what
        // the source was asked.
        Draw = std::make_unique<QuestionDraw>(*State, std::make_unique<ScriptedSource>(Log));
    }

    // Runs one draw with one number per expected pass. Script and log are reset first, so
    // leftovers of an earlier draw are dropped and the counts afterwards belong to this draw
    // alone. State is kept, so history and mistakes build up over several calls.
    Question DrawWith(const std::vector<std::int32_t>& numbers)
    {
        Log->Script.assign(numbers.begin(), numbers.end());
        Log->Reseeds = 0;
        Log->Ranges.clear();
        return Draw->DrawQuestion();
    }
};

// Settings for the tests that build their own state instead of a Rig. Here the hint is on by
// default and a quiz has 25 questions.
QuizSettings Settings(const std::string& script, bool mistakenFirst, bool hint = true,
                      const std::string& name = "Player")
{
    QuizSettings settings;
    settings.ScriptChoice = script;
    settings.QuestionCount = 25;
    settings.HintEnabled = hint;
    settings.MistakenFirst = mistakenFirst;
    settings.PlayerName = name;
    return settings;
}

} // namespace

Q_DECLARE_METATYPE(History)
Q_DECLARE_METATYPE(sorami::HintBadge)

class TestQuestionDraw final : public QObject {
    Q_OBJECT

private slots:
    void rangeOfScriptChoice_data();
    void rangeOfScriptChoice();
    void rangeEnds_data();
    void rangeEnds();
    void firstDrawOfTheRun();
    void repeatPass();
    void historyShiftsOncePerDraw();
    void mistakePicks_data();
    void mistakePicks();
    void mistakePickedEveryPass();
    void pickedMistakeBecomesRecent();
    void mistakenFirstOffIgnoresList();
    void badges_data();
    void badges();
    void clockSourceStaysInRange_data();
    void clockSourceStaysInRange();
    void clockDrawCoversEveryKana_data();
    void clockDrawCoversEveryKana();
    void sixInARowAcrossQuizzes_data();
    void sixInARowAcrossQuizzes();
    void seededSourceReplays();
};

// Hiragana is the upper block and katakana the lower one, so "both" is a single unbroken range
// from 1 to 142.
void TestQuestionDraw::rangeOfScriptChoice_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");

    QTest::newRow("hiragana") << QByteArray("1") << 72 << 142;
    QTest::newRow("katakana") << QByteArray("2") << 1 << 71;
    QTest::newRow("both") << QByteArray("3") << 1 << 142;
    // Before any quiz, or with anything unexpected, both scripts are drawn.
    QTest::newRow("empty") << QByteArray() << 1 << 142;
    QTest::newRow("other text") << QByteArray("4") << 1 << 142;
}

void TestQuestionDraw::rangeOfScriptChoice()
{
    QFETCH(QByteArray, script);
    QFETCH(int, lo);
    QFETCH(int, hi);

    Rig rig(script.toStdString());
    // lo + 3 lies inside each of the ranges, for example 75 for hiragana, and is not in the fresh
    // history. One number is therefore enough, and a second pass would run the script dry.
    const Question question = rig.DrawWith({lo + 3});
    QCOMPARE(rig.Log->Reseeds, 1);
    QCOMPARE(rig.Log->Ranges.size(), std::size_t{1});
    // The draw has to ask for exactly the chosen range. Asking for a wider one and throwing away
    // misfits would fail here.
    QCOMPARE(rig.Log->Ranges.front().first, lo);
    QCOMPARE(rig.Log->Ranges.front().second, hi);
    QCOMPARE(question.Index, lo + 3);
}

// Both ends belong to the range: the first and last kana of each script must be drawable, not just
// those between.
void TestQuestionDraw::rangeEnds_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("picture");

    QTest::newRow("hiragana low end") << QByteArray("1") << 72 << QByteArray("A");
    QTest::newRow("hiragana high end") << QByteArray("1") << 142 << QByteArray("ZU");
    QTest::newRow("katakana low end") << QByteArray("2") << 1 << QByteArray("0A");
    QTest::newRow("katakana high end") << QByteArray("2") << 71 << QByteArray("0ZU");
    QTest::newRow("both low end") << QByteArray("3") << 1 << QByteArray("0A");
    QTest::newRow("both high end") << QByteArray("3") << 142 << QByteArray("ZU");
    QTest::newRow("both middle") << QByteArray("3") << 100 << QByteArray("KA");
}

void TestQuestionDraw::rangeEnds()
{
    QFETCH(QByteArray, script);
    QFETCH(int, index);
    QFETCH(QByteArray, picture);

    Rig rig(script.toStdString());
    const Question question = rig.DrawWith({index});
    QCOMPARE(question.Index, index);
    QCOMPARE(QByteArray::fromStdString(question.PictureName), picture);
    // The state has to follow the question, because a later verdict is booked on CurrentIndex.
    QCOMPARE(rig.State->CurrentIndex, index);
}

void TestQuestionDraw::firstDrawOfTheRun()
{
    // The start values of the history are no kana, so nothing is excluded yet.
    Rig rig("3");
    QCOMPARE(rig.DrawWith({1}).Index, 1);
    // The fresh history is 600, 500, 200, 300, 400. One draw puts 1 in front and pushes 400 out at
    // the end.
    QCOMPARE(rig.State->RecentIndices, (History{1, 600, 500, 200, 300}));
    // 1 was just asked, so the first pass is refused and the second number stands. That makes two
    // reseeds for one question.
    QCOMPARE(rig.DrawWith({1, 2}).Index, 2);
    QCOMPARE(rig.Log->Reseeds, 2);
    QCOMPARE(rig.State->RecentIndices, (History{2, 1, 600, 500, 200}));
}

void TestQuestionDraw::repeatPass()
{
    Rig rig("3");
    rig.State->RecentIndices = {10, 20, 30, 40, 50};
    rig.State->CurrentIndex = 10;

    // 30, 50 and 10 stand in the third, last and first slot of the history, so each is refused
    // wherever it stands. 77 is the first number that is new.
    const Question question = rig.DrawWith({30, 50, 10, 77});
    QCOMPARE(question.Index, 77);
    QCOMPARE(rig.State->CurrentIndex, 77);
    // Refused numbers leave no trace: the history moves by one place only, and 50 drops out.
    QCOMPARE(rig.State->RecentIndices, (History{77, 10, 20, 30, 40}));
    // Every pass starts with its own reseed.
    QCOMPARE(rig.Log->Reseeds, 4);
    QCOMPARE(rig.Log->Ranges.size(), std::size_t{4});
    QVERIFY(rig.Log->Script.empty());
}

void TestQuestionDraw::historyShiftsOncePerDraw()
{
    Rig rig("2");
    // Each inner list is one draw. In the sixth, 5 is still in the oldest slot and gives way to
    // 10. That draw pushes 5 out, so the seventh may ask it again.
    const std::vector<std::vector<std::int32_t>> draws{{5},       {6},     {5, 7}, {8},
                                                       {5, 6, 9}, {5, 10}, {5},    {9, 71}};
    const int expected[] = {5, 6, 7, 8, 9, 10, 5, 71};
    // A model of the history kept beside the real one, starting from the same values that a fresh
    // state holds.
    History history{600, 500, 200, 300, 400};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Question question = rig.DrawWith(draws[i]);
        QCOMPARE(question.Index, expected[i]);
        // Moves each value one place back, starting from the end. The ranges overlap, so copying
        // from the front would spread the first value over the whole array.
        std::move_backward(history.begin(), history.end() - 1, history.end());
        history.front() = expected[i];
        QCOMPARE(rig.State->RecentIndices, history);
    }
    QCOMPARE(rig.State->RecentIndices, (History{71, 5, 10, 9, 8}));
}

// The list takes over only with at least five entries, and then the first entry that is not recent
// wins. Otherwise the scripted number stands.
void TestQuestionDraw::mistakePicks_data()
{
    QTest::addColumn<QList<int>>("entries"); // slot 1 onwards
    QTest::addColumn<int>("expected");

    // The history holds 10, 20, 30, 40, 50; the scripted number is 60.
    QTest::newRow("empty list: random") << QList<int>{} << 60;
    // None of these four is recent, yet 60 is expected: it is the number of entries that keeps the
    // list out.
    QTest::newRow("four entries: random") << QList<int>{1, 2, 3, 4} << 60;
    QTest::newRow("five recent entries: random") << QList<int>{10, 20, 30, 40, 50} << 60;
    // 20 is recent and passed over, so 88 is taken. 3 would do as well but stands later.
    QTest::newRow("slot 1 recent, slot 2 not") << QList<int>{20, 88, 3, 4, 5} << 88;
    QTest::newRow("only slot 5 not recent") << QList<int>{50, 40, 30, 20, 131} << 131;
    // Entries are counted, not distinct kana, so one kana missed five times is enough.
    QTest::newRow("same kana five times") << QList<int>{2, 2, 2, 2, 2} << 2;
}

void TestQuestionDraw::mistakePicks()
{
    QFETCH(QList<int>, entries);
    QFETCH(int, expected);

    Rig rig("3", false, true);
    for (const int entry : entries)
        rig.State->AddMistake(entry);
    // Set by hand after the mistakes, so the expected picks do not depend on how a history came
    // about.
    rig.State->RecentIndices = {10, 20, 30, 40, 50};
    const auto before = rig.State->MistakeList;

    // 60 is not recent, so one number is enough whether the list or the random number wins.
    const Question question = rig.DrawWith({60});
    QCOMPARE(question.Index, expected);
    QCOMPARE(rig.State->CurrentIndex, expected);
    QCOMPARE(rig.State->RecentIndices, (History{expected, 10, 20, 30, 40}));
    // A draw never changes the list; only the verdict does.
    QVERIFY(rig.State->MistakeList == before);
}

void TestQuestionDraw::mistakePickedEveryPass()
{
    // All five entries recent: the first pass lands on a recent number too, so
    // the second pass asks the list again, and now the history has not moved,
    // so the answer is still none and the second number stands.
    Rig rig("1", false, true);
    // Exactly five entries, all put into the history below, so the list is long enough but has
    // nothing to offer.
    for (const int entry : {80, 81, 82, 83, 84})
        rig.State->AddMistake(entry);
    rig.State->RecentIndices = {80, 81, 82, 83, 84};
    // 82 is recent and fails the first pass; 90 is new and ends the second.
    const Question question = rig.DrawWith({82, 90});
    QCOMPARE(question.Index, 90);
    QCOMPARE(rig.Log->Reseeds, 2);

    // A recent first number is replaced by the list's kana in the same pass.
    rig.State->AddMistake(7);
    rig.State->RecentIndices = {80, 81, 82, 83, 84};
    const Question fromList = rig.DrawWith({81});
    QCOMPARE(fromList.Index, 7);
    QCOMPARE(rig.Log->Reseeds, 1);
}

void TestQuestionDraw::pickedMistakeBecomesRecent()
{
    Rig rig("1", false, true);
    // 100 answered wrongly twice, so it stands in two slots.
    for (const int entry : {100, 100, 101, 102, 103})
        rig.State->AddMistake(entry);

    QCOMPARE(rig.DrawWith({72}).Index, 100);
    // Books the kana just drawn, so it has to come before the next draw. The list then holds 100,
    // 100, 101, 102, 103, 100, and all three slots of 100 must be skipped while it is recent.
    rig.State->RecordMistake(); // wrong again: a third slot
    QCOMPARE(rig.DrawWith({72}).Index, 101);
    QCOMPARE(rig.DrawWith({72}).Index, 102);
    QCOMPARE(rig.DrawWith({72}).Index, 103);
    // Every entry is now recent: the draw is random.
    QCOMPARE(rig.DrawWith({72}).Index, 72);
    // The history is now 72, 103, 102, 101, 100. 100 sits in the oldest slot and is blocked for
    // this one last draw.
    QCOMPARE(rig.DrawWith({73}).Index, 73);
    // Six draws on, 100 has left the history and is asked again.
    QCOMPARE(rig.DrawWith({74}).Index, 100);
}

void TestQuestionDraw::mistakenFirstOffIgnoresList()
{
    Rig rig("3", false, false);
    // Fills each slot with a kana that is never recent here, so the list would win every draw if
    // the setting were not respected.
    for (int slot = 0; slot < MistakeSlotCount; ++slot)
        rig.State->AddMistake(5);
    // No number comes twice, so each draw needs a single pass. The reseed count stays at 1 because
    // DrawWith clears it.
    for (const int number : {1, 9, 142, 77, 13, 60}) {
        const Question question = rig.DrawWith({number});
        QCOMPARE(question.Index, number);
        QCOMPARE(rig.Log->Reseeds, 1);
    }
}

// The badge goes by the script of the kana drawn, not by the script chosen for the quiz. The two
// can differ only when a mistake from the other script is picked.
void TestQuestionDraw::badges_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("hint");
    QTest::addColumn<bool>("mistakenFirst");
    QTest::addColumn<int>("mistake"); // 0: none; else five entries of this kana
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("index");
    QTest::addColumn<HintBadge>("badge");

    QTest::newRow("hiragana, hint") << QByteArray("1") << true << false << 0 << 100 << 100
                                    << HintBadge::Hiragana;
    QTest::newRow("katakana, hint") << QByteArray("2") << true << false << 0 << 29 << 29
                                    << HintBadge::Katakana;
    QTest::newRow("both, katakana end")
        << QByteArray("3") << true << false << 0 << 71 << 71 << HintBadge::Katakana;
    QTest::newRow("both, hiragana start")
        << QByteArray("3") << true << false << 0 << 72 << 72 << HintBadge::Hiragana;
    QTest::newRow("hiragana, no hint")
        << QByteArray("1") << false << false << 0 << 100 << 100 << HintBadge::None;
    QTest::newRow("katakana, no hint") << QByteArray("2") << false << false << 0 << 1 << 1 << HintBadge::None;
    // 29 is the katakana KA. The scripted 100 would be its hiragana twin, so both the index and
    // the badge tell which of them was asked.
    QTest::newRow("katakana mistake in hiragana quiz")
        << QByteArray("1") << true << true << 29 << 100 << 29 << HintBadge::Katakana;
    QTest::newRow("hiragana mistake in katakana quiz")
        << QByteArray("2") << true << true << 142 << 5 << 142 << HintBadge::Hiragana;
    QTest::newRow("katakana mistake, no hint")
        << QByteArray("1") << false << true << 29 << 100 << 29 << HintBadge::None;
}

void TestQuestionDraw::badges()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, hint);
    QFETCH(bool, mistakenFirst);
    QFETCH(int, mistake);
    QFETCH(int, number);
    QFETCH(int, index);
    QFETCH(HintBadge, badge);

    Rig rig(script.toStdString(), hint, mistakenFirst);
    if (mistake != 0) {
        // RecentCount is five, the number of entries the list needs before it is used; with fewer,
        // the scripted number would stand.
        for (int entry = 0; entry < RecentCount; ++entry)
            rig.State->AddMistake(mistake);
    }
    const Question question = rig.DrawWith({number});
    QCOMPARE(question.Index, index);
    QCOMPARE(question.Badge, badge);
    QCOMPARE(QByteArray::fromStdString(question.PictureName), QByteArray::fromStdString(PictureName(index)));
}

void TestQuestionDraw::clockSourceStaysInRange_data()
{
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");

    QTest::newRow("hiragana") << 72 << 142;
    QTest::newRow("katakana") << 1 << 71;
    QTest::newRow("both") << 1 << 142;
    QTest::newRow("single value") << 9 << 9;
    QTest::newRow("two values") << 0 << 1;
    // This range holds 2 to the power of 32 values, one more than an unsigned 32-bit number can
    // express, so a span worked out in 32 bits would wrap to zero.
    QTest::newRow("whole int32") << std::numeric_limits<int>::min() << std::numeric_limits<int>::max();
    QTest::newRow("negative") << -50 << -40;
}

void TestQuestionDraw::clockSourceStaysInRange()
{
    QFETCH(int, lo);
    QFETCH(int, hi);

    ClockRandomSource source;
    // The two start crossed over, low at the top and high at the bottom, so the first value sets
    // both.
    std::int32_t seenLow = hi;
    std::int32_t seenHigh = lo;
    // Enough draws to meet both ends: the widest small range has 142 values, so each is expected
    // about 140 times.
    for (int draw = 0; draw < 20000; ++draw) {
        // Reseeding between some draws but not others covers values right after a reseed as well
        // as those further along the sequence.
        if (draw % 7 == 0)
            source.Reseed();
        const std::int32_t value = source.Uniform(lo, hi);
        QVERIFY(value >= lo && value <= hi);
        seenLow = std::min(seenLow, value);
        seenHigh = std::max(seenHigh, value);
    }
    // Widened before subtracting, as the difference for the whole range is 4294967295 and would
    // overflow an int. Small ranges must reach both ends exactly, which 20000 draws cannot promise
    // for the full one.
    if (static_cast<std::int64_t>(hi) - lo < 1000) {
        QCOMPARE(seenLow, lo);
        QCOMPARE(seenHigh, hi);
    } else {
        // Over the whole 32-bit range both halves must turn up.
        QVERIFY(seenLow < 0);
        QVERIFY(seenHigh > 0);
    }
}

void TestQuestionDraw::clockDrawCoversEveryKana_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");

    QTest::newRow("hiragana") << QByteArray("1") << 72 << 142;
    QTest::newRow("katakana") << QByteArray("2") << 1 << 71;
    QTest::newRow("both") << QByteArray("3") << 1 << 142;
}

void TestQuestionDraw::clockDrawCoversEveryKana()
{
    QFETCH(QByteArray, script);
    QFETCH(int, lo);
    QFETCH(int, hi);

    QuizState state;
    state.BeginQuiz(Settings(script.toStdString(), false));
    // No source is passed, so this exercises the one the draw makes for itself. The scripted tests
    // never touch it.
    QuestionDraw draw(state);
    // One counter per index up to hi, so a kana's index is its position. Positions below lo stay
    // unused.
    std::vector<int> seen(static_cast<std::size_t>(hi + 1), 0);
    // Scales with the range: 28400 draws for one script and 56800 for both, which keeps the
    // expected count per kana the same.
    const int draws = 400 * (hi - lo + 1);
    for (int i = 0; i < draws; ++i) {
        const Question question = draw.DrawQuestion();
        QVERIFY(question.Index >= lo && question.Index <= hi);
        ++seen[static_cast<std::size_t>(question.Index)];
    }
    // Each kana should come up about 400 times; a source biased towards part
    // of the range, or one stuck repeating, falls far outside these bounds.
    for (int index = lo; index <= hi; ++index) {
        const int count = seen[static_cast<std::size_t>(index)];
        // With about 400 expected, chance alone strays by roughly 20, so a limit 150 away is more
        // than seven times that and a fair source practically never fails.
        if (count < 250 || count > 550)
            QFAIL(qPrintable(QStringLiteral("kana %1 drawn %2 times").arg(index).arg(count)));
    }
}

void TestQuestionDraw::sixInARowAcrossQuizzes_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("mistakenFirst");

    for (const char* script : {"1", "2", "3"}) {
        QTest::addRow("script %s, random", script) << QByteArray(script) << false;
        QTest::addRow("script %s, mistaken first", script) << QByteArray(script) << true;
    }
}

// With five recent kana barred from each draw, any six in a row must be different, whether they
// come from the list or at random.
void TestQuestionDraw::sixInARowAcrossQuizzes()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, mistakenFirst);

    auto state = std::make_unique<QuizState>();
    QuestionDraw draw(*state);
    // Declared outside the quiz loop so the window spans the border between quizzes. The history
    // therefore has to survive both EndQuiz and BeginQuiz.
    std::deque<int> lastSix;
    for (int quiz = 0; quiz < 40; ++quiz) {
        state->BeginQuiz(Settings(script.toStdString(), mistakenFirst));
        while (!state->IsFinished()) {
            const Question question = draw.DrawQuestion();
            lastSix.push_back(question.Index);
            if (lastSix.size() > 6)
                lastSix.pop_front();
            const QSet<int> distinct(lastSix.begin(), lastSix.end());
            // A set drops duplicates, so equal sizes mean no repeat. It is compared with the
            // current length, not with six, because the first five draws have not filled the
            // window yet.
            QCOMPARE(distinct.size(), static_cast<qsizetype>(lastSix.size()));
            // Every third kana answered wrongly keeps the list busy.
            if (question.Index % 3 == 0)
                state->RecordMistake();
            else
                state->RecordCorrect();
        }
        state->EndQuiz();
    }
}

// A seeded source gives one sequence, the same for the same seed whatever the reseeds, so a
// seeded soak replays the kana too; another seed gives another sequence.
void TestQuestionDraw::seededSourceReplays()
{
    // Each call builds a new state, draw and source. Nothing carries over between runs, so the
    // seed is the only thing that can make two runs differ.
    const auto quiz = [](std::uint64_t seed) {
        sorami::QuizState state;
        sorami::QuizSettings settings;
        settings.ScriptChoice = "3";
        settings.QuestionCount = 40;
        state.BeginQuiz(settings);
        // The draw reseeds on each pass as usual. Were the seeded source to take fresh entropy
        // then, two runs with the same seed would drift apart.
        sorami::QuestionDraw draw(state, std::make_unique<sorami::SeededRandomSource>(seed));
        std::vector<std::int32_t> kana;
        for (int i = 0; i < 40; ++i)
            kana.push_back(draw.DrawQuestion().Index);
        return kana;
    };
    const std::vector<std::int32_t> first = quiz(7);
    // The whole list of 40 is compared, so the repeats refused along the way must match as well.
    QCOMPARE(quiz(7), first);
    // One differing kana among the 40 is enough.
    QVERIFY(quiz(8) != first);
    for (const std::int32_t index : first)
        QVERIFY(index >= sorami::KatakanaFirst && index <= sorami::HiraganaLast);
}

QTEST_APPLESS_MAIN(TestQuestionDraw)
#include "tst_QuestionDraw.moc"
