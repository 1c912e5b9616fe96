// Rescoring stored runs: the walk, the comparison and the one transaction that writes the changes.
#include "Rescore.h"

#include "ScorerCore.h"

#include "base/NumberFormat.h"
#include "scoring/Scoring.h"
#include "store/Scores.h"

#include <QHash>
#include <QSet>

#include <map>
#include <memory>
#include <span>

namespace scorer {
namespace {

// Two values of a column are the same when they are in the column's precision: a whole 0 and a double 0 agree.
bool sameValue(const Score &a, const Score &b, bool single)
{
    if (a.isNull() != b.isNull())
        return false;
    return single ? a.toSingle() == b.toSingle() : a.toDouble() == b.toDouble();
}

bool sameValues(const Values &before, const Values &now)
{
    if (before.size() != now.size())
        return false;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i].first != now[i].first ||
            !sameValue(before[i].second, now[i].second, scoreColumn(now[i].first).single))
            return false;
    return true;
}

// The run of a subject stored last so far in the walk, among the runs of the tests that write one set of columns
// (tests 2 and 3 share theirs): its values are those the subject's row of results holds.
struct Latest {
    qint64 rowNo = 0;
    std::optional<Values> changedTo; // its new values, when they change
};

// The tests whose runs write the same columns as numTst's (numTst among them).
QList<int> testsSharingColumns(int numTst)
{
    QList<int> tests;
    const auto test = testOfNumber(numTst);
    const auto own = test ? scoresOfTest(*test) : std::span<const Sc>{};
    for (const Instrument &i : instruments())
        if (!own.empty() && !i.scores().empty() && i.scores().front() == own.front())
            tests << i.numTst();
    if (tests.isEmpty())
        tests << numTst;
    return tests;
}

QString testName(int numTst)
{
    const auto test = testOfNumber(numTst);
    return test ? QStringLiteral("тест %1 (%2)").arg(numTst).arg(instrument(*test).name)
                : QStringLiteral("тест %1").arg(numTst);
}

} // namespace

store::Result<RunScorer> programScorer(const store::ConnectionPtr &conn, std::optional<int> numTst)
{
    auto tests = std::make_shared<std::map<Tst, ScorableTest>>();
    RunScorer scorer;
    for (const Instrument &i : instruments()) {
        const int n = i.numTst();
        if (numTst && *numTst != n)
            continue;
        if (i.usesPoints) {
            // Scored by the points of the database's variants, as the test screen scores it.
            auto loaded = loadScorableTest(conn, n);
            if (!loaded) {
                scorer.unavailable
                    << QStringLiteral("Прохождения теста %1 не пересчитаны: %2").arg(n).arg(loaded.error().message);
                continue;
            }
            tests->emplace(i.test, std::move(loaded.value()));
        } else {
            tests->emplace(
                i.test, ScorableTest{n, QString(), i.items, i.variants, &i, TestArrays::create(i.items, i.variants)});
        }
    }
    scorer.score = [tests](Tst test, const QVector<qint16> &answers) -> std::optional<Values> {
        const auto found = tests->find(test);
        if (found == tests->end())
            return std::nullopt;
        return scoreSheet(found->second, answers).record;
    };
    scorer.misfit = [tests](Tst test, const QVector<qint16> &answers) -> std::optional<QString> {
        // A test scored by points offers the variants of its catalogue row; the others those of their descriptor.
        const auto found = tests->find(test);
        return answersFault(test, answers, found != tests->end() ? found->second.KolVar : instrument(test).variants);
    };
    scorer.keyVersion = keyVersionOf;
    return scorer;
}

