// The kana catalogue: names, readings, scripts and the index ranges.
#include "engine/KanaCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QTest>

#include <string>
#include <string_view>

using namespace sorami;

// Makes KanaScript known to Qt's meta-type system, through which addColumn and QFETCH carry it as
// a table column. The macro specialises a Qt template, so it stands at global scope, outside the
// namespaces.
Q_DECLARE_METATYPE(sorami::KanaScript)

namespace {

// One sound in both scripts. The two picture names differ only by a leading 0 for katakana. The
// answer is the picture name without that 0, except in three rows: DI is answered JI, DU is
// answered ZU and WO is answered O.
struct Sound {
    int KatakanaIndex;
    const char* KatakanaPicture;
    // Sits 71 above KatakanaIndex in each row, for example 29 and 100 for KA. The scripts are two
    // blocks in the same order, so a new sound would shift the whole hiragana block.
    int HiraganaIndex;
    const char* HiraganaPicture;
    const char* Answer;
    const char* Lower;
};

// The catalogue as the learner meets it, one row per sound.
// clang-format off
constexpr Sound Sounds[] = {
    {1, "0A", 72, "A", "A", "a"}, // ア あ
    {2, "0BA", 73, "BA", "BA", "ba"}, // バ ば
    {3, "0BE", 74, "BE", "BE", "be"}, // ベ べ
    {4, "0BI", 75, "BI", "BI", "bi"}, // ビ び
    {5, "0BO", 76, "BO", "BO", "bo"}, // ボ ぼ
    {6, "0BU", 77, "BU", "BU", "bu"}, // ブ ぶ
    {7, "0CHI", 78, "CHI", "CHI", "chi"}, // チ ち
    {8, "0DA", 79, "DA", "DA", "da"}, // ダ だ
    {9, "0DE", 80, "DE", "DE", "de"}, // デ で
    {10, "0DI", 81, "DI", "JI", "ji"}, // ヂ ぢ
    {11, "0DO", 82, "DO", "DO", "do"}, // ド ど
    {12, "0DU", 83, "DU", "ZU", "zu"}, // ヅ づ
    {13, "0E", 84, "E", "E", "e"}, // エ え
    {14, "0FU", 85, "FU", "FU", "fu"}, // フ ふ
    {15, "0GA", 86, "GA", "GA", "ga"}, // ガ が
    {16, "0GE", 87, "GE", "GE", "ge"}, // ゲ げ
    {17, "0GI", 88, "GI", "GI", "gi"}, // ギ ぎ
    {18, "0GO", 89, "GO", "GO", "go"}, // ゴ ご
    {19, "0GU", 90, "GU", "GU", "gu"}, // グ ぐ
    {20, "0HA", 91, "HA", "HA", "ha"}, // ハ は
    {21, "0HE", 92, "HE", "HE", "he"}, // ヘ へ
    {22, "0HI", 93, "HI", "HI", "hi"}, // ヒ ひ
    {23, "0HO", 94, "HO", "HO", "ho"}, // ホ ほ
    {24, "0I", 95, "I", "I", "i"}, // イ い
    {25, "0YA", 96, "YA", "YA", "ya"}, // ヤ や
    {26, "0YO", 97, "YO", "YO", "yo"}, // ヨ よ
    {27, "0YU", 98, "YU", "YU", "yu"}, // ユ ゆ
    {28, "0JI", 99, "JI", "JI", "ji"}, // ジ じ
    {29, "0KA", 100, "KA", "KA", "ka"}, // カ か
    {30, "0KE", 101, "KE", "KE", "ke"}, // ケ け
    {31, "0KI", 102, "KI", "KI", "ki"}, // キ き
    {32, "0KO", 103, "KO", "KO", "ko"}, // コ こ
    {33, "0KU", 104, "KU", "KU", "ku"}, // ク く
    {34, "0MA", 105, "MA", "MA", "ma"}, // マ ま
    {35, "0ME", 106, "ME", "ME", "me"}, // メ め
    {36, "0MI", 107, "MI", "MI", "mi"}, // ミ み
    {37, "0MO", 108, "MO", "MO", "mo"}, // モ も
    {38, "0MU", 109, "MU", "MU", "mu"}, // ム む
    {39, "0N", 110, "N", "N", "n"}, // ン ん
    {40, "0NA", 111, "NA", "NA", "na"}, // ナ な
    {41, "0NE", 112, "NE", "NE", "ne"}, // ネ ね
    {42, "0NI", 113, "NI", "NI", "ni"}, // ニ に
    {43, "0NO", 114, "NO", "NO", "no"}, // ノ の
    {44, "0NU", 115, "NU", "NU", "nu"}, // ヌ ぬ
    {45, "0O", 116, "O", "O", "o"}, // オ お
    {46, "0PA", 117, "PA", "PA", "pa"}, // パ ぱ
    {47, "0PE", 118, "PE", "PE", "pe"}, // ペ ぺ
    {48, "0PI", 119, "PI", "PI", "pi"}, // ピ ぴ
    {49, "0PO", 120, "PO", "PO", "po"}, // ポ ぽ
    {50, "0PU", 121, "PU", "PU", "pu"}, // プ ぷ
    {51, "0RA", 122, "RA", "RA", "ra"}, // ラ ら
    {52, "0RE", 123, "RE", "RE", "re"}, // レ れ
    {53, "0RI", 124, "RI", "RI", "ri"}, // リ り
    {54, "0RO", 125, "RO", "RO", "ro"}, // ロ ろ
    {55, "0RU", 126, "RU", "RU", "ru"}, // ル る
    {56, "0SA", 127, "SA", "SA", "sa"}, // サ さ
    {57, "0SE", 128, "SE", "SE", "se"}, // セ せ
    {58, "0SHI", 129, "SHI", "SHI", "shi"}, // シ し
    {59, "0SO", 130, "SO", "SO", "so"}, // ソ そ
    {60, "0SU", 131, "SU", "SU", "su"}, // ス す
    {61, "0TA", 132, "TA", "TA", "ta"}, // タ た
    {62, "0TE", 133, "TE", "TE", "te"}, // テ て
    {63, "0TO", 134, "TO", "TO", "to"}, // ト と
    {64, "0TSU", 135, "TSU", "TSU", "tsu"}, // ツ つ
    {65, "0U", 136, "U", "U", "u"}, // ウ う
    {66, "0WA", 137, "WA", "WA", "wa"}, // ワ わ
    {67, "0WO", 138, "WO", "O", "o"}, // ヲ を
    {68, "0ZA", 139, "ZA", "ZA", "za"}, // ザ ざ
    {69, "0ZE", 140, "ZE", "ZE", "ze"}, // ゼ ぜ
    {70, "0ZO", 141, "ZO", "ZO", "zo"}, // ゾ ぞ
    {71, "0ZU", 142, "ZU", "ZU", "zu"}, // ズ ず
};
// clang-format on

QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(text); }

