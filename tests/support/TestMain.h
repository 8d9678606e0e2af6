// The main function of the tests that drive the program's windows.
#pragma once

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <functional>

#include "tests/support/ProgramDriver.h"

namespace testsupport {

// The window tests need no display: they run on the offscreen platform unless the run names
// one (QT_QPA_PLATFORM=xcb shows the windows while a test is being looked into). Set here, in
// the tests' own main, so that it holds alike under CTest, from scripts/dev.sh and for a test
// program started by hand; the desktop checks start the built program, never this main, and
// keep the platform their session names.
inline void ChoosePlatform()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the test object. A missing control has already been recorded as a
// failure of the test function that met it; Qt Test cannot go on past the
// exception, so the program stops there with that failure repeated and a
// failing status.
inline int RunTests(const std::function<int()>& execute)
{
    try {
        return execute();
    } catch (const MissingControl& missing) {
        std::fprintf(stderr, "FAIL: %s; the remaining test functions did not run\n", missing.what());
        return 1;
    }
}

} // namespace testsupport

// QTEST_MAIN for tests that reach the program's controls through the driver, written out
// with public API only. QTEST_MAIN itself will not do: Qt Test records an exception that
// leaves a test function and then throws it on out of QTest::qExec, and QTEST_MAIN's main
// has no place to catch it, so a missing control would end the run in std::terminate (an
// abort and a core, which tst_driver tells apart from a failing status) instead of in
// RunTests. The application is set up as QTEST_MAIN sets it up: a QApplication at 96 DPI.
// None of these test objects has an initMain, and none looks for test data by the source
// path, so neither is called for.
#define SORAMI_TEST_MAIN(TestObject)                                                                         \
    int main(int argc, char* argv[])                                                                         \
    {                                                                                                        \
        testsupport::ChoosePlatform();                                                                       \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        return testsupport::RunTests([&] { return QTest::qExec(&tc, argc, argv); });                         \
    }
