// Building BDPsy.mdb from content folders: the bundled content gives complete tables, a folder with one fault
// is refused with the file, the line and the fault, and nothing is ever left half-built or overwritten.
#include "BuildDb.h"
#include "TestSupport.h"
#include "base/NumberFormat.h"
#include "store/Ank.h"
#include "store/Catalogue.h"
#include "store/Store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace store;

namespace {

// Path to the content folder in the source tree, built by string-literal concatenation with the
// EVRIMO_SOURCE_DIR macro. Tests build from it directly but never change it; every spoiled case
// works on a ContentCopy.
const QString kBundled = QStringLiteral(EVRIMO_SOURCE_DIR "/content");

// One catalogue row as the bundled content must give it: the test number, its question count
// KolVopr and its answer-variant count KolVar.
struct Expected {
    int numTst, kolVopr, kolVar;
};
// Listed in the order catalogueRows returns rows, because the first test compares row i with entry
// i. The KolVopr values sum to 70+32+30+57+40+566+88+80+41+30+134+105 = 1273, the total Psy row
// count checked at the end of the questions test.
constexpr Expected kCatalogue[] = {{1, 70, 2}, {2, 32, 7}, {3, 30, 7}, {4, 57, 2},  {5, 40, 4},   {6, 566, 2},
                                   {7, 88, 2}, {8, 80, 2}, {9, 41, 2}, {10, 30, 3}, {11, 134, 3}, {12, 105, 3}};

// Copies every file below `from` to the same relative path under `to`. An ASSERT in this void
// helper returns only from the helper, so the failure is recorded and callers must check
// HasFatalFailure themselves.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // Keeps the relative layout, e.g. from/questions/01-keirsey.csv becomes
        // to/questions/01-keirsey.csv.
        const QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        // The parent folder is made first because QFile::copy creates no folders and refuses an
        // existing destination.
        QDir().mkpath(QFileInfo(dst).path());
        ASSERT_TRUE(QFile::copy(src, dst)) << dst.toStdString();
    }
}

// An unopenable file reads as an empty array rather than failing, so callers see missing content
// as empty text.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates any existing file, so the new data replaces it entirely rather than overwriting its
// start.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// A copy of the bundled content to spoil one thing in.
class ContentCopy {
public:
    // Copies the whole bundled tree into a fresh temporary folder. The "out" folder is not created
    // here; a test that builds must mkpath outDir() first, or the build is refused for a missing
    // output folder.
    ContentCopy() { copyTree(kBundled, dir()); }
    QString dir() const { return m_tmp.filePath(QStringLiteral("content")); }
    // The database path lies inside outDir(), so an empty outDir() after a refused build shows
    // nothing was written.
    QString output() const { return m_tmp.filePath(QStringLiteral("out/BDPsy.mdb")); }
    QString outDir() const { return m_tmp.filePath(QStringLiteral("out")); }
    QString file(const QString &rel) const { return dir() + QLatin1Char('/') + rel; }

    QList<QByteArray> lines(const QString &rel) const { return readAll(file(rel)).split('\n'); }
    void setLines(const QString &rel, const QList<QByteArray> &lines) const { writeAll(file(rel), lines.join('\n')); }

    // Replaces `from` by `to` in line n (from 1) of a file; the text must be there.
    void replaceInLine(const QString &rel, int n, const char *from, const char *to) const
    {
        auto l = lines(rel);
        // Line numbers count from 1, so index n - 1 must exist.
        ASSERT_LT(n - 1, l.size());
        // Requiring the text makes a case fail loudly if the bundled content changes, instead of
        // silently building clean content and reporting the wrong thing.
        ASSERT_TRUE(l[n - 1].contains(from)) << l[n - 1].toStdString();
        // Every occurrence in that one line is replaced, so `from` should be distinctive within
        // the line.
        l[n - 1].replace(from, to);
        setLines(rel, l);
    }
    void removeLine(const QString &rel, int n) const
    {
        auto l = lines(rel);
        // Later lines move up by one, so a fault about a count points to the catalogue line rather
        // than the removed line.
        l.removeAt(n - 1);
        setLines(rel, l);
    }
    void appendLine(const QString &rel, const char *text) const
    {
        QByteArray data = readAll(file(rel));
        if (!data.endsWith('\n'))
            data += '\n';
        writeAll(file(rel), data + text + '\n');
    }

private:
    // Owns the folder holding both content and out; all of it is removed with the object.
    QTemporaryDir m_tmp;
};

// Puts one fault per line for readable failure output.
QString joined(const QStringList &faults)
{
    return faults.join(QLatin1Char('\n'));
}

