// The database session: its settings, opening and dropping its connection.
#include "Session.h"

#include <QDir>
#include <QSettings>

namespace store {

void Session::loadDbSettings()
{
    static const QString kDefaultPassword = QStringLiteral("01101001110010");
    QSettings settings;
    DbPassword = settings.value(QStringLiteral("database/password"), kDefaultPassword).toString();
    DbProvider = sqliteDriverName();
    DbFile = QStringLiteral("BDPsy.mdb");
}

Result<ConnectionPtr> Session::open(MdlPsy &state)
{
    m_conn.reset();
    auto conn = Connection::openFile(QDir::current().absoluteFilePath(DbFile), DbPassword);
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
