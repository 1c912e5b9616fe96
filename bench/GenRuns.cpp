// Fills a database with N stored MMPI runs of its subjects, scored by the program's key, and writes the same answers
// as answer sheets for evrimo-score: the two sides of the rescoring benchmark.
// Usage: evrimo-genruns DB N SEED SHEETS   (the sheets go to SHEETS-1.csv, SHEETS-2.csv, ..., 20,000 to a file, each
// within the scorer's limit on a file's size)
#include "scoring/Scoring.h"
#include "store/Persons.h"
#include "store/Runs.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: evrimo-genruns DB N SEED SHEETS\n");
        return 2;
    }
    // A value that is not a number parses as 0, so no runs and no sheets are made.
    const int n = QString::fromLatin1(argv[2]).toInt();
    // The same SEED on the same database gives the same answers, subjects and times each time.
    QRandomGenerator rng(QString::fromLatin1(argv[3]).toUInt());
    auto conn = store::Connection::openFile(QString::fromLocal8Bit(argv[1]));
    if (!conn) {
        std::fprintf(stderr, "%s\n", conn.error().message.toUtf8().constData());
        return 1;
    }
    QVector<qint32> codes;
    {
        // The subjects' codes are gathered in the order the rows come, and runs are dealt to them
        // in turn by codes[i % codes.size()], so 5 subjects and 12 runs give the first two
        // subjects three runs each.
        auto rs = store::personRows(conn.value());
        if (!rs)
            return 1;
        const int kod = rs.value()->column(QStringLiteral("KoD"));
        for (auto &r = *rs.value(); !r.eof(); r.moveNext())
            codes << r.field(kod).toInt();
    }
    if (codes.isEmpty()) {
        std::fprintf(stderr, "no subjects in the database\n");
        return 1;
    }
    const QString sheetsPrefix = QString::fromLocal8Bit(argv[4]);
    // A new file opens at every multiple of 20,000 runs: N = 45,000 writes SHEETS-1.csv and
    // SHEETS-2.csv with 20,000 lines each and SHEETS-3.csv with 5,000.
    constexpr int kSheetsPerFile = 20000;
    QFile sheets;
    constexpr int kItems = 566;
    const QDateTime start(QDate(2026, 9, 1), QTime(8, 0), QTimeZone::utc());
    // Every run goes in under this one transaction; any failure returns before the commit, so the
    // database keeps none of them.
    auto tx = store::Transaction::begin(conn.value());
    if (!tx)
        return 1;
    for (int i = 0; i < n; ++i) {
        if (i % kSheetsPerFile == 0) {
            // The finished file is flushed before it closes, so a failed write stops the program
            // instead of leaving a short sheet.
            if (sheets.isOpen() && !sheets.flush())
                return 1;
            sheets.close();
            sheets.setFileName(sheetsPrefix + QStringLiteral("-%1.csv").arg(1 + i / kSheetsPerFile));
            if (!sheets.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 1;
        }
        TestArrays arrays = TestArrays::create(kItems, 2);
        QVector<qint16> answers;
        // Each sheet line is "runK" with K counted from 1, then the 566 answers, each 1 or 2,
        // separated by commas.
        QByteArray line = "run" + QByteArray::number(i + 1);
        for (int q = 1; q <= kItems; ++q) {
            const auto a = static_cast<qint16>(1 + rng.bounded(2));
            arrays.Otv[q] = a;
            answers << a;
            line += ',' + QByteArray::number(a);
        }
        sheets.write(line + '\n');
        ScoreSet scores;
        ScoringPass pass{arrays, scores, 0, QString()};
        scoreTest(Tst::Mmpi, pass);
        // Runs finish a minute apart from 08:00, and each one starts 1800 s before it finishes, so
        // run i = 2 finishes at 08:02 and starts at 07:32.
        const QDateTime finished = start.addSecs(60 * i);
        const store::RunRow run{0,
                                codes[i % codes.size()],
                                6,
                                finished.addSecs(-1800),
                                finished,
                                QStringLiteral("Класс-%1").arg(1 + i % 12),
                                answers,
                                keyVersionOf(Tst::Mmpi),
                                resultRecord(Tst::Mmpi, scores, pass.AzL),
                                {},
                                {},
                                {}};
        if (auto done = store::insertRun(conn.value(), run); !done) {
            std::fprintf(stderr, "%s\n", done.error().message.toUtf8().constData());
            return 1;
        }
    }
    if (auto done = tx.value()->commit(); !done)
        return 1;
    // The last sheet file is flushed only after the commit.
    return sheets.flush() ? 0 : 1;
}
