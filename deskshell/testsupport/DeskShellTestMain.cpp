// The main function of the DeskShell test programs: a QCoreApplication
// exists for the whole run (resources, translations, queued signals and
// timers need one), then GoogleTest runs every test.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