// Returns -1 when the query fails or yields no row. No COUNT can equal -1, so an equality check
// against a count fails on such errors.
qint64 scalar(const ConnectionPtr &c, const QString &sql, const QVariantList &binds = {})
{
    auto q = exec(c, sql, binds);
    if (!q || !q->next())
        return -1;
    return q->value(0).toLongLong();
}

// Uses EXPECT rather than ASSERT because ASSERT can only be used in functions returning void.
// Returns nullptr on failure, so every caller must ASSERT_TRUE on the result before use.
ConnectionPtr buildBundled(const QTemporaryDir &tmp)
{
    const QString out = tmp.filePath(QStringLiteral("BDPsy.mdb"));
    const QStringList faults = content::buildDatabase(kBundled, out);
    EXPECT_TRUE(faults.isEmpty()) << joined(faults).toStdString();
    auto conn = Connection::openFile(out);
    EXPECT_TRUE(conn.ok()) << (conn.ok() ? "" : conn.error().message.toStdString());
    return conn.ok() ? conn.value() : nullptr;
}

TEST(BuildDb, BundledCatalogueListsTheTwelveTestsWithTheirCounts)
{
    QTemporaryDir tmp;
    auto c = buildBundled(tmp);
    ASSERT_TRUE(c);
    // Read as the selection screen reads it: in natural order, lines built from number and name.
    auto rs = catalogueRows(c);
    ASSERT_TRUE(rs.ok());
    // Duplicate display lines collapse in the set, so its size reaching 12 proves every catalogue
    // line is distinct.
    QSet<QString> lines;
    size_t i = 0;
    for (; !rs.value()->eof(); rs.value()->moveNext(), ++i) {
        // Checked before indexing kCatalogue, so an extra row fails instead of reading past the
        // array.
        ASSERT_LT(i, std::size(kCatalogue));
        const auto &r = *rs.value();
        EXPECT_EQ(r.field(QStringLiteral("NumTst")).toInt(), kCatalogue[i].numTst);
        EXPECT_EQ(r.field(QStringLiteral("KolVopr")).toInt(), kCatalogue[i].kolVopr) << "test " << i + 1;
        EXPECT_EQ(r.field(QStringLiteral("KolVar")).toInt(), kCatalogue[i].kolVar) << "test " << i + 1;
        const QString name = r.field(QStringLiteral("NamTst")).toString();
        EXPECT_TRUE(name.startsWith(QStringLiteral("Тест "))) << name.toStdString();
        lines.insert(
            QString(fmtNum(r.field(QStringLiteral("NumTst")).toInt()) + QStringLiteral("  ") + name).trimmed());
    }
    // Exactly twelve rows, no fewer.
    EXPECT_EQ(i, std::size(kCatalogue));
    EXPECT_EQ(lines.size(), static_cast<qsizetype>(std::size(kCatalogue))) << "catalogue lines must differ";
}

TEST(BuildDb, BundledQuestionsAreCompleteWithPointsInBothDirections)
{
    QTemporaryDir tmp;
    auto c = buildBundled(tmp);
    ASSERT_TRUE(c);
    for (const Expected &t : kCatalogue) {
        SCOPED_TRACE(t.numTst);
        // Only tests 2, 3 and 5 store points per variant; in every other test each Bal column must
        // be null.
        const bool scoredByPoints = t.numTst == 2 || t.numTst == 3 || t.numTst == 5;
        // Ordering by NumVopr makes `rows` the expected question number, so the text check also
        // proves the numbers run 1, 2, 3 with no gaps.
        auto q = exec(c, QStringLiteral("SELECT * FROM Psy WHERE NumTst = ? ORDER BY NumVopr"), {t.numTst});
        ASSERT_TRUE(q.ok());
        int rows = 0, ascending = 0, descending = 0;
        while (q->next()) {
            ++rows;
            EXPECT_TRUE(q->value(QStringLiteral("Sent"))
                            .toString()
                            .startsWith(QStringLiteral("Демонстрационный текст: вопрос %1 ").arg(rows)));
            QVector<double> bal;
            for (int k = 1; k <= 7; ++k) {
                const QVariant var = q->value(QStringLiteral("Var%1").arg(k));
                const QVariant b = q->value(QStringLiteral("Bal%1").arg(k));
                // Variant columns past KolVar must leave both text and points null. For test 5
                // (KolVar 4), Var5 to Var7 and Bal5 to Bal7 are null.
                if (k > t.kolVar) {
                    EXPECT_TRUE(var.isNull() && b.isNull()) << "question " << rows << " variant " << k;
                    continue;
                }
                EXPECT_FALSE(var.toString().trimmed().isEmpty()) << "question " << rows << " variant " << k;
                // Points are present exactly when the test is scored by points.
                EXPECT_EQ(b.isNull(), !scoredByPoints) << "question " << rows << " variant " << k;
                if (scoredByPoints)
                    bal << b.toDouble();
            }
            // Each scored question must score its variants 1..KolVar or the reverse. For KolVar 4
            // that is {1,2,3,4} or {4,3,2,1}.
            if (scoredByPoints) {
                QVector<double> up, down;
                for (int k = 1; k <= t.kolVar; ++k) {
                    up << k;
                    down << t.kolVar + 1 - k;
                }
                EXPECT_TRUE(bal == up || bal == down) << "question " << rows;
                // A bool adds as 0 or 1, so these count questions in each direction.
                ascending += bal == up;
                descending += bal == down;
            }
        }
        EXPECT_EQ(rows, t.kolVopr);
        // Both directions must occur at least once, so the bundled data includes reversed
        // questions.
        if (scoredByPoints) {
            EXPECT_GT(ascending, 0);
            EXPECT_GT(descending, 0);
        }
    }
    // 1273 is the sum of every KolVopr in kCatalogue, so no stray rows belong to unknown tests.
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM Psy")), 1273);
}

