#pragma once

#include <QTest>

#include <cstdio>
#include <functional>

#include "tests/support/ProgramDriver.h"

namespace testsupport {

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

// QTEST_MAIN for tests that reach the program's controls through the driver.
#define SORAMI_TEST_MAIN(TestObject)                                                                         \
    int main(int argc, char* argv[])                                                                         \
    {                                                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        QTEST_MAIN_SETUP()                                                                                   \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return testsupport::RunTests([&] { return QTest::qExec(&tc, argc, argv); });                         \
    }
