// The database session: its settings, opening and dropping its connection.
#include "Session.h"

#include <QDir>
#include <QSettings>

namespace store {

void Session::loadDbSettings()
{
    static const QString kDefaultPassword = QStringLiteral("01101001110010");
    static const QString kDefaultFile = QStringLiteral("BDPsy.mdb");
    QSettings settings;
    DbPassword = settings.value(QStringLiteral("database/password"), kDefaultPassword).toString();
    DbRequireTls = settings.value(QStringLiteral("database/requireTls"), false).toBool();
    DbLocation = m_locationOverride.isEmpty()
                     ? settings.value(QStringLiteral("database/location"), kDefaultFile).toString().trimmed()
                     : m_locationOverride;
    if (DbLocation.isEmpty())
        DbLocation = kDefaultFile;
    if (isServer()) {
        DbProvider = postgresDriverName();
        DbFile.clear();
    } else {
        DbProvider = sqliteDriverName();
        DbFile = DbLocation;
    }
}

void Session::overrideLocation(const QString &location)
{
    m_locationOverride = location.trimmed();
}

bool Session::isServer() const
{
    // As Location::parse tells them apart: an address has a scheme, a file has none.
    return DbLocation.contains(QLatin1String("://"));
}

Result<ConnectionPtr> Session::connect() const
{
    if (!isServer())
        return Connection::openFile(QDir::current().absoluteFilePath(DbFile), DbPassword);
    auto location = Location::parse(DbLocation);
    if (!location)
        return location.error();
    if (!location->isServer())
        return Connection::openFile(QDir::current().absoluteFilePath(location->filePath()), DbPassword);
    return Connection::openServer(location->serverLocation(), DbPassword,
                                  DbRequireTls || location->serverLocation().requireTls, kStatementTimeoutS);
}

std::function<Result<ConnectionPtr>()> Session::connector() const
{
    // The settings only: neither the connection held nor the opened step goes along.
    Session settings = *this;
    settings.m_conn.reset();
    settings.m_openedStep = {};
    return [settings] { return settings.connect(); };
}

Result<ConnectionPtr> Session::open(MdlPsy &state)
{
    m_conn.reset();
    return hold(connect(), state);
}

Result<ConnectionPtr> Session::hold(Result<ConnectionPtr> conn, MdlPsy &state)
{
    m_conn.reset();
    if (!conn)
        return conn.error();
    m_conn = conn.value();
    // The step may show a message and so run events; it is not run again from inside itself.
    if (m_openedStep && !m_inOpenedStep) {
        m_inOpenedStep = true;
        const OpenedStep step = m_openedStep; // the step may set another one
        step(conn.value(), state);
        m_inOpenedStep = false;
    }
    return conn.value();
}

} // namespace store
