#include "support/TestEnvironment.h"

#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

// Qt widget tests share one QApplication; they run under Xvfb started by the test command.
int main(int argc, char** argv) {
    vistrel::test::PrepareTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // The player library needs the C numeric locale once Qt has set the user's.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
