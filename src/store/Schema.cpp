// The schema of BDPsy.mdb and the steps that build it.
#include "Schema.h"

#include "shell/ScoreSet.h"

namespace store {

QStringList tableNames()
{
    return {QStringLiteral("Person"), QStringLiteral("PerPsyTst"), QStringLiteral("Psy"), QStringLiteral("PsyP"),
            QStringLiteral("Ank")};
}

QStringList requiredColumns(const QString &table)
{
    if (table == QLatin1String("Person"))
        return {QStringLiteral("KoD"),        QStringLiteral("Famil"),     QStringLiteral("Imya"),
                QStringLiteral("Otchest"),    QStringLiteral("mf"),        QStringLiteral("NumStatus"),
                QStringLiteral("NumVozGrup"), QStringLiteral("NumTipObr"), QStringLiteral("CurDate")};
    if (table == QLatin1String("PerPsyTst"))
        return {QStringLiteral("RowNo"), QStringLiteral("NumTst"), QStringLiteral("NamTst"), QStringLiteral("KolVopr"),
                QStringLiteral("KolVar")};
    if (table == QLatin1String("Psy")) {
        QStringList cols{QStringLiteral("RowNo"), QStringLiteral("NumTst"), QStringLiteral("NumVopr"),
                         QStringLiteral("Sent")};
        for (int k = 1; k <= 7; ++k)
            cols << QStringLiteral("Var%1").arg(k);
        for (int k = 1; k <= 7; ++k)
            cols << QStringLiteral("Bal%1").arg(k);
        return cols;
    }
    if (table == QLatin1String("PsyP")) {
        QStringList cols{QStringLiteral("RowNo"), QStringLiteral("KoD")};
        for (const auto &c : scoreColumns())
            cols << QString::fromLatin1(c.name);
        return cols;
    }
    if (table == QLatin1String("Ank"))
        return {QStringLiteral("RowNo"), QStringLiteral("Num"), QStringLiteral("Resp"), QStringLiteral("KolR")};
    return {};
}

namespace {

// Today's tables. Every row remembers its place in its table (Person by its counter KoD, the others by RowNo), and
// the queries that read rows in the order they were entered order by that column.
QStringList firstStep()
{
    const QString serial = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    QStringList s;
    s << QStringLiteral("CREATE TABLE EvrimoSchema (Version INTEGER NOT NULL)");
    s << QStringLiteral("CREATE TABLE Person (KoD %1, Famil TEXT, Imya TEXT, Otchest TEXT, mf TEXT, "
                        "NumStatus SMALLINT, NumVozGrup SMALLINT, NumTipObr SMALLINT, CurDate DATE)")
             .arg(serial);
    s << QStringLiteral("CREATE TABLE PerPsyTst (RowNo %1, NumTst INTEGER, NamTst TEXT, KolVopr INTEGER, "
                        "KolVar INTEGER)")
             .arg(serial);
    QString psy = QStringLiteral("CREATE TABLE Psy (RowNo %1, NumTst INTEGER, NumVopr INTEGER, Sent TEXT").arg(serial);
    for (int k = 1; k <= 7; ++k)
        psy += QStringLiteral(", Var%1 TEXT").arg(k);
    for (int k = 1; k <= 7; ++k)
        psy += QStringLiteral(", Bal%1 DOUBLE PRECISION").arg(k);
    s << psy + QLatin1Char(')');
    // Scores keep the form they were written in: a column without a declared type stores a whole number as a whole
    // number and a fraction as a fraction.
    QString psyp = QStringLiteral("CREATE TABLE PsyP (RowNo %1, KoD INTEGER").arg(serial);
    for (const auto &c : scoreColumns())
        psyp += QStringLiteral(", ") + QString::fromLatin1(c.name);
    s << psyp + QLatin1Char(')');
    s << QStringLiteral("CREATE TABLE Ank (RowNo %1, Num, Resp TEXT, KolR INTEGER)").arg(serial);
    s << QStringLiteral("CREATE INDEX PsyP_KoD ON PsyP (KoD)");
    s << QStringLiteral("CREATE INDEX Psy_Test ON Psy (NumTst, NumVopr)");
    return s;
}

} // namespace

const SchemaSteps &schemaSteps()
{
    static const SchemaSteps steps{firstStep()};
    Q_ASSERT(steps.size() == kSchemaVersion);
    return steps;
}

} // namespace store