// Wraps the bytes without copying, so the view holds only while the QByteArray lives unchanged.
std::string_view View(const QByteArray& text)
{
    // The size is passed along instead of letting the view search for a terminator. That way "A"
    // followed by a NUL arrives as two characters and can be told from "A".
    return std::string_view(text.constData(), static_cast<std::size_t>(text.size()));
}

// Texts that look like the answer but must not pass: spacing, mixed case,
// doubled letters, a stray NUL, the picture name, another sound's answer.
QList<QByteArray> RejectedVariants(const Sound& sound, const Sound& other, bool katakana)
{
    // Both spellings come from the row, so no case conversion decides what counts as right here.
    const QByteArray upper(sound.Answer);
    const QByteArray lower(sound.Lower);
    // For KA the last entries are "KAKA", "kaka", "KA" plus a NUL, and "K". For a one-letter
    // answer such as A, the shortened text is empty, which has to be refused as well.
    QList<QByteArray> rejected{
        QByteArray(),
        " " + upper,
        upper + " ",
        " " + lower,
        lower + " ",
        upper + upper,
        lower + lower,
        upper + QByteArray(1, '\0'),
        upper.left(upper.size() - 1),
    };
    // A single letter has no mixed case: for A both mixtures would give back "A" and "a", which
    // are right answers. SHI gives "Shi" and "sHI".
    if (upper.size() > 1) {
        rejected << upper.left(1) + lower.mid(1); // "Ka"
        rejected << lower.left(1) + upper.mid(1); // "kA"
    }
    // The picture name depends on the script under test, so the two rows of one sound get
    // different lists. Katakana KA adds "0KA" and "0ka".
    const QByteArray picture(katakana ? sound.KatakanaPicture : sound.HiraganaPicture);
    // Most hiragana pictures are named exactly like their answer and must then stay out of the
    // list. Hiragana DI differs from its answer JI, so "DI" and "di" are added.
    if (picture != upper) {
        rejected << picture << picture.toLower();
    }
    // JI, ZU and O are each the answer of two rows, so a different sound does not always mean a
    // different answer. The check keeps a right answer out of the list if such rows are ever
    // paired.
    if (QByteArray(other.Answer) != upper) {
        rejected << QByteArray(other.Answer) << QByteArray(other.Lower);
    }
    return rejected;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once per row.
// soundsPairAcrossScripts has no table and loops over the catalogue itself.
class TestKanaCatalogue final : public QObject {
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void soundsPairAcrossScripts();
    void answers_data();
    void answers();
    void namedPictures_data();
    void namedPictures();
    void outsideTheCatalogue_data();
    void outsideTheCatalogue();
};

// Turns the 71 sounds into 142 rows, one per catalogue index, each with its own list of texts to
// refuse.
void TestKanaCatalogue::catalogue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<KanaScript>("script");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("lower");
    QTest::addColumn<QList<QByteArray>>("rejected");

    constexpr int count = static_cast<int>(std::size(Sounds));
    for (int row = 0; row < count; ++row) {
        const Sound& sound = Sounds[row];
        // The next sound lends its answer as a wrong one. The remainder wraps the last row round
        // to the first, so ZU at 71 is tried with "A" and nothing is read past the array.
        const Sound& other = Sounds[(row + 1) % count];
        // The index in the row name keeps the names distinct and shows which kana failed, as in
        // "29 0KA".
        QTest::addRow("%d %s", sound.KatakanaIndex, sound.KatakanaPicture)
            << sound.KatakanaIndex << QByteArray(sound.KatakanaPicture) << KanaScript::Katakana
            << QByteArray(sound.Answer) << QByteArray(sound.Lower) << RejectedVariants(sound, other, true);
        QTest::addRow("%d %s", sound.HiraganaIndex, sound.HiraganaPicture)
            << sound.HiraganaIndex << QByteArray(sound.HiraganaPicture) << KanaScript::Hiragana
            << QByteArray(sound.Answer) << QByteArray(sound.Lower) << RejectedVariants(sound, other, false);
    }
}

