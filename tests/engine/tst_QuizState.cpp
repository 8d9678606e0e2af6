// The quiz state: beginning a quiz, the player's name, verdicts, the mistake list, progress and results.
#include "engine/QuizState.h"

#include "engine/KanaCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

using namespace sorami;

namespace {

using Slots = std::array<std::string, MistakeSlotCount>;
using History = std::array<std::int32_t, RecentCount>;

QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(text); }

// By default the mistake list is in use, so tests of the list need to give only a name. Tests that
// only count answers pass false to keep the list out of play.
QuizSettings Settings(const std::string& name, double count = 10, bool mistakenFirst = true,
                      const std::string& script = "3", bool hint = false)
{
    QuizSettings settings;
    settings.ScriptChoice = script;
    settings.QuestionCount = count;
    settings.HintEnabled = hint;
    settings.MistakenFirst = mistakenFirst;
    settings.PlayerName = name;
    return settings;
}

// Counts instead of stopping at the first empty slot, because a removed kana leaves a gap with
// filled slots after it.
int FilledSlots(const QuizState& state)
{
    return static_cast<int>(std::count_if(state.MistakeList.begin(), state.MistakeList.end(),
                                          [](const std::string& slot) { return !slot.empty(); }));
}

// Slot texts as a list that ends at the last non-empty slot, for readable failures.
QList<QByteArray> UsedSlots(const QuizState& state)
{
    // Gaps before the last entry are kept, so a comparison also checks positions: slots "", "90",
    // "" and on give {"", "90"}.
    QList<QByteArray> used;
    // Stays at -1 when no slot is filled, so the second loop does not run and the result is an
    // empty list.
    int last = -1;
    for (int i = 0; i < MistakeSlotCount; ++i) {
        if (!state.MistakeList[static_cast<std::size_t>(i)].empty())
            last = i;
    }
    for (int i = 0; i <= last; ++i)
        used << Bytes(state.MistakeList[static_cast<std::size_t>(i)]);
    return used;
}

// The state is big (999 strings); keep it off the stack.
std::unique_ptr<QuizState> FreshState() { return std::make_unique<QuizState>(); }

} // namespace

// Lets a history serve as a column of test data, as the rows of pickMistake need.
Q_DECLARE_METATYPE(History)

class TestQuizState final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each slot as a test, except those ending in _data, which supply the rows for
    // the test of the same name. Each test makes its own state, so none depends on another having
    // run.
    void firstQuizStartsFromNothing();
    void beginQuizTakesSettings();
    void beginQuizKeepsHistoryAndAskedCount();
    void playerNames_data();
    void playerNames();
    void firstStartWithEmptyName();
    void verdicts_data();
    void verdicts();
    void slotTexts_data();
    void slotTexts();
    void duplicateMistakes();
    void freedSlotIsReused();
    void fullListDropsSilently();
    void removeAbsentKana();
    void clearMistakes();
    void pickMistake_data();
    void pickMistake();
    void progressAndFinish();
    void progressOfLongQuiz();
    void endAndReset();
    void resultTexts();
    void percent_data();
    void percent();
    void percentOfEveryLength();
};

void TestQuizState::firstQuizStartsFromNothing()
{
    const auto state = FreshState();
    // Nothing of a previous quiz exists yet: no kana is kept out of the first draw and
    // no mistake is waiting to be asked again.
    for (std::int32_t index = KatakanaFirst; index <= HiraganaLast; ++index)
        QVERIFY2(std::find(state->RecentIndices.begin(), state->RecentIndices.end(), index) ==
                     state->RecentIndices.end(),
                 QByteArray::number(index).constData());
    // Asked before any BeginQuiz, so this covers the state exactly as constructed.
    QVERIFY(!state->PickMistake().has_value());

    state->BeginQuiz(Settings("Aiko", 12));
    QCOMPARE(Bytes(state->ProgressText()), QByteArray("0/12"));
    QVERIFY(!state->IsFinished());
    QCOMPARE(FilledSlots(*state), 0);
    const QuizResult figures = state->ResultFigures();
    QCOMPARE(Bytes(figures.CorrectText), QByteArray("0"));
    QCOMPARE(Bytes(figures.WrongText), QByteArray("0"));
    // The percentage is taken of the quiz length, not of the answers given, so a quiz without
    // answers divides 0 by 12 and not by 0.
    QCOMPARE(Bytes(figures.PercentText), QByteArray("0%"));
}

