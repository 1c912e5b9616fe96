// The export's cells, CSV fields, filters and files, on a small database.
#include "TestSupport.h"
#include "export/CsvWriter.h"
#include "export/ExportFile.h"
#include "store/Ank.h"
#include "store/Persons.h"
#include "store/Scores.h"
#include "store/Subjects.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace exporting;

namespace {

// Each Cell made from a Score carries its kind, its decimal text and the number that text reads
// back as. The cases show a single 0.27f written as "0.27", a double 0.1 + 0.2 (stored as
// 0.30000000000000004) written as "0.3", and 17/30 written with 15 significant digits.
TEST(ExportCell, ScoresKeepTheirStoredPrecision)
{
    struct Case {
        Score score;
        Cell::Kind kind;
        const char *decimal;
    };
    const Case cases[] = {
        {Score::ofSingle(0.27f), Cell::Kind::Number, "0.27"},
        {Score::ofSingle(0.1f), Cell::Kind::Number, "0.1"},
        {Score::ofSingle(16.375f), Cell::Kind::Number, "16.375"},
        {Score::ofDouble(0.27), Cell::Kind::Number, "0.27"},
        {Score::ofDouble(17.0 / 30.0), Cell::Kind::Number, "0.566666666666667"},
        {Score::ofDouble(0.1 + 0.2), Cell::Kind::Number, "0.3"},
        {Score::ofDouble(-1.5), Cell::Kind::Number, "-1.5"},
        {Score::whole(7), Cell::Kind::Whole, ""},
        {Score::null(), Cell::Kind::Empty, ""},
        {Score::ofDouble(std::numeric_limits<double>::quiet_NaN()), Cell::Kind::Text, ""},
    };
    for (const Case &c : cases) {
        const Cell cell = Cell::ofScore(c.score);
        // The decimal is streamed only to name a failing case; it is empty for the Whole, Empty
        // and Text cases.
        EXPECT_EQ(cell.kind, c.kind) << c.decimal;
        if (c.kind == Cell::Kind::Number) {
            EXPECT_EQ(cell.decimal, QByteArray(c.decimal));
            // number is the decimal read back, not the stored value widened: for 0.27f it is the
            // double 0.27, not 0.27000001072883606.
            EXPECT_EQ(cell.number, std::strtod(c.decimal, nullptr));
        }
    }
    // A single read back from its decimal is the single stored.
    EXPECT_EQ(static_cast<float>(Cell::ofScore(Score::ofSingle(0.27f)).number), 0.27f);
}

// Values far beyond any scale are exported as they are stored, whole numbers to the last digit; a value that is no
// finite number is a text that says so, never an empty cell (which stands for 0).
TEST(ExportCell, ExtremeValuesAreExportedAsTheyAre)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Score score;
        const char *field; // as a CSV field with a decimal point
    };
    // 2^53 + 1 = 9007199254740993 has no exact double, so a whole has to stay a 64-bit integer to
    // keep its last digit. Large doubles such as 2e16 and 1e20 come out in exponent form.
    // Infinities and NaN become a text with a fixed prefix and the C spelling of the value.
    const Case cases[] = {
        {Score::whole(std::numeric_limits<qint64>::max()), "9223372036854775807"},
        {Score::whole(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
        {Score::whole((qint64{1} << 53) + 1), "9007199254740993"},
        {Score::ofDouble(1e20), "1e+20"},
        {Score::ofDouble(2e16), "2e+16"},
        {Score::ofDouble(1e308), "1e+308"},
        {Score::ofDouble(inf), "повреждено: inf"},
        {Score::ofDouble(-inf), "повреждено: -inf"},
        {Score::ofDouble(std::numeric_limits<double>::quiet_NaN()), "повреждено: nan"},
        {Score::ofSingle(std::numeric_limits<float>::infinity()), "повреждено: inf"},
    };
    // CsvOptions{false} is the comma-separated form with a decimal point.
    for (const Case &c : cases)
        EXPECT_EQ(QString::fromUtf8(csvField(Cell::ofScore(c.score), CsvOptions{false})), QString::fromUtf8(c.field))
            << c.field;
    // The cell itself, apart from its field, must keep the extreme whole exactly.
    EXPECT_EQ(Cell::ofScore(Score::whole(std::numeric_limits<qint64>::max())).whole,
              std::numeric_limits<qint64>::max());
}

// A text starting with =, +, -, @, a tab or a carriage return gets a leading apostrophe, so a
// spreadsheet reads it as text. A field holding the separator, a quote or a line break is wrapped
// in quotes, with inner quotes doubled. Only the first character counts, so "Петров-Водкин" stays
// bare, and numbers such as -0.5 are never prefixed.
TEST(ExportCsv, FieldsAreQuotedAndNeverRunAsFormulas)
{
    struct Case {
        Cell cell;
        const char *russian; // ";" and a decimal comma
        const char *comma;   // "," and a decimal point
    };
    // Quoting follows each form's separator: "a;b" is quoted only in the semicolon form and "a,b"
    // only in the comma form, even though the semicolon form writes decimal commas. Dates are
    // dd.MM.yyyy in the semicolon form and ISO in the other.
    const Case cases[] = {
        {Cell::ofText(QStringLiteral("Иванов")), "Иванов", "Иванов"},
        {Cell::ofText(QStringLiteral("=HYPERLINK(\"http://x\",\"y\")")), "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"",
         "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {Cell::ofText(QStringLiteral("+1")), "'+1", "'+1"},
        {Cell::ofText(QStringLiteral("-2")), "'-2", "'-2"},
        {Cell::ofText(QStringLiteral("@SUM(A1)")), "'@SUM(A1)", "'@SUM(A1)"},
        {Cell::ofText(QStringLiteral("\tx")), "'\tx", "'\tx"},
        {Cell::ofText(QStringLiteral("\rx")), "\"'\rx\"", "\"'\rx\""},
        {Cell::ofText(QStringLiteral("Петров-Водкин")), "Петров-Водкин", "Петров-Водкин"},
        {Cell::ofText(QStringLiteral("a;b")), "\"a;b\"", "a;b"},
        {Cell::ofText(QStringLiteral("a,b")), "a,b", "\"a,b\""},
        {Cell::ofText(QStringLiteral("две\nстроки")), "\"две\nстроки\"", "\"две\nстроки\""},
        {Cell::ofScore(Score::ofSingle(0.27f)), "0,27", "0.27"},
        {Cell::ofScore(Score::ofDouble(-0.5)), "-0,5", "-0.5"},
        {Cell::ofWhole(12), "12", "12"},
        {Cell::ofDate(QDate(2026, 3, 9)), "09.03.2026", "2026-03-09"},
        {Cell::empty(), "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromUtf8(csvField(c.cell, CsvOptions{true})), QString::fromUtf8(c.russian));
        EXPECT_EQ(QString::fromUtf8(csvField(c.cell, CsvOptions{false})), QString::fromUtf8(c.comma));
    }
}

// An empty choice of tests gives all kScoreCount columns, and both Mehrabian variants map to the
// one Meh column. Spielberger asked before Eysenck still yields Eysenck's AzE and AzN first:
// columns follow descriptor order, not the order asked.
TEST(ExportSelection, TestsChooseTheirColumnsInDescriptorOrder)
{
    EXPECT_EQ(scoreColumnsOf({}).size(), kScoreCount);
    EXPECT_EQ(scoreColumnsOf({Tst::Mehrabian32}), QList<Sc>{Sc::Meh});
    EXPECT_EQ(scoreColumnsOf({Tst::Mehrabian30}), QList<Sc>{Sc::Meh});
    EXPECT_EQ(scoreColumnsOf({Tst::Spielberger, Tst::Eysenck}), (QList<Sc>{Sc::AzE, Sc::AzN, Sc::SPS, Sc::SpL}));
    EXPECT_EQ(scoreHeader(Sc::KeE), QStringLiteral("Экстраверсия (E) [KeE]"));
    // Spaces are trimmed and the repeated 2 is dropped, keeping first appearances. A non-number, a
    // value past the bound 12, or an empty text makes the whole list fail.
    EXPECT_EQ(parseNumberList(QStringLiteral(" 1, 2,5,2"), 1, 12), (QList<int>{1, 2, 5}));
    EXPECT_FALSE(parseNumberList(QStringLiteral("1,x"), 1, 12));
    EXPECT_FALSE(parseNumberList(QStringLiteral("13"), 1, 12));
    EXPECT_FALSE(parseNumberList(QString(), 1, 12));
}

// Keeps the sheets it is given, as the formats would write them.
class RecordingWriter : public SheetWriter {
public:
    // Each sheet opens a new empty row list, so addRow appends to the sheet begun last.
    store::Result<void> beginSheet(const SheetHeader &header) override
    {
        headers << header;
        rows.append(QList<QList<Cell>>());
        return {};
    }
    store::Result<void> addRow(std::span<const Cell> cells) override
    {
        rows.back().append(QList<Cell>(cells.begin(), cells.end()));
        return {};
    }
    store::Result<void> endSheet() override { return {}; }
    store::Result<QStringList> finish() override { return QStringList{QStringLiteral("done")}; }

    // headers and rows run in parallel, one entry per sheet; rows is indexed as
    // [sheet][row][column].
    QList<SheetHeader> headers;
    QList<QList<QList<Cell>>> rows;
};

class ExportDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh database file in its own scoped work folder.
        auto c = store::Connection::createFile(dir.file(QStringLiteral("BDPsy.mdb")));
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        conn = c.value();
    }

    // Adds a subject with fixed given names and the default status 3, then one row of scores. It
    // returns 0 when the subject cannot be added, so the failure is recorded and the test goes on.
    qint32 add(const QString &famil, const QDate &date, const ScoreSet &scores, qint16 status = 3)
    {
        auto kod = store::addSubject(
            conn, {famil, QStringLiteral("Анна"), QStringLiteral("Юрьевна"), QStringLiteral("Ж"), status, 2, 4, date});
        EXPECT_TRUE(kod.ok());
        if (kod.ok()) {
            EXPECT_TRUE(store::insertScores(conn, kod.value(), scores).ok()); // the later row is the current one
        }
        return kod.ok() ? kod.value() : 0;
    }

    ScopedWorkDir dir;
    store::ConnectionPtr conn;
};

TEST_F(ExportDb, SubjectsAreFilteredAndCarryTheirCurrentScores)
{
    ScoreSet s;
    s[Sc::SpL] = Score::ofSingle(0.27f);
    s[Sc::SPS] = Score::ofDouble(0.55);
    // a has values for SPS and SpL, b has a formula-like surname and the status 99, and c has an
    // empty score set. Their dates a month apart test the filter's bounds.
    const qint32 a = add(QStringLiteral("Ёлкина"), QDate(2026, 1, 10), s);
    const qint32 b = add(QStringLiteral("=1+1"), QDate(2026, 2, 10), ScoreSet{}, 99);
    const qint32 c = add(QStringLiteral("Жукова"), QDate(2026, 3, 10), ScoreSet{});
    // A filter holds a first date, a last date and a list of codes. Both dates are inclusive, so
    // 10 Feb to 10 Mar keeps b and c. Rows come out as a, c even when the list names c, a. Dates
    // and codes combine, so January to 28 Feb with c and b keeps only b.
    const struct {
        store::SubjectFilter filter;
        QList<qint32> codes;
    } cases[] = {
        {{}, {a, b, c}},
        {{QDate(2026, 2, 10), QDate(2026, 3, 10), {}}, {b, c}},
        {{std::nullopt, QDate(2026, 2, 9), {}}, {a}},
        {{std::nullopt, std::nullopt, {c, a}}, {a, c}},
        {{QDate(2026, 1, 1), QDate(2026, 2, 28), {c, b}}, {b}},
    };
    for (const auto &k : cases) {
        RecordingWriter w;
        auto done = exportResults(conn, Selection{k.filter, {Tst::Spielberger}}, w);
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
        // The second sheet holds the questionnaire rows; it is written even though only
        // Spielberger is chosen.
        ASSERT_EQ(w.headers.size(), 2);
        // From column 9 come the chosen test's score columns, SPS before SpL.
        EXPECT_EQ(w.headers[0].columns.mid(9),
                  (QStringList{QStringLiteral("Ситуативная тревожность [SPS]"), scoreHeader(Sc::SpL)}));
        QList<qint32> got;
        // Column 0 holds the subject's code as a whole number.
        for (const auto &row : w.rows[0])
            got << static_cast<qint32>(row[0].whole);
        EXPECT_EQ(got, k.codes);
    }
    RecordingWriter w;
    ASSERT_TRUE(exportResults(conn, Selection{{std::nullopt, std::nullopt, {a, b}}, {Tst::Spielberger}}, w).ok());
    const QList<Cell> &first = w.rows[0][0];
    EXPECT_EQ(first[1].text, QStringLiteral("Ёлкина"));
    EXPECT_EQ(first[5].kind, Cell::Kind::Text); // the status as the registration list names it
    EXPECT_EQ(first[8].date, QDate(2026, 1, 10));
    // Column 8 is the registration date; SPS is written from the stored double, SpL from the
    // stored single.
    EXPECT_EQ(first[9].decimal, QByteArray("0.55"));
    EXPECT_EQ(first[10].decimal, QByteArray("0.27"));
    // A status outside the list keeps its number; a name that looks like a formula stays a text.
    EXPECT_EQ(w.rows[0][1][5].kind, Cell::Kind::Whole);
    EXPECT_EQ(w.rows[0][1][5].whole, 99);
    EXPECT_EQ(w.rows[0][1][1].kind, Cell::Kind::Text);
    // Spielberger not taken (both values 0): empty cells, not zeros.
    EXPECT_EQ(w.rows[0][1][9].kind, Cell::Kind::Empty);
    EXPECT_EQ(w.rows[0][1][10].kind, Cell::Kind::Empty);
}

// Item 1 starts with its question, followed by its variants. A "-" variant is left out but keeps
// its place in the numbering, so "Село" carries 3. Variant texts are trimmed, and the question
// row's count 0 appears as the text "один" in column 2.
TEST_F(ExportDb, QuestionnaireRowsCarryVariantsAndCounts)
{
    const QStringList resp{QStringLiteral("Откуда Вы?"), QStringLiteral(" Город "), QStringLiteral("-"),
                           QStringLiteral("Село")};
    const QList<int> kolR{0, 4, 0, 2};
    for (int i = 0; i < resp.size(); ++i)
        ASSERT_TRUE(store::insertAnkRow(conn, 1, resp[i], kolR[i]).ok());
    // The rest of the item's rows are "-" variants, which the export skips.
    for (int i = 4; i < 10; ++i)
        ASSERT_TRUE(store::insertAnkRow(conn, 1, QStringLiteral("-"), 0).ok());
    RecordingWriter w;
    ASSERT_TRUE(exportResults(conn, Selection{}, w).ok());
    const auto &rows = w.rows[1];
    // One row per variant that is not "-".
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1].text, QStringLiteral("Откуда Вы?"));
    EXPECT_EQ(rows[0][2].text, QStringLiteral("один"));
    EXPECT_EQ(rows[0][3].whole, 1);
    EXPECT_EQ(rows[0][4].text, QStringLiteral("Город"));
    EXPECT_EQ(rows[0][5].whole, 4);
    EXPECT_EQ(rows[1][3].whole, 3);
    EXPECT_EQ(rows[1][5].whole, 2);
}