// Checks one index through each lookup of the catalogue. A failed check leaves the function at
// once, so later checks for that index are skipped while the other rows still run.
void TestKanaCatalogue::catalogue()
{
    QFETCH(int, index);
    QFETCH(QByteArray, picture);
    QFETCH(KanaScript, script);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, lower);
    QFETCH(QList<QByteArray>, rejected);

    QCOMPARE(Bytes(PictureName(index)), picture);
    // The name table is read with the catalogue index itself, with no minus one. It has to agree
    // with PictureName, so inserting or dropping an entry in front of the kana shows up here.
    QCOMPARE(Bytes(std::string(KanaNames[static_cast<std::size_t>(index)])), picture);
    QCOMPARE(ScriptOf(index), script);
    QCOMPARE(Bytes(AnswerText(index)), answer);
    QVERIFY(IsAcceptedAnswer(index, View(answer)));
    QVERIFY(IsAcceptedAnswer(index, View(lower)));
    // Stops at the first text wrongly accepted and prints it, since the row name tells only the
    // kana and not which of its variants got through.
    for (const QByteArray& text : rejected) {
        if (IsAcceptedAnswer(index, View(text)))
            QFAIL(qPrintable("accepted \"" + text + "\""));
    }
}

// Compares the catalogue with itself instead of with the table above: index k and k + SoundCount
// must be the same sound. The pairs run from 1 and 72 up to 71 and 142.
void TestKanaCatalogue::soundsPairAcrossScripts()
{
    for (int k = KatakanaFirst; k <= KatakanaLast; ++k) {
        // For k = 10 this compares "0DI" with "0" put before "DI".
        QCOMPARE(PictureName(k), "0" + PictureName(k + SoundCount));
        // Answers carry no script mark, so 10 and 81 both give "JI".
        QCOMPARE(AnswerText(k), AnswerText(k + SoundCount));
        QCOMPARE(ScriptOf(k), KanaScript::Katakana);
        QCOMPARE(ScriptOf(k + SoundCount), KanaScript::Hiragana);
    }
}