void TestQuizState::beginQuizTakesSettings()
{
    const auto state = FreshState();
    state->BeginQuiz(Settings("Aiko", 25, true, "1", true));
    QCOMPARE(Bytes(state->ScriptChoice), QByteArray("1"));
    QCOMPARE(state->QuestionCount, 25.0);
    QVERIFY(state->HintEnabled);
    QVERIFY(state->MistakenFirst);
    QCOMPARE(Bytes(state->PlayerName), QByteArray("Aiko"));
    QCOMPARE(Bytes(state->LastPlayerName), QByteArray("Aiko"));

    // The verdict calls act on the current kana, so one has to be set first. One right and one
    // wrong answer give both counts a value that the next BeginQuiz must clear.
    state->CurrentIndex = 100;
    state->RecordCorrect();
    state->RecordMistake();
    state->EndQuiz();
    QCOMPARE(state->CorrectCount, 1.0);
    QCOMPARE(state->WrongCount, 1);

    // Every setting but the name differs from the first quiz, so a value left over from it would
    // show.
    state->BeginQuiz(Settings("Aiko", 66, false, "2", false));
    QCOMPARE(Bytes(state->ScriptChoice), QByteArray("2"));
    QCOMPARE(state->QuestionCount, 66.0);
    QVERIFY(!state->HintEnabled);
    QVERIFY(!state->MistakenFirst);
    QCOMPARE(state->CorrectCount, 0.0);
    QCOMPARE(state->WrongCount, 0);
    // EndQuiz brought this to zero, not the BeginQuiz just before.
    QCOMPARE(state->AskedCount, 0.0);
}

void TestQuizState::beginQuizKeepsHistoryAndAskedCount()
{
    const auto state = FreshState();
    state->CurrentIndex = 42;
    state->RecentIndices = {42, 7, 99, 130, 1};
    state->AskedCount = 3; // only ever non-zero mid-quiz; BeginQuiz leaves it alone
    // The name is new to the state, which empties the mistake list, yet the history of asked kana
    // has to stay. It keeps the first questions of one quiz from repeating the last of another.
    state->BeginQuiz(Settings("Ken"));
    QCOMPARE(state->CurrentIndex, 42);
    QCOMPARE(state->RecentIndices, (History{42, 7, 99, 130, 1}));
    QCOMPARE(state->AskedCount, 3.0);
}

void TestQuizState::playerNames_data()
{
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<bool>("kept");

    // Names are compared exactly as given, without trimming or folding case, and an empty name
    // counts as a name like any other.
    QTest::newRow("same name") << QByteArray("Yuki") << QByteArray("Yuki") << true;
    QTest::newRow("other name") << QByteArray("Yuki") << QByteArray("Hana") << false;
    QTest::newRow("letter case differs") << QByteArray("Yuki") << QByteArray("yuki") << false;
    QTest::newRow("trailing space differs") << QByteArray("Yuki") << QByteArray("Yuki ") << false;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
    QTest::newRow("empty then named") << QByteArray() << QByteArray("Yuki") << false;
    QTest::newRow("named then empty") << QByteArray("Yuki") << QByteArray() << false;
    QTest::newRow("fourteen characters")
        << QByteArray("Abcdefghijklmn") << QByteArray("Abcdefghijklmn") << true;
}