TEST(BuildDb, BundledQuestionnaireHasCompleteItemsOfBothKindsWithNoCounts)
{
    QTemporaryDir tmp;
    auto c = buildBundled(tmp);
    ASSERT_TRUE(c);
    auto rs = ankRows(c);
    ASSERT_TRUE(rs.ok());
    QStringList resp;
    QVector<int> kolR;
    for (; !rs.value()->eof(); rs.value()->moveNext()) {
        resp << rs.value()->field(QStringLiteral("Resp")).toString();
        kolR << rs.value()->field(QStringLiteral("KolR")).toInt();
    }
    // The questionnaire is stored in blocks of ten rows: a header row holding the question and its
    // kind, then nine answer places.
    ASSERT_EQ(resp.size() % 10, 0);
    const int items = static_cast<int>(resp.size() / 10);
    EXPECT_GE(items, 2);
    int single = 0, multiple = 0, unused = 0;
    for (int item = 0; item < items; ++item) {
        const int h = item * 10;
        EXPECT_FALSE(resp[h].isEmpty());
        // A header's KolR is 0 for a single answer or 1 for several. ASSERT is used here because
        // the value picks the counter on the next line.
        ASSERT_TRUE(kolR[h] == 0 || kolR[h] == 1) << "item " << item + 1;
        (kolR[h] == 0 ? single : multiple)++;
        int inUse = 0;
        for (int p = 1; p <= 9; ++p) {
            // Answer places carry KolR 0, and each place has some text.
            EXPECT_EQ(kolR[h + p], 0) << "item " << item + 1 << " position " << p;
            EXPECT_FALSE(resp[h + p].isEmpty());
            // A place reading "-" is unused; every other place counts as a real answer.
            resp[h + p].trimmed() == QLatin1String("-") ? ++unused : ++inUse;
        }
        // Each item needs at least two real answers to choose from.
        EXPECT_GE(inUse, 2) << "item " << item + 1;
    }
    // The bundled questionnaire must exercise both kinds and at least one unused place.
    EXPECT_GE(single, 1);
    EXPECT_GE(multiple, 1);
    EXPECT_GE(unused, 1);
}

// Every bundled test has its instruction, marked as a demonstration, with its paragraph break kept.
TEST(BuildDb, BundledInstructionsAreDemonstrationsOfEveryTest)
{
    QTemporaryDir tmp;
    auto c = buildBundled(tmp);
    ASSERT_TRUE(c);
    for (const Expected &t : kCatalogue) {
        SCOPED_TRACE(t.numTst);
        // The "\n\n" check proves the paragraph break survives building, and the variant-count
        // check ties each text to its test's KolVar.
        auto text = instructionOf(c, t.numTst);
        ASSERT_TRUE(text.ok()) << text.error().message.toStdString();
        EXPECT_TRUE(text.value().startsWith(QStringLiteral("Демонстрационная инструкция ")))
            << text.value().toStdString();
        EXPECT_TRUE(text.value().contains(QStringLiteral("\n\n")));
        EXPECT_TRUE(text.value().contains(QStringLiteral("один из %1 вариантов").arg(t.kolVar)));
    }
}

