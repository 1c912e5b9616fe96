// The queries of table Runs.
#include "Runs.h"

#include "Libpq.h"
#include "Persons.h"
#include "Scores.h"

#include <algorithm>
#include <array>

namespace store {
namespace {

// These seven columns are in the order of the first seven binds in runInsert and of the marks in
// saveRunOnServer.
const QString kRunColumns = QStringLiteral("KoD, NumTst, Started, Finished, Workstation, Answers, KeyVersion");

// The positions of a walk's columns, looked up once.
struct RunColumns {
    int rowNo, kod, numTst, started, finished, workstation, answers, keyVersion, famil, imya, otchest;
    std::array<int, kScoreCount> scores{};

    explicit RunColumns(const Recordset &r)
        : rowNo(r.column(QStringLiteral("RowNo"))), kod(r.column(QStringLiteral("KoD"))),
          numTst(r.column(QStringLiteral("NumTst"))), started(r.column(QStringLiteral("Started"))),
          finished(r.column(QStringLiteral("Finished"))), workstation(r.column(QStringLiteral("Workstation"))),
          answers(r.column(QStringLiteral("Answers"))), keyVersion(r.column(QStringLiteral("KeyVersion"))),
          famil(r.column(QStringLiteral("Famil"))), imya(r.column(QStringLiteral("Imya"))),
          otchest(r.column(QStringLiteral("Otchest")))
    {
        // Score positions are indexed by the Sc id, so read() can find a score's column directly
        // from the id.
        for (const ScoreColumn &c : scoreColumns())
            scores[static_cast<std::size_t>(c.id)] = r.column(QString::fromLatin1(c.name));
    }

