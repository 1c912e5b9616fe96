// The password a tool hands to a database server: PGPASSWORD, or else the program's setting database/password.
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

} // namespace tools
