// Shared test entry point: one QApplication for every test of an executable.
#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "shell/MessageBox.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QCoreApplication::setOrganizationName(QStringLiteral("EvrimoTests"));
    QCoreApplication::setApplicationName(QStringLiteral("EvrimoTests"));
    QApplication app(argc, argv);
    Msg::setTestMode(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
