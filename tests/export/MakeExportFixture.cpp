// Fills a database built from the bundled content with subjects for the export's file checks: names that a
// spreadsheet would take for formulas, Cyrillic, every kind of stored score, a subject with two rows of scores and
// one with none, tests not taken (all values 0), and questionnaire counts. Writes the score columns (name, single,
// label, test number) to COLUMNS.tsv.
// Usage: export-fixture DB N COLUMNS.tsv
#include "store/Ank.h"
#include "store/Persons.h"
#include "store/Scores.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

namespace {

const QStringList kHostile{
    QStringLiteral("=HYPERLINK(\"http://example.com\",\"нажми\")"),
    QStringLiteral("+1"),
    QStringLiteral("-2"),
    QStringLiteral("@SUM(A1:A2)"),
    QStringLiteral("\tТабуляция"),
    QStringLiteral("\rВозврат"),
    QStringLiteral("Точка;с;запятой"),
    QStringLiteral("С \"кавычками\", и запятой"),
    QStringLiteral("Две\nстроки"),
    QStringLiteral("Ёлкина-Йодникова"),
};
const QStringList kSurnames{QStringLiteral("Иванова"), QStringLiteral("Смирнов"), QStringLiteral("Фёдоров"),
                            QStringLiteral("Соловьёва"), QStringLiteral("Жуков")};

int fail(const store::Error &e)
{
    std::fprintf(stderr, "%s\n", e.message.toUtf8().constData());
    return 1;
}

// A value of the column's precision, or now and then a null or a whole number.
Score value(const ScoreColumn &c, QRandomGenerator &rng)
{
    switch (rng.bounded(8)) {
    case 0:
        return Score::null();
    case 1:
        return Score::whole(rng.bounded(0, 40));
    default:
        break;
    }
    if (c.single)
        return Score::ofSingle(rng.bounded(2) ? float(rng.bounded(101)) / 100.0f : float(rng.generateDouble()));
    return Score::ofDouble(rng.bounded(2) ? double(rng.bounded(1, 567)) / double(rng.bounded(1, 567))
                                          : rng.generateDouble());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: export-fixture DB N COLUMNS.tsv\n");
        return 2;
    }
    const int n = QString::fromLatin1(argv[2]).toInt();
    auto conn = store::Connection::openFile(QString::fromLocal8Bit(argv[1]));
    if (!conn)
        return fail(conn.error());
    auto tx = store::Transaction::begin(conn.value());
    if (!tx)
        return fail(tx.error());
    QRandomGenerator rng(7);
    for (int i = 0; i < n; ++i) {
        store::NewSubject s;
        s.Famil = i < kHostile.size() ? kHostile[i] : kSurnames[rng.bounded(int(kSurnames.size()))];
        // The last subjects carry the same texts as first names.
        s.Imya = n - 1 - i < kHostile.size() ? kHostile[n - 1 - i] : QStringLiteral("Юлия");
        s.Otchest = QStringLiteral("Сергеевна %1").arg(i);
        s.mf = rng.bounded(2) ? QStringLiteral("Ж") : QStringLiteral("М");
        s.NumStatus = static_cast<qint16>(i == 11 ? 77 : rng.bounded(1, 13)); // 77: outside the list
        s.NumVozGrup = static_cast<qint16>(rng.bounded(1, 10));
        s.NumTipObr = static_cast<qint16>(rng.bounded(1, 10));
        s.CurDate = QDate(2020, 1, 1).addDays(rng.bounded(2500));
        auto stored = store::insertPerson(conn.value(), s);
        if (!stored)
            return fail(stored.error());
        const qint32 kod = stored->toInt();
        if (i == 12)
            continue;                                       // a subject without a row of scores
        for (int row = 0; row < (i == 13 ? 2 : 1); ++row) { // subject 13: the second row is the current one
            ScoreSet scores;
            for (const ScoreColumn &c : scoreColumns())
                scores[c.id] = value(c, rng);
            // About a third of the tests not taken: all their values 0, now and then a null among them.
            for (int t = 1; t <= kTestCount; ++t)
                if (rng.bounded(3) == 0)
                    for (Sc id : scoresOfTest(testOfNumber(t).value()))
                        scores[id] = rng.bounded(10) == 0 ? Score::null() : Score::whole(0);
            if (auto r = store::insertScores(conn.value(), kod, scores); !r)
                return fail(r.error());
        }
    }
    auto ank = store::ankRows(conn.value());
    if (!ank)
        return fail(ank.error());
    QList<qint64> rows;
    for (auto &r = *ank.value(); !r.eof(); r.moveNext())
        rows << r.field(QStringLiteral("RowNo")).toLongLong();
    ank.value()->close();
    // The variants' counts; a header row's count says whether the item takes one answer or several.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (i % 10 != 0)
            if (auto r = store::addToAnkCount(conn.value(), rows[i], rng.bounded(5)); !r)
                return fail(r.error());
    if (auto done = tx.value()->commit(); !done)
        return fail(done.error());

    QFile columns(QString::fromLocal8Bit(argv[3]));
    if (!columns.open(QIODevice::WriteOnly))
        return 1;
    for (const ScoreColumn &c : scoreColumns())
        columns.write(QByteArray(c.name) + '\t' + (c.single ? '1' : '0') + '\t' + c.label.toString().toUtf8() + '\t' +
                      QByteArray::number(numTstOf(c.test)) + '\n');
    return 0;
}
