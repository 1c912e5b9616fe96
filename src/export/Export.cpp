// The sheets of an export and the walk that feeds them to a writer, row by row.
#include "Export.h"

#include "questionnaire/AnkSurvey.h"
#include "registration/SubjectRecord.h"
#include "store/Ank.h"

#include <array>

namespace exporting {
namespace {

// One person column of the subjects sheet: `name` is both the recordset column looked up and the
// bracketed part of the header, `label` leads the header, `width` goes into the header's widths.
struct PersonColumn {
    const char *name;
    QStringView label;
    int width;
};

// writeSubjects addresses these by position: 0 is the code, 1 to 4 are written as plain text, 5 to
// 7 as registration list choices, 8 as the date, so reordering entries needs the same change
// there.
constexpr std::array<PersonColumn, 9> kPersonColumns{{
    {"KoD", u"Код", 8},
    {"Famil", u"Фамилия", 18},
    {"Imya", u"Имя", 14},
    {"Otchest", u"Отчество", 18},
    {"mf", u"Пол", 6},
    {"NumStatus", u"Статус", 28},
    {"NumVozGrup", u"Возрастная группа", 14},
    {"NumTipObr", u"Образование", 28},
    {"CurDate", u"Дата регистрации", 12},
}};

QString bracketed(QStringView label, const char *name)
{
    // "Код" and "KoD" give "Код [KoD]".
    return label.toString() + QStringLiteral(" [") + QLatin1String(name) + QLatin1Char(']');
}

// A choice stored as its position in the registration list: the item's text; a position outside the list
// keeps its number, so that nothing stored is lost.
Cell choiceCell(const QStringList &items, const QVariant &stored)
{
    // With items {"a","b","c"}, stored 2 gives "b"; stored 0 or 4 falls to ofStored and stays a
    // number; a value that is no whole number is kept by ofStored as it stands.
    bool ok = false;
    const int position = stored.toInt(&ok);
    if (ok && position >= 1 && position <= items.size())
        return Cell::ofText(items.at(position - 1));
    return Cell::ofStored(stored);
}

store::Result<void> writeSubjects(const store::ConnectionPtr &conn, const Selection &selection, SheetHeader header,
                                  SheetWriter &writer, const std::function<bool()> &step)
{
    // Score headers come in the same order as `scores`, and the cell of score i sits at
    // kPersonColumns.size() + i.
    const QList<Sc> scores = scoreColumnsOf(selection.tests);
    for (const auto &c : kPersonColumns) {
        header.columns << bracketed(c.label, c.name);
        header.widths << c.width;
    }
    for (Sc id : scores) {
        header.columns << scoreHeader(id);
        header.widths << 12;
    }
    header.nameColumns = 4; // the code and the three names
    if (auto begun = writer.beginSheet(header); !begun)
        return begun.error();

    auto rs = store::exportSubjectRows(conn, selection.subjects, scores);
    if (!rs)
        return rs.error();
    store::Recordset &r = *rs.value();
    // Column positions are resolved by name once, before the walk, and reused for every row.
    std::array<int, kPersonColumns.size()> person{};
    for (size_t i = 0; i < kPersonColumns.size(); ++i)
        person[i] = r.column(QLatin1String(kPersonColumns[i].name));
    QList<int> scoreAt;
    for (Sc id : scores)
        scoreAt << r.column(QLatin1String(scoreColumn(id).name));

    // One cell vector and one score vector serve every row; each row overwrites every slot of
    // both.
    std::vector<Cell> cells(kPersonColumns.size() + scores.size());
    std::vector<Score> values(scores.size());
    for (; !r.eof(); r.moveNext()) {
        cells[0] = Cell::ofStored(r.field(person[0]));
        for (int i = 1; i <= 4; ++i) {
            const QVariant v = r.field(person[i]);
            cells[i] = v.isNull() ? Cell::empty() : Cell::ofText(v.toString());
        }
        cells[5] = choiceCell(registration::statusItems(), r.field(person[5]));
        cells[6] = choiceCell(registration::ageGroupItems(), r.field(person[6]));
        cells[7] = choiceCell(registration::educationItems(), r.field(person[7]));
        const QVariant date = r.field(person[8]);
        // Only the first ten characters are parsed as an ISO date, so a stored date followed by a
        // time still becomes a date cell; anything unparseable goes through ofStored unchanged.
        const QDate parsed = QDate::fromString(date.toString().left(10), Qt::ISODate);
        cells[8] = parsed.isValid() ? Cell::ofDate(parsed) : Cell::ofStored(date);
        // A test whose values are all 0 (or null) was not taken: its cells stay empty, so that a statistics
        // program counts the subject as missing there instead of averaging in zeros. Nothing is lost: an empty
        // score cell stands for 0.
        std::array<bool, kTestCount + 1> taken{};
        // Two passes are needed: a test counts as taken when any of its columns is nonzero, which
        // is known only after all of them are read, and only then can its cells be filled or left
        // empty.
        for (qsizetype i = 0; i < scores.size(); ++i) {
            values[i] = Score::fromVariant(r.field(scoreAt[i]), scoreColumn(scores[i]).single);
            if (!values[i].isNull() && values[i].toDouble() != 0)
                taken[numTstOf(scoreColumn(scores[i]).test)] = true;
        }
        for (qsizetype i = 0; i < scores.size(); ++i)
            cells[kPersonColumns.size() + i] =
                taken[numTstOf(scoreColumn(scores[i]).test)] ? Cell::ofScore(values[i]) : Cell::empty();
        if (auto added = writer.addRow(cells); !added)
            return added.error();
        if (!step())
            return store::Error{kExportCancelled};
    }
    // A walk that stopped on an error is told apart from a finished one here, before the sheet is
    // ended.
    if (const auto &error = r.walkError())
        return *error;
    return writer.endSheet();
}

store::Result<qint64> countSubjects(const store::ConnectionPtr &conn, const Selection &selection)
{
    // The rows of the subjects sheet, one progress step each.
    return store::countExportSubjects(conn, selection.subjects);
}

// One row per offered variant of each item (an item that offers none has one row without a variant).
store::Result<void> writeQuestionnaire(const store::ConnectionPtr &conn, const Selection &, SheetHeader header,
                                       SheetWriter &writer, const std::function<bool()> &step)
{
    header.columns = {QStringLiteral("Вопрос №"),  QStringLiteral("Вопрос"),  QStringLiteral("Выбор"),
                      QStringLiteral("Вариант №"), QStringLiteral("Вариант"), QStringLiteral("Ответов")};
    header.widths = {9, 50, 12, 10, 40, 10};
    if (auto begun = writer.beginSheet(header); !begun)
        return begun.error();
    auto survey = ank::AnkSurvey::load(conn);
    if (!survey)
        return survey.error();
    const ank::AnkSurvey &s = survey.value();
    // Items and variant positions are counted from 1; a variant gets a row only where it is
    // offered.
    for (int ib = 1; ib <= s.itemCount(); ++ib) {
        const ank::Item item = s.item(ib);
        const Cell kind =
            Cell::ofText(item.kind == ank::ItemKind::Single ? QStringLiteral("один") : QStringLiteral("несколько"));
        const auto add = [&](const std::array<Cell, 6> &cells) { return writer.addRow(cells); };
        // An item without offered variants still gets one row, with nothing given for the variant
        // and answer columns.
        if (!item.anyOffered()) {
            if (auto added = add({Cell::ofWhole(ib), Cell::ofText(item.question), kind, {}, {}, {}}); !added)
                return added.error();
        }
        for (int p = 1; p <= ank::kPositions; ++p) {
            if (!item.positions[p].offered)
                continue;
            auto added = add({Cell::ofWhole(ib), Cell::ofText(item.question), kind, Cell::ofWhole(p),
                              Cell::ofText(item.positions[p].text), Cell::ofStored(s.storedCount(ib, p))});
            if (!added)
                return added.error();
        }
        // `step` is told once per item, not per variant row, matching countItems, which counts
        // items.
        if (!step())
            return store::Error{kExportCancelled};
    }
    return writer.endSheet();
}

store::Result<qint64> countItems(const store::ConnectionPtr &conn, const Selection &)
{
    auto survey = ank::AnkSurvey::load(conn);
    if (!survey)
        return survey.error();
    return survey->itemCount();
}

} // namespace

std::optional<QList<int>> parseNumberList(const QString &text, int low, int high)
{
    QList<int> out;
    // Empty parts are skipped and each part trimmed: " 3, 1,,3 " gives {3, 1}; a blank-only part
    // as in "1, ,2", a non-number, a number outside low..high, or a text with no numbers gives
    // null.
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (!ok || n < low || n > high)
            return std::nullopt;
        if (!out.contains(n))
            out << n;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QList<Sc> scoreColumnsOf(const QList<Tst> &tests)
{
    QList<Sc> out;
    // A descriptor column is taken when no test is chosen or when any chosen test lists it in
    // scoresOfTest, so the result follows scoreColumns() order whatever the order of `tests`.
    for (const auto &c : scoreColumns()) {
        bool chosen = tests.isEmpty();
        for (Tst test : tests)
            for (Sc id : scoresOfTest(test))
                chosen = chosen || id == c.id;
        if (chosen)
            out << c.id;
    }
    return out;
}

QString scoreHeader(Sc id)
{
    const ScoreColumn &c = scoreColumn(id);
    return bracketed(c.label, c.name);
}

const QList<SheetKind> &exportSheets()
{
    // Built once on the first call; this order is the order the sheets are counted and written in.
    static const QList<SheetKind> sheets{
        {QStringLiteral("subjects"), QStringLiteral("Испытуемые"), countSubjects, writeSubjects},
        {QStringLiteral("questionnaire"), QStringLiteral("Анкета"), countItems, writeQuestionnaire},
    };
    return sheets;
}

store::Result<QStringList> exportResults(const store::ConnectionPtr &conn, const Selection &selection,
                                         SheetWriter &writer, const Progress &progress)
{
    // Every sheet is counted before any is begun, so a failing count returns before a sheet is
    // started.
    qint64 total = 0;
    for (const SheetKind &sheet : exportSheets()) {
        auto n = sheet.count(conn, selection);
        if (!n)
            return n.error();
        total += n.value();
    }
    qint64 done = 0;
    if (progress && !progress(done, total))
        return store::Error{kExportCancelled};
    // Progress is told only when done reaches a multiple of 256 or the total: with 600 rows it is
    // told at 256, 512 and 600, and every other step returns true without calling it.
    const auto step = [&]() {
        ++done;
        // Told every 256 rows: a dialog's event processing per row would cost more than the row.
        return !progress || (done % 256 != 0 && done != total) || progress(done, total);
    };
    for (const SheetKind &sheet : exportSheets())
        if (auto written =
                sheet.write(conn, selection, SheetHeader{sheet.fileSuffix, sheet.title, {}, {}}, writer, step);
            !written)
            return written.error();
    // finish() is reached only when every sheet was written and no progress call asked to stop;
    // every earlier return leaves the writer unfinished.
    if (progress && !progress(total, total))
        return store::Error{kExportCancelled};
    return writer.finish();
}

} // namespace exporting
