// History lines and the comparison of two runs.
#include "History.h"

#include "PrintedPortrait.h"
#include "base/NumberFormat.h"
#include "base/TestArrays.h"
#include "base/mdlPsy.h"
#include "scoring/Instruments.h"
#include "scoring/ScaleKey.h"

namespace {

// Local time to the minute, the same form the journal's messages use.
QString when(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// The difference in the value's precision, with its sign written out: "+.25", "-.1", "0".
QString difference(const Score &before, const Score &now, bool single)
{
    // Single-precision columns are subtracted in single precision, the others in double.
    const Score d = single ? Score::ofSingle(now.toSingle() - before.toSingle())
                           : Score::ofDouble(now.toDouble() - before.toDouble());
    QString text = fmtNum(d); // a blank or a minus in the sign place
    // For a positive difference, the blank sign place is replaced by the plus.
    if (d.toDouble() > 0)
        return QLatin1Char('+') + text.mid(1);
    if (d.toDouble() < 0)
        return text;
    // A zero has a blank sign place, and trimming removes it.
    return text.trimmed();
}

} // namespace

store::Result<QVector<store::RunRow>> subjectHistory(const store::ConnectionPtr &conn, const MdlPsy &state)
{
    // The subject's code is narrowed to qint32 for the query.
    return store::loadRuns(conn, static_cast<qint32>(state.KoD));
}

QString historyTestName(int numTst)
{
    const Instrument *descriptor = instrumentOf(numTst);
    return descriptor ? QStringLiteral("Тест %1, № %2").arg(descriptor->name).arg(numTst)
                      : QStringLiteral("Тест %1").arg(numTst);
}

// A run is annulled only when its instrument counts lies and the lie scale's points say so. If the
// Eysenck key has no lie scale, the run is never annulled.
bool annulled(const store::RunRow &run)
{
    const Instrument *descriptor = instrumentOf(run.NumTst);
    if (!descriptor || !descriptor->countsLies())
        return false;
    TestArrays answers;
    answers.Otv.reserve(run.answers.size() + 1);
    // The leading zero puts the first answer at index 1, the numbering scalePoints reads.
    answers.Otv << qint16(0) << run.answers;
    for (const ScaleKey &key : eysenckKey())
        if (key.scale == kLieCount)
            return descriptor->annulledBy(static_cast<int>(scalePoints(key, answers)));
    return false;
}

QString historyLine(const store::RunRow &run)
{
    QString line = when(run.finished) + QStringLiteral("  ") + historyTestName(run.NumTst) + QLatin1Char(':');
    // An annulled run shows the mark instead of its values.
    if (annulled(run))
        return line + QStringLiteral("  ") + kAnnulledRun;
    for (qsizetype i = 0; i < run.values.size(); ++i) {
        line += (i == 0 ? QStringLiteral("  ") : QStringLiteral("; ")) + scoreColumn(run.values[i].first).label +
                QStringLiteral(" =") + fmtNum(run.values[i].second);
    }
    return line;
}

bool comparable(const store::RunRow &a, const store::RunRow &b)
{
    // Both runs must be of the same test and different rows, and neither may be annulled. A run
    // compared with itself gives no lines.
    return a.NumTst == b.NumTst && a.rowNo != b.rowNo && !annulled(a) && !annulled(b);
}

QStringList compareRuns(const store::RunRow &a, const store::RunRow &b)
{
    if (!comparable(a, b))
        return {};
    // The runs are ordered by finishing time and then by row number, so swapping the arguments
    // gives the same lines.
    const bool aFirst = a.finished < b.finished || (a.finished == b.finished && a.rowNo < b.rowNo);
    const store::RunRow &before = aFirst ? a : b;
    const store::RunRow &now = aFirst ? b : a;
    QStringList lines{historyTestName(now.NumTst) + QStringLiteral(": ") + when(before.finished) +
                      QStringLiteral(" → ") + when(now.finished)};
    const auto test = testOfNumber(now.NumTst);
    // An unknown test number gives only the heading line.
    for (Sc id : test ? scoresOfTest(*test) : std::span<const Sc>{}) {
        // A column missing from a run keeps a default Score in the comparison.
        Score was, is;
        for (const auto &[column, value] : before.values)
            if (column == id)
                was = value;
        for (const auto &[column, value] : now.values)
            if (column == id)
                is = value;
        const bool single = scoreColumn(id).single;
        lines << scoreColumn(id).label + QStringLiteral(": ") + fmtNum(was) + QStringLiteral(" →") + fmtNum(is) +
                     QStringLiteral(", разница ") + difference(was, is, single);
    }
    return lines;
}

QStringList historyPage(const QString &Famil, const QString &Imya, const QString &Otchest,
                        const QVector<store::RunRow> &runs)
{
    // The page starts with a page break, then the heading with the three names, then an empty
    // line.
    QStringList lines{kPageBreak, QStringLiteral("ИСТОРИЯ ПРОХОЖДЕНИЯ ТЕСТОВ: ") + Famil + u' ' + Imya + u' ' + Otchest,
                      QString()};
    for (const store::RunRow &run : runs)
        lines << historyLine(run);
    if (runs.isEmpty())
        lines << kNoRuns.toString();
    return lines;
}
