// The catalogue of tests and the check of a test before it starts.
#include "CatalogueCheck.h"

#include "Questions.h"
#include "base/NumberFormat.h"
#include "scoring/Instruments.h"
#include "scoring/Scoring.h"
#include "store/Catalogue.h"
#include "store/Questions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// A number converts to non-empty text, so only a null or an all-whitespace value counts as blank.
bool blank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// The name as a message shows it: a control character in it is shown as a replacement mark, not acted upon.
QString shownName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    // Each UTF-16 unit is tested alone. Line breaks are replaced too, because lineBreaks is left
    // false. A tab is kept, and trimmed() then drops any at the ends.
    for (QChar c : name)
        shown += forbiddenCharacter(QStringView(&c, 1)) ? QChar(QChar::ReplacementCharacter) : c;
    return shown.trimmed();
}

// A count read from the catalogue, kept within int: a count beyond it is refused like any other out of range.
int countField(const QVariant &v)
{
    // A value that does not convert gives 0, which countFault then refuses. For example,
    // 5000000000 clamps to 2147483647 and is refused as above kMostQuestions.
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        return 0;
    return static_cast<int>(std::clamp<qlonglong>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

store::Error refusal(const CatalogueRow &row, const QString &reason)
{
    return store::Error{QStringLiteral("Тест «") + shownName(row.NamTst) + QStringLiteral("» (номер") +
                        fmtNum(row.NumTst) + QStringLiteral(") не может быть начат: ") + reason +
                        QStringLiteral(".\nКаталог тестов в базе данных не соответствует программе.")};
}

// The limits every row must keep; for tests 1 to 12, what their scoring reads.
std::optional<QString> countFault(const CatalogueRow &row)
{
    // A row with an Instrument must match its item count exactly and give an accepted variant
    // count of at least maxAnswer. The general 1-to-kMost limits below apply only to the other
    // rows.
    if (const Instrument *info = instrumentOf(row.NumTst)) {
        if (row.KolVopr != info->items)
            return QStringLiteral("в каталоге указано вопросов") + fmtNum(row.KolVopr) + QStringLiteral(", а нужно") +
                   fmtNum(info->items);
        if (!shownVariantCount(row.KolVar) || row.KolVar < info->maxAnswer)
            return QStringLiteral("в каталоге указано вариантов ответа") + fmtNum(row.KolVar) +
                   QStringLiteral(", а нужно ") + shownVariantCountsText() + QStringLiteral(", не меньше") +
                   fmtNum(info->maxAnswer);
        return std::nullopt;
    }
    if (row.KolVopr < 1 || row.KolVopr > kMostQuestions)
        return QStringLiteral("в каталоге указано вопросов") + fmtNum(row.KolVopr) +
               QStringLiteral(", а можно от 1 до") + fmtNum(kMostQuestions);
    if (row.KolVar < 1 || row.KolVar > kMostVariants)
        return QStringLiteral("в каталоге указано вариантов ответа") + fmtNum(row.KolVar) +
               QStringLiteral(", а можно от 1 до") + fmtNum(kMostVariants);
    return std::nullopt;
}

} // namespace

std::optional<char32_t> forbiddenCharacter(QStringView text, bool lineBreaks)
{
    for (QChar c : text) {
        // Surrogate units lie at 0xD800 and above and are never flagged. The first flagged unit is
        // returned, whatever follows it.
        const char16_t u = c.unicode();
        if (u == u'\t' || (lineBreaks && (u == u'\n' || u == u'\r')))
            continue;
        // C0 controls, DEL and the C1 controls.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return char32_t(u);
    }
    return std::nullopt;
}

QString codePointName(char32_t c)
{
    // For example, 0x1B is padded to "001B" and becomes "U+001B". Values wider than four hex
    // digits take more digits.
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString catalogueLine(const CatalogueRow &row)
{
    return fmtNum(row.NumTst) + QStringLiteral("  ") + row.NamTst;
}

store::Result<QVector<CatalogueRow>> loadCatalogue(const store::ConnectionPtr &conn)
{
    auto rs = store::catalogueRows(conn);
    if (!rs)
        return rs.error();
    QVector<CatalogueRow> rows;
    // Rows are read in query order. Both counts pass through countField, so a bad or oversized
    // count becomes a number that countFault refuses.
    for (auto &r = *rs.value(); !r.eof(); r.moveNext())
        rows.append({r.field(QStringLiteral("NumTst")).toInt(), r.field(QStringLiteral("NamTst")).toString(),
                     countField(r.field(QStringLiteral("KolVopr"))), countField(r.field(QStringLiteral("KolVar")))});
    // A walk that ended on an error returns that error, and the rows read so far are dropped.
    if (const auto &e = rs.value()->walkError())
        return *e;
    return rows;
}

std::optional<CatalogueRow> matchCatalogueLine(const QVector<CatalogueRow> &rows, const QString &selected)
{
    const QString wanted = selected.trimmed();
    std::optional<CatalogueRow> found;
    // The loop does not stop at the first match, so the last equal line wins.
    for (const CatalogueRow &row : rows)
        if (catalogueLine(row).trimmed() == wanted)
            found = row;
    return found;
}

QString repeatQuestion(Tst test)
{
    return QStringLiteral("Тест ") + instrument(test).name + QStringLiteral(" Вами уже пройден! Повторить?");
}

store::Result<void> checkCatalogueRow(const store::ConnectionPtr &conn, const CatalogueRow &row)
{
    // Nothing is sized by the row's counts before they are known to be sound.
    if (const auto fault = countFault(row))
        return refusal(row, *fault);
    if (const auto c = forbiddenCharacter(row.NamTst))
        return refusal(row, QStringLiteral("в названии теста есть управляющий знак ") + codePointName(*c));

    const Instrument *info = instrumentOf(row.NumTst);
    // When there is no Instrument, mostPoints stays 0 and is never read, since points are checked
    // only for instruments.
    const double mostPoints = info ? maxPointsPerItem(info->test) : 0;
    // The variant texts the test screen loads, and so shows.
    const int shownVariants = shownVariantCount(row.KolVar) ? row.KolVar : 0;
    auto rs = store::questionRows(conn, row.NumTst);
    if (!rs)
        return rs.error();
    int i = 0;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
        ++i;
        // The walk stops on the first row beyond KolVopr without checking it. i then equals
        // KolVopr + 1, which marks too many questions.
        if (i > row.KolVopr)
            break;
        const QVariant sent = r.field(QStringLiteral("Sent"));
        // Only instrument rows require texts. Any row's texts must still be free of control
        // characters.
        if (info && blank(sent))
            return refusal(row, QStringLiteral("у вопроса") + fmtNum(i) + QStringLiteral(" нет текста"));
        // Question texts may hold line breaks; variant texts below may not.
        if (const auto c = forbiddenCharacter(sent.toString(), true))
            return refusal(row, QStringLiteral("в тексте вопроса") + fmtNum(i) +
                                    QStringLiteral(" есть управляющий знак ") + codePointName(*c));
        for (int k = 1; k <= shownVariants; ++k) {
            const QVariant var = r.field(QStringLiteral("Var%1").arg(k));
            if (info && blank(var))
                return refusal(row, QStringLiteral("у вопроса") + fmtNum(i) +
                                        QStringLiteral(" нет текста варианта ответа") + fmtNum(k));
            if (const auto c = forbiddenCharacter(var.toString()))
                return refusal(row, QStringLiteral("в тексте варианта ответа") + fmtNum(k) +
                                        QStringLiteral(" вопроса") + fmtNum(i) +
                                        QStringLiteral(" есть управляющий знак ") + codePointName(*c));
            if (!info || !info->usesPoints)
                continue;
            const QVariant bal = r.field(QStringLiteral("Bal%1").arg(k));
            const std::optional<double> points = readPoints(bal);
            if (!points)
                return refusal(row, QStringLiteral("у вопроса") + fmtNum(i) +
                                        QStringLiteral(" нет баллов варианта ответа") + fmtNum(k));
            // NaN, infinity, negative values and values above mostPoints are all refused.
            if (!std::isfinite(*points) || *points < 0 || *points > mostPoints)
                return refusal(row, QStringLiteral("у вопроса") + fmtNum(i) + QStringLiteral(" баллы варианта ответа") +
                                        fmtNum(k) + QStringLiteral(" должны быть числом от 0 до") + fmtNum(mostPoints));
        }
    }
    if (const auto &e = rs.value()->walkError())
        return *e;
    // Example: with KolVopr 3, a fourth row makes i 4, so the early-ended walk is closed and
    // refused. Two rows leave i at 2 and give the refusal below.
    if (i > row.KolVopr) {
        rs.value()->close();
        return refusal(row, QStringLiteral("в базе данных больше вопросов, чем") + fmtNum(row.KolVopr));
    }
    if (i < row.KolVopr)
        return refusal(row, QStringLiteral("в базе данных вопросов") + fmtNum(i) + QStringLiteral(", а нужно") +
                                fmtNum(row.KolVopr));
    return {};
}
