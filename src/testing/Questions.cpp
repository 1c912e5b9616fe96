// The questions of a test from table Psy.
#include "Questions.h"

#include "scoring/Instruments.h"
#include "store/Questions.h"

#include <cmath>

// Numeric variants convert directly. Any other type goes through its text, trimmed, so " 2.5 "
// reads as 2.5. A text that does not parse, such as "abc", reads as null.
std::optional<double> readPoints(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        break;
    }
    bool ok = false;
    const double value = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

store::Result<void> loadQuestions(const store::ConnectionPtr &conn, int numTst, int kolVar, TestArrays &arrays,
                                  bool requirePoints)
{
    auto rs = store::questionRows(conn, numTst);
    if (!rs)
        return rs.error();
    // Texts and points are read only when shownVariantCount accepts kolVar and the arrays have at
    // least kolVar variant columns. Otherwise only the question sentences are filled.
    const bool variants = shownVariantCount(kolVar) && arrays.variants() >= kolVar;
    int i = 0;
    // i counts rows from 1 and stops at the array size: with 57 question slots and 60 rows, rows
    // 58 to 60 are never read.
    for (auto &r = *rs.value(); !r.eof() && i < arrays.questions(); r.moveNext()) {
        ++i;
        arrays.QSent[i] = r.field(QStringLiteral("Sent")).toString();
        if (!variants)
            continue;
        for (int k = 1; k <= kolVar; ++k) {
            arrays.QVar[k][i] = r.field(QStringLiteral("Var%1").arg(k)).toString();
            const std::optional<double> points = readPoints(r.field(QStringLiteral("Bal%1").arg(k)));
            const bool number = points && std::isfinite(*points);
            if (requirePoints && !number)
                return store::Error{
                    QStringLiteral("В таблице Psy у вопроса %1 (NumVopr = %2) теста %3 нет баллов варианта %4.")
                        .arg(QString::number(i), r.field(QStringLiteral("NumVopr")).toString(), QString::number(numTst),
                             QString::number(k))};
            // Without requirePoints, a missing or non-finite point is stored as 0.
            arrays.Bal[k][i] = number ? *points : 0.0;
        }
    }
    // A failure while stepping through the rows is reported only after the loop, before the rows
    // are closed.
    if (const auto &e = rs.value()->walkError())
        return *e;
    rs.value()->close();
    return {};
}
