// One pupil's computer in a classroom benchmark, without a window: registers pupils, takes tests through the test
// run and its saving, fills the questionnaire and chooses a stored subject, as the screens do.
// Usage: evrimo-workstation LOCATION JOURNAL_DIR SEED COUNT [FIRST [PACE_MS]]   (a server's password: PGPASSWORD)
// Pupils FIRST..COUNT-1 are taken (FIRST, by default 0, lets a restarted workstation go on after the last one it
// began). With PACE_MS, a pupil spends a random 0 to PACE_MS milliseconds on each test before the last answer, as
// pupils in a class do, so the workstations do not all answer at once. Every line on standard output is one of:
//   op NAME MS OUTCOME                     an operation and its duration in milliseconds
//   pupil SEED-I KOD                       a pupil registered under the code KOD
//   run RUN_ID KOD NUM_TST stored|kept|lost COLUMN=VALUE...   a finished run: in the database, in the journal
//                                          (stored later), or neither
//   ank SEED-I ROWNO:INCREMENT...          a questionnaire stored
//   done                                   every pupil taken and the journal empty
#include "base/ScoreSet.h"
#include "base/mdlPsy.h"
#include "journal/Journal.h"
#include "journal/KeptRuns.h"
#include "questionnaire/AnkSurvey.h"
#include "registration/SubjectRecord.h"
#include "store/Session.h"
#include "store/Submissions.h"
#include "testing/CatalogueCheck.h"
#include "testing/TestRun.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

// How long an operation keeps trying while the server cannot be reached.
constexpr int kGiveUpMs = 120000;
constexpr int kPauseMs = 250;

