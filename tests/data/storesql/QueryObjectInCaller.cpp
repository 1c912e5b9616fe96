// A caller that runs a text it was given on a query object of its own.
#include <QSqlQuery>

bool runGiven(const QString &text)
{
    QSqlQuery query;
    return query.exec(text);
}
