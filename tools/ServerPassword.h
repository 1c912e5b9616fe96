// What a tool reads of the program's settings: the password it hands to a database server (PGPASSWORD, or else the
// setting database/password), and the database the program uses.
#pragma once

#include <QSettings>
#include <QString>

namespace tools {

inline QString serverPassword()
{
    const QByteArray env = qgetenv("PGPASSWORD");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QSettings settings(QStringLiteral("Evrimo"), QStringLiteral("Эвримо"));
    return settings.value(QStringLiteral("database/password")).toString();
}

// The database the program's setting database/location names, or else BDPsy.mdb in the working folder.
inline QString configuredDatabase()
{
    QSettings settings(QStringLiteral("Evrimo"), QStringLiteral("Эвримо"));
    const QString location = settings.value(QStringLiteral("database/location")).toString().trimmed();
    return location.isEmpty() ? QStringLiteral("BDPsy.mdb") : location;
}

} // namespace tools
