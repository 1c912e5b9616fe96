// The database session: where the settings and the command line say the database is, and opening it there.
#include "store/Session.h"
#include "PgTestSupport.h"
#include "TestSupport.h"
#include "base/mdlPsy.h"
#include "store/Persons.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace store;

namespace {

// The database settings of a test, gone again when it ends.
class ScopedDatabaseSettings {
public:
    ScopedDatabaseSettings() { clear(); }
    ~ScopedDatabaseSettings() { clear(); }
    void set(const char *key, const QVariant &value) { QSettings().setValue(QLatin1String(key), value); }

private:
    static void clear() { QSettings().remove(QStringLiteral("database")); }
};

} // namespace

TEST(Session, LocationComesFromTheSettingOrTheCommandLine)
{
    ScopedDatabaseSettings settings;
    struct Case {
        const char *setting; // null: not set
        const char *override;
        QString provider, file, location;
    } const cases[] = {
        {nullptr, nullptr, QStringLiteral("QSQLITE"), QStringLiteral("BDPsy.mdb"), QStringLiteral("BDPsy.mdb")},
        {"class/Psy.mdb", nullptr, QStringLiteral("QSQLITE"), QStringLiteral("class/Psy.mdb"),
         QStringLiteral("class/Psy.mdb")},
        {"postgresql://psy@server/evrimo", nullptr, QStringLiteral("QPSQL"), QString(),
         QStringLiteral("postgresql://psy@server/evrimo")},
        {"postgresql://psy@server/evrimo", "Local.mdb", QStringLiteral("QSQLITE"), QStringLiteral("Local.mdb"),
         QStringLiteral("Local.mdb")},
        {"Local.mdb", " postgresql://psy@server:5433/evrimo ", QStringLiteral("QPSQL"), QString(),
         QStringLiteral("postgresql://psy@server:5433/evrimo")},
        {"   ", nullptr, QStringLiteral("QSQLITE"), QStringLiteral("BDPsy.mdb"), QStringLiteral("BDPsy.mdb")},
    };
    for (const Case &c : cases) {
        if (c.setting)
            settings.set("database/location", QString::fromUtf8(c.setting));
        else
            QSettings().remove(QStringLiteral("database/location"));
        Session session;
        if (c.override)
            session.overrideLocation(QString::fromUtf8(c.override));
        session.loadDbSettings();
        EXPECT_EQ(session.DbProvider, c.provider) << (c.setting ? c.setting : "(none)");
        EXPECT_EQ(session.DbFile, c.file) << (c.setting ? c.setting : "(none)");
        EXPECT_EQ(session.DbLocation, c.location) << (c.setting ? c.setting : "(none)");
    }
}

TEST(Session, AFaultyAddressIsRefusedWithoutShowingThePassword)
{
    ScopedWorkDir dir;
    ScopedDatabaseSettings settings;
    settings.set("database/location", QStringLiteral("postgresql://psy:secret-word@server/evrimo"));
    Session session;
    session.loadDbSettings();
    MdlPsy state;
    auto opened = session.open(state);
    ASSERT_FALSE(opened.ok());
    EXPECT_FALSE(opened.error().message.contains(QStringLiteral("secret-word")));
    EXPECT_TRUE(opened.error().message.contains(QStringLiteral("пароль"))) << opened.error().message.toStdString();
    EXPECT_FALSE(session.conn());
}

TEST(Session, OpensTheServerDatabaseWithThePasswordOfTheSettings)
{
    ScopedDatabaseSettings settings;
    const PgServer server = theServer();
    ScopedServerDatabase db(server);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(Connection::createOnServer(db.location(), {}).ok());
    // A role of this database's own: roles belong to the whole server, which other runs of the suite share.
    const QString role = QStringLiteral("session_") + db.name().right(8);
    ASSERT_FALSE(adminExec(server, db.name(),
                           QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'пароль класса';\n"
                                          "GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1")
                               .arg(role))
                     .has_value());
    ServerLocation where = db.location(role);

    Session session;
    session.overrideLocation(where.display());
    settings.set("database/password", QStringLiteral("пароль класса"));
    session.loadDbSettings();
    EXPECT_EQ(session.DbProvider, QStringLiteral("QPSQL"));

    int stepRuns = 0;
    session.setOpenedStep([&](const ConnectionPtr &, MdlPsy &) { ++stepRuns; });
    MdlPsy state;
    auto opened = session.open(state);
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    EXPECT_EQ(opened.value()->dialect(), Dialect::PostgreSQL);
    EXPECT_EQ(session.conn(), opened.value());
    EXPECT_EQ(stepRuns, 1);
    auto rows = personRows(opened.value());
    ASSERT_TRUE(rows.ok()) << rows.error().message.toStdString();
    EXPECT_TRUE(rows.value()->eof());

    // connect() neither holds the connection nor runs the step.
    session.drop();
    auto other = session.connect();
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(session.conn());
    EXPECT_EQ(stepRuns, 1);

    // A wrong password is refused with a message that does not repeat it.
    settings.set("database/password", QStringLiteral("не тот пароль"));
    session.loadDbSettings();
    auto refused = session.open(state);
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().message.contains(QStringLiteral("не тот пароль")));
    EXPECT_FALSE(session.conn());
    session.drop();
    opened.value().reset();
    other.value().reset();
    EXPECT_FALSE(adminExec(server, db.name(), QStringLiteral("DROP OWNED BY %1;\nDROP ROLE %1").arg(role)));
}
