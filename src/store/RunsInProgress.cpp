// The queries of table RunsInProgress.
#include "RunsInProgress.h"

#include "Scores.h"

namespace store {

Result<AnswerStoring> storeAnswer(const ConnectionPtr &conn, const ProgressKey &key, const ProgressAnswer &answer)
{
    // Both unique keys (the identifier; the item of the run) turn a second insert into nothing.
    auto ins = exec(conn,
                    QStringLiteral("INSERT INTO RunsInProgress (Session, KoD, NumTst, Item, Answer, AnsweredAt, "
                                   "AnswerId) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                    {key.session, key.KoD, key.NumTst, answer.item, answer.answer, runTimeText(answer.answeredAt),
                     answer.answerId});
    if (!ins)
        return ins.error();
    if (ins->numRowsAffected() == 1)
        return AnswerStoring::Added;
    auto rs = Recordset::open(conn,
                              QStringLiteral("SELECT Session, KoD, NumTst, Item FROM RunsInProgress WHERE AnswerId = ? "
                                             "ORDER BY RowNo"),
                              {answer.answerId});
    if (!rs)
        return rs.error();
    auto &r = *rs.value();
    // The identifier counts as a retry only for the same run and item: another run's identifier sent again is no
    // answer to this one.
    const bool retry = !r.eof() && r.field(0).toString() == key.session && r.field(1).toInt() == key.KoD &&
                       r.field(2).toInt() == key.NumTst && r.field(3).toInt() == answer.item;
    if (const auto &err = r.walkError())
        return *err;
    return retry ? AnswerStoring::StoredBefore : AnswerStoring::ItemTaken;
}

Result<QVector<ProgressAnswer>> loadProgress(const ConnectionPtr &conn, const ProgressKey &key)
{
    auto rs = Recordset::open(conn,
                              QStringLiteral("SELECT Item, Answer, AnsweredAt, AnswerId FROM RunsInProgress WHERE "
                                             "Session = ? AND KoD = ? AND NumTst = ? ORDER BY Item"),
                              {key.session, key.KoD, key.NumTst});
    if (!rs)
        return rs.error();
    QVector<ProgressAnswer> answers;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext())
        answers.append({r.field(0).toInt(), r.field(1).toInt(),
                        QDateTime::fromString(r.field(2).toString(), Qt::ISODateWithMs), r.field(3).toString()});
    if (const auto &err = rs.value()->walkError())
        return *err;
    return answers;
}

Result<bool> finishRunInProgress(const ConnectionPtr &conn, const ProgressKey &key, const RunRow &run)
{
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
    auto row = loadScores(conn, run.KoD);
    if (!row)
        return row.error();
    if (!row->has_value())
        return Error{missingScoresRowMessage(run.KoD)};
    // The run first, as saveRun stores it: a run stored already leaves the subject's row as later runs made it.
    auto added = insertRun(conn, run);
    if (!added)
        return added.error();
    if (added.value())
        if (auto written = writeTestScores(conn, run.KoD, run.values); !written)
            return written.error();
    auto gone = exec(conn, QStringLiteral("DELETE FROM RunsInProgress WHERE Session = ? AND KoD = ? AND NumTst = ?"),
                     {key.session, key.KoD, key.NumTst});
    if (!gone)
        return gone.error();
    if (auto done = tx.value()->commit(); !done)
        return done.error();
    return added.value();
}

} // namespace store