TEST_F(ExportDb, FilesAreWholeOrAbsent)
{
    {
        auto tx = store::Transaction::begin(conn);
        ASSERT_TRUE(tx.ok());
        // 600 subjects go in one transaction, so a callback that stops at 300 interrupts the
        // export well before its end.
        for (int i = 0; i < 600; ++i) {
            auto kod =
                store::insertPerson(conn, {QStringLiteral("Испытуемая %1").arg(i), QStringLiteral("Анна"),
                                           QStringLiteral("Юрьевна"), QStringLiteral("Ж"), 1, 1, 1, QDate(2026, 1, 1)});
            ASSERT_TRUE(kod.ok());
            ASSERT_TRUE(store::insertScores(conn, kod->toInt(), ScoreSet{}).ok());
        }
        ASSERT_TRUE(tx.value()->commit().ok());
    }
    // Closing the test's connection makes exportToFile open the database by the request's path
    // alone.
    conn.reset();
    for (const Format format : {Format::Xlsx, Format::Csv}) {
        ExportRequest request;
        request.databasePath = dir.file(QStringLiteral("BDPsy.mdb"));
        request.format = format;
        request.target = dir.file(format == Format::Xlsx ? QStringLiteral("итоги.xlsx") : QStringLiteral("итоги.csv"));
        const QStringList files = targetFiles(request);

        // Stopped halfway: no file, no temporary.
        const auto before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // The callback gets the rows done and the total and returns whether to go on; it returns
        // false from 300 on.
        auto stopped = exportToFile(request, [](qint64 done, qint64) { return done < 300; });
        ASSERT_FALSE(stopped.ok());
        EXPECT_EQ(stopped.error().message, kExportCancelled);
        // The listing includes hidden files, so a leftover temporary would show here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);

        auto written = exportToFile(request);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        EXPECT_EQ(written.value(), files);

        // A second export refuses the taken name and leaves the file as it was.
        QFile first(files.first());
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        // These bytes are compared after the replacing export, so the CSV form must come out
        // identical for the same data.
        const QByteArray bytes = first.readAll();
        first.close();
        auto again = exportToFile(request);
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error().message, takenMessage(files.first()));

        // Replacing, asked for: the new file takes the name; nothing numbered stays beside it.
        ASSERT_TRUE(QFile::remove(files.first()));
        QFile old(files.first());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        request.ifExists = IfExists::Replace;
        auto replaced = exportToFile(request);
        ASSERT_TRUE(replaced.ok()) << replaced.error().message.toStdString();
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        // The CSV must match the first export byte for byte; the xlsx is only checked to be larger
        // than 1000 bytes, far more than the three it replaced.
        if (format == Format::Csv)
            EXPECT_EQ(first.readAll(), bytes);
        else
            EXPECT_GT(first.size(), 1000);
        first.close();
        // A name like "итоги (2).csv" would mean the new file was written beside the old one
        // instead of taking its name.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("* (2).*")}, QDir::Files), QStringList());
    }
}

TEST_F(ExportDb, AFailureSaysWhatAndWhere)
{
    // Closes the test's connection, so that only the request's paths are used.
    conn.reset();
    ExportRequest request;
    request.databasePath = dir.file(QStringLiteral("BDPsy.mdb"));
    request.target = dir.file(QStringLiteral("нет такой папки/итоги.xlsx"));
    auto failed = exportToFile(request);
    ASSERT_FALSE(failed.ok());
    // The message leads with the target in native separators, then gives the reason.
    EXPECT_EQ(failed.error().message,
              QDir::toNativeSeparators(request.target) + QStringLiteral(": папка для файла не существует"));
    request.databasePath = dir.file(QStringLiteral("нет.mdb"));
    failed = exportToFile(request);
    ASSERT_FALSE(failed.ok());
    // Only the database's file name is required in the message, not its wording.
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("нет.mdb"))) << failed.error().message.toStdString();
}

} // namespace
