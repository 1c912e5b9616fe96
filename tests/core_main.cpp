// Entry point of the tests of core code: no window system, only QCoreApplication.
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "TestOrganization.h"

int main(int argc, char **argv)
{
    // The user's folders stay untouched, and each test program has data folders of its own.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(testOrganization());
    QCoreApplication::setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