store::Result<RescoreReport> rescoreRuns(const store::ConnectionPtr &conn, std::optional<int> numTst,
                                         const RunScorer &scorer, bool apply)
{
    // Applying holds the write lock from the first read to the commit, so no run is stored between the walk and the
    // writes; a listing reads the runs as they stand at one moment.
    auto tx = apply ? store::Transaction::begin(conn) : store::Transaction::beginRead(conn);
    if (!tx)
        return tx.error();
    if (apply)
        if (auto locked = store::lockRuns(conn); !locked)
            return locked.error();

    RescoreReport report;
    QVector<store::RunRow> keyOnly;           // each run that only needs the current version
    QHash<QPair<qint32, int>, Latest> latest; // by subject and the first column of the test
    QSet<int> unscoredTests;
    const auto misfit = scorer.misfit ? scorer.misfit : [](Tst test, const QVector<qint16> &answers) {
        return answersFault(test, answers, instrument(test).variants);
    };
    // The runs that pass the checks of the walk are of one of the twelve tests.
    const auto keyVersion = [&scorer](const store::RunRow &run) {
        const auto test = testOfNumber(run.NumTst);
        return test ? scorer.keyVersion(*test) : 0;
    };
    // The runs of tests that share the chosen test's columns are walked too, to know which run was stored last.
    const QList<int> walkedTests = numTst ? testsSharingColumns(*numTst) : QList<int>();
    auto walked = store::walkRuns(conn, walkedTests, [&](const store::RunRow &run, const QString &fault) {
        const auto test = testOfNumber(run.NumTst);
        const auto columns = test ? scoresOfTest(*test) : std::span<const Sc>{};
        if (run.KoD != 0) {
            // A run of the subject, usable or not, is the one stored last so far: the row holds its values, or
            // another program's, never an earlier run's.
            Latest &l = latest[{run.KoD, columns.empty() ? -1 : static_cast<int>(columns.front())}];
            l.rowNo = run.rowNo; // the walk goes in table order
            l.changedTo.reset();
        }
        if (numTst && run.NumTst != *numTst)
            return;
        ++report.runs;
        if (!fault.isEmpty()) {
            report.skipped.append({run, fault});
            return;
        }
        if (const auto why = test ? misfit(*test, run.answers) : std::optional<QString>(noSuchTest(run.NumTst))) {
            report.skipped.append({run, QStringLiteral("ответы не подходят к тесту: ") + *why});
            return;
        }
        const std::optional<Values> now = scorer.score(*test, run.answers);
        if (!now) {
            ++report.unscored;
            unscoredTests.insert(run.NumTst);
            return;
        }
        if (!sameValues(run.values, *now)) {
            report.changes.append({run, *now});
            latest[{run.KoD, static_cast<int>(columns.front())}].changedTo = now;
        } else if (run.keyVersion != scorer.keyVersion(*test)) {
            keyOnly.append(run);
        }
    });
    if (!walked)
        return walked.error();
    // The runs of a subject without a row of results are left as they are and listed: the rest are rescored.
    QSet<qint32> rowless;
    {
        QSet<qint32> asked;
        const auto ask = [&](qint32 kod) -> store::Result<void> {
            if (asked.contains(kod))
                return {};
            asked.insert(kod);
            auto row = store::loadScores(conn, kod);
            if (!row)
                return row.error();
            if (!row->has_value())
                rowless.insert(kod);
            return {};
        };
        for (const RunChange &c : std::as_const(report.changes))
            if (auto done = ask(c.run.KoD); !done)
                return done.error();
        for (const store::RunRow &r : std::as_const(keyOnly))
            if (auto done = ask(r.KoD); !done)
                return done.error();
    }
    if (!rowless.isEmpty()) {
        const auto leaveAside = [&](const store::RunRow &run) {
            if (!rowless.contains(run.KoD))
                return false;
            report.skipped.append({run, store::missingScoresRowMessage(run.KoD)});
            return true;
        };
        report.changes.removeIf([&](const RunChange &c) { return leaveAside(c.run); });
        keyOnly.removeIf(leaveAside);
        latest.removeIf(
            [&](const QHash<QPair<qint32, int>, Latest>::iterator &it) { return rowless.contains(it.key().first); });
        std::sort(report.skipped.begin(), report.skipped.end(),
                  [](const SkippedRun &a, const SkippedRun &b) { return a.run.rowNo < b.run.rowNo; });
    }
    report.keyOnly = keyOnly.size();
    report.unavailable = scorer.unavailable;
    if (unscoredTests.isEmpty())
        report.unavailable.clear();
    if (!apply)
        return report;

    for (const RunChange &c : std::as_const(report.changes))
        if (auto done = store::updateRunValues(conn, c.run.rowNo, keyVersion(c.run), c.now); !done)
            return done.error();
    for (const store::RunRow &r : std::as_const(keyOnly))
        if (auto done = store::updateRunKeyVersion(conn, r.rowNo, keyVersion(r)); !done)
            return done.error();
    for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
        if (!it->changedTo)
            continue;
        if (auto done = store::writeTestScores(conn, it.key().first, *it->changedTo); !done)
            return done.error();
        ++report.scoresRows;
    }
    if (auto done = tx.value()->commit(); !done)
        return done.error();
    report.applied = true;
    return report;
}