// Hand-picked texts with their verdict, mostly around spellings that are easily confused. The
// indices are plain numbers, so a shift in the catalogue fails these rows too.
void TestKanaCatalogue::answers_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("A upper") << 1 << QByteArray("A") << true;
    QTest::newRow("A lower") << 1 << QByteArray("a") << true;
    QTest::newRow("A trailing space") << 1 << QByteArray("A ") << false;
    QTest::newRow("a leading space") << 1 << QByteArray(" a") << false;
    QTest::newRow("AA") << 1 << QByteArray("AA") << false;
    QTest::newRow("KA") << 29 << QByteArray("KA") << true;
    QTest::newRow("ka") << 29 << QByteArray("ka") << true;
    // All upper or all lower case passes, but a mixture does not. Folding the case of the typed
    // text before comparing would break this row and the next.
    QTest::newRow("Ka") << 29 << QByteArray("Ka") << false;
    QTest::newRow("kA") << 29 << QByteArray("kA") << false;
    QTest::newRow("hiragana ka") << 100 << QByteArray("ka") << true;
    QTest::newRow("hiragana ka leading space") << 100 << QByteArray(" ka") << false;
    // Index 100 is the hiragana KA, whose own picture is named "KA". The katakana picture name is
    // no answer to it.
    QTest::newRow("hiragana KA as katakana name") << 100 << QByteArray("0KA") << false;
    // 10 and 81 have pictures named DI, 28 and 99 have pictures named JI, and all four are
    // answered JI. Typing the picture name DI is wrong even where the picture is called that.
    for (const int index : {10, 81, 28, 99}) {
        QTest::addRow("%d JI", index) << index << QByteArray("JI") << true;
        QTest::addRow("%d ji", index) << index << QByteArray("ji") << true;
        QTest::addRow("%d DI", index) << index << QByteArray("DI") << false;
        QTest::addRow("%d di", index) << index << QByteArray("di") << false;
        QTest::addRow("%d ZI", index) << index << QByteArray("ZI") << false;
    }
    // The same for ZU: the pictures of 12 and 83 are named DU, those of 71 and 142 ZU.
    for (const int index : {12, 83, 71, 142}) {
        QTest::addRow("%d ZU", index) << index << QByteArray("ZU") << true;
        QTest::addRow("%d zu", index) << index << QByteArray("zu") << true;
        QTest::addRow("%d DU", index) << index << QByteArray("DU") << false;
        QTest::addRow("%d du", index) << index << QByteArray("du") << false;
    }
    // 67 and 138 are named WO but read O, exactly like 45 and 116, which are named O.
    for (const int index : {67, 138, 45, 116}) {
        QTest::addRow("%d O", index) << index << QByteArray("O") << true;
        QTest::addRow("%d o", index) << index << QByteArray("o") << true;
        QTest::addRow("%d WO", index) << index << QByteArray("WO") << false;
        QTest::addRow("%d wo", index) << index << QByteArray("wo") << false;
    }
    QTest::newRow("N") << 39 << QByteArray("N") << true;
    QTest::newRow("n") << 39 << QByteArray("n") << true;
    QTest::newRow("NN") << 39 << QByteArray("NN") << false;
    QTest::newRow("SHI") << 58 << QByteArray("SHI") << true;
    QTest::newRow("shi") << 58 << QByteArray("shi") << true;
    // SI, TU, TI and HU are spellings from other romanisation systems. Only the one spelling in
    // the catalogue counts, here SHI.
    QTest::newRow("SI") << 58 << QByteArray("SI") << false;
    QTest::newRow("si") << 129 << QByteArray("si") << false;
    QTest::newRow("Shi") << 129 << QByteArray("Shi") << false;
    QTest::newRow("TSU") << 64 << QByteArray("TSU") << true;
    QTest::newRow("tsu") << 64 << QByteArray("tsu") << true;
    QTest::newRow("TU") << 64 << QByteArray("TU") << false;
    QTest::newRow("TI for CHI") << 7 << QByteArray("TI") << false;
    QTest::newRow("CHI") << 7 << QByteArray("CHI") << true;
    QTest::newRow("HU") << 14 << QByteArray("HU") << false;
    QTest::newRow("FU") << 14 << QByteArray("FU") << true;
    QTest::newRow("answer of another kana") << 29 << QByteArray("KI") << false;
    QTest::newRow("empty") << 29 << QByteArray() << false;
    // Six UTF-8 bytes, three for each wide letter. They must not be folded to the plain letters K
    // and A.
    QTest::newRow("full-width KA") << 29 << QByteArray("\xEF\xBC\xAB\xEF\xBC\xA1") << false;
}

