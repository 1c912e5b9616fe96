// One run of a test, from loading its questions to storing its result.
#include "TestRun.h"

#include "CatalogueCheck.h"
#include "Questions.h"
#include "base/NumberFormat.h"
#include "scoring/Scoring.h"
#include "store/Subjects.h"

#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <span>

namespace {

// The most answer labels: answer() ignores any k above it, and shownLabels() caps the variant
// count at it.
constexpr int kLabels = 7;

} // namespace

// The note carries KoD and the test, so fromState hands it only to the next run of the same
// subject and test.
void rememberValuesBeforeRepeat(MdlPsy &state)
{
    // A test the program does not score has no values to keep.
    if (const auto test = state.test())
        state.repeatNote = RepeatNote{state.KoD, *test, state.scores, state.AzL};
    else
        state.repeatNote.reset();
}

// Returns true without asking when the test is not scored or not yet taken. The note must be taken
// before zeroTest, or it would hold the zeros.
bool startCurrentTest(MdlPsy &state, const std::function<bool(const QString &question)> &confirmRepeat)
{
    const auto test = state.test();
    if (!test || !state.scores.isTaken(*test))
        return true;
    if (!confirmRepeat(repeatQuestion(*test)))
        return false;
    rememberValuesBeforeRepeat(state);
    state.scores.zeroTest(*test);
    if (instrument(*test).countsLies())
        state.AzL = 0;
    return true;
}

// Names are copied after construction because the constructor takes none. The note is reset even
// when it belongs to another subject or test, so a stale note never reaches a later run.
TestRun TestRun::fromState(MdlPsy &state)
{
    TestRun run(state.KoD, state.NumTst, state.NamTst, state.KolVopr, state.KolVar, state.arrays);
    run.m_famil = state.Famil;
    run.m_imya = state.Imya;
    run.m_otchest = state.Otchest;
    if (auto &note = state.repeatNote) {
        if (note->kod == run.m_kod && note->test == run.m_test)
            run.m_before = ValuesBefore{note->scores, note->AzL};
        note.reset();
    }
    return run;
}

TestRun::TestRun(qint32 kod, int numTst, QString namTst, int kolVopr, int kolVar, TestArrays arrays)
    : m_kod(kod), m_numTst(numTst), m_test(testOfNumber(numTst)), m_namTst(std::move(namTst)), m_kolVopr(kolVopr),
      m_kolVar(kolVar), m_arrays(std::move(arrays)), m_started(QDateTime::currentDateTimeUtc())
{
    // Arrays sized for other counts are replaced by fresh ones. Negative counts compare as 0: with
    // kolVopr -1, an array of 0 questions is kept.
    if (m_arrays.questions() != std::max(m_kolVopr, 0) || m_arrays.variants() != std::max(m_kolVar, 0))
        m_arrays = TestArrays::create(m_kolVopr, m_kolVar);
}

store::Result<void> TestRun::load(const store::ConnectionPtr &conn)
{
    // The scores row comes first; if that fails, no question is read.
    if (auto row = store::ensureScoresRow(conn, m_kod); !row)
        return row.error();
    return loadQuestions(conn, m_numTst, m_kolVar, m_arrays);
}

QString TestRun::counterLine() const
{
    return m_namTst + QStringLiteral("  ") + fmtNum(m_curVopr) + QLatin1Char('/') + fmtNum(m_kolVopr);
}

QString TestRun::question(int n) const
{
    // Index 0 and indexes past the array give an empty string, so an unloaded question shows
    // blank.
    return n >= 1 && n < m_arrays.QSent.size() ? m_arrays.QSent[n] : QString();
}

QString TestRun::variant(int k, int n) const
{
    if (k < 1 || k >= m_arrays.QVar.size() || n < 1 || n >= m_arrays.QVar[k].size())
        return {};
    return m_arrays.QVar[k][n];
}

int TestRun::shownLabels() const
{
    return std::clamp(m_kolVar, 0, kLabels);
}

int TestRun::answered() const
{
    if (m_completed)
        return m_kolVopr;
    // m_curVopr is the question awaiting an answer, so the count is one less, clamped: before the
    // first answer, 1 gives 0.
    return std::clamp(m_curVopr - 1, 0, std::max(m_kolVopr, 0));
}

// The last question leaves m_curVopr at m_kolVopr instead of stepping past it. With 0 questions,
// m_curVopr 1 exceeds m_kolVopr, so every answer is ignored.
TestRun::Step TestRun::answer(int k)
{
    if (m_completed || k < 1 || k > kLabels)
        return Step::Ignored;
    if (m_curVopr < m_kolVopr) {
        m_arrays.Otv[m_curVopr] = static_cast<qint16>(k);
        ++m_curVopr;
        return Step::Next;
    }
    if (m_curVopr == m_kolVopr) {
        m_arrays.Otv[m_curVopr] = static_cast<qint16>(k);
        m_completed = true;
        m_finished = QDateTime::currentDateTimeUtc();
        return Step::Completed;
    }
    return Step::Ignored;
}