void TestQuizState::playerNames()
{
    QFETCH(QByteArray, previous);
    QFETCH(QByteArray, next);
    QFETCH(bool, kept);

    const auto state = FreshState();
    // The quiz is only 10 questions long, but RecordMistake does not stop at that length, so the
    // loop below can fill the whole list within one quiz.
    state->BeginQuiz(Settings(previous.toStdString()));
    // The previous player leaves a full list behind.
    for (int i = 0; i < MistakeSlotCount; ++i) {
        // Keeps the index within 1 to 142: i = 141 gives 142 and i = 142 starts again at 1.
        state->CurrentIndex = 1 + i % 142;
        state->RecordMistake();
    }
    state->EndQuiz();
    QCOMPARE(FilledSlots(*state), MistakeSlotCount);
    // A copy, so that a kept list can be compared slot by slot. An equal number of filled slots
    // would not prove that the order is unchanged.
    const Slots before = state->MistakeList;

    state->BeginQuiz(Settings(next.toStdString()));
    if (kept)
        QVERIFY(state->MistakeList == before);
    else
        QCOMPARE(FilledSlots(*state), 0);
    // Both names must follow the new quiz whether the list was kept or emptied.
    QCOMPARE(Bytes(state->LastPlayerName), next);
    QCOMPARE(Bytes(state->PlayerName), next);
}

// An empty name must not be taken for "no player yet": the second start with it keeps the list,
// and only the change to "Mei" empties it.
void TestQuizState::firstStartWithEmptyName()
{
    const auto state = FreshState();
    state->BeginQuiz(Settings(""));
    QCOMPARE(FilledSlots(*state), 0);
    state->CurrentIndex = 5;
    state->RecordMistake();
    state->EndQuiz();

    state->BeginQuiz(Settings(""));
    QCOMPARE(UsedSlots(*state), (QList<QByteArray>{"5"}));

    state->BeginQuiz(Settings("Mei"));
    QCOMPARE(FilledSlots(*state), 0);
}

void TestQuizState::verdicts_data()
{
    QTest::addColumn<bool>("mistakenFirst");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QList<QByteArray>>("slotsAfter");

    // The list starts as {100, 7, 100}; the kana on screen is 100.
    QTest::newRow("right, mistaken first") << true << true << QList<QByteArray>{"", "7", "100"};
    // The first empty slot is the fourth, so the new entry goes there although 100 is already
    // listed twice. The right answer in the row above frees only the first 100.
    QTest::newRow("wrong, mistaken first") << true << false << QList<QByteArray>{"100", "7", "100", "100"};
    // With the flag off, neither verdict touches the list, even when it already has entries.
    QTest::newRow("right, list unused") << false << true << QList<QByteArray>{"100", "7", "100"};
    QTest::newRow("wrong, list unused") << false << false << QList<QByteArray>{"100", "7", "100"};
}

void TestQuizState::verdicts()
{
    QFETCH(bool, mistakenFirst);
    QFETCH(bool, right);
    QFETCH(QList<QByteArray>, slotsAfter);

    const auto state = FreshState();
    state->BeginQuiz(Settings("Sora", 10, mistakenFirst));
    // Filled through AddMistake, which does not look at the flag, so all four rows start from the
    // same list. It has to follow BeginQuiz, which may empty the list for a new name.
    state->AddMistake(100);
    state->AddMistake(7);
    state->AddMistake(100);
    state->CurrentIndex = 100;

    if (right)
        state->RecordCorrect();
    else
        state->RecordMistake();

    QCOMPARE(UsedSlots(*state), slotsAfter);
    QCOMPARE(state->AskedCount, 1.0);
    QCOMPARE(state->CorrectCount, right ? 1.0 : 0.0);
    QCOMPARE(state->WrongCount, right ? 0 : 1);
    // A verdict leaves the current kana in place, which lets other tests judge the same kana
    // several times without setting it again.
    QCOMPARE(state->CurrentIndex, 100);
}

void TestQuizState::slotTexts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("text");

    // Slots hold plain decimal text without padding, so there are rows with one, two and three
    // digits.
    QTest::newRow("1") << 1 << QByteArray("1");
    QTest::newRow("7") << 7 << QByteArray("7");
    QTest::newRow("71") << 71 << QByteArray("71");
    QTest::newRow("115") << 115 << QByteArray("115");
    QTest::newRow("142") << 142 << QByteArray("142");
}

