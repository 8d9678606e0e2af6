// The start plaque's rule on its own, without a window: when a click starts a quiz, with which
// settings, which box refuses it otherwise, and what becomes of the pending length. How the
// window's controls get into the rule and what the window does with its answer is
// tst_setup's part.
#include <QByteArray>
#include <QTest>

#include "ui/windows/StartRule.h"

namespace {

const QString CantStart = QStringLiteral("Can't Start. Please check your selections.");
const QString CheckSelections = QStringLiteral("Check your selections.");

startrule::Choices choices(int button, double pending, const QString& count, bool hiragana, bool katakana)
{
    startrule::Choices c;
    c.LengthButton = button;
    c.PendingLength = pending;
    c.CustomCount = count;
    c.Hiragana = hiragana;
    c.Katakana = katakana;
    c.Name = QStringLiteral("Tarvinel");
    return c;
}

} // namespace

class TestStartRule final : public QObject {
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void optionsAndNameHandedOver_data();
    void optionsAndNameHandedOver();
};

void TestStartRule::decide_data()
{
    // button: 0 no length button selected, 1..6 the presets, 7 Custom. pending: the length the
    // window has pending before the click (a preset's own length, 0 after entering Custom).
    QTest::addColumn<int>("button");
    QTest::addColumn<double>("pending");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("hiragana");
    QTest::addColumn<bool>("katakana");
    // Empty when the quiz starts.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("pendingAfter");
    QTest::addColumn<QString>("script");

    // No length button selected: refused, and the custom count is not even read.
    QTest::newRow("nothing chosen") << 0 << 0.0 << "" << false << false << CantStart << 0.0 << "";
    QTest::newRow("no length, both scripts") << 0 << 0.0 << "" << true << true << CantStart << 0.0 << "";
    QTest::newRow("no length, a count not read")
        << 0 << 0.0 << "12" << true << false << CantStart << 0.0 << "";
    QTest::newRow("no length, pasted text not read")
        << 0 << 0.0 << "x9" << true << false << CantStart << 0.0 << "";
    QTest::newRow("no length, though one is pending")
        << 0 << 25.0 << "" << true << false << CantStart << 25.0 << "";

    // The presets: the length is the one pending, the scripts decide the rest.
    QTest::newRow("Easy, hiragana") << 1 << 10.0 << "" << true << false << "" << 10.0 << "1";
    QTest::newRow("Easy, katakana") << 1 << 10.0 << "" << false << true << "" << 10.0 << "2";
    QTest::newRow("Easy, both") << 1 << 10.0 << "" << true << true << "" << 10.0 << "3";
    QTest::newRow("Easy, no script") << 1 << 10.0 << "" << false << false << CantStart << 10.0 << "";
    QTest::newRow("I want to learn") << 6 << 99.0 << "" << false << true << "" << 99.0 << "2";
    QTest::newRow("preset ignores pasted text") << 3 << 50.0 << "x9" << true << false << "" << 50.0 << "1";
    QTest::newRow("preset ignores a count of 0") << 2 << 25.0 << "0" << true << false << "" << 25.0 << "1";
    QTest::newRow("preset ignores a count of 12") << 4 << 66.0 << "12" << true << false << "" << 66.0 << "1";
    QTest::newRow("preset with nothing pending") << 5 << 0.0 << "" << true << true << CantStart << 0.0 << "";

    // Custom: an empty box, and the edge counts.
    QTest::newRow("Custom, empty") << 7 << 0.0 << "" << true << false << CantStart << 0.0 << "";
    QTest::newRow("Custom, empty, a length still pending")
        << 7 << 25.0 << "" << true << false << CantStart << 25.0 << "";
    QTest::newRow("Custom, 0") << 7 << 0.0 << "0" << true << false << CantStart << 0.0 << "";
    QTest::newRow("Custom, 000") << 7 << 0.0 << "000" << true << true << CantStart << 0.0 << "";
    QTest::newRow("Custom, 0 replaces a pending 25")
        << 7 << 25.0 << "0" << true << false << CantStart << 0.0 << "";
    QTest::newRow("Custom, 1") << 7 << 0.0 << "1" << true << true << "" << 1.0 << "3";
    QTest::newRow("Custom, 007") << 7 << 0.0 << "007" << false << true << "" << 7.0 << "2";
    QTest::newRow("Custom, 12") << 7 << 0.0 << "12" << true << false << "" << 12.0 << "1";
    QTest::newRow("Custom, 12 replaces a pending 25")
        << 7 << 25.0 << "12" << true << false << "" << 12.0 << "1";
    QTest::newRow("Custom, 999") << 7 << 0.0 << "999" << true << false << "" << 999.0 << "1";
    // The box holds three characters; the rule itself sets no upper bound.
    QTest::newRow("Custom, 1000") << 7 << 0.0 << "1000" << true << false << "" << 1000.0 << "1";
    QTest::newRow("Custom, largest int")
        << 7 << 0.0 << "2147483647" << true << false << "" << 2147483647.0 << "1";
    QTest::newRow("Custom, past int")
        << 7 << 0.0 << "2147483648" << true << false << CheckSelections << 0.0 << "";
    QTest::newRow("Custom, huge") << 7 << 0.0 << "99999999999" << true << false << CheckSelections << 0.0
                                  << "";
    // A count that reads as a number stays pending when the scripts refuse the start.
    QTest::newRow("Custom, 12, no script") << 7 << 0.0 << "12" << false << false << CantStart << 12.0 << "";

    // Pasted signs and blanks: a whole number around them is still read.
    QTest::newRow("Custom, pasted -5") << 7 << 0.0 << "-5" << true << false << CantStart << -5.0 << "";
    QTest::newRow("Custom, pasted -0") << 7 << 0.0 << "-0" << true << false << CantStart << 0.0 << "";
    QTest::newRow("Custom, pasted +5") << 7 << 0.0 << "+5" << true << false << "" << 5.0 << "1";
    QTest::newRow("Custom, pasted blank before") << 7 << 0.0 << " 4" << false << true << "" << 4.0 << "2";
    QTest::newRow("Custom, pasted blank after") << 7 << 0.0 << "4 " << true << true << "" << 4.0 << "3";

    // Pasted text that is no number: a box of its own, ahead of any other refusal, and the
    // pending length untouched.
    QTest::newRow("Custom, pasted letters")
        << 7 << 0.0 << "abc" << true << false << CheckSelections << 0.0 << "";
    QTest::newRow("Custom, pasted x9") << 7 << 0.0 << "x9" << true << true << CheckSelections << 0.0 << "";
    QTest::newRow("Custom, pasted 1x, no script")
        << 7 << 0.0 << "1x" << false << false << CheckSelections << 0.0 << "";
    QTest::newRow("Custom, pasted x9, a length still pending")
        << 7 << 25.0 << "x9" << true << false << CheckSelections << 25.0 << "";
    QTest::newRow("Custom, pasted blank") << 7 << 0.0 << " " << true << false << CheckSelections << 0.0 << "";
    QTest::newRow("Custom, pasted sign alone")
        << 7 << 0.0 << "-" << true << false << CheckSelections << 0.0 << "";
    QTest::newRow("Custom, pasted point") << 7 << 0.0 << "." << true << false << CheckSelections << 0.0 << "";
    QTest::newRow("Custom, pasted 1.5") << 7 << 0.0 << "1.5" << true << false << CheckSelections << 0.0 << "";
    QTest::newRow("Custom, pasted full-width digits")
        << 7 << 0.0 << QString::fromUtf8("\uFF11\uFF12") << true << false << CheckSelections << 0.0 << "";
    QTest::newRow("Custom, pasted kana")
        << 7 << 0.0 << QString::fromUtf8("\u304B") << true << false << CheckSelections << 0.0 << "";
}

