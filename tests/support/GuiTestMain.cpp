// The main of GoogleTest executables that create widgets: one QApplication for the whole run.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The viewer discovers units at start: tests keep that broadcast on the loopback network.
    if (qEnvironmentVariableIsEmpty("VIDORA_BROADCAST_ADDRESS"))
        qputenv("VIDORA_BROADCAST_ADDRESS", "127.255.255.255");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