    // The run, and why it cannot be used when it cannot: a code outside the program's range (read by the one
    // range-checked read, never wrapped onto another subject), a test number that is not a whole number, or answers
    // that are not a text of digits.
    RunRow read(const Recordset &r, QString *fault = nullptr) const
    {
        RunRow run;
        QString why;
        // Every field is filled even when the run has a fault. Only the first fault is kept,
        // because each later check runs only while why is still empty.
        run.rowNo = r.field(rowNo).toLongLong();
        if (const auto code = readKod(r.field(kod)))
            run.KoD = code.value();
        else
            why = code.error().message;
        bool whole = false;
        run.NumTst = r.field(numTst).toInt(&whole);
        if (!whole && why.isEmpty())
            why = QStringLiteral("номер теста «%1» не является целым числом").arg(r.field(numTst).toString());
        // The times are read back as the ISO text with milliseconds that runTimeText writes; an
        // empty or other text gives an invalid QDateTime.
        run.started = QDateTime::fromString(r.field(started).toString(), Qt::ISODateWithMs);
        run.finished = QDateTime::fromString(r.field(finished).toString(), Qt::ISODateWithMs);
        run.workstation = r.field(workstation).toString();
        const QVariant storedAnswers = r.field(answers);
        // Only text or null counts as stored answers; a null becomes an empty answer list with no
        // fault.
        if (storedAnswers.typeId() != QMetaType::QString && !storedAnswers.isNull() && why.isEmpty())
            why = QStringLiteral("ответы сохранены не текстом");
        const QString answerText = storedAnswers.toString();
        run.answers = answersOf(answerText);
        // Only the ASCII digits 0–9 pass this check, whereas answersOf turns any other character
        // into 0. For example, "12x" is reported at question 3.
        for (qsizetype i = 0; i < answerText.size() && why.isEmpty(); ++i)
            if (answerText[i].unicode() < u'0' || answerText[i].unicode() > u'9')
                why =
                    QStringLiteral("на месте ответа на вопрос %1 знак «%2», а не цифра").arg(i + 1).arg(answerText[i]);
        run.keyVersion = r.field(keyVersion).toInt();
        // Only the scores of the run's own test are read; a test number with no known test gives a
        // run without values.
        const auto test = testOfNumber(run.NumTst);
        for (Sc id : test ? scoresOfTest(*test) : std::span<const Sc>{})
            run.values.append(
                {id, Score::fromVariant(r.field(scores[static_cast<std::size_t>(id)]), scoreColumn(id).single)});
        run.Famil = r.field(famil).toString();
        run.Imya = r.field(imya).toString();
        run.Otchest = r.field(otchest).toString();
        if (fault)
            *fault = why;
        return run;
    }
};

// The LEFT JOIN keeps runs whose code has no Person row, and their names then read as empty. The
// trailing space lets WHERE or ORDER BY be appended directly.
QString runSelect()
{
    return QStringLiteral("SELECT Runs.*, Person.Famil, Person.Imya, Person.Otchest FROM Runs LEFT JOIN Person ON "
                          "Person.KoD = Runs.KoD ");
}

} // namespace

// Times are stored as UTC text, so equal instants give equal strings, which the NOT EXISTS check
// in saveRunOnServer compares; an invalid time gives an empty string.
QString runTimeText(const QDateTime &t)
{
    return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QString answersText(const QVector<qint16> &answers)
{
    QString text;
    text.reserve(answers.size());
    for (qint16 a : answers)
        text += QChar(u'0' + std::clamp<int>(a, 0, 9));
    return text;
}

QVector<qint16> answersOf(const QString &text)
{
    QVector<qint16> answers;
    answers.reserve(text.size());
    for (QChar c : text)
        answers.append(c.isDigit() ? static_cast<qint16>(c.unicode() - u'0') : qint16(0));
    return answers;
}

namespace {

// The statement that adds a run's row, and its values.
std::pair<QString, QVariantList> runInsert(const RunRow &run)
{
    // One column and one mark are added for each score value. ON CONFLICT DO NOTHING turns a
    // duplicate into zero affected rows instead of an error.
    QString cols = kRunColumns;
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?");
    QVariantList binds{run.KoD,
                       run.NumTst,
                       runTimeText(run.started),
                       runTimeText(run.finished),
                       run.workstation,
                       answersText(run.answers),
                       run.keyVersion};
    for (const auto &[id, value] : run.values) {
        cols += QStringLiteral(", ") + QString::fromLatin1(scoreColumn(id).name);
        marks += QStringLiteral(", ?");
        binds << value.toVariant();
    }
    return {QStringLiteral("INSERT INTO Runs (") + cols + QStringLiteral(") VALUES (") + marks +
                QStringLiteral(") ON CONFLICT DO NOTHING"),
            binds};
}

} // namespace

Result<bool> insertRun(const ConnectionPtr &conn, const RunRow &run)
{
    const auto [sql, binds] = runInsert(run);
    auto ins = exec(conn, sql, binds);
    if (!ins)
        return ins.error();
    // True only when the row was actually added; a conflicting run gives false.
    return ins->numRowsAffected() > 0;
}

namespace {

// The server stores a run in one statement: the subject's row of results is changed only when the subject stands
// under the run's names and the run is not stored yet, and the run's row is added only when that row was changed.
// A statement is one transaction of its own, so nothing is half-written, and a save waits for one round trip
// instead of eleven (the driver spends three on each statement with values).
std::optional<Result<RunStoring>> saveRunOnServer(const ConnectionPtr &conn, const RunRow &run, bool checkNames)
{
    // Every value reaches the server as text, so each mark carries a cast; single-precision scores
    // go to real and the others to double precision.
    const auto castOf = [](Sc id) {
        return scoreColumn(id).single ? QStringLiteral("?::real") : QStringLiteral("?::double precision");
    };
    const auto unexpected = [&conn] {
        return Result<RunStoring>(Error{QStringLiteral("Сервер базы данных дал неожиданный ответ при записи "
                                                       "результата теста.\n") +
                                        conn->path()});
    };
    // COALESCE lets a NULL name in Person match an empty name in the run.
    const QString stands = QStringLiteral("EXISTS (SELECT 1 FROM Person WHERE KoD = ?::integer AND "
                                          "COALESCE(Famil, '') = ?::text AND COALESCE(Imya, '') = ?::text AND "
                                          "COALESCE(Otchest, '') = ?::text)");
    const QVariantList standsBinds{run.KoD, run.Famil, run.Imya, run.Otchest};

    // The bind order must follow the marks exactly: the score values, the code in WHERE, the four
    // name binds when names are checked, the five NOT EXISTS binds, then the insert's six values
    // and its scores.
    QString sql = QStringLiteral("WITH upd AS (UPDATE PsyP SET ");
    QVariantList binds;
    for (int i = 0; i < run.values.size(); ++i) {
        sql += (i > 0 ? QStringLiteral(", ") : QString()) + QString::fromLatin1(scoreColumn(run.values[i].first).name) +
               QStringLiteral(" = ") + castOf(run.values[i].first);
        binds << run.values[i].second.toVariant();
    }
    // SET needs at least one assignment; KoD = KoD changes nothing, yet still lets RETURNING tell
    // whether the row matched.
    if (run.values.isEmpty())
        sql += QStringLiteral("KoD = KoD");
    const QString started = runTimeText(run.started), finished = runTimeText(run.finished);
    sql += QStringLiteral(" WHERE RowNo = ") + subjectScoresRow(QStringLiteral("?::integer"));
    binds << run.KoD;
    if (checkNames) {
        sql += QStringLiteral(" AND ") + stands;
        binds << standsBinds;
    }
    sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM Runs WHERE KoD = ?::integer AND NumTst = ?::integer AND "
                          "Started = ?::text AND Finished = ?::text AND Workstation = ?::text) RETURNING KoD), "
                          "ins AS (INSERT INTO Runs (") +
           kRunColumns;
    binds << run.KoD << run.NumTst << started << finished << run.workstation;
    // The inserted KoD comes from upd's RETURNING, so a run's row is added only when the subject's
    // row of results was updated.
    QString marks = QStringLiteral("KoD, ?::integer, ?::text, ?::text, ?::text, ?::text, ?::integer");
    binds << run.NumTst << started << finished << run.workstation << answersText(run.answers) << run.keyVersion;
    for (const auto &[id, value] : run.values) {
        sql += QStringLiteral(", ") + QString::fromLatin1(scoreColumn(id).name);
        marks += QStringLiteral(", ") + castOf(id);
        binds << value.toVariant();
    }
    // COUNT(*) over ins comes back as the text "1" when the run was added and "0" otherwise.
    sql += QStringLiteral(") SELECT ") + marks +
           QStringLiteral(" FROM upd ON CONFLICT DO NOTHING RETURNING 1) SELECT COUNT(*) FROM ins");
    auto done = libpq::execDirect(conn, sql, binds);
    // nullopt tells the caller to store the run through the driver instead.
    if (!done)
        return std::nullopt;
    if (!*done)
        return Result<RunStoring>(done->error());
    // Accepts only a reply of exactly one row that has the column; any other shape counts as
    // unexpected.
    const auto single = [](const libpq::Rows &rows, int col) -> std::optional<QByteArray> {
        if (rows.size() != 1 || rows.front().size() <= col)
            return std::nullopt;
        return rows.front().at(col);
    };
    const auto added = single(done->value(), 0);
    if (!added)
        return unexpected();
    if (*added == "1")
        return Result<RunStoring>(RunStoring::Added);

    // Nothing added: one more question tells why. The run was there already (or was stored from elsewhere at this
    // very moment, with the same values), or its subject or row of results is missing.
    QVariantList whyBinds = checkNames ? standsBinds : QVariantList();
    whyBinds << run.KoD;
    auto why = libpq::execDirect(conn,
                                 QStringLiteral("SELECT ") + (checkNames ? stands : QStringLiteral("TRUE")) +
                                     QStringLiteral(", EXISTS (SELECT 1 FROM PsyP WHERE KoD = ?::integer)"),
                                 whyBinds);
    if (!why)
        return std::nullopt;
    if (!*why)
        return Result<RunStoring>(why->error());
    const auto subject = single(why->value(), 0), row = single(why->value(), 1);
    if (!subject || !row)
        return unexpected();
    // libpq gives booleans as the text "t" or "f".
    if (*subject != "t")
        return Result<RunStoring>(RunStoring::SubjectGone);
    if (*row != "t")
        return Result<RunStoring>(RunStoring::NoScoresRow);
    // The subject and its row of results both exist, so the run was already stored.
    return Result<RunStoring>(RunStoring::StoredBefore);
}

// The file, and a server reached through its driver: the same checks, one after another.
Result<bool> saveRunInTransaction(const ConnectionPtr &conn, const RunRow &run)
{
    const auto [sql, binds] = runInsert(run);
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
    // The run first: a run stored already (a kept run stored again after the program ended before it left the
    // journal) leaves the subject's row as later runs and rescoring have made it.
    auto ins = exec(conn, sql, binds);
    if (!ins)
        return ins.error();
    // A run that was already stored returns false before any score is written.
    if (ins->numRowsAffected() == 0)
        return false;
    if (auto written = writeTestScores(conn, run.KoD, run.values); !written)
        return written.error();
    if (auto done = tx.value()->commit(); !done)
        return done.error();
    return true;
}

// The subject with the run's code bears the run's names (the last row with the code counts).
Result<bool> subjectStands(const ConnectionPtr &conn, const RunRow &run)
{
    // The loop keeps overwriting same, so only the last row with the code decides; no row at all
    // gives false.
    auto rs = personRowsWithCode(conn, run.KoD);
    if (!rs)
        return rs.error();
    bool same = false;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext())
        same = r.field(QStringLiteral("Famil")).toString() == run.Famil &&
               r.field(QStringLiteral("Imya")).toString() == run.Imya &&
               r.field(QStringLiteral("Otchest")).toString() == run.Otchest;
    if (const auto &err = rs.value()->walkError())
        return *err;
    return same;
}

} // namespace