void TestStartRule::decide()
{
    QFETCH(int, button);
    QFETCH(double, pending);
    QFETCH(QString, count);
    QFETCH(bool, hiragana);
    QFETCH(bool, katakana);
    QFETCH(QString, refusal);
    QFETCH(double, pendingAfter);
    QFETCH(QString, script);

    const startrule::Outcome outcome = startrule::Decide(choices(button, pending, count, hiragana, katakana));

    QCOMPARE(outcome.Refusal, refusal);
    QCOMPARE(outcome.PendingLength, pendingAfter);
    if (!refusal.isEmpty()) {
        QVERIFY(!outcome.Quiz);
        return;
    }
    QVERIFY(outcome.Quiz);
    // The quiz gets exactly the length left pending.
    QCOMPARE(outcome.Quiz->QuestionCount, pendingAfter);
    QCOMPARE(QString::fromStdString(outcome.Quiz->ScriptChoice), script);
}

void TestStartRule::optionsAndNameHandedOver_data()
{
    QTest::addColumn<bool>("hint");
    QTest::addColumn<bool>("mistakenFirst");
    QTest::addColumn<QString>("name");

    QTest::newRow("no options") << false << false << "Tarvinel";
    QTest::newRow("hint") << true << false << "Tarvinel";
    QTest::newRow("mistaken first") << false << true << "Tarvinel";
    QTest::newRow("both options") << true << true << "Tarvinel";
    // The name is handed over as it is: no name, or one of blanks, starts a quiz too.
    QTest::newRow("empty name") << false << false << "";
    QTest::newRow("blank name") << true << false << "   ";
    QTest::newRow("blanks around the name") << false << true << " Aiko ";
    QTest::newRow("kana name") << false << false << QString::fromUtf8("\u3072\u308D\u30AB\u30BF");
    QTest::newRow("fourteen characters") << false << false << "Abcdefghijklmn";
    // The name box keeps fourteen characters; the rule cuts nothing.
    QTest::newRow("longer than the box") << true << true << "A name longer than the box holds";
    QTest::newRow("letter case kept") << false << false << "tARVINEL";
}

void TestStartRule::optionsAndNameHandedOver()
{
    QFETCH(bool, hint);
    QFETCH(bool, mistakenFirst);
    QFETCH(QString, name);

    startrule::Choices c = choices(7, 0, QStringLiteral("5"), true, false);
    c.Hint = hint;
    c.MistakenFirst = mistakenFirst;
    c.Name = name;
    const startrule::Outcome outcome = startrule::Decide(c);

    QVERIFY(outcome.Quiz);
    QCOMPARE(outcome.Refusal, QString());
    QCOMPARE(outcome.Quiz->HintEnabled, hint);
    QCOMPARE(outcome.Quiz->MistakenFirst, mistakenFirst);
    // In UTF-8, as the rest of the quiz keeps it.
    QCOMPARE(QByteArray::fromStdString(outcome.Quiz->PlayerName), name.toUtf8());
    QCOMPARE(outcome.Quiz->QuestionCount, 5.0);
    QCOMPARE(outcome.Quiz->ScriptChoice, std::string("1"));
}

QTEST_APPLESS_MAIN(TestStartRule)
#include "tst_startrule.moc"
