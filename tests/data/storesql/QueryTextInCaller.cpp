// A caller that writes its own query text and hands it to a helper of its own.
#include <QString>

QString subjectsQuery()
{
    return QStringLiteral("Select * from Person ORDER BY KoD");
}
