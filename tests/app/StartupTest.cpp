// Start-up: Russian texts on Qt's own buttons, and the database settings.
#include "app/Startup.h"
#include "TestSupport.h"
#include "base/mdlPsy.h"
#include "store/Session.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSqlDatabase>

#include <gtest/gtest.h>

TEST(Startup, StandardButtonsSpeakRussian)
{
    installRussianTranslations(*qApp);
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
}

TEST(Startup, DatabaseSettings)
{
    store::Session session;
    session.loadDbSettings();
    // The provider names the driver the store opens the database with.
    EXPECT_EQ(session.DbProvider, QStringLiteral("QSQLITE"));
    EXPECT_TRUE(QSqlDatabase::isDriverAvailable(session.DbProvider));
    EXPECT_EQ(session.DbFile, QStringLiteral("BDPsy.mdb"));
    EXPECT_EQ(session.DbPassword.size(), 14);
    for (QChar ch : session.DbPassword)
        EXPECT_TRUE(ch == QLatin1Char('0') || ch == QLatin1Char('1'));
}