void line(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void op(const char *name, const QElapsedTimer &t, const char *outcome)
{
    line(QStringLiteral("op %1 %2 %3")
             .arg(QLatin1String(name))
             .arg(double(t.nsecsElapsed()) / 1e6, 0, 'f', 3)
             .arg(QLatin1String(outcome)));
}

void warn(const QString &what, const store::Error &e)
{
    std::fprintf(stderr, "%s: %s\n", what.toUtf8().constData(), e.message.toUtf8().constData());
}

// Repeats `attempt` with a short pause until it succeeds or kGiveUpMs have passed; true on success.
bool retry(const std::function<bool()> &attempt)
{
    QElapsedTimer since;
    since.start();
    for (;;) {
        if (attempt())
            return true;
        if (since.elapsed() > kGiveUpMs)
            return false;
        QThread::msleep(kPauseMs);
    }
}

QString recordText(const TestRun &run)
{
    QStringList parts;
    for (const auto &[id, value] : run.record())
        parts << QString::fromLatin1(scoreColumn(id).name) + QLatin1Char('=') +
                     (value.isNull() ? QStringLiteral("null") : QString::number(value.toDouble(), 'g', 9));
    return parts.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: evrimo-workstation LOCATION JOURNAL_DIR SEED COUNT [FIRST [PACE_MS]]\n");
        return 2;
    }
    const QString location = QString::fromLocal8Bit(argv[1]);
    const journal::Journal kept(QString::fromLocal8Bit(argv[2]));
    const uint seed = QString::fromLatin1(argv[3]).toUInt();
    const int count = QString::fromLatin1(argv[4]).toInt();
    const int first = argc > 5 ? QString::fromLatin1(argv[5]).toInt() : 0;
    const int paceMs = argc > 6 ? QString::fromLatin1(argv[6]).toInt() : 0;
    QRandomGenerator pace(seed ^ 0x5eedu);

    store::Session session;
    session.overrideLocation(location);
    session.loadDbSettings();
    session.DbPassword = QString::fromLocal8Bit(qgetenv("PGPASSWORD"));
    // As the program does: every connection opened stores the runs the journal keeps first.
    session.setOpenedStep([&kept](const store::ConnectionPtr &conn, MdlPsy &state) {
        const journal::StoreReport report = journal::storePending(kept, conn);
        journal::applyStored(report, state);
        for (const auto &o : report.outcomes)
            if (o.kind == journal::Outcome::Kind::Stored && o.entry)
                line(QStringLiteral("op journal-stored 0 %1").arg(o.entry->KoD));
    });
    MdlPsy state;

    QVector<CatalogueRow> catalogue;
    if (!retry([&] {
            auto conn = session.open(state);
            auto rows = conn ? loadCatalogue(conn.value()) : store::Result<QVector<CatalogueRow>>(conn.error());
            if (!rows) {
                warn(QStringLiteral("catalogue"), rows.error());
                return false;
            }
            catalogue = rows.value();
            return true;
        }))
        return 1;
    auto testRow = [&catalogue](int numTst) -> std::optional<CatalogueRow> {
        for (const auto &row : catalogue)
            if (row.NumTst == numTst)
                return row;
        return std::nullopt;
    };

    for (int i = first; i < count; ++i) {
        QRandomGenerator rng(seed * 100003u + uint(i));
        const QString pupil = QStringLiteral("%1-%2").arg(seed).arg(i);
        registration::SubjectEntry entry{QStringLiteral("Ученик"),
                                         QStringLiteral("М%1").arg(seed),
                                         QStringLiteral("П%1").arg(i),
                                         registration::sexItems().value(int(rng.bounded(2))),
                                         registration::statusItems().value(registration::kDefaultStatus - 1),
                                         registration::ageGroupItems().value(registration::kDefaultAgeGroup - 1),
                                         registration::educationItems().value(registration::kDefaultEducation - 1)};
        registration::PendingRegistration pending; // one identifier for every try of this pupil's registration
        if (!retry([&] {
                QElapsedTimer t;
                t.start();
                auto done = registration::registerNewSubject(session, state, entry, QDate::currentDate(), pending);
                op("register", t, done ? "ok" : "failed");
                if (!done)
                    warn(QStringLiteral("register"), done.error());
                return bool(done);
            }))
            return 1;
        line(QStringLiteral("pupil %1 %2").arg(pupil).arg(state.KoD));

        // The MMPI and two other tests, in an order of the seed's.
        QVector<int> tests{numTstOf(Tst::Mmpi)};
        while (tests.size() < 3) {
            const int n = int(rng.bounded(1, kTestCount + 1));
            // Both Mehrabian forms store the same value: a pupil takes one of them.
            const int twin = n == numTstOf(Tst::Mehrabian32)   ? numTstOf(Tst::Mehrabian30)
                             : n == numTstOf(Tst::Mehrabian30) ? numTstOf(Tst::Mehrabian32)
                                                               : 0;
            if (!tests.contains(n) && !tests.contains(twin))
                tests.insert(int(rng.bounded(tests.size() + 1)), n);
        }
        for (int numTst : tests) {
            const auto row = testRow(numTst);
            if (!row)
                continue;
            state.NumTst = row->NumTst;
            state.NamTst = row->NamTst;
            state.KolVopr = row->KolVopr;
            state.KolVar = row->KolVar;
            state.arrays = TestArrays::create(row->KolVopr, row->KolVar);
            std::optional<TestRun> run;
            store::ConnectionPtr conn;
            if (!retry([&] {
                    run.emplace(TestRun::fromState(state));
                    auto opened = session.open(state);
                    auto loaded = opened ? run->load(opened.value()) : store::Result<void>(opened.error());
                    if (!loaded) {
                        run->restoreValues(state, opened ? opened.value() : store::ConnectionPtr());
                        warn(QStringLiteral("test start"), loaded.error());
                        return false;
                    }
                    conn = opened.value();
                    return true;
                }))
                return 1;
            while (run->answer(int(rng.bounded(1, run->shownLabels() + 1))) != TestRun::Step::Completed) {
            }
            if (paceMs > 0)
                QThread::msleep(pace.bounded(paceMs + 1));
            run->score();
            run->applyTo(state);
            // Saving as the test screen does: kept on this computer first, then stored after the runs kept before;
            // one more try on the same connection, then the run waits in the journal for the next connection.
            QElapsedTimer t;
            t.start();
            auto written = run->keep(kept, conn);
            if (!written)
                warn(QStringLiteral("journal"), written.error());
            bool stored = false;
            for (int attempt = 0; attempt < 2 && !stored; ++attempt) {
                journal::StoreReport others;
                auto done = run->save(conn, &kept, &others);
                stored = bool(done);
                if (!done)
                    warn(QStringLiteral("save"), done.error());
            }
            const char *const outcome = stored ? "stored" : (run->kept() ? "kept" : "lost");
            op("save", t, outcome);
            line(QStringLiteral("run %1-t%2 %3 %4 %5 %6")
                     .arg(pupil)
                     .arg(numTst)
                     .arg(run->kod())
                     .arg(numTst)
                     .arg(QLatin1String(outcome))
                     .arg(recordText(*run)));
            conn.reset();
            session.drop();
        }

        // The questionnaire: every item answered from the seed; read again and added again after a failure, under
        // the one identifier of this respondent's answers.
        const QString submission = store::newSubmissionId();
        if (!retry([&] {
                QElapsedTimer t;
                t.start();
                auto conn = session.open(state);
                auto survey = conn ? ank::AnkSurvey::load(conn.value()) : store::Result<ank::AnkSurvey>(conn.error());
                if (!survey) {
                    op("ank", t, "failed");
                    warn(QStringLiteral("questionnaire"), survey.error());
                    return false;
                }
                QRandomGenerator answers(seed * 7919u + uint(i));
                for (int ib = 1; ib <= survey->itemCount(); ++ib) {
                    const ank::Item item = survey->item(ib);
                    QList<int> offered;
                    for (int p = 1; p <= ank::kPositions; ++p)
                        if (item.positions[size_t(p)].offered)
                            offered << p;
                    if (offered.isEmpty())
                        continue;
                    QList<int> chosen{offered.value(int(answers.bounded(offered.size())))};
                    if (item.kind == ank::ItemKind::Multiple)
                        for (int p : offered)
                            if (!chosen.contains(p) && answers.bounded(3) == 0)
                                chosen << p;
                    survey->answer(ib, chosen);
                }
                survey->setSubmission(submission);
                auto saved = survey->save(conn.value());
                op("ank", t, saved ? "ok" : "failed");
                if (!saved) {
                    warn(QStringLiteral("questionnaire"), saved.error());
                    return false;
                }
                QStringList parts;
                for (const auto &[rowNo, inc] : survey->increments())
                    parts << QStringLiteral("%1:%2").arg(rowNo).arg(inc);
                line(QStringLiteral("ank %1 %2").arg(pupil, parts.join(QLatin1Char(' '))));
                return true;
            }))
            return 1;

        // The pupil comes back and is chosen from the list of stored subjects.
        if (!retry([&] {
                QElapsedTimer t;
                t.start();
                auto chosen = registration::chooseStoredSubject(
                    session, state, registration::subjectLine(entry.famil, entry.imya, entry.otchest));
                op("choose", t, chosen ? "ok" : "failed");
                if (!chosen)
                    warn(QStringLiteral("choose"), chosen.error());
                return bool(chosen);
            }))
            return 1;
        session.drop();
    }

    // The runs still kept go to the database before the workstation is done.
    const bool emptied = retry([&] {
        auto conn = session.open(state);
        if (!conn)
            return false;
        session.drop();
        auto files = kept.files();
        return files && files->isEmpty();
    });
    if (!emptied)
        return 1;
    line(QStringLiteral("done"));
    return 0;
}