void TestQuizState::slotTexts()
{
    QFETCH(int, index);
    QFETCH(QByteArray, text);

    const auto state = FreshState();
    // Adding and removing work on the list alone and need no quiz to have begun.
    state->AddMistake(index);
    QCOMPARE(UsedSlots(*state), QList<QByteArray>{text});
    state->RemoveMistake(index);
    QCOMPARE(FilledSlots(*state), 0);
}

void TestQuizState::duplicateMistakes()
{
    const auto state = FreshState();
    state->BeginQuiz(Settings("Ren"));
    state->CurrentIndex = 33;
    state->RecordMistake();
    state->CurrentIndex = 90;
    state->RecordMistake();
    state->CurrentIndex = 33;
    state->RecordMistake();
    QCOMPARE(UsedSlots(*state), (QList<QByteArray>{"33", "90", "33"}));

    // The current kana is still 33. Each right answer frees one copy, lowest slot first.
    state->RecordCorrect();
    QCOMPARE(UsedSlots(*state), (QList<QByteArray>{"", "90", "33"}));
    state->RecordCorrect();
    // Slot 3 is now empty too, but UsedSlots cuts off what follows the last entry.
    QCOMPARE(UsedSlots(*state), (QList<QByteArray>{"", "90"}));
    // No 33 is left, so this answer is counted but changes nothing in the list.
    state->RecordCorrect();
    QCOMPARE(UsedSlots(*state), (QList<QByteArray>{"", "90"}));
}

void TestQuizState::freedSlotIsReused()
{
    const auto state = FreshState();
    state->BeginQuiz(Settings("Ren"));
    // Five different kana in a row, so that freeing the middle one shows whether the later entries
    // move up. They must not.
    for (const int index : {11, 22, 33, 44, 55})
        state->AddMistake(index);
    state->CurrentIndex = 33;
    state->RecordCorrect();
    QCOMPARE(UsedSlots(*state), (QList<QByteArray>{"11", "22", "", "44", "55"}));

    state->CurrentIndex = 140;
    // The lowest empty slot is taken, here slot 3, and only the next mistake goes to the end. Slot
    // order is therefore not the order in which mistakes were made.
    state->RecordMistake();
    QCOMPARE(UsedSlots(*state), (QList<QByteArray>{"11", "22", "140", "44", "55"}));
    state->RecordMistake();
    QCOMPARE(UsedSlots(*state), (QList<QByteArray>{"11", "22", "140", "44", "55", "140"}));
}

void TestQuizState::fullListDropsSilently()
{
    const auto state = FreshState();
    state->BeginQuiz(Settings("Taro", 999));
    // The values run from 1 to 71 and repeat, so 120 is not among them and could not slip in
    // unnoticed.
    for (int i = 0; i < MistakeSlotCount; ++i)
        state->AddMistake(1 + i % 71);
    const Slots full = state->MistakeList;

    state->CurrentIndex = 120;
    state->RecordMistake();
    // A full list gives up no older entry for the new one, while the answer still counts as wrong
    // and as asked.
    QVERIFY(state->MistakeList == full);
    QCOMPARE(state->WrongCount, 1);
    QCOMPARE(state->AskedCount, 1.0);

    // Freeing one slot makes room again, in that very slot.
    state->CurrentIndex = 1;
    // Kana 1 sits in slots 0, 71, 142 and so on of the array, counting from 0, but one right
    // answer empties only the first of them.
    state->RecordCorrect();
    QVERIFY(state->MistakeList[0].empty());
    state->CurrentIndex = 120;
    state->RecordMistake();
    QCOMPARE(Bytes(state->MistakeList[0]), QByteArray("120"));
    QCOMPARE(FilledSlots(*state), MistakeSlotCount);
}

void TestQuizState::removeAbsentKana()
{
    const auto state = FreshState();
    // The two texts overlap on purpose: a search for part of a text would find "12" inside "121".
    state->AddMistake(12);
    state->AddMistake(121);
    state->RemoveMistake(1);  // "1" is a prefix of both, yet neither holds it
    state->RemoveMistake(21); // a suffix of "121"
    state->RemoveMistake(83);
    QCOMPARE(UsedSlots(*state), (QList<QByteArray>{"12", "121"}));
}

