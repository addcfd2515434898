// Test main shared by every suite: Paris time (dates in the database are local
// time), Qt on its offscreen platform unless a display was chosen, and one
// application object for the whole process.
#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <gtest/gtest.h>

// A suite that needs the program's own application class defines this.
__attribute__((weak)) QApplication *ondiCreerApplicationTest(int &argc, char **argv);

int main(int argc, char **argv)
{
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery only lists the tests: no application object needed.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    std::unique_ptr<QApplication> app(ondiCreerApplicationTest ? ondiCreerApplicationTest(argc, argv)
                                                               : new QApplication(argc, argv));
    return RUN_ALL_TESTS();
}