Result<bool> saveRun(const ConnectionPtr &conn, const RunRow &run)
{
    // The names are not checked here, so SubjectGone cannot occur. A missing row of results
    // becomes an error, and a run stored before gives false.
    if (auto direct = saveRunOnServer(conn, run, false)) {
        if (!*direct)
            return direct->error();
        if (direct->value() == RunStoring::NoScoresRow)
            return Error{missingScoresRowMessage(run.KoD)};
        return direct->value() == RunStoring::Added;
    }
    return saveRunInTransaction(conn, run);
}

Result<RunStoring> saveRunOfSubject(const ConnectionPtr &conn, const RunRow &run)
{
    // The server's outcome is returned as it is; otherwise the names are checked first and the run
    // is then stored in a transaction.
    if (auto direct = saveRunOnServer(conn, run, true))
        return std::move(*direct);
    auto stands = subjectStands(conn, run);
    if (!stands)
        return stands.error();
    if (!stands.value())
        return RunStoring::SubjectGone;
    auto saved = saveRunInTransaction(conn, run);
    if (saved)
        return saved.value() ? RunStoring::Added : RunStoring::StoredBefore;
    // A subject without a row of results is the run's own problem; anything else is the database's.
    auto row = loadScores(conn, run.KoD);
    // A save failure is reported as NoScoresRow only when loadScores succeeds and finds no row; if
    // loadScores itself fails, the save's own error is returned.
    if (row && !row->has_value())
        return RunStoring::NoScoresRow;
    return saved.error();
}