void TestQuizState::clearMistakes()
{
    const auto state = FreshState();
    for (int i = 0; i < MistakeSlotCount; ++i)
        state->AddMistake(142 - i % 142);
    // Recognisable values, set so that a clearing that reached beyond the mistake list would show.
    state->RecentIndices = {1, 2, 3, 4, 5};
    state->CurrentIndex = 9;
    state->ClearMistakes();
    QCOMPARE(FilledSlots(*state), 0);
    QCOMPARE(state->RecentIndices, (History{1, 2, 3, 4, 5}));
    QCOMPARE(state->CurrentIndex, 9);
}

void TestQuizState::pickMistake_data()
{
    QTest::addColumn<QList<QByteArray>>("slotTexts"); // from slot 1; "" is an empty slot
    QTest::addColumn<History>("recent");
    QTest::addColumn<QByteArray>("script");
    // 0 can stand for "none" because kana are numbered from 1.
    QTest::addColumn<int>("expected"); // 0: none

    // These numbers lie outside 1 to 142, so this history holds back no kana.
    const History fresh{600, 500, 200, 300, 400};
    const History recent{10, 20, 30, 40, 50};

    QTest::newRow("empty list") << QList<QByteArray>{} << fresh << QByteArray("3") << 0;
    QTest::newRow("four entries, none recent")
        << QList<QByteArray>{"1", "2", "3", "4"} << recent << QByteArray("3") << 0;
    // The fourth entry lies in slot 7. Counting up to the last used slot would pass the threshold
    // of five, but only filled slots count.
    QTest::newRow("four entries spread out")
        << QList<QByteArray>{"", "1", "", "2", "", "3", "4"} << recent << QByteArray("3") << 0;
    QTest::newRow("five entries, none recent")
        << QList<QByteArray>{"1", "2", "3", "4", "5"} << recent << QByteArray("3") << 1;
    QTest::newRow("five entries, all recent")
        << QList<QByteArray>{"10", "20", "30", "40", "50"} << recent << QByteArray("3") << 0;
    // 50 and 10 are passed over as recent and 77 is the first that is not. The search goes by slot
    // order, not by the size of the numbers.
    QTest::newRow("only the third is not recent")
        << QList<QByteArray>{"50", "10", "77", "20", "30"} << recent << QByteArray("3") << 77;
    QTest::newRow("slot 1 recent, slot 2 not")
        << QList<QByteArray>{"30", "99", "98", "97", "96"} << recent << QByteArray("3") << 99;
    // The threshold counts entries and not different kana, so five copies of 99 are enough.
    QTest::newRow("duplicates count on their own")
        << QList<QByteArray>{"99", "99", "99", "99", "99"} << recent << QByteArray("3") << 99;
    QTest::newRow("duplicates of a recent kana")
        << QList<QByteArray>{"20", "20", "20", "20", "20", "20"} << recent << QByteArray("3") << 0;
    // Five slots are filled, 40, 8, 9, 10 and 11, which just meets the threshold. 40 is recent, so
    // 8 is picked.
    QTest::newRow("gaps before the first entry")
        << QList<QByteArray>{"", "", "", "40", "", "8", "9", "10", "11"} << recent << QByteArray("3") << 8;
    // The chosen script does not filter the list: a kana missed earlier comes back even when the
    // present quiz asks for the other script.
    QTest::newRow("katakana in a hiragana quiz") << QList<QByteArray>{"29", "100", "101", "102", "103"}
                                                 << History{100, 101, 102, 103, 104} << QByteArray("1") << 29;
    QTest::newRow("hiragana in a katakana quiz")
        << QList<QByteArray>{"1", "2", "3", "4", "142"} << History{1, 2, 3, 4, 5} << QByteArray("2") << 142;
    QTest::newRow("first and last kana")
        << QList<QByteArray>{"142", "1", "1", "1", "1"} << History{142, 2, 3, 4, 5} << QByteArray("3") << 1;

    QList<QByteArray> full;
    // Fills all slots but the last with 10, 20, 30, 40, 50 over and over, all of them recent, so
    // the search has to reach the very last slot to find 64.
    for (int i = 0; i < MistakeSlotCount - 1; ++i)
        full << QByteArray::number(10 * (1 + i % 5));
    full << "64";
    QTest::newRow("only the last slot is not recent") << full << recent << QByteArray("3") << 64;
}

