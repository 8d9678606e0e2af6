// What the name and answer boxes keep of pasted text: whole characters, and a name on one
// line.
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include "engine/QuizState.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/TextRules.h"
#include "ui/common/WindowLook.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit6.h"

namespace {

const QString Grin = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
// Half of a surrogate pair, which is no character by itself. It is built from Grin and must stay
// below it, since constants in one file are initialised from top to bottom.
const QString HalfGrin = Grin.left(1);

} // namespace

// Checks the text rules first as plain functions and then through the real boxes. WholeCharacters
// is compared with a table of inputs and results, and FitToRoom is measured with the font it
// returns. The last two tests start the program and insert text into its name and answer boxes,
// where the length limit and the rules act together, and follow a name on to the results window.
// Those tests need ReachSetup before the name box is used, and a started quiz before the answer
// box is.
class TestTextRules final : public QObject {
    Q_OBJECT

private slots:
    void wholeCharacters_data();
    void wholeCharacters();
    void fitToRoom_data();
    void fitToRoom();
    void pastedIntoTheBoxes_data();
    void pastedIntoTheBoxes();
    void pastedNameReachesTheResultsWhole();
};

void TestTextRules::wholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("oneLine");
    QTest::addColumn<QString>("kept");

    QTest::newRow("plain") << "Tarvinel" << true << "Tarvinel";
    QTest::newRow("kana") << QString::fromUtf8("かな") << true << QString::fromUtf8("かな");
    QTest::newRow("whole emoji") << "Ai" + Grin << true << "Ai" + Grin;
    QTest::newRow("first half at the end") << "Ai" + HalfGrin << true << "Ai";
    // This row and the next do not ask for one line, which shows that stray halves are removed
    // whatever oneLine says.
    QTest::newRow("second half at the start") << Grin.right(1) + "Ai" << false << "Ai";
    QTest::newRow("half inside") << "A" + HalfGrin + "i" << false << "Ai";
    QTest::newRow("break inside") << "Anna\nSmith" << true << "Anna Smith";
    // A carriage return with its line feed counts as one break and leaves one space, not two.
    QTest::newRow("windows break inside") << "Anna\r\nSmith" << true << "Anna Smith";
    QTest::newRow("unicode line separator") << QString::fromUtf8("Anna\u2028Smith") << true << "Anna Smith";
    // Breaks at either end vanish without leaving a space; only a break between other text becomes
    // one.
    QTest::newRow("breaks at the ends") << "\nAnna\n\n" << true << "Anna";
    // Typed spaces are not tidied up: the leading, doubled and trailing ones all stay.
    QTest::newRow("spaces kept") << " Anna  Smith " << true << " Anna  Smith ";
    QTest::newRow("only breaks") << "\r\n\n" << true << "";
    QTest::newRow("breaks kept where lines may be") << "ka\n" << false << "ka\n";
    QTest::newRow("tab inside") << "Anna\tSmith" << true << "Anna Smith";
    QTest::newRow("tab at the end") << "Anna\t" << true << "Anna";
    // Control characters other than breaks and tabs are dropped with nothing in their place, so
    // the letters around them close up.
    QTest::newRow("control characters") << QString::fromUtf8("A\x01n\x7Fna") << true << "Anna";
    // The NUL is added as a QChar because a plain string literal would be read only as far as the
    // NUL.
    QTest::newRow("NUL") << QString("An") + QChar(0) + QString("na") << true << "Anna";
    QTest::newRow("C1 control") << QString("An") + QChar(0x009B) + QString("na") << true << "Anna";
    QTest::newRow("empty") << "" << true << "";
}

void TestTextRules::wholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(bool, oneLine);
    QFETCH(QString, kept);
    QCOMPARE(textrules::WholeCharacters(text, oneLine), kept);
}

void TestTextRules::fitToRoom_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room");
    // "as is": in the font given; "smaller": whole, in a smaller size; "cut": at the smallest
    // size, its end behind an ellipsis; "nothing": not even the ellipsis fits.
    QTest::addColumn<QString>("drawn");

    // The results window's name: 146 pixels at 12 pt bold, down to 7.5 pt.
    QTest::newRow("one letter") << "A" << 146 << "as is";
    QTest::newRow("one kana") << QString::fromUtf8("あ") << 146 << "as is";
    QTest::newRow("empty") << "" << 146 << "as is";
    // Width decides, not the number of letters: fourteen of these fit at full size, fourteen
    // capitals need a smaller one, and fourteen W are cut even at the smallest.
    QTest::newRow("fourteen narrow letters") << "iiiiiiiiiiiiii" << 146 << "as is";
    QTest::newRow("a short name") << "Tarvinel" << 146 << "as is";
    QTest::newRow("fourteen capitals") << "ABCDEFGHIJKLMN" << 146 << "smaller";
    QTest::newRow("fourteen wide small letters") << "mmmmmmmmmmmmmm" << 146 << "smaller";
    QTest::newRow("fourteen kana") << QString::fromUtf8("あいうえおかきくけこさしすせ") << 146 << "smaller";
    QTest::newRow("fourteen kana, small and voiced")
        << QString::fromUtf8("ぎゃぎゅぎょじゃじゅじょびゃ") << 146 << "smaller";
    QTest::newRow("fourteen katakana")
        << QString::fromUtf8("アイウエオカキクケコサシスセ") << 146 << "smaller";
    QTest::newRow("fourteen of the widest letter") << "WWWWWWWWWWWWWW" << 146 << "cut";
    QTest::newRow("one letter in no room") << "A" << 3 << "nothing";
}

