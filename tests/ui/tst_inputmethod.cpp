// Which boxes an input method may compose into, and whether a name written in kana
// is drawn with real glyphs. The answer box and the custom count box take the keys
// as typed (they tell any input method they take no input); the name box keeps the
// input method, and its font and the results window's name draw kana.
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include "engine/QuizState.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TestMain.h"
#include "ui/common/WindowLook.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit6.h"

namespace {

QWidget* window(StartedProgram& run, int form)
{
    switch (form) {
    case 1: return run.Form1();
    case 2: return run.Form2();
    default: return run.Form6();
    }
}

bool answersInputEnabled(QWidget* box)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(box, &query);
    return query.value(Qt::ImEnabled).toBool();
}

void commit(QWidget* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

// Characters of `text` that the font `font` is actually drawn with, glyph by glyph
// (fallback families included), has no glyph for.
QString undrawable(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QString missing;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        for (const quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                missing += QStringLiteral("[glyph 0 in %1]").arg(raw.familyName());
        }
    }
    for (const QChar c : text) {
        bool drawn = false;
        for (const QGlyphRun& run : layout.glyphRuns())
            drawn = drawn || run.rawFont().supportsCharacter(c);
        if (!drawn)
            missing += c;
    }
    return missing;
}

const QString KanaName = QStringLiteral("かなカナ");

} // namespace

class TestInputMethod final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void boxesTellTheInputMethod_data();
    void boxesTellTheInputMethod();
    void answerBoxTakesNoComposition();
    void countBoxTakesNoComposition();
    void kanaNameIsDrawnWithGlyphs();

private:
    std::unique_ptr<StartedProgram> m_run;
};

void TestInputMethod::init()
{
    m_run = std::make_unique<StartedProgram>();
    QVERIFY(m_run->ReachSetup());
}

void TestInputMethod::cleanup() { m_run.reset(); }

void TestInputMethod::boxesTellTheInputMethod_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("takesInputMethod");

    QTest::newRow("name box") << 1 << "Edit2" << false << true;
    QTest::newRow("name box, focused") << 1 << "Edit2" << true << true;
    QTest::newRow("custom count box") << 1 << "Edit1" << false << false;
    QTest::newRow("custom count box, focused") << 1 << "Edit1" << true << false;
    QTest::newRow("answer box") << 2 << "Edit1" << false << false;
    QTest::newRow("answer box, focused") << 2 << "Edit1" << true << false;
}

void TestInputMethod::boxesTellTheInputMethod()
{
    QFETCH(int, form);
    QFETCH(QString, objectName);
    QFETCH(bool, focused);
    QFETCH(bool, takesInputMethod);

    if (form == 2)
        QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Ken"), 10));
    else
        QVERIFY(QTest::qWaitForWindowActive(m_run->Form1()));
    auto* box = Control<QLineEdit>(window(*m_run, form), objectName);
    box->setEnabled(true);
    // An edit box sets its own input-method attribute again when its mode changes;
    // what the box answers must not change with it.
    box->setReadOnly(true);
    box->setReadOnly(false);
    if (focused) {
        box->setFocus();
        // The window's focus object is what the platform's input context asks.
        QTRY_COMPARE(QGuiApplication::focusObject(), box);
    }
    QCOMPARE(answersInputEnabled(box), takesInputMethod);
}

void TestInputMethod::answerBoxTakesNoComposition()
{
    QVERIFY(m_run->StartNamedQuiz(QStringLiteral("Ken"), 10));
    auto* box = m_run->AnswerBox();
    QTest::keyClicks(box, QStringLiteral("ka"));
    commit(box, QStringLiteral("か"));
    QCOMPARE(box->text(), QStringLiteral("ka"));
}

void TestInputMethod::countBoxTakesNoComposition()
{
    QVERIFY(QTest::qWaitForWindowActive(m_run->Form1()));
    auto* box = m_run->CountBox();
    box->setEnabled(true);
    QTest::keyClicks(box, QStringLiteral("12"));
    commit(box, QStringLiteral("３"));
    QCOMPARE(box->text(), QStringLiteral("12"));
}

void TestInputMethod::kanaNameIsDrawnWithGlyphs()
{
    if (look::KanaFamily().isEmpty())
        QFAIL("no installed face draws Japanese: install fonts-ipaexfont-gothic");
    auto* nameBox = m_run->NameBox();
    nameBox->clear();
    commit(nameBox, KanaName);
    QCOMPARE(nameBox->text(), KanaName);
    QCOMPARE(undrawable(nameBox->font(), KanaName), QString());
    // The Latin name keeps the window's face.
    QCOMPARE(nameBox->font().family(), VerdanaFamily());

    QVERIFY(m_run->StartNamedQuiz(KanaName, 10));
    QVERIFY(m_run->FinishQuiz(7, 3));
    auto* name = m_run->ResultName();
    QCOMPARE(name->text(), KanaName);
    QCOMPARE(undrawable(name->font(), KanaName), QString());
    QCOMPARE(name->font().family(), VerdanaFamily());
    // The whole name fits its label: nothing of it is cut off.
    QVERIFY(name->width() >= QFontMetrics(name->font()).horizontalAdvance(KanaName));
}

SORAMI_TEST_MAIN(TestInputMethod)
#include "tst_inputmethod.moc"