void TestQuizState::pickMistake()
{
    QFETCH(QList<QByteArray>, slotTexts);
    QFETCH(History, recent);
    QFETCH(QByteArray, script);
    QFETCH(int, expected);

    const auto state = FreshState();
    // Must come before the slots are filled, because a new player's name would empty them again.
    state->BeginQuiz(Settings("Nao", 10, true, script.toStdString()));
    // Written straight into the slots, since AddMistake fills the lowest empty one and could not
    // leave the gaps some rows need. Slots beyond the row's list stay empty.
    for (int i = 0; i < slotTexts.size(); ++i)
        state->MistakeList[static_cast<std::size_t>(i)] = slotTexts[i].toStdString();
    state->RecentIndices = recent;

    // Copied before the call to show that picking only reads: the kana leaves the list by a right
    // answer, and it is the draw that updates the history.
    const Slots before = state->MistakeList;
    const std::optional<std::int32_t> pick = state->PickMistake();
    QCOMPARE(pick.value_or(0), expected);
    QVERIFY(state->MistakeList == before); // asking does not take the kana off the list
    QCOMPARE(state->RecentIndices, recent);
}

void TestQuizState::progressAndFinish()
{
    const auto state = FreshState();
    state->BeginQuiz(Settings("Emi", 10));
    QVERIFY(!state->IsFinished());
    for (int answer = 1; answer <= 10; ++answer) {
        state->CurrentIndex = 72 + answer;
        // Answers 4 and 8 are wrong, so the quiz ends with 8 right and 2 wrong, and both kinds
        // must move the progress on.
        if (answer % 4 == 0)
            state->RecordMistake();
        else
            state->RecordCorrect();
        QCOMPARE(Bytes(state->ProgressText()), QByteArray::number(answer) + "/10");
        // The quiz is finished with the tenth answer and not one sooner.
        QCOMPARE(state->IsFinished(), answer == 10);
        QCOMPARE(state->CorrectCount + state->WrongCount, state->AskedCount);
    }
    QCOMPARE(Bytes(state->ProgressText()), QByteArray("10/10"));
    state->EndQuiz();
    // Being finished depends on the asked count, which EndQuiz has just set to 0, and 0 of 10 is
    // not finished.
    QVERIFY(!state->IsFinished());
}

void TestQuizState::progressOfLongQuiz()
{
    const auto state = FreshState();
    state->BeginQuiz(Settings("Emi", 999, false));
    QCOMPARE(Bytes(state->ProgressText()), QByteArray("0/999"));
    for (int answer = 1; answer <= 999; ++answer) {
        // Runs through 2 to 142, then 1, and around again, so the index stays valid for all 999
        // answers.
        state->CurrentIndex = 1 + answer % 142;
        state->RecordCorrect();
        if (answer == 100)
            QCOMPARE(Bytes(state->ProgressText()), QByteArray("100/999"));
        // The count is a floating-point number compared with the length, so it has to reach 999
        // exactly. Whole numbers of this size are held without error.
        QCOMPARE(state->IsFinished(), answer == 999);
    }
    QCOMPARE(Bytes(state->ProgressText()), QByteArray("999/999"));
    // Read without EndQuiz: the result texts do not depend on the quiz having been ended.
    QCOMPARE(Bytes(state->ResultFigures().CorrectText), QByteArray("999"));
    QCOMPARE(Bytes(state->ResultFigures().PercentText), QByteArray("100%"));
}