void TestKanaCatalogue::answers()
{
    QFETCH(int, index);
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);

    QCOMPARE(IsAcceptedAnswer(index, View(text)), accepted);
}

// Expected values typed out apart from the Sounds table, so a slip made there is not simply
// repeated here.
void TestKanaCatalogue::namedPictures_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<KanaScript>("script");

    QTest::newRow("0I") << 24 << QByteArray("0I") << QByteArray("I") << KanaScript::Katakana;
    QTest::newRow("0YA") << 25 << QByteArray("0YA") << QByteArray("YA") << KanaScript::Katakana;
    QTest::newRow("0YU") << 27 << QByteArray("0YU") << QByteArray("YU") << KanaScript::Katakana;
    QTest::newRow("0JI") << 28 << QByteArray("0JI") << QByteArray("JI") << KanaScript::Katakana;
    QTest::newRow("I") << 95 << QByteArray("I") << QByteArray("I") << KanaScript::Hiragana;
    QTest::newRow("YA") << 96 << QByteArray("YA") << QByteArray("YA") << KanaScript::Hiragana;
    // 71 and 72 are neighbours on either side of the script border; a boundary off by one would
    // give one of them the wrong script.
    QTest::newRow("0ZU last katakana") << 71 << QByteArray("0ZU") << QByteArray("ZU") << KanaScript::Katakana;
    QTest::newRow("A first hiragana") << 72 << QByteArray("A") << QByteArray("A") << KanaScript::Hiragana;
    QTest::newRow("ZU last hiragana") << 142 << QByteArray("ZU") << QByteArray("ZU") << KanaScript::Hiragana;
    QTest::newRow("0CHI") << 7 << QByteArray("0CHI") << QByteArray("CHI") << KanaScript::Katakana;
    QTest::newRow("TSU") << 135 << QByteArray("TSU") << QByteArray("TSU") << KanaScript::Hiragana;
    QTest::newRow("0DI") << 10 << QByteArray("0DI") << QByteArray("JI") << KanaScript::Katakana;
    QTest::newRow("DU") << 83 << QByteArray("DU") << QByteArray("ZU") << KanaScript::Hiragana;
    QTest::newRow("WO") << 138 << QByteArray("WO") << QByteArray("O") << KanaScript::Hiragana;
    // DO, DA and WA guard against a rule that is too broad: only DI, DU and WO get another
    // reading, not everything that begins with D or W.
    QTest::newRow("DO stays") << 82 << QByteArray("DO") << QByteArray("DO") << KanaScript::Hiragana;
    QTest::newRow("DA stays") << 8 << QByteArray("0DA") << QByteArray("DA") << KanaScript::Katakana;
    QTest::newRow("WA stays") << 137 << QByteArray("WA") << QByteArray("WA") << KanaScript::Hiragana;
}

void TestKanaCatalogue::namedPictures()
{
    QFETCH(int, index);
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, answer);
    QFETCH(KanaScript, script);

    QCOMPARE(Bytes(PictureName(index)), picture);
    QCOMPARE(Bytes(AnswerText(index)), answer);
    QCOMPARE(ScriptOf(index), script);
}

// 0 and 143 lie directly outside the valid 1 to 142, and -1 checks that a negative index is not
// used to read the table.
void TestKanaCatalogue::outsideTheCatalogue_data()
{
    QTest::addColumn<int>("index");

    QTest::newRow("0") << 0;
    QTest::newRow("143") << 143;
    QTest::newRow("-1") << -1;
    QTest::newRow("history start value 600") << 600;
}

void TestKanaCatalogue::outsideTheCatalogue()
{
    QFETCH(int, index);

    // No kana there: nothing to show and nothing that counts as right.
    QCOMPARE(Bytes(PictureName(index)), QByteArray());
    // An unknown index yields empty text instead of an exception or a neighbour's name.
    QCOMPARE(Bytes(AnswerText(index)), QByteArray());
    // The answer text is empty here, so a bare comparison would find the empty input equal to it
    // and accept it. The index has to be ruled out first.
    QVERIFY(!IsAcceptedAnswer(index, ""));
    QVERIFY(!IsAcceptedAnswer(index, "A"));
}

// Supplies a main without an application object, which these checks do not need. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestKanaCatalogue)
#include "tst_KanaCatalogue.moc"
