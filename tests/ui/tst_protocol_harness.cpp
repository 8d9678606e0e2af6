/*
 * Turns a test's wishes, a quiz of some length or a count of right and wrong answers, into steps
 * on the started program. StartQuiz has to succeed before FinishQuiz, which records the answers in
 * the shared quiz state directly and then lets the quiz window act on it.
 */
#include "tst_protocol_harness.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <array>

#include "QuizState.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"

bool ProgramRun::StartQuiz(const QString& name, int length)
{
    constexpr std::array<int, 6> presets{10, 25, 50, 66, 77, 99};
    const auto preset = std::find(presets.begin(), presets.end(), length);
    // Presets map to buttons 1 to 6 by position and other lengths to button 7: 25 is at index 1
    // and gives 2, while 30 is not found and gives 7.
    const int button = preset == presets.end() ? 7 : static_cast<int>(preset - presets.begin()) + 1;
    // The learner's first click on a window brings it to the front; only then
    // do the clicks on its controls move the focus.
    Form1()->activateWindow();
    auto* nameBox = Control<QLineEdit>(Form1(), "Edit2");
    if (!nameBox || !QTest::qWaitForWindowActive(Form1()))
        return false;
    nameBox->setText(name);
    return m_started.StartQuiz(button, QString::number(length)) && Form1()->isHidden();
}

bool ProgramRun::FinishQuiz(int correct, int wrong)
{
    sorami::QuizState& state = State();
    for (int i = 0; i < correct; ++i)
        state.RecordCorrect();
    for (int i = 0; i < wrong; ++i)
        state.RecordMistake();
    // The counts have to complete the quiz, for example 7 and 3 for ten questions; otherwise the
    // window is left alone.
    if (!state.IsFinished())
        return false;
    Form2()->Button2Click();
    return QTest::qWaitForWindowActive(Form6());
}

QList<QWidget*> ProgramRun::All() const { return {Form7(), Form1(), Form2(), Form3(), Form5(), Form6()}; }

QString ProgramRun::VisibleWindows() const
{
    QStringList names;
    // The order of All() is the order of the names in the result.
    for (QWidget* window : All()) {
        if (window->isVisible())
            names << window->objectName();
    }
    return names.join(QLatin1Char(' '));
}