void TestQuizState::endAndReset()
{
    const auto state = FreshState();
    state->BeginQuiz(Settings("Jun", 10, true, "2", true));
    state->CurrentIndex = 3;
    state->RecentIndices = {3, 4, 5, 6, 7};
    // The list is still empty, so this right answer removes nothing. The two mistakes after it put
    // "3" into the first two slots.
    state->RecordCorrect();
    state->RecordMistake();
    state->RecordMistake();
    const Slots listAfterQuiz = state->MistakeList;

    // EndQuiz clears only the asked count, so the results can still be read. ResetQuiz, further
    // down, clears the right and wrong counts as well.
    state->EndQuiz();
    QCOMPARE(state->AskedCount, 0.0);
    QCOMPARE(state->CorrectCount, 1.0);
    QCOMPARE(state->WrongCount, 2);
    const QuizResult result = state->ResultFigures();
    QCOMPARE(Bytes(result.CorrectText), QByteArray("1"));
    QCOMPARE(Bytes(result.WrongText), QByteArray("2"));

    // Gives the reset something to clear, asked 1 and wrong 3, and adds a third "3" to the list.
    state->RecordMistake();
    state->ResetQuiz();
    QCOMPARE(state->AskedCount, 0.0);
    QCOMPARE(state->CorrectCount, 0.0);
    QCOMPARE(state->WrongCount, 0);

    // Neither touches anything but the counts.
    QCOMPARE(Bytes(state->ScriptChoice), QByteArray("2"));
    QCOMPARE(state->QuestionCount, 10.0);
    QVERIFY(state->HintEnabled);
    QVERIFY(state->MistakenFirst);
    QCOMPARE(Bytes(state->PlayerName), QByteArray("Jun"));
    QCOMPARE(Bytes(state->LastPlayerName), QByteArray("Jun"));
    QCOMPARE(state->CurrentIndex, 3);
    QCOMPARE(state->RecentIndices, (History{3, 4, 5, 6, 7}));
    QCOMPARE(UsedSlots(*state), (QList<QByteArray>{"3", "3", "3"}));
    QVERIFY(listAfterQuiz != state->MistakeList); // the mistake before the reset still counts

    // The name is the same, so the list left by the abandoned quiz carries over to the new one.
    state->BeginQuiz(Settings("Jun", 25));
    QCOMPARE(state->CorrectCount, 0.0);
    QCOMPARE(state->WrongCount, 0);
    QCOMPARE(FilledSlots(*state), 3);
}

void TestQuizState::resultTexts()
{
    const auto state = FreshState();
    state->BeginQuiz(Settings("Haruki", 10, false));
    for (int answer = 0; answer < 10; ++answer) {
        state->CurrentIndex = 100;
        if (answer < 7)
            state->RecordCorrect();
        else
            state->RecordMistake();
    }
    // Checked before EndQuiz, after which the quiz no longer counts as finished.
    QVERIFY(state->IsFinished());
    state->EndQuiz();
    const QuizResult result = state->ResultFigures();
    QCOMPARE(Bytes(result.PlayerName), QByteArray("Haruki"));
    QCOMPARE(Bytes(result.QuestionCountText), QByteArray("10"));
    QCOMPARE(Bytes(result.CorrectText), QByteArray("7"));
    QCOMPARE(Bytes(result.WrongText), QByteArray("3"));
    QCOMPARE(Bytes(result.PercentText), QByteArray("70%"));
}

