// Ank tables for the questionnaire tests: made-up items with counts already in them, and a reader of the
// whole table to compare before and after.
#pragma once

#include "TestSupport.h"
#include "store/Store.h"

#include <QVariant>
#include <QVector>

#include <gtest/gtest.h>

#include <map>

struct AnkCells {
    QVariant num;
    QVariant resp;
    QVariant kolR;

    bool operator==(const AnkCells &) const = default;
};

inline void PrintTo(const AnkCells &c, std::ostream *os)
{
    *os << "{Num " << c.num.toString().toStdString() << ", Resp \"" << c.resp.toString().toStdString() << "\", KolR "
        << (c.kolR.isNull() ? std::string("NULL") : c.kolR.toString().toStdString()) << '}';
}

// A survey of n rows: every tenth row a header of the given kind (kinds[i] for item i + 1, single choice past
// the list), the others variants "Вариант i.p" with a count that differs from row to row.
inline QVector<AnkCells> surveyRows(int n, const QVector<QVariant> &kinds = {})
{
    QVector<AnkCells> rows;
    for (int r = 0; r < n; ++r) {
        const int item = r / 10 + 1;
        const int p = r % 10;
        if (p == 0)
            rows.push_back({r + 101, QStringLiteral("Вопрос %1").arg(item),
                            item - 1 < kinds.size() ? kinds[item - 1] : QVariant(0)});
        else
            rows.push_back({r + 101, QStringLiteral("Вариант %1.%2").arg(item).arg(p), (r * 7) % 11});
    }
    return rows;
}

// A new database, as `created` gives it, holding `rows` in table Ank.
inline store::ConnectionPtr withAnkRows(const store::Result<store::ConnectionPtr> &created,
                                        const QVector<AnkCells> &rows)
{
    EXPECT_TRUE(created.ok()) << (created.ok() ? "" : created.error().message.toStdString());
    if (!created)
        return nullptr;
    for (const AnkCells &c : rows) {
        auto r = store::exec(created.value(), QStringLiteral("INSERT INTO Ank (Num, Resp, KolR) VALUES (?, ?, ?)"),
                             {c.num, c.resp, c.kolR});
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message.toStdString());
    }
    return created.value();
}

inline store::ConnectionPtr makeAnkDb(const ScopedWorkDir &dir, const QVector<AnkCells> &rows)
{
    return withAnkRows(store::Connection::createFile(dir.file(QStringLiteral("BDPsy.mdb"))), rows);
}

// The table in its natural order, values as stored.
inline QVector<AnkCells> readAnk(const store::ConnectionPtr &conn)
{
    QVector<AnkCells> rows;
    auto q = store::exec(conn, QStringLiteral("SELECT Num, Resp, KolR FROM Ank ORDER BY RowNo"));
    EXPECT_TRUE(q.ok()) << (q.ok() ? "" : q.error().message.toStdString());
    if (!q)
        return rows;
    while (q->next())
        rows.push_back({q->value(0), q->value(1), q->value(2)});
    return rows;
}

// The table expected after answers: the rows as before, the counts of the given rows (0-based) raised by one.
inline QVector<AnkCells> raised(QVector<AnkCells> rows, std::initializer_list<int> rowIndexes)
{
    for (int r : rowIndexes)
        rows[r].kolR = rows[r].kolR.toLongLong() + 1;
    return rows;
}

// The counts compare as numbers, whatever integer type the driver hands back.
inline QVector<AnkCells> normalised(QVector<AnkCells> rows)
{
    for (AnkCells &c : rows) {
        c.num = c.num.isNull() ? QVariant() : QVariant(c.num.toLongLong());
        c.kolR = c.kolR.isNull() ? QVariant() : QVariant(c.kolR.toLongLong());
        c.resp = c.resp.isNull() ? QVariant() : QVariant(c.resp.toString());
    }
    return rows;
}

#define EXPECT_ANK_TABLE(conn, expected) EXPECT_EQ(normalised(readAnk(conn)), normalised(expected))