// A content folder made before instructions were kept builds as it did: its tests start without one.
TEST(BuildDb, ContentWithoutInstructionsBuildsWithNone)
{
    ContentCopy cc;
    // With instructions.csv gone, the build must still succeed.
    ASSERT_TRUE(QFile::remove(cc.file(QStringLiteral("instructions.csv"))));
    // The output folder must exist before building; see OutputFolderMustExist.
    ASSERT_TRUE(QDir().mkpath(cc.outDir()));
    const QStringList faults = content::buildDatabase(cc.dir(), cc.output());
    ASSERT_TRUE(faults.isEmpty()) << joined(faults).toStdString();
    auto conn = Connection::openFile(cc.output());
    ASSERT_TRUE(conn.ok());
    // All twelve catalogue rows are stored with a null instruction.
    EXPECT_EQ(scalar(conn.value(), QStringLiteral("SELECT COUNT(*) FROM PerPsyTst WHERE Instr IS NULL")), 12);
    // A test with no instruction reads back as an empty string.
    EXPECT_EQ(instructionOf(conn.value(), numTstOf(Tst::Keirsey)).value(), QString());
}

// Content as a spreadsheet in a Russian locale saves it is taken as well.
TEST(BuildDb, SemicolonsCrlfAndDecimalCommasAreAccepted)
{
    ContentCopy cc;
    QByteArray cat = readAll(cc.file(QStringLiteral("catalogue.csv")));
    // Separators become semicolons; the commas inside the quoted names stay.
    cat.replace(", ", "\x01").replace(',', ';').replace("\x01", ", ").replace("\n", "\r\n");
    // Prepends the UTF-8 byte-order mark.
    writeAll(cc.file(QStringLiteral("catalogue.csv")), "\xEF\xBB\xBF" + cat);
    // Bal4 of question 1 becomes a quoted decimal comma. This file stays comma-separated, so the
    // quotes keep "4,5" as one field, which must be stored as 4.5.
    cc.replaceInLine(QStringLiteral("questions/02-mehrabian32.csv"), 2, ",7,6,5,4,3,2,1", ",7,6,5,\"4,5\",3,2,1");
    ASSERT_TRUE(QDir().mkpath(cc.outDir()));
    const QStringList faults = content::buildDatabase(cc.dir(), cc.output());
    ASSERT_TRUE(faults.isEmpty()) << joined(faults).toStdString();
    auto conn = Connection::openFile(cc.output());
    ASSERT_TRUE(conn.ok());
    EXPECT_EQ(scalar(conn.value(), QStringLiteral("SELECT COUNT(*) FROM PerPsyTst")), 12);
    auto q = exec(conn.value(), QStringLiteral("SELECT NamTst FROM PerPsyTst WHERE NumTst = 2"));
    ASSERT_TRUE(q.ok() && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Тест Мехрабина (мотивация достижения, 32 вопроса)"));
    auto b = exec(conn.value(), QStringLiteral("SELECT Bal4 FROM Psy WHERE NumTst = 2 AND NumVopr = 1"));
    ASSERT_TRUE(b.ok() && b->next());
    EXPECT_DOUBLE_EQ(b->value(0).toDouble(), 4.5);
}

// One way to spoil content, and the first fault the build must report for it.
struct BrokenCase {
    const char *name;
    // Spoils a fresh copy. ASSERTs inside it return only from the lambda, so the test checks
    // HasFatalFailure after calling it.
    std::function<void(const ContentCopy &)> spoil;
    const char *file; // relative to the content folder
    int line;         // 0: the fault names the file alone
    // The text that must follow the location. It is matched as a prefix, so a message may carry
    // more after it.
    const char *fault;
};

// Each entry spoils one place. Appended lines land after the last line: 14 in the catalogue
// (header plus 12 tests), 52 in ank.csv and 38 in instructions.csv.
const BrokenCase kBroken[] = {
    {"count_below_kolvopr", [](const ContentCopy &c) { c.removeLine(QStringLiteral("questions/04-eysenck.csv"), 58); },
     "catalogue.csv", 5, "у теста 4 в каталоге KolVopr = 57, а вопросов этого теста в папке questions 56"},
    {"kolvopr_not_what_scoring_reads",
     [](const ContentCopy &c) { c.replaceInLine(QStringLiteral("catalogue.csv"), 2, ",70,2", ",69,2"); },
     "catalogue.csv", 2, "тест 1 оценивается по 70 вопросам, а в каталоге KolVopr = 69"},
    {"kolvar_below_scored_answers",
     [](const ContentCopy &c) { c.replaceInLine(QStringLiteral("catalogue.csv"), 6, ",40,4", ",40,2"); },
     "catalogue.csv", 6, "в тесте 5 оцениваются ответы с номерами до 4, а в каталоге KolVar = 2"},
    {"kolvar_not_allowed",
     [](const ContentCopy &c) { c.appendLine(QStringLiteral("catalogue.csv"), "20,Свой тест,1,5"); }, "catalogue.csv",
     14, "число вариантов ответа KolVar «5» недопустимо"},
    {"duplicate_catalogue_line",
     [](const ContentCopy &c) {
         c.appendLine(QStringLiteral("catalogue.csv"), "3,\"Тест Мехрабина (мотивация достижения, 30 вопросов)\",30,7");
     },
     "catalogue.csv", 14, "строка каталога повторяет тест 3 из строки 4"},
    {"empty_catalogue",
     [](const ContentCopy &c) { writeAll(c.file(QStringLiteral("catalogue.csv")), "NumTst,NamTst,KolVopr,KolVar\n"); },
     "catalogue.csv", 0, "в каталоге нет ни одного теста"},
    {"missing_variant_text",
     [](const ContentCopy &c) {
         // Empties the text of variant 3 while test 10 has KolVar 3.
         c.replaceInLine(QStringLiteral("questions/10-ehlers-failure.csv"), 4, ",Слово 3 (демонстрационное)", ",");
     },
     "questions/10-ehlers-failure.csv", 4, "нет текста варианта ответа 3 (Var3), а у теста 10 вариантов ответа 3"},
    {"missing_question_text",
     [](const ContentCopy &c) {
         auto l = c.lines(QStringLiteral("questions/08-potemkina.csv"));
         l[9] = "8,9,,Да,Нет";
         c.setLines(QStringLiteral("questions/08-potemkina.csv"), l);
     },
     "questions/08-potemkina.csv", 10, "нет текста вопроса (Sent)"},
    {"points_not_a_number",
     [](const ContentCopy &c) {
         // A word where Bal4 needs a number.
         c.replaceInLine(QStringLiteral("questions/02-mehrabian32.csv"), 3, ",1,2,3,4,5,6,7", ",1,2,3,четыре,5,6,7");
     },
     "questions/02-mehrabian32.csv", 3, "баллы варианта ответа 4 (Bal4) «четыре» не число"},
    {"points_missing",
     [](const ContentCopy &c) {
         // Empties Bal2 in test 5, which is scored by points, so the value cannot be treated as
         // absent.
         c.replaceInLine(QStringLiteral("questions/05-spielberger.csv"), 11, ",4,3,2,1", ",4,,2,1");
     },
     "questions/05-spielberger.csv", 11, "нет баллов варианта ответа 2 (Bal2): тест 5 оценивается по баллам"},
    {"points_out_of_range",
     [](const ContentCopy &c) {
         // 5 exceeds test 5's range of 0 to 4.
         c.replaceInLine(QStringLiteral("questions/05-spielberger.csv"), 2, ",1,2,3,4", ",5,2,3,4");
     },
     "questions/05-spielberger.csv", 2,
     "баллы варианта ответа 1 (Bal1) = 5 вне допустимых пределов теста 5: от 0 до 4"},
    {"points_written_as_inf",
     [](const ContentCopy &c) {
         // Textual infinity must be refused as not a number, not accepted as a huge value.
         c.replaceInLine(QStringLiteral("questions/05-spielberger.csv"), 2, ",1,2,3,4", ",inf,2,3,4");
     },
     "questions/05-spielberger.csv", 2, "баллы варианта ответа 1 (Bal1) «inf» не число"},
    {"points_negative",
     [](const ContentCopy &c) {
         // A negative value is refused by the range check, not by parsing.
         c.replaceInLine(QStringLiteral("questions/05-spielberger.csv"), 2, ",1,2,3,4", ",-1000,2,3,4");
     },
     "questions/05-spielberger.csv", 2,
     "баллы варианта ответа 1 (Bal1) = -1000 вне допустимых пределов теста 5: от 0 до 4"},
    {"points_above_seven",
     [](const ContentCopy &c) {
         // Fractional points parse as numbers but 7.5 is above test 3's upper bound of 7.
         c.replaceInLine(QStringLiteral("questions/03-mehrabian30.csv"), 2, ",7,6,5,4,3,2,1", ",7.5,6,5,4,3,2,1");
     },
     "questions/03-mehrabian30.csv", 2,
     "баллы варианта ответа 1 (Bal1) = 7.5 вне допустимых пределов теста 3: от 0 до 7"},
    {"kolvopr_beyond_any_test",
     [](const ContentCopy &c) { c.appendLine(QStringLiteral("catalogue.csv"), "20,Свой тест,2000000000,2"); },
     "catalogue.csv", 14, "число вопросов KolVopr «2000000000» должно быть целым числом от 1 до 1000"},
    {"kolvopr_zero", [](const ContentCopy &c) { c.appendLine(QStringLiteral("catalogue.csv"), "20,Свой тест,0,2"); },
     "catalogue.csv", 14, "число вопросов KolVopr «0» должно быть целым числом от 1 до 1000"},
    {"question_text_of_a_nul",
     [](const ContentCopy &c) {
         // The Sent field is a single NUL byte.
         auto l = c.lines(QStringLiteral("questions/08-potemkina.csv"));
         // The explicit length keeps the embedded NUL, which would end a C string. `sizeof - 1`
         // drops only the literal's terminator.
         l[9] = QByteArray("8,9,\0,Да,Нет", sizeof("8,9,\0,Да,Нет") - 1);
         c.setLines(QStringLiteral("questions/08-potemkina.csv"), l);
     },
     "questions/08-potemkina.csv", 10, "в столбце «Sent» есть управляющий знак U+0000: в тексте он недопустим"},
    {"escape_in_variant",
     [](const ContentCopy &c) {
         c.replaceInLine(QStringLiteral("questions/07-leonhard.csv"), 20, ",Да,Нет", ",Да\x1b[2J,Нет");
     },
     "questions/07-leonhard.csv", 20, "в столбце «Var1» есть управляющий знак U+001B"},
    {"bell_in_test_name",
     [](const ContentCopy &c) { c.replaceInLine(QStringLiteral("catalogue.csv"), 2, "Тест Кейрси", "Тест Кейрси\a"); },
     "catalogue.csv", 2, "в столбце «NamTst» есть управляющий знак U+0007"},
    {"c1_control_in_questionnaire",
     [](const ContentCopy &c) { c.replaceInLine(QStringLiteral("ank.csv"), 3, "2,Пешком,0", "2,Пеш\xC2\x85ком,0"); },
     "ank.csv", 3, "в столбце «Resp» есть управляющий знак U+0085"},
    {"catalogue_is_a_fifo",
     [](const ContentCopy &c) {
         // The catalogue becomes a FIFO. Reading it must be refused by type, not block waiting for
         // a writer.
         QFile::remove(c.file(QStringLiteral("catalogue.csv")));
         // Mode 0600 limits the FIFO to its owner. An ASSERT failure here is caught after spoil
         // returns.
         ASSERT_EQ(::mkfifo(QFile::encodeName(c.file(QStringLiteral("catalogue.csv"))).constData(), 0600), 0);
     },
     "catalogue.csv", 0, "это не обычный файл (папка, устройство или канал)"},
    {"questionnaire_links_to_a_device",
     [](const ContentCopy &c) {
         // ank.csv becomes a link to /dev/zero, a device that never ends.
         QFile::remove(c.file(QStringLiteral("ank.csv")));
         ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), c.file(QStringLiteral("ank.csv"))));
     },
     "ank.csv", 0, "это не обычный файл (папка, устройство или канал)"},
    {"variant_beyond_kolvar",
     [](const ContentCopy &c) {
         // Adds a Var3 column to test 9, which has KolVar 2.
         auto l = c.lines(QStringLiteral("questions/09-ehlers-success.csv"));
         l[0] += ",Var3";
         for (int i = 1; i < l.size(); ++i)
             if (!l[i].isEmpty())
                 l[i] += i == 7 ? ",Иногда" : ",";
         c.setLines(QStringLiteral("questions/09-ehlers-success.csv"), l);
     },
     "questions/09-ehlers-success.csv", 8,
     "заполнен вариант ответа 3 (Var3, Bal3), а у теста 9 вариантов ответа 2 (KolVar): он не будет показан"},
    {"duplicate_question_number",
     [](const ContentCopy &c) {
         c.replaceInLine(QStringLiteral("questions/09-ehlers-success.csv"), 3, "9,2,", "9,1,");
     },
     "questions/09-ehlers-success.csv", 3, "вопрос 1 теста 9 уже есть (09-ehlers-success.csv, строка 2)"},
    {"question_of_unknown_test",
     [](const ContentCopy &c) { c.appendLine(QStringLiteral("questions/08-potemkina.csv"), "13,1,Вопрос,Да,Нет"); },
     "questions/08-potemkina.csv", 82, "теста 13 нет в каталоге catalogue.csv"},
    {"unknown_column",
     [](const ContentCopy &c) {
         // Adds an unknown column: a name on the header and an empty field on each row.
         auto l = c.lines(QStringLiteral("questions/01-keirsey.csv"));
         for (auto &line : l)
             if (!line.isEmpty())
                 line += &line == &l[0] ? ",Комментарий" : ",";
         c.setLines(QStringLiteral("questions/01-keirsey.csv"), l);
     },
     "questions/01-keirsey.csv", 1, "неизвестный столбец «Комментарий»"},
    {"missing_column",
     [](const ContentCopy &c) { writeAll(c.file(QStringLiteral("ank.csv")), "Num,Resp\n1,Вопрос\n"); }, "ank.csv", 1,
     "нет столбца «KolR»"},
    {"malformed_csv",
     [](const ContentCopy &c) { c.replaceInLine(QStringLiteral("catalogue.csv"), 3, "\"Тест ", "\"Тест \""); },
     "catalogue.csv", 3, "нарушен формат CSV"},
    {"wrong_field_count",
     [](const ContentCopy &c) { c.replaceInLine(QStringLiteral("questions/07-leonhard.csv"), 20, ",Да,Нет", ",Да"); },
     "questions/07-leonhard.csv", 20, "в строке 4 полей, а в заголовке 5"},
    {"not_utf8", [](const ContentCopy &c) { c.appendLine(QStringLiteral("ank.csv"), "51,\xD2\xE5\xF1\xF2,0"); },
     "ank.csv", 52, "текст не в кодировке UTF-8"},
    {"ank_header_kind",
     [](const ContentCopy &c) {
         c.replaceInLine(QStringLiteral("ank.csv"), 12, "Какие занятия вне уроков Вам нравятся?,1",
                         "Какие занятия вне уроков Вам нравятся?,2");
     },
     "ank.csv", 12, "вид вопроса анкеты KolR «2» недопустим: 0 — один ответ, 1 — несколько ответов"},
    {"ank_variant_without_text",
     [](const ContentCopy &c) { c.replaceInLine(QStringLiteral("ank.csv"), 3, "2,Пешком,0", "2,,0"); }, "ank.csv", 3,
     "нет текста варианта (Resp); неиспользуемое место обозначают «-»"},
    {"ank_incomplete_block",
     [](const ContentCopy &c) { c.appendLine(QStringLiteral("ank.csv"), "51,Вопрос без вариантов,0"); }, "ank.csv", 52,
     "в анкете 51 строк, а каждый вопрос занимает 10 строк"},
    {"ank_item_without_variants",
     [](const ContentCopy &c) {
         auto l = c.lines(QStringLiteral("ank.csv"));
         for (int i = 42; i <= 50; ++i)
             l[i - 1] = QByteArray::number(i - 1) + ",-,0";
         c.setLines(QStringLiteral("ank.csv"), l);
     },
     "ank.csv", 42, "у вопроса анкеты нет ни одного варианта ответа"},
    {"instruction_of_unknown_test",
     [](const ContentCopy &c) { c.appendLine(QStringLiteral("instructions.csv"), "13,Инструкция к тесту 13"); },
     "instructions.csv", 38, "теста 13 нет в каталоге catalogue.csv"},
    {"instruction_twice",
     [](const ContentCopy &c) { c.appendLine(QStringLiteral("instructions.csv"), "4,Ещё одна инструкция"); },
     "instructions.csv", 38, "инструкция к тесту 4 уже есть в строке 11: у каждого теста одна инструкция"},
    {"instruction_empty", [](const ContentCopy &c) { c.appendLine(QStringLiteral("instructions.csv"), "20,"); },
     "instructions.csv", 38, "нет текста инструкции (Instr)"},
    {"escape_in_instruction",
     [](const ContentCopy &c) {
         c.replaceInLine(QStringLiteral("instructions.csv"), 2, "Демонстрационная", "Демонстрационная\x1b[2J");
     },
     "instructions.csv", 2, "в столбце «Instr» есть управляющий знак U+001B"},
    {"instruction_without_text_column",
     [](const ContentCopy &c) { writeAll(c.file(QStringLiteral("instructions.csv")), "NumTst,Text\n1,Инструкция\n"); },
     "instructions.csv", 1, "неизвестный столбец «Text»"},
    {"ank_missing", [](const ContentCopy &c) { QFile::remove(c.file(QStringLiteral("ank.csv"))); }, "ank.csv", 0,
     "файл не найден"},
};

