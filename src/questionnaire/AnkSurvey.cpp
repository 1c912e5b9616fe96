// The anonymous survey over table Ank.
#include "AnkSurvey.h"

#include "store/Ank.h"
#include "store/Submissions.h"

namespace ank {
namespace {

// A header whose kind is the number 0 asks for one variant. Every other kind, 1 or a damaged value (another
// number, a text, an empty cell), is offered as a multiple-choice item, and its checked variants are counted:
// the respondent's answers are never dropped silently.
ItemKind kindOf(const QVariant &kolR)
{
    if (kolR.isNull())
        return ItemKind::Multiple;
    bool ok = false;
    const double v = kolR.toDouble(&ok);
    return ok && v == 0.0 ? ItemKind::Single : ItemKind::Multiple;
}

} // namespace

bool Item::anyOffered() const
{
    for (int p = 1; p <= kPositions; ++p)
        if (positions[p].offered)
            return true;
    return false;
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

bool isUnusedMark(const QString &text)
{
    return trimBlanks(text) == QLatin1String("-");
}

store::Result<AnkSurvey> AnkSurvey::load(const store::ConnectionPtr &conn)
{
    auto rs = store::ankRows(conn);
    if (!rs)
        return rs.error();
    QVector<Row> rows;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext())
        rows.push_back({r.field(QStringLiteral("RowNo")).toLongLong(), r.field(QStringLiteral("Resp")),
                        r.field(QStringLiteral("KolR"))});
    // A walk that broke off would leave items cut in the wrong place.
    if (const auto &error = rs.value()->walkError())
        return *error;
    rs.value()->close();
    return AnkSurvey(std::move(rows));
}

AnkSurvey::AnkSurvey(QVector<Row> rows) : m_rows(std::move(rows)), m_submission(store::newSubmissionId())
{
    m_answers.resize(itemCount() + 1);
}

Item AnkSurvey::item(int ib) const
{
    Item it;
    if (ib < 1 || ib > itemCount())
        return it;
    const int h = headerRow(ib);
    it.question = m_rows[h].resp.toString();
    it.kind = kindOf(m_rows[h].kolR);
    for (int p = 1; p <= kPositions; ++p) {
        // The ninth position of a last block one row short has no row to count in: it is not offered.
        if (h + p >= rowCount())
            continue;
        Variant &v = it.positions[p];
        const QString text = m_rows[h + p].resp.toString();
        v.offered = !isUnusedMark(text);
        if (v.offered)
            v.text = trimBlanks(text);
    }
    return it;
}

QVariant AnkSurvey::storedCount(int ib, int position) const
{
    if (ib < 1 || ib > itemCount() || position < 1 || position > kPositions || headerRow(ib) + position >= rowCount())
        return {};
    return m_rows[headerRow(ib) + position].kolR;
}

bool AnkSurvey::answer(int ib, const QList<int> &positions)
{
    if (ib < 1 || ib > itemCount())
        return false;
    const Item it = item(ib);
    std::bitset<kPositions + 1> chosen;
    for (int p : positions) {
        if (p < 1 || p > kPositions || !it.positions[p].offered || chosen.test(p))
            return false;
        chosen.set(p);
    }
    if (it.kind == ItemKind::Single && chosen.count() != (it.anyOffered() ? 1u : 0u))
        return false;
    m_answers[ib] = chosen;
    return true;
}

QList<int> AnkSurvey::answerOf(int ib) const
{
    QList<int> out;
    if (ib < 1 || ib > itemCount())
        return out;
    for (int p = 1; p <= kPositions; ++p)
        if (m_answers[ib].test(p))
            out << p;
    return out;
}

QVector<std::pair<qint64, int>> AnkSurvey::increments() const
{
    QVector<std::pair<qint64, int>> out;
    for (int ib = 1; ib <= itemCount(); ++ib)
        for (int p = 1; p <= kPositions; ++p)
            if (m_answers[ib].test(p))
                out.push_back({m_rows[headerRow(ib) + p].rowNo, 1});
    return out;
}

store::Result<void> AnkSurvey::save(const store::ConnectionPtr &conn)
{
    if (m_saved)
        return {};
    const auto adds = increments();
    auto tx = store::Transaction::begin(conn);
    if (!tx)
        return tx.error();
    auto first = store::recordSubmission(conn, m_submission);
    if (!first)
        return first.error();
    if (!first.value()) { // stored by an earlier try whose reply was lost
        m_saved = true;
        return {};
    }
    for (const auto &[rowNo, add] : adds) {
        // Added to the count stored now, not to the one read at the start, so that another respondent's
        // answers stored meanwhile stay counted. An empty count is taken as none yet.
        auto r = store::addToAnkCount(conn, rowNo, add);
        if (!r)
            return r.error();
        if (!r.value())
            return store::Error{QStringLiteral("Таблица Ank изменилась во время анкетирования: строки, "
                                               "на которую дан ответ, в ней больше нет.")};
    }
    if (auto ok = tx.value()->commit(); !ok)
        return ok.error();
    m_saved = true;
    return {};
}

} // namespace ank
