// One run of a test, from loading its questions to storing its result.
#include "TestRun.h"

#include "scoring/Scoring.h"
#include "shell/NumberFormat.h"
#include "store/Subjects.h"

#include <algorithm>

namespace {

constexpr int kLabels = 7;

bool loadsVariants(int kolVar)
{
    return kolVar == 2 || kolVar == 3 || kolVar == 4 || kolVar == 7;
}

} // namespace

TestRun TestRun::fromState(const MdlPsy &state)
{
    return TestRun(state.KoD, state.NumTst, state.NamTst, state.KolVopr, state.KolVar, state.arrays);
}

TestRun::TestRun(qint32 kod, int numTst, QString namTst, int kolVopr, int kolVar, TestArrays arrays)
    : m_kod(kod), m_numTst(numTst), m_namTst(std::move(namTst)), m_kolVopr(kolVopr), m_kolVar(kolVar),
      m_arrays(std::move(arrays))
{
    if (m_arrays.questions() != std::max(m_kolVopr, 0) || m_arrays.variants() != std::max(m_kolVar, 0))
        m_arrays = TestArrays::create(m_kolVopr, m_kolVar);
}

store::Result<void> TestRun::load(const store::ConnectionPtr &conn)
{
    if (auto row = store::ensureScoresRow(conn, m_kod); !row)
        return row.error();
    auto rs = store::Recordset::open(conn, QStringLiteral("Select*from Psy where NumTst=? ORDER BY NumVopr"),
                                     {m_numTst});
    if (!rs)
        return rs.error();
    int i = 0;
    // Rows beyond the number of questions have no place in the arrays and are not read.
    for (auto &r = *rs.value(); !r.eof() && i < m_kolVopr; r.moveNext()) {
        ++i;
        m_arrays.QSent[i] = r.field(QStringLiteral("Sent")).toString();
        if (!loadsVariants(m_kolVar))
            continue;
        for (int k = 1; k <= m_kolVar; ++k) {
            m_arrays.QVar[k][i] = r.field(QStringLiteral("Var%1").arg(k)).toString();
            m_arrays.Bal[k][i] = r.field(QStringLiteral("Bal%1").arg(k)).toDouble();
        }
    }
    if (const auto &e = rs.value()->walkError())
        return *e;
    rs.value()->close();
    return {};
}

QString TestRun::counterLine() const
{
    return m_namTst + QStringLiteral("  ") + fmtNum(m_curVopr) + QLatin1Char('/') + fmtNum(m_kolVopr);
}

QString TestRun::question(int n) const
{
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
    return std::clamp(m_curVopr - 1, 0, std::max(m_kolVopr, 0));
}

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
        return Step::Completed;
    }
    return Step::Ignored;
}

void TestRun::score()
{
    m_scores = ScoreSet{};
    ScoringPass pass{m_arrays, m_scores, 0, QString()};
    scoreTest(m_numTst, pass);
    m_AzL = pass.AzL;
    m_resultText = pass.txtSent;
    m_record = resultRecord(m_numTst, m_scores, m_AzL);
}

store::Result<void> TestRun::save(const store::ConnectionPtr &conn)
{
    if (m_record.isEmpty()) {
        m_saved = true;
        return {};
    }
    if (auto done = store::saveTestScores(conn, m_kod, m_record); !done)
        return done;
    m_saved = true;
    return {};
}

void TestRun::applyTo(MdlPsy &state) const
{
    if (state.KoD != m_kod)
        return;
    for (const auto &[id, value] : m_record)
        state.scores[id] = value;
    if (m_numTst == 4)
        state.AzL = m_AzL;
}
