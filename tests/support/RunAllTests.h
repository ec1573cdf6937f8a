#pragma once

#include <QThreadPool>
#include <gtest/gtest.h>

// Runs the tests, then ends the pool's threads while the application still
// stands, as the program does at its end. Left to the pool's own end at exit,
// a thread may still be winding down when the leak check looks, and its
// thread data is then reported as lost.
inline int RunAllTests()
{
    const int result = RUN_ALL_TESTS();
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