void TestQuizState::percent_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("percent");

    // Exact halves go to the even neighbour: 12.5 gives 12 but 37.5 gives 38. Always rounding
    // halves up would fail here and in the rows for 62.5, 0.5, 2.5 and 98.5.
    QTest::newRow("12.5") << 1 << 8 << QByteArray("12%");
    QTest::newRow("37.5") << 3 << 8 << QByteArray("38%");
    QTest::newRow("62.5") << 5 << 8 << QByteArray("62%");
    QTest::newRow("87.5") << 7 << 8 << QByteArray("88%");
    QTest::newRow("33.3") << 1 << 3 << QByteArray("33%");
    QTest::newRow("66.6") << 2 << 3 << QByteArray("67%");
    // 7 of 66 is 10.606 percent. Cutting off the decimals would give 10.
    QTest::newRow("10.6") << 7 << 66 << QByteArray("11%");
    QTest::newRow("0.5") << 1 << 200 << QByteArray("0%");
    QTest::newRow("1.5") << 3 << 200 << QByteArray("2%");
    QTest::newRow("none right") << 0 << 10 << QByteArray("0%");
    QTest::newRow("all right") << 10 << 10 << QByteArray("100%");
    QTest::newRow("50") << 1 << 2 << QByteArray("50%");
    QTest::newRow("2.5") << 1 << 40 << QByteArray("2%");
    QTest::newRow("7.5") << 3 << 40 << QByteArray("8%");
    QTest::newRow("99.5") << 199 << 200 << QByteArray("100%");
    QTest::newRow("98.5") << 197 << 200 << QByteArray("98%");
    QTest::newRow("0.1") << 1 << 999 << QByteArray("0%");
    // Rounding may show 100% although one answer was wrong, just as 1 right of 999 shows 0%.
    QTest::newRow("99.9") << 998 << 999 << QByteArray("100%");
    QTest::newRow("one question right") << 1 << 1 << QByteArray("100%");
    QTest::newRow("one question wrong") << 0 << 1 << QByteArray("0%");
    QTest::newRow("preset 77") << 38 << 77 << QByteArray("49%");
    QTest::newRow("preset 99") << 50 << 99 << QByteArray("51%");
}

void TestQuizState::percent()
{
    QFETCH(int, right);
    QFETCH(int, length);
    QFETCH(QByteArray, percent);

    const auto state = FreshState();
    // The list is off, so these quizzes test the counts alone, and one kana can serve for every
    // answer.
    state->BeginQuiz(Settings("", length, false));
    state->CurrentIndex = 1;
    // The right answers come first and the rest are wrong: 3 of 8 means three right, then five
    // wrong. Only the totals matter for the result.
    for (int answer = 0; answer < length; ++answer) {
        if (answer < right)
            state->RecordCorrect();
        else
            state->RecordMistake();
    }
    state->EndQuiz();
    const QuizResult result = state->ResultFigures();
    QCOMPARE(Bytes(result.PercentText), percent);
    QCOMPARE(Bytes(result.QuestionCountText), QByteArray::number(length));
    QCOMPARE(Bytes(result.CorrectText), QByteArray::number(right));
    QCOMPARE(Bytes(result.WrongText), QByteArray::number(length - right));
}

void TestQuizState::percentOfEveryLength()
{
    // For lengths up to 999 a quotient that is not a half lies at least 1/1998
    // away from one, so the correctly rounded double quotient rounded half-to-even
    // by nearbyint is an exact reference here.
    const auto state = FreshState();
    for (int length = 1; length <= 999; ++length) {
        // The fields are set directly instead of playing each quiz. ResultFigures needs only the
        // length and the counts, which makes all 500,499 pairs affordable.
        state->QuestionCount = length;
        for (int right = 0; right <= length; ++right) {
            state->CorrectCount = right;
            // Multiplying first keeps the product a whole number, so the division is the only step
            // that can round. Dividing first could push an exact half such as 12.5 to one side.
            const double reference = std::nearbyint(100.0 * right / length);
            const QByteArray expected = QByteArray::number(static_cast<int>(reference)) + "%";
            const QByteArray actual = Bytes(state->ResultFigures().PercentText);
            // Compared by hand so that a failure names the right answers and the length as well as
            // the two texts. QCOMPARE would show only the texts.
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("%1 of %2: %3, expected %4")
                                     .arg(right)
                                     .arg(length)
                                     .arg(QString::fromLatin1(actual), QString::fromLatin1(expected))));
        }
    }
}

// The tests use no application object, so none is created. The include after this line brings in
// the generated code that the Q_OBJECT class needs, as it is declared in a source file and not in
// a header.
QTEST_APPLESS_MAIN(TestQuizState)
#include "tst_QuizState.moc"