void TestTextRules::fitToRoom()
{
    QFETCH(QString, text);
    QFETCH(int, room);
    QFETCH(QString, drawn);
    constexpr qreal smallest = 7.5;
    const QFont font = look::VerdanaWithKana(12, true);
    const textrules::FittedText fitted = textrules::FitToRoom(text, font, room, smallest);
    // The measuring uses the font that was returned, not the one passed in, because the text is
    // drawn with the returned one.
    const QFontMetrics metrics(fitted.Font);
    // Whatever is drawn stays inside the room, in the face and weight given.
    QVERIFY(metrics.horizontalAdvance(fitted.Text) <= room);
    // The whole family list is compared, so fitting may change the size but must not lose a
    // fallback face.
    QCOMPARE(fitted.Font.families(), font.families());
    QCOMPARE(fitted.Font.bold(), font.bold());
    const qreal points = fitted.Font.pointSizeF();
    QVERIFY(points <= font.pointSizeF() && points >= smallest);
    if (drawn == QLatin1String("as is")) {
        QCOMPARE(fitted.Text, text);
        QCOMPARE(points, font.pointSizeF());
    } else if (drawn == QLatin1String("smaller")) {
        QCOMPARE(fitted.Text, text);
        QVERIFY(points < font.pointSizeF());
        // The largest size it fits at, in half points.
        QFont larger = fitted.Font;
        // If 9.5 points was chosen, the text must be too wide at 10. This catches a result that
        // fits but is smaller than necessary.
        larger.setPointSizeF(points + 0.5);
        QVERIFY(QFontMetrics(larger).horizontalAdvance(text) > room);
    } else {
        QCOMPARE(points, smallest);
        // Cutting is right only when the full text is too wide even at 7.5 points.
        QVERIFY(QFontMetrics(fitted.Font).horizontalAdvance(text) > room);
        if (drawn == QLatin1String("nothing")) {
            // With no room for the ellipsis nothing is drawn, so the checks for an ellipsis below
            // must be skipped.
            QCOMPARE(fitted.Text, QString());
            return;
        }
        QVERIFY(fitted.Text.endsWith(QChar(0x2026)));
        QVERIFY(fitted.Text.size() > 1);
        // Without its last character, the ellipsis, the drawn text must be an unchanged beginning
        // of the original: "WWW…" leaves "WWW".
        QVERIFY(text.startsWith(fitted.Text.chopped(1)));
    }
}

void TestTextRules::pastedIntoTheBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");

    // 13 letters and an emoji: the limit of 14 falls inside the emoji.
    QTest::newRow("name cut inside an emoji") << "name"
                                              << "Abcdefghijklm" + Grin << "Abcdefghijklm";
    // The limit counts UTF-16 units: 12 letters and the two units of the emoji make exactly 14, so
    // nothing is cut.
    QTest::newRow("name with a whole emoji") << "name"
                                             << "Abcdefghijkl" + Grin << "Abcdefghijkl" + Grin;
    QTest::newRow("name pasted over two lines") << "name"
                                                << "Anna\nSmith\n"
                                                << "Anna Smith";
    QTest::newRow("name pasted from a table") << "name" << QString("Anna\tSmith") + QChar(1) << "Anna Smith";
    QTest::newRow("answer cut inside an emoji") << "answer"
                                                << "kaa" + Grin << "kaa";
    // Two letters and the emoji make four units and fit. In the row above, three letters and the
    // emoji make five, and the whole emoji goes, not just its second half.
    QTest::newRow("answer with a whole emoji") << "answer"
                                               << "ka" + Grin << "ka" + Grin;
    // The trailing space stays: the answer box keeps it as pasted.
    QTest::newRow("answer as pasted") << "answer"
                                      << "ka "
                                      << "ka ";
}

void TestTextRules::pastedIntoTheBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    QLineEdit* edit = nullptr;
    if (box == QLatin1String("answer")) {
        // The answer box belongs to the quiz, so a quiz has to be running before text can go into
        // it.
        QVERIFY(run.StartNamedQuiz(QStringLiteral("Aiko"), 10));
        edit = run.AnswerBox();
    } else {
        edit = run.NameBox();
        // Emptied first, so that the whole limit is free for the pasted text and nothing else is
        // compared.
        edit->clear();
    }
    // A paste goes through the same insertion as this, limit included.
    edit->insert(pasted);
    QCOMPARE(edit->text(), kept);
    // The rules may shorten the text after the insertion, and the cursor must not be left beyond
    // its new end.
    QVERIFY(edit->cursorPosition() <= edit->text().size());
}

void TestTextRules::pastedNameReachesTheResultsWhole()
{
    StartedProgram run;
    QVERIFY(run.ReachSetup());
    auto* name = run.NameBox();
    name->clear();
    name->insert("Abcdefghijklm" + Grin);
    // The name is read back from the box, so the quiz gets what the box kept, 13 letters, and not
    // the text that was inserted.
    QVERIFY(run.StartNamedQuiz(name->text(), 1));
    QVERIFY(run.FinishQuiz(1, 0));
    QCOMPARE(run.ResultName()->text(), QStringLiteral("Abcdefghijklm"));
}

// As the class is declared in this .cpp file, its generated meta-object code is included after it,
// on the line below.
SORAMI_TEST_MAIN(TestTextRules)
#include "tst_textrules.moc"
