// Rescoring stored runs: the walk, the comparison and the one transaction that writes the changes.
#include "Rescore.h"

#include "ScorerCore.h"

#include "scoring/Scoring.h"
#include "shell/NumberFormat.h"
#include "store/Scores.h"

#include <QHash>
#include <QSet>

#include <map>
#include <memory>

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

// The subject's latest run of a test so far in the walk.
struct Latest {
    QDateTime finished;
    qint64 rowNo = 0;
    std::optional<Values> changedTo; // its new values, when they change
    bool laterThan(const store::RunRow &run) const
    {
        return finished > run.finished || (finished == run.finished && rowNo > run.rowNo);
    }
};

QString testName(int numTst)
{
    const auto test = testOfNumber(numTst);
    return test ? QStringLiteral("тест %1 (%2)").arg(numTst).arg(instrument(*test).name)
                : QStringLiteral("тест %1").arg(numTst);
}

} // namespace

store::Result<RunScorer> programScorer(const store::ConnectionPtr &conn, std::optional<int> numTst)
{
    auto tests = std::make_shared<std::map<int, ScorableTest>>();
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
            tests->emplace(n, std::move(loaded.value()));
        } else {
            const auto info = instrumentInfo(n);
            tests->emplace(
                n, ScorableTest{n, QString(), i.items, i.variants, *info, TestArrays::create(i.items, i.variants)});
        }
    }
    scorer.score = [tests](int n, const QVector<qint16> &answers) -> std::optional<Values> {
        const auto found = tests->find(n);
        if (found == tests->end())
            return std::nullopt;
        return scoreSheet(found->second, answers).record;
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
    QVector<std::pair<qint64, int>> keyOnly; // place and test of each run that only needs the current version
    QHash<QPair<qint32, int>, Latest> latest;
    QSet<int> unscoredTests;
    auto walked = store::walkRuns(conn, numTst, [&](const store::RunRow &run) {
        ++report.runs;
        const std::optional<Values> now = scorer.score(run.NumTst, run.answers);
        if (!now) {
            ++report.unscored;
            unscoredTests.insert(run.NumTst);
            return;
        }
        const bool changed = !sameValues(run.values, *now);
        if (changed)
            report.changes.append({run, *now});
        else if (run.keyVersion != scorer.keyVersion(run.NumTst))
            keyOnly.append({run.rowNo, run.NumTst});
        Latest &l = latest[{run.KoD, run.NumTst}];
        if (l.rowNo == 0 || !l.laterThan(run)) {
            l.finished = run.finished;
            l.rowNo = run.rowNo;
            l.changedTo = changed ? now : std::nullopt;
        }
    });
    if (!walked)
        return walked.error();
    report.keyOnly = keyOnly.size();
    report.unavailable = scorer.unavailable;
    if (unscoredTests.isEmpty())
        report.unavailable.clear();
    if (!apply)
        return report;

    for (const RunChange &c : std::as_const(report.changes))
        if (auto done = store::updateRunValues(conn, c.run.rowNo, scorer.keyVersion(c.run.NumTst), c.now); !done)
            return done.error();
    for (const auto &[rowNo, test] : std::as_const(keyOnly))
        if (auto done = store::updateRunKeyVersion(conn, rowNo, scorer.keyVersion(test)); !done)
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

QString formatSummary(const RescoreReport &report)
{
    QString text = QStringLiteral("Просмотрено прохождений: %1; значения меняются у %2.")
                       .arg(report.runs)
                       .arg(report.changes.size());
    if (report.unscored > 0)
        text += QStringLiteral("\nНе пересчитано прохождений: %1.").arg(report.unscored);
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
