#pragma once

// Root may read and write everything, which hides what a user meets with a file of
// another owner or a folder they may not write. Such a test, started as root, runs its
// own test function again in a child process as the user nobody; started as anyone
// else, it just runs.
//
//     void TestX::readOnlyFolder()
//     {
//         AS_OTHER_USER_WHEN_ROOT();
//         ... the test itself, never as root ...
//     }

#include <QString>
#include <QTest>

#include <unistd.h>

// Runs the current test function (and data row) as nobody. False with the output in
// *pOutput when it failed; QSKIP-worthy reason in *pSkip when it could not be run.
bool RunCurrentTestAsOtherUser(QString* pOutput, QString* pSkip);

// The uid of the user a test run as root hands its cases to.
constexpr unsigned kOtherUserId = 65534;

#define AS_OTHER_USER_WHEN_ROOT()                                                                  \
    do {                                                                                           \
        if (::geteuid() == 0) {                                                                    \
            QString output_;                                                                       \
            QString skip_;                                                                         \
            const bool passed_ = RunCurrentTestAsOtherUser(&output_, &skip_);                      \
            if (!skip_.isEmpty())                                                                  \
                QSKIP(qPrintable(skip_));                                                          \
            QVERIFY2(passed_, qPrintable(output_));                                                \
            return;                                                                                \
        }                                                                                          \
    } while (false)