Result<QVector<RunRow>> loadRuns(const ConnectionPtr &conn, qint32 kod)
{
    auto rs = Recordset::open(
        conn, runSelect() + QStringLiteral("WHERE Runs.KoD = ? ORDER BY Runs.Finished DESC, Runs.RowNo DESC"), {kod});
    if (!rs)
        return rs.error();
    QVector<RunRow> runs;
    const RunColumns cols(*rs.value());
    for (auto &r = *rs.value(); !r.eof(); r.moveNext())
        runs.append(cols.read(r));
    // A failed fetch ends the loop at eof, so the error is checked only afterwards.
    if (rs.value()->walkError())
        return *rs.value()->walkError();
    return runs;
}

Result<void> walkRuns(const ConnectionPtr &conn, const QList<int> &tests,
                      const std::function<void(const RunRow &, const QString &)> &visit)
{
    QString where;
    QVariantList binds;
    // No tests means no WHERE clause and every run; tests {3, 5} give "WHERE Runs.NumTst IN (?, ?)
    // ".
    for (int t : tests) {
        where += where.isEmpty() ? QStringLiteral("WHERE Runs.NumTst IN (?") : QStringLiteral(", ?");
        binds << t;
    }
    if (!where.isEmpty())
        where += QStringLiteral(") ");
    auto rs = Recordset::open(conn, runSelect() + where + QStringLiteral("ORDER BY Runs.RowNo"), binds);
    if (!rs)
        return rs.error();
    const RunColumns cols(*rs.value());
    QString fault;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
        // read() overwrites fault on every row, so a fault from one run never carries over to the
        // next.
        const RunRow run = cols.read(r, &fault);
        visit(run, fault);
    }
    if (rs.value()->walkError())
        return *rs.value()->walkError();
    return {};
}

Result<void> lockRuns(const ConnectionPtr &conn)
{
    // Only PostgreSQL takes the lock; a file gets nothing. SHARE ROW EXCLUSIVE conflicts with
    // itself and with row writes, and it is held until the transaction ends.
    if (conn->dialect() != Dialect::PostgreSQL)
        return {};
    auto lock = exec(conn, QStringLiteral("LOCK TABLE Runs IN SHARE ROW EXCLUSIVE MODE"));
    if (!lock)
        return lock.error();
    return {};
}

Result<void> updateRunValues(const ConnectionPtr &conn, qint64 rowNo, int keyVersion,
                             const QVector<std::pair<Sc, Score>> &values)
{
    QString sql = QStringLiteral("UPDATE Runs SET KeyVersion = ?");
    QVariantList binds{keyVersion};
    for (const auto &[id, value] : values) {
        sql += QStringLiteral(", ") + QString::fromLatin1(scoreColumn(id).name) + QStringLiteral(" = ?");
        binds << value.toVariant();
    }
    sql += QStringLiteral(" WHERE RowNo = ?");
    binds << rowNo;
    auto upd = exec(conn, sql, binds);
    if (!upd)
        return upd.error();
    // The update must change exactly one row; zero rows means there is no run with that number.
    if (upd->numRowsAffected() != 1)
        return Error{QStringLiteral("В базе данных нет прохождения теста под номером %1.").arg(rowNo)};
    return {};
}

Result<void> updateRunKeyVersion(const ConnectionPtr &conn, qint64 rowNo, int keyVersion)
{
    // With no values the statement sets only KeyVersion.
    return updateRunValues(conn, rowNo, keyVersion, {});
}

} // namespace store