QString formatChange(const RunChange &change)
{
    const store::RunRow &r = change.run;
    QString line = QStringLiteral("Код %1 %2 %3 %4; %5; %6:")
                       .arg(r.KoD)
                       .arg(r.Famil, r.Imya, r.Otchest, testName(r.NumTst),
                            r.finished.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    for (qsizetype i = 0; i < change.now.size(); ++i) {
        const auto &[id, now] = change.now[i];
        const Score before = i < r.values.size() ? r.values[i].second : Score();
        if (sameValue(before, now, scoreColumn(id).single))
            continue;
        line += QStringLiteral(" ") + QLatin1String(scoreColumn(id).name) + QStringLiteral(" ") + fmtNum(before) +
                QStringLiteral(" →") + fmtNum(now) + QLatin1Char(';');
    }
    if (line.endsWith(u';'))
        line.chop(1);
    return line;
}

QString formatSkipped(const SkippedRun &skipped)
{
    const store::RunRow &r = skipped.run;
    QStringList about;
    QString who = r.KoD != 0 ? QStringLiteral("код %1").arg(r.KoD) : QString();
    for (const QString &name : {r.Famil, r.Imya, r.Otchest})
        if (!name.isEmpty())
            who += (who.isEmpty() ? QString() : QStringLiteral(" ")) + name;
    if (!who.isEmpty())
        about << who;
    about << testName(r.NumTst);
    if (r.finished.isValid())
        about << r.finished.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const QString end = skipped.reason.endsWith(u'.') ? QString() : QStringLiteral(".");
    return QStringLiteral("Прохождение № %1 (").arg(r.rowNo) + about.join(QStringLiteral("; ")) +
           QStringLiteral(") не пересчитано: ") + skipped.reason + end;
}

QString formatSummary(const RescoreReport &report)
{
    QString text = QStringLiteral("Просмотрено прохождений: %1; значения меняются у %2.")
                       .arg(report.runs)
                       .arg(report.changes.size());
    if (report.unscored > 0)
        text += QStringLiteral("\nНе пересчитано прохождений: %1.").arg(report.unscored);
    if (!report.skipped.isEmpty())
        text += QStringLiteral("\nПропущено прохождений, которые нельзя пересчитать: %1 (перечислены выше, "
                               "остаются как есть).")
                    .arg(report.skipped.size());
    for (const QString &why : report.unavailable)
        text += u'\n' + why;
    if (report.applied)
        text += QStringLiteral("\nИзменения записаны: прохождений %1, строк результатов испытуемых %2.")
                    .arg(report.changes.size() + report.keyOnly)
                    .arg(report.scoresRows);
    else if (!report.changes.isEmpty() || report.keyOnly > 0)
        text += QStringLiteral("\nНичего не записано: чтобы записать изменения, запустите с --apply.");
    return text;
}

} // namespace scorer
