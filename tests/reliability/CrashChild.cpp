// A writer that never stops on its own: the crash test kills it at a random moment.
// Usage: evrimo_crash_child DB PATH  (PATH: subject | result | run | survey | rescore)
//        evrimo_crash_child DB kept JOURNAL N wait|save  (one finished run N kept in the journal, then stored or not)
// DB is a file, or a server database as postgresql://user@host:port/database (a user who needs no password).
#include "JournalRun.h"
#include "Rescore.h"
#include "base/ScoreSet.h"
#include "questionnaire/AnkSurvey.h"
#include "store/Location.h"
#include "store/Runs.h"
#include "store/Store.h"
#include "store/Subjects.h"

#include <QCoreApplication>
#include <QDate>
#include <QTimeZone>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString db = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLatin1(argv[2]);
    auto where = store::Location::parse(db);
    if (!where) {
        std::fprintf(stderr, "%s\n", where.error().message.toUtf8().constData());
        return 2;
    }
    auto conn = where->isServer() ? store::Connection::openServer(where->serverLocation(), {})
                                  : store::Connection::openFile(db);
    if (!conn) {
        std::fprintf(stderr, "%s\n", conn.error().message.toUtf8().constData());
        return 1;
    }
    if (path == QLatin1String("kept") && argc >= 6) {
        const journal::Journal kept(QString::fromLocal8Bit(argv[3]));
        TestRun run = ehlersRun(QString::fromLatin1(argv[4]).toInt());
        if (auto written = run.keep(kept, conn.value()); !written) {
            std::fprintf(stderr, "%s\n", written.error().message.toUtf8().constData());
            return 1;
        }
        // The run is on disk: the test kills from here on, before or while the database stores it.
        std::fputs("kept\n", stdout);
        std::fflush(stdout);
        if (QByteArray(argv[5]) == "save")
            (void)run.save(conn.value(), &kept);
        std::getchar(); // wait for the kill
        return 0;
    }
    if (path == QLatin1String("rescore")) {
        // One rescoring of every run, applied: the test kills it somewhere between its first read and its commit.
        auto scorer = scorer::programScorer(conn.value(), std::nullopt);
        if (!scorer)
            return 1;
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        auto done = scorer::rescoreRuns(conn.value(), std::nullopt, scorer.value(), true);
        std::fputs(done ? "done\n" : "failed\n", stdout);
        std::fflush(stdout);
        std::getchar(); // wait for the kill
        return 0;
    }
    // Tell the test that writing starts now, so its kill lands among the writes.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (qint64 n = 1;; ++n) {
        if (path == QLatin1String("subject")) {
            store::NewSubject s{QStringLiteral("Фамилия%1").arg(n),
                                QStringLiteral("Имя"),
                                QStringLiteral("Отчество"),
                                QStringLiteral("Ж"),
                                1,
                                2,
                                3,
                                QDate::currentDate()};
            (void)store::addSubject(conn.value(), s);
        } else if (path == QLatin1String("result")) {
            // Every value of one run carries the run's number, so a mixed row shows at once.
            QVector<std::pair<Sc, Score>> values;
            for (Sc id : scoresOfTest(Tst::Mmpi)) {
                const bool single = scoreColumn(id).single;
                values.push_back({id, single ? Score::ofSingle(float(n)) : Score::ofDouble(double(n) + 0.25)});
            }
            (void)store::saveTestScores(conn.value(), 1, values);
        } else if (path == QLatin1String("run")) {
            // Run n finishes n seconds into the day, and its values carry its number: the run row and the scores
            // row must name the same run.
            QVector<std::pair<Sc, Score>> values;
            for (Sc id : scoresOfTest(Tst::Mmpi)) {
                const bool single = scoreColumn(id).single;
                values.push_back({id, single ? Score::ofSingle(float(n)) : Score::ofDouble(double(n) + 0.25)});
            }
            const QDateTime day(QDate(2026, 12, 13), QTime(0, 0), QTimeZone::utc());
            (void)store::saveRun(conn.value(), {0,
                                                1,
                                                6,
                                                day.addSecs(n - 1),
                                                day.addSecs(n),
                                                QStringLiteral("Класс"),
                                                QVector<qint16>(566, 1),
                                                1,
                                                values,
                                                {},
                                                {},
                                                {}});
        } else if (path == QLatin1String("survey")) {
            // One respondent: position 1 of the single-choice item, positions 2, 3 and 5 of the multiple-choice one.
            auto survey = ank::AnkSurvey::load(conn.value());
            if (!survey)
                continue;
            survey->answer(1, {1});
            survey->answer(2, {2, 3, 5});
            (void)survey->save(conn.value());
        } else {
            return 2;
        }
    }
}