void TestRun::score()
{
    // Starts from empty scores, so a repeat never adds to earlier values. An unscored test leaves
    // AzL 0, an empty text and an empty record.
    m_scores = ScoreSet{};
    ScoringPass pass{m_arrays, m_scores, 0, QString()};
    // A test the program does not score gives no result text and no record.
    if (m_test)
        scoreTest(*m_test, pass);
    m_AzL = pass.AzL;
    m_resultText = pass.resultText;
    m_record = m_test ? resultRecord(*m_test, m_scores, m_AzL) : QVector<std::pair<Sc, Score>>{};
}

journal::Entry TestRun::entry(const QString &database) const
{
    journal::Entry e;
    e.database = database;
    e.workstation = QSysInfo::machineHostName();
    e.KoD = m_kod;
    e.Famil = m_famil;
    e.Imya = m_imya;
    e.Otchest = m_otchest;
    e.NumTst = m_numTst;
    e.NamTst = m_namTst;
    e.KolVopr = std::max(m_kolVopr, 0);
    e.KolVar = std::max(m_kolVar, 0);
    e.started = m_started;
    // A run not completed takes the current time as its end.
    e.finished = m_finished.isValid() ? m_finished : QDateTime::currentDateTimeUtc();
    // Answers 1 to KolVopr come from the arrays; a negative count gives none.
    for (int i = 1; i <= e.KolVopr; ++i)
        e.answers.append(static_cast<qint16>(m_arrays.answer(i)));
    e.record = m_record;
    e.AzL = m_AzL;
    e.resultText = m_resultText;
    e.keyVersion = m_test ? keyVersionOf(*m_test) : 0;
    return e;
}

store::Result<void> TestRun::keep(const journal::Journal &journal, const store::ConnectionPtr &conn)
{
    // A run with an empty record, or one already kept or saved, returns success without writing,
    // so retries keep a single journal entry.
    if (m_record.isEmpty() || kept() || m_saved)
        return {};
    auto written = journal.write(entry(journal::databaseOf(conn)));
    if (!written)
        return written.error();
    m_journalFile = written.value();
    return {};
}

store::Result<void> TestRun::save(const store::ConnectionPtr &conn, const journal::Journal *journal,
                                  journal::StoreReport *others)
{
    // An empty record is marked saved at once, so later calls return at once.
    if (m_record.isEmpty() || m_saved) {
        m_saved = true;
        return {};
    }
    journal::StoreReport report;
    if (journal)
        report = journal::storePending(*journal, conn);
    if (others)
        *others = report;
    // The run's own outcome in the report decides. Stored ends the save. Kept fails with its
    // reason, and Waiting prefers the database failure. SetAside, or an entry absent from the
    // report, falls through to storing from memory.
    if (kept()) {
        if (const journal::Outcome *own = report.find(m_journalFile)) {
            switch (own->kind) {
            case journal::Outcome::Kind::Stored:
                m_saved = true;
                m_journalFile.clear();
                return {};
            case journal::Outcome::Kind::Kept:
                return store::Error{own->reason};
            case journal::Outcome::Kind::Waiting:
                return report.databaseFailure ? *report.databaseFailure : store::Error{own->reason};
            case journal::Outcome::Kind::SetAside:
                break; // its file was damaged: the run in memory is stored below, and the file stays aside
            }
        }
    }
    // Not kept, or its entry could not be read back: stored from memory, after the earlier runs.
    if (report.databaseFailure)
        return *report.databaseFailure;
    // Rebuilt from memory for the connection's database and checked by entryFault before saveRun.
    const journal::Entry run = entry(journal::databaseOf(conn));
    // A run is checked against its test before it is stored, as a kept one is.
    if (const auto fault = journal::entryFault(run))
        return store::Error{QStringLiteral("Результат теста не записан в базу данных: ") + *fault + u'.'};
    if (auto done = store::saveRun(conn, journal::runOf(run)); !done)
        return done.error();
    m_saved = true;
    // The kept file is removed only if it still exists; a failed removal is ignored, and the run
    // still counts as saved.
    if (kept() && journal && QFileInfo::exists(m_journalFile))
        (void)journal->remove(m_journalFile);
    m_journalFile.clear();
    return {};
}

// AzL comes back from the note whenever there is one, even when the scores come from the database.
void TestRun::restoreValues(MdlPsy &state, const store::ConnectionPtr &conn) const
{
    if (state.KoD != m_kod)
        return;
    if (m_before)
        state.AzL = m_before->AzL;
    // An unscored test has no score ids, so only AzL can change.
    const std::span<const Sc> values = m_test ? scoresOfTest(*m_test) : std::span<const Sc>{};
    if (conn) {
        auto stored = store::loadScores(conn, m_kod);
        // A read error or a missing row falls back to the note; without a note, the scores stay as
        // they are.
        if (stored && stored->has_value()) {
            for (Sc id : values)
                state.scores[id] = (**stored)[id];
            return;
        }
    }
    if (m_before)
        for (Sc id : values)
            state.scores[id] = m_before->scores[id];
}

void TestRun::leave(MdlPsy &state, const store::ConnectionPtr &conn) const
{
    if (!m_completed)
        restoreValues(state, conn);
}

// Only the record's ids are written. AzL is written only for tests that count lies, the same ones
// startCurrentTest zeroes it for.
void TestRun::applyTo(MdlPsy &state) const
{
    if (state.KoD != m_kod)
        return;
    for (const auto &[id, value] : m_record)
        state.scores[id] = value;
    if (m_test && instrument(*m_test).countsLies())
        state.AzL = m_AzL;
}