class BuildDbRefuses : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BuildDbRefuses, NamesFileLineAndFaultAndBuildsNothing)
{
    // The spoil may fail with an ASSERT inside its lambda; the check after it stops the test
    // before building from half-spoiled content.
    const BrokenCase &bc = GetParam();
    ContentCopy cc;
    bc.spoil(cc);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The output folder is made so the build gets as far as checking content instead of refusing
    // for a missing folder.
    ASSERT_TRUE(QDir().mkpath(cc.outDir()));

    const QStringList faults = content::buildDatabase(cc.dir(), cc.output());
    // The location is the full path, then ", строка N: " when line > 0, or ": " alone when the
    // fault names only the file.
    const QString where = cc.file(QString::fromUtf8(bc.file)) +
                          (bc.line > 0 ? QStringLiteral(", строка %1: ").arg(bc.line) : QStringLiteral(": "));
    const QString expected = where + QString::fromUtf8(bc.fault);
    bool found = false;
    // Passes when any fault begins with the expected text, in any position in the list.
    for (const QString &f : faults)
        found = found || f.startsWith(expected);
    EXPECT_TRUE(found) << "expected: " << expected.toStdString() << "\ngot:\n" << joined(faults).toStdString();
    // One spoilt place gives a short report, not a fault for every row that depends on it.
    EXPECT_LE(faults.size(), 2) << joined(faults).toStdString();
    // Hidden entries are listed too, so a leftover temporary or journal file also fails the test.
    EXPECT_TRUE(QDir(cc.outDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "something was left in the output folder";
}

// Each instance is named after its case, e.g.
// Content/BuildDbRefuses.NamesFileLineAndFaultAndBuildsNothing/empty_catalogue.
INSTANTIATE_TEST_SUITE_P(Content, BuildDbRefuses, ::testing::ValuesIn(kBroken),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BuildDb, ExistingOutputIsNeverOverwritten)
{
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("BDPsy.mdb"));
    // Stands in for an existing database that must survive untouched.
    writeAll(out, "данные психолога");
    const QStringList faults = content::buildDatabase(kBundled, out);
    ASSERT_EQ(faults.size(), 1);
    EXPECT_EQ(faults[0], out + QStringLiteral(": файл уже существует и не будет перезаписан"));
    EXPECT_EQ(readAll(out), QByteArray("данные психолога"));
    // One entry means only the original file exists; no temporary copy was left beside it.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);

    // The writer itself refuses as well, whoever calls it.
    auto loaded = content::loadContent(kBundled);
    ASSERT_TRUE(loaded.faults.isEmpty());
    // Even with valid content loaded, the lower-level writer must refuse an existing path.
    auto written = content::writeDatabase(loaded.content, out);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(readAll(out), QByteArray("данные психолога"));
}

TEST(BuildDb, OutputFolderMustExist)
{
    QTemporaryDir tmp;
    // The parent folder does not exist; the build must not create it.
    const QString out = tmp.filePath(QStringLiteral("нет такой папки/BDPsy.mdb"));
    const QStringList faults = content::buildDatabase(kBundled, out);
    ASSERT_EQ(faults.size(), 1);
    EXPECT_EQ(faults[0], out + QStringLiteral(": папка для файла базы данных не существует"));
    // Nothing was created in tmp, not even the missing folder.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The tool as set-up runs it: exit code, messages on the error stream, the file only on success.
TEST(BuildDb, CommandLine)
{
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("BDPsy.mdb"));
    // Runs the built tool at the EVRIMO_BUILDDB path. It waits up to 60 seconds and returns the
    // exit code with stderr decoded as UTF-8.
    const auto run = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(EVRIMO_BUILDDB), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_tuple(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };

    // With no arguments the tool exits with 2 and prints usage on stderr.
    auto [usage, usageText] = run({});
    EXPECT_EQ(usage, 2);
    EXPECT_TRUE(usageText.startsWith(QStringLiteral("Использование: evrimo-builddb"))) << usageText.toStdString();

    ContentCopy cc;
    cc.removeLine(QStringLiteral("questions/11-strelau.csv"), 135);
    auto [refused, refusedText] = run({cc.dir(), out});
    // Refused content gives exit code 1 and leaves no output file.
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(refusedText.contains(cc.file(QStringLiteral("catalogue.csv")) +
                                     QStringLiteral(", строка 12: у теста 11 в каталоге KolVopr = 134")))
        << refusedText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    auto [built, builtText] = run({kBundled, out});
    EXPECT_EQ(built, 0) << builtText.toStdString();
    auto conn = Connection::openFile(out);
    ASSERT_TRUE(conn.ok());
    // 50 rows is five questionnaire items of ten rows each.
    EXPECT_EQ(scalar(conn.value(), QStringLiteral("SELECT COUNT(*) FROM Ank")), 50);
    // The built file must not be readable by other users.
    EXPECT_FALSE(QFileInfo(out).permissions().testFlag(QFileDevice::ReadOther));

    // The same output path is now taken, so the second run is refused with exit code 1.
    auto [again, againText] = run({kBundled, out});
    EXPECT_EQ(again, 1);
    EXPECT_TRUE(againText.contains(QStringLiteral("файл уже существует и не будет перезаписан")));
}

} // namespace
