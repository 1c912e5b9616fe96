// Shared test entry point: one QApplication for every test of an executable.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "TestOrganization.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The user's folders stay untouched, and each test program has data folders of its own, so two of them running
    // at once never share a journal.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(testOrganization());
    QCoreApplication::setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Each test has an application context of its own, and no message box of the program is ever shown.
    installFreshContextPerTest();
    return RUN_ALL_TESTS();
}
