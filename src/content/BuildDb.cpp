// Checking a content folder and writing it into a new BDPsy.mdb.
#include "BuildDb.h"

#include "scoring/Scoring.h"
#include "testing/CatalogueCheck.h"

#include "CsvReader.h"
#include "base/OutputFile.h"
#include "store/Ank.h"
#include "store/Catalogue.h"
#include "store/Questions.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace content {
namespace {

// These names are relative to the content folder: the catalogue and the questionnaire must be
// present, the questions folder holds one or more *.csv files, and the instructions file may be
// absent.
const QString kCatalogueFile = QStringLiteral("catalogue.csv");
const QString kQuestionsDir = QStringLiteral("questions");
const QString kAnkFile = QStringLiteral("ank.csv");
const QString kInstructionsFile = QStringLiteral("instructions.csv");

constexpr int kAnkBlock = 10; // a header row and nine variant positions

// Column positions of one file, by name without regard to case; checked against the names the file may use.
class Columns {
public:
    // Header names are compared in lower case with the allowed ones. Unknown, repeated and missing
    // columns are all collected before returning, so one run lists every header problem; any such
    // fault gives nullopt and the file's rows are not read. For example, the header
    // "NumTst,NamTst,numtst" reports the third column as given twice.
    static std::optional<Columns> map(const CsvTable &table, const QString &file, const QStringList &required,
                                      const QStringList &optional, QStringList &faults)
    {
        Columns cols;
        bool ok = true;
        const QStringList allowed = required + optional;
        for (int i = 0; i < table.header.size(); ++i) {
            const QString name = table.header[i];
            const QString key = name.toLower();
            bool known = false;
            for (const QString &a : allowed)
                known = known || a.toLower() == key;
            if (!known) {
                faults << faultAt(file, table.headerLine,
                                  QStringLiteral("неизвестный столбец «%1»; в этом файле допустимы столбцы %2")
                                      .arg(name, allowed.join(QStringLiteral(", "))));
                ok = false;
            } else if (cols.m_index.contains(key)) {
                faults << faultAt(file, table.headerLine, QStringLiteral("столбец «%1» указан дважды").arg(name));
                ok = false;
            } else {
                cols.m_index.insert(key, i);
            }
        }
        for (const QString &r : required)
            if (!cols.m_index.contains(r.toLower())) {
                faults << faultAt(file, table.headerLine, QStringLiteral("нет столбца «%1»").arg(r));
                ok = false;
            }
        if (!ok)
            return std::nullopt;
        return cols;
    }

    // The field of `row` in column `name`; empty when the file has no such (optional) column.
    QString get(const CsvRow &row, const QString &name) const
    {
        // A column the file lacks gives -1 and an empty text; a row shorter than the header also
        // gives an empty text through fields.value().
        const int i = m_index.value(name.toLower(), -1);
        return i < 0 ? QString() : row.fields.value(i);
    }

private:
    QHash<QString, int> m_index;
};

std::optional<int> parseWhole(const QString &text)
{
    // The pattern rejects spaces, decimals such as "3.0" and empty text; toInt then rejects a
    // digit string too large for int, such as "99999999999".
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Points as a spreadsheet writes them: "3", "-1", "2.5" or, in a Russian locale, "2,5".
std::optional<double> parsePoints(const QString &text)
{
    // Accepts forms such as "2", "-1", "2.", ".5" and ",5"; the comma is turned into a dot before
    // conversion, and a value that is not finite is refused.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

QString points(double v)
{
    // Up to 15 significant digits with no trailing zeros, so 2.5 is written "2.5" in the messages.
    return QString::number(v, 'g', 15);
}

QStringList variantColumns(const QString &prefix)
{
    // Seven columns, prefix1 to prefix7, matching the seven variant slots filled in loadQuestions;
    // for example "Var1" to "Var7".
    QStringList cols;
    for (int k = 1; k <= 7; ++k)
        cols << prefix + QString::number(k);
    return cols;
}

// Content is text: a control character would be stored and shown as it is, and a NUL alone would pass for a text
// while showing nothing. A tab is allowed everywhere, a line break only in a question text and an instruction.
void checkTexts(const CsvTable &table, const QString &file, QStringList &faults)
{
    for (const CsvRow &row : table.rows)
        for (qsizetype i = 0; i < row.fields.size(); ++i) {
            // A field beyond the header has no column name, so it gets no line-break exception.
            const QString column = table.header.value(i);
            const bool lineBreaks = column.compare(QLatin1String("Sent"), Qt::CaseInsensitive) == 0 ||
                                    column.compare(QLatin1String("Instr"), Qt::CaseInsensitive) == 0;
            if (const auto c = forbiddenCharacter(row.fields[i], lineBreaks)) {
                faults << faultAt(file, row.line,
                                  QStringLiteral("в столбце «%1» есть управляющий знак %2: в тексте он недопустим")
                                      .arg(column, codePointName(*c)));
            }
        }
}

// The tests whose catalogue rows could not be taken, so that their questions are not blamed for it again.
struct CatalogueFaults {
    bool unreadable = false; // the file itself is unusable: every test is unknown
    QSet<int> tests;
    bool covers(int numTst) const { return unreadable || tests.contains(numTst); }
};

// unreadable is set before any early return, so every way out before the rows are checked marks
// all tests as broken; it is cleared only once the header is usable and the catalogue has at least
// one row.
CatalogueFaults loadCatalogue(const QString &dir, Content &content, QStringList &faults)
{
    CatalogueFaults broken;
    const QString file = QDir(dir).filePath(kCatalogueFile);
    auto table = readCsv(file);
    broken.unreadable = true;
    if (!table) {
        faults << table.error().message;
        return broken;
    }
    const auto cols = Columns::map(
        *table, file,
        {QStringLiteral("NumTst"), QStringLiteral("NamTst"), QStringLiteral("KolVopr"), QStringLiteral("KolVar")}, {},
        faults);
    if (!cols)
        return broken;
    // Text faults do not stop reading the rows, but any fault in the list stops the build later.
    checkTexts(*table, file, faults);
    if (table->rows.isEmpty()) {
        faults << faultIn(file, QStringLiteral("в каталоге нет ни одного теста"));
        return broken;
    }
    broken.unreadable = false;

    // Line numbers are positive, so a value of 0 from this hash means the test number has not been
    // seen yet.
    QHash<int, int> lineOfTest;
    for (const CsvRow &row : table->rows) {
        const auto fault = [&](const QString &what) { faults << faultAt(file, row.line, what); };
        CatalogueEntry e;
        e.line = row.line;
        bool ok = true;

        const QString numText = cols->get(row, QStringLiteral("NumTst"));
        const auto num = parseWhole(numText);
        if (!num || *num < 1) {
            fault(QStringLiteral("номер теста NumTst «%1» должен быть целым положительным числом").arg(numText));
            ok = false;
        } else {
            e.numTst = *num;
            // The first row of a test is kept; a later row with the same number is refused and
            // reported with the first row's line.
            if (const int first = lineOfTest.value(e.numTst); first > 0) {
                fault(QStringLiteral("строка каталога повторяет тест %1 из строки %2: у каждого теста одна строка "
                                     "каталога")
                          .arg(e.numTst)
                          .arg(first));
                ok = false;
            } else {
                lineOfTest.insert(e.numTst, row.line);
            }
        }

        e.namTst = cols->get(row, QStringLiteral("NamTst"));
        if (e.namTst.isEmpty()) {
            fault(QStringLiteral("нет названия теста (NamTst)"));
            ok = false;
        }

        const QString kolVoprText = cols->get(row, QStringLiteral("KolVopr"));
        const auto kolVopr = parseWhole(kolVoprText);
        if (!kolVopr || *kolVopr < 1 || *kolVopr > kMostQuestions) {
            fault(QStringLiteral("число вопросов KolVopr «%1» должно быть целым числом от 1 до %2")
                      .arg(kolVoprText)
                      .arg(kMostQuestions));
            ok = false;
        } else {
            e.kolVopr = *kolVopr;
        }

        const QString kolVarText = cols->get(row, QStringLiteral("KolVar"));
        const auto kolVar = parseWhole(kolVarText);
        if (!kolVar || !shownVariantCount(*kolVar)) {
            fault(QStringLiteral("число вариантов ответа KolVar «%1» недопустимо: оно должно быть %2")
                      .arg(kolVarText, shownVariantCountsText()));
            ok = false;
        } else {
            e.kolVar = *kolVar;
        }

        // The descriptor checks run only for a row that passed the basic checks and only when
        // instrumentOf gives a descriptor; a test without one is taken with the catalogue's
        // numbers. For example, a descriptor of 40 items against KolVopr = 39 refuses the row.
        if (ok) {
            // The question count and the answer numbers come from the test's descriptor.
            if (const Instrument *req = instrumentOf(e.numTst)) {
                if (e.kolVopr != req->items) {
                    fault(QStringLiteral("тест %1 оценивается по %2 вопросам, а в каталоге KolVopr = %3")
                              .arg(e.numTst)
                              .arg(req->items)
                              .arg(e.kolVopr));
                    ok = false;
                }
                if (e.kolVar < req->maxAnswer) {
                    fault(QStringLiteral("в тесте %1 оцениваются ответы с номерами до %2, а в каталоге KolVar = %3")
                              .arg(e.numTst)
                              .arg(req->maxAnswer)
                              .arg(e.kolVar));
                    ok = false;
                }
            }
        }
        // A refused row with a valid number is remembered in broken.tests, so its questions and
        // instruction are not also reported as belonging to an unknown test.
        if (ok)
            content.catalogue.push_back(e);
        else if (e.numTst > 0)
            broken.tests.insert(e.numTst);
    }
    return broken;
}

void loadQuestions(const QString &dir, const CatalogueFaults &brokenTests, Content &content, QStringList &faults)
{
    const QDir qdir(QDir(dir).filePath(kQuestionsDir));
    if (!qdir.exists()) {
        faults << faultIn(qdir.path(), QStringLiteral("папка с вопросами тестов не найдена"));
        return;
    }
    // The hash holds pointers into content.catalogue, which this function never changes, so they
    // stay valid while the questions are checked.
    QHash<int, const CatalogueEntry *> tests;
    for (const CatalogueEntry &e : content.catalogue)
        tests.insert(e.numTst, &e);

    QStringList required{QStringLiteral("NumTst"), QStringLiteral("NumVopr"), QStringLiteral("Sent")};
    const QStringList optional = variantColumns(QStringLiteral("Var")) + variantColumns(QStringLiteral("Bal"));
    // The key spans all files of the folder, so a question number repeated in another file is
    // found, and the message names the file and line where it first appeared.
    QHash<QPair<int, int>, QString> whereIs; // (test, question number) -> "<file>, строка <n>"
    QHash<int, int> counts;

    // Files are read in name order, which fixes both the order of the faults and which of two
    // repeated questions counts as the first.
    const QStringList files = qdir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        faults << faultIn(qdir.path(), QStringLiteral("в папке нет ни одного файла вопросов (*.csv)"));
    for (const QString &name : files) {
        const QString file = qdir.filePath(name);
        auto table = readCsv(file);
        if (!table) {
            faults << table.error().message;
            continue;
        }
        const auto cols = Columns::map(*table, file, required, optional, faults);
        if (!cols)
            continue;
        checkTexts(*table, file, faults);
        struct Unknown {
            int line = 0;
            int rows = 0;
        };
        // QMap keeps the tests ordered by number, so the per-file summary lists them in ascending
        // order.
        QMap<int, Unknown> unknown; // test number -> its first row in this file
        for (const CsvRow &row : table->rows) {
            const auto fault = [&](const QString &what) { faults << faultAt(file, row.line, what); };
            Question q;

            const QString numText = cols->get(row, QStringLiteral("NumTst"));
            const auto num = parseWhole(numText);
            // test is null both for a number absent from the catalogue and for one whose catalogue
            // row was refused.
            const CatalogueEntry *test = num ? tests.value(*num) : nullptr;
            if (!num)
                fault(QStringLiteral("номер теста NumTst «%1» должен быть целым числом").arg(numText));
            else if (!test && !brokenTests.covers(*num)) {
                // One fault per unknown test and file: a whole file of another test would otherwise flood.
                auto &u = unknown[*num];
                // Every row of an unknown test is counted, but only the first row's line is kept
                // for the single message.
                if (u.rows++ == 0)
                    u.line = row.line;
            }

            const QString voprText = cols->get(row, QStringLiteral("NumVopr"));
            const auto vopr = parseWhole(voprText);
            if (!vopr) {
                fault(QStringLiteral("номер вопроса NumVopr «%1» должен быть целым числом").arg(voprText));
            } else if (num) {
                const QString here = QStringLiteral("%1, строка %2").arg(name, QString::number(row.line));
                const auto key = qMakePair(*num, *vopr);
                if (whereIs.contains(key))
                    fault(QStringLiteral("вопрос %1 теста %2 уже есть (%3): номера вопросов одного теста не "
                                         "должны повторяться")
                              .arg(*vopr)
                              .arg(*num)
                              .arg(whereIs.value(key)));
                else
                    whereIs.insert(key, here);
            }

            q.sent = cols->get(row, QStringLiteral("Sent"));
            if (q.sent.isEmpty())
                fault(QStringLiteral("нет текста вопроса (Sent)"));

            // A row without a known test or a question number is not stored; its other faults have
            // already been reported.
            if (!test || !vopr)
                continue;
            q.numTst = *num;
            q.numVopr = *vopr;
            // The count includes repeated question numbers as well, and is compared with KolVopr
            // once all files are read.
            ++counts[q.numTst];
            const auto scored = testOfNumber(q.numTst);
            // maxPoints is 0 when the number has no scoring or its items carry no points; then
            // points may be omitted and are not bounded.
            const double maxPoints = scored ? maxPointsPerItem(*scored) : 0;
            for (int k = 1; k <= 7; ++k) {
                const QString varCol = QStringLiteral("Var%1").arg(k);
                const QString balCol = QStringLiteral("Bal%1").arg(k);
                const QString var = cols->get(row, varCol);
                const QString bal = cols->get(row, balCol);
                // For example, with KolVar = 4, a filled Var5 or Bal5 is reported because it would
                // never be shown, and it is not stored.
                if (k > test->kolVar) {
                    if (!var.isEmpty() || !bal.isEmpty())
                        fault(QStringLiteral("заполнен вариант ответа %1 (%2, %3), а у теста %4 вариантов ответа "
                                             "%5 (KolVar): он не будет показан")
                                  .arg(k)
                                  .arg(varCol, balCol)
                                  .arg(q.numTst)
                                  .arg(test->kolVar));
                    continue;
                }
                if (var.isEmpty())
                    fault(QStringLiteral("нет текста варианта ответа %1 (%2), а у теста %3 вариантов ответа %4 "
                                         "(KolVar)")
                              .arg(k)
                              .arg(varCol)
                              .arg(q.numTst)
                              .arg(test->kolVar));
                // The text is stored even when empty; insertAll turns an empty text into an empty
                // cell.
                q.var[static_cast<size_t>(k - 1)] = var;
                // A missing points value is a fault only for a test scored by points; otherwise
                // the slot keeps its default.
                if (bal.isEmpty()) {
                    if (maxPoints > 0)
                        fault(QStringLiteral("нет баллов варианта ответа %1 (%2): тест %3 оценивается по баллам")
                                  .arg(k)
                                  .arg(balCol)
                                  .arg(q.numTst));
                    continue;
                }
                const auto value = parsePoints(bal);
                if (!value) {
                    fault(QStringLiteral("баллы варианта ответа %1 (%2) «%3» не число").arg(k).arg(balCol, bal));
                    continue;
                }
                // For example, with a maximum of 3 per item, "3,5" is read as 3.5 and refused.
                if (maxPoints > 0 && (*value < 0 || *value > maxPoints)) {
                    fault(QStringLiteral("баллы варианта ответа %1 (%2) = %3 вне допустимых пределов теста %4: "
                                         "от 0 до %5")
                              .arg(k)
                              .arg(balCol, points(*value))
                              .arg(q.numTst)
                              .arg(points(maxPoints)));
                    continue;
                }
                q.bal[static_cast<size_t>(k - 1)] = *value;
            }
            content.questions.push_back(q);
        }
        // The summary for unknown tests is added after the file's row faults, one line per test
        // number.
        for (auto it = unknown.cbegin(); it != unknown.cend(); ++it)
            faults << faultAt(file, it->line,
                              QStringLiteral("теста %1 нет в каталоге %2 (строк этого теста в файле: %3)")
                                  .arg(QString::number(it.key()), kCatalogueFile, QString::number(it->rows)));
    }

    // For example, KolVopr = 40 with 38 question rows gives a fault naming 38; a test missing from
    // every file is counted as 0.
    const QString catalogueFile = QDir(dir).filePath(kCatalogueFile);
    for (const CatalogueEntry &e : content.catalogue)
        if (counts.value(e.numTst) != e.kolVopr)
            faults << faultAt(catalogueFile, e.line,
                              QStringLiteral("у теста %1 в каталоге KolVopr = %2, а вопросов этого теста в папке %3 "
                                             "%4")
                                  .arg(e.numTst)
                                  .arg(e.kolVopr)
                                  .arg(kQuestionsDir)
                                  .arg(counts.value(e.numTst)));
}

// The instructions are optional: a content folder made before they were kept builds as it did, its tests without one.
void loadInstructions(const QString &dir, const CatalogueFaults &brokenTests, Content &content, QStringList &faults)
{
    const QString file = QDir(dir).filePath(kInstructionsFile);
    // QFileInfo::exists is false for a dangling link, so the link check makes such a name be read
    // and its read error reported instead of being treated as absent.
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        return;
    auto table = readCsv(file);
    if (!table) {
        faults << table.error().message;
        return;
    }
    const auto cols = Columns::map(*table, file, {QStringLiteral("NumTst"), QStringLiteral("Instr")}, {}, faults);
    if (!cols)
        return;
    checkTexts(*table, file, faults);

    // The pointers are not const because the instruction text is written into the catalogue
    // entries that insertAll later stores.
    QHash<int, CatalogueEntry *> tests;
    for (CatalogueEntry &e : content.catalogue)
        tests.insert(e.numTst, &e);
    QHash<int, int> lineOfTest;
    for (const CsvRow &row : table->rows) {
        const auto fault = [&](const QString &what) { faults << faultAt(file, row.line, what); };
        const QString numText = cols->get(row, QStringLiteral("NumTst"));
        const QString instr = cols->get(row, QStringLiteral("Instr"));
        const auto num = parseWhole(numText);
        if (!num) {
            fault(QStringLiteral("номер теста NumTst «%1» должен быть целым числом").arg(numText));
            continue;
        }
        // The first instruction for a test wins. Its line is recorded before the empty-text check,
        // so a row with an empty instruction still makes a later row for the same test a repeat.
        if (const int first = lineOfTest.value(*num); first > 0) {
            fault(QStringLiteral("инструкция к тесту %1 уже есть в строке %2: у каждого теста одна инструкция")
                      .arg(*num)
                      .arg(first));
            continue;
        }
        lineOfTest.insert(*num, row.line);
        if (instr.isEmpty()) {
            fault(QStringLiteral("нет текста инструкции (Instr); тест без инструкции просто не указывают в файле"));
            continue;
        }
        // A test refused in the catalogue is not reported again here.
        CatalogueEntry *test = tests.value(*num);
        if (!test) {
            if (!brokenTests.covers(*num))
                fault(QStringLiteral("теста %1 нет в каталоге %2").arg(QString::number(*num), kCatalogueFile));
            continue;
        }
        test->instr = instr;
    }
}

// Unlike the instructions, the questionnaire is required: a missing file comes back from readCsv
// as a fault.
void loadAnk(const QString &dir, Content &content, QStringList &faults)
{
    const QString file = QDir(dir).filePath(kAnkFile);
    auto table = readCsv(file);
    if (!table) {
        faults << table.error().message;
        return;
    }
    const auto cols =
        Columns::map(*table, file, {QStringLiteral("Num"), QStringLiteral("Resp"), QStringLiteral("KolR")}, {}, faults);
    if (!cols)
        return;
    checkTexts(*table, file, faults);

    const auto &rows = table->rows;
    // For example, 23 rows give whole = 20, and the fault points at the line of the 21st row and
    // counts 3 extra rows.
    const qsizetype whole = rows.size() / kAnkBlock * kAnkBlock;
    if (whole != rows.size())
        faults << faultAt(file, rows[whole].line,
                          QStringLiteral("в анкете %1 строк, а каждый вопрос занимает %2 строк (заголовок и 9 мест "
                                         "для вариантов): последние %3 строк не будут показаны")
                              .arg(rows.size())
                              .arg(kAnkBlock)
                              .arg(rows.size() - whole));

    int firstOfBlock = 0;
    int inUse = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const CsvRow &row = rows[r];
        const auto fault = [&](const QString &what) { faults << faultAt(file, row.line, what); };
        // Rows 0, 10, 20 and so on are question headers; the nine rows after each are its variant
        // places.
        const bool header = r % kAnkBlock == 0;
        AnkRow a;
        const QString numText = cols->get(row, QStringLiteral("Num"));
        // A whole number is stored as a number, any other non-empty text as text, and an empty Num
        // is left unset.
        if (const auto n = parseWhole(numText))
            a.num = *n;
        else if (!numText.isEmpty())
            a.num = numText;
        a.resp = cols->get(row, QStringLiteral("Resp"));
        const QString kolText = cols->get(row, QStringLiteral("KolR"));
        const auto kol = parseWhole(kolText);

        if (header) {
            firstOfBlock = row.line;
            inUse = 0;
            // In a header, "-" counts as no text, since it marks an unused place only in variant
            // rows.
            if (a.resp.isEmpty() || a.resp == QLatin1String("-"))
                fault(QStringLiteral("нет текста вопроса анкеты (Resp)"));
            if (!kol || (*kol != 0 && *kol != 1))
                fault(QStringLiteral("вид вопроса анкеты KolR «%1» недопустим: 0 — один ответ, 1 — несколько "
                                     "ответов")
                          .arg(kolText));
        } else {
            if (a.resp.isEmpty())
                fault(QStringLiteral("нет текста варианта (Resp); неиспользуемое место обозначают «-»"));
            else if (a.resp != QLatin1String("-"))
                ++inUse;
            if (!kol || *kol < 0)
                fault(QStringLiteral("число выборов варианта KolR «%1» должно быть целым неотрицательным числом")
                          .arg(kolText));
        }
        // A KolR that cannot be read is stored as 0; its fault already stops the build.
        a.kolR = kol.value_or(0);
        content.ank.push_back(a);

        // The check runs at the last row of each block, r % 10 == 9, and reports at the header's
        // line; a trailing incomplete block never reaches it.
        if (r % kAnkBlock == kAnkBlock - 1 && inUse == 0)
            faults << faultAt(file, firstOfBlock,
                              QStringLiteral("у вопроса анкеты нет ни одного варианта ответа: все 9 мест помечены "
                                             "«-»"));
    }
}

// A name taken by a file, a folder or a link, a dangling one included: the output never goes there.
bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// An empty text is stored as an empty cell.
std::optional<QString> nullable(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Every row of the content, inside the transaction that creates the schema.
store::Result<void> insertAll(const store::ConnectionPtr &conn, const Content &content)
{
    for (const CatalogueEntry &e : content.catalogue)
        if (auto r = store::insertCatalogueRow(conn, e.numTst, e.namTst, e.kolVopr, e.kolVar, e.instr); !r)
            return r.error();

    for (const Question &q : content.questions) {
        // Points are passed as stored; only the variant texts go through nullable.
        store::QuestionRow row{q.numTst, q.numVopr, q.sent, {}, q.bal};
        for (size_t k = 0; k < q.var.size(); ++k)
            row.var[k] = nullable(q.var[k]);
        if (auto r = store::insertQuestion(conn, row); !r)
            return r.error();
    }

    for (const AnkRow &a : content.ank)
        if (auto r = store::insertAnkRow(conn, a.num, a.resp, a.kolR); !r)
            return r.error();
    return {};
}

} // namespace

// The catalogue must load first, since the questions and instructions check against its entries
// and its set of refused tests, and the instructions are written into those entries. Every loader
// runs even after faults, so one run reports all of them.
Loaded loadContent(const QString &dir)
{
    Loaded result;
    if (!QFileInfo(dir).isDir()) {
        result.faults << faultIn(dir, QStringLiteral("папка с содержимым базы данных не найдена"));
        return result;
    }
    const CatalogueFaults broken = loadCatalogue(dir, result.content, result.faults);
    loadQuestions(dir, broken, result.content, result.faults);
    loadInstructions(dir, broken, result.content, result.faults);
    loadAnk(dir, result.content, result.faults);
    return result;
}

store::Result<void> writeDatabase(const Content &content, const QString &output)
{
    // The path is made absolute before the checks, so the existence test, the folder test and the
    // temporary file all refer to the same place.
    const QString target = QFileInfo(output).absoluteFilePath();
    if (taken(target))
        return store::Error{faultIn(target, QStringLiteral("файл уже существует и не будет перезаписан"))};
    if (!QFileInfo(target).dir().exists())
        return store::Error{faultIn(target, QStringLiteral("папка для файла базы данных не существует"))};

    // The temporary beside the target is locked while this run writes it; temporaries of a killed run, with
    // SQLite's journals, are removed here.
    auto out = output::OutputFile::create(target, output::IfTaken::Refuse);
    if (!out)
        return out.error();
    {
        // The schema and all rows are written into the temporary file through the callback; the
        // scope closes the connection before the file is moved.
        auto conn = store::Connection::createInEmptyFile(
            out.value()->temporaryPath(), [&content](const store::ConnectionPtr &c) { return insertAll(c, content); });
        if (!conn)
            return store::Error{faultIn(target, conn.error().message)};
    } // the connection closes here, before the file is moved

    // Moved into place only if the name is still free: a file or link that appeared meanwhile is kept.
    if (auto placed = out.value()->place(); !placed)
        return placed.error();
    return {};
}

store::Result<void> writeServerDatabase(const Content &content, const store::ServerLocation &where,
                                        const QString &password)
{
    // Unlike the file case, there is no temporary to place: the result of creation is the whole
    // result.
    auto conn = store::Connection::createOnServer(
        where, password, false, [&content](const store::ConnectionPtr &c) { return insertAll(c, content); });
    if (!conn)
        return conn.error();
    return {};
}

QStringList buildDatabase(const QString &contentDir, const QString &output, const QString &password)
{
    // An output that cannot be parsed is returned as the only fault, before the content folder is
    // read.
    auto location = store::Location::parse(output);
    if (!location)
        return {location.error().message};
    if (location->isServer()) {
        Loaded loaded = loadContent(contentDir);
        if (!loaded.faults.isEmpty())
            return loaded.faults;
        if (auto r = writeServerDatabase(loaded.content, location->serverLocation(), password); !r)
            return {r.error().message};
        return {};
    }
    const QString target = QFileInfo(output).absoluteFilePath();
    // The target is checked before the content is read, so a name already in use is reported at
    // once; writeDatabase checks it again, since it may be taken meanwhile.
    if (taken(target))
        return {faultIn(target, QStringLiteral("файл уже существует и не будет перезаписан"))};
    // Whatever becomes of this run, what a killed one left of the same output goes.
    if (QFileInfo(target).dir().exists())
        output::removeStaleTemporaries(target);
    // Any fault in the content returns the whole list and nothing is written; an empty list means
    // the database was created.
    Loaded loaded = loadContent(contentDir);
    if (!loaded.faults.isEmpty())
        return loaded.faults;
    if (auto r = writeDatabase(loaded.content, target); !r)
        return {r.error().message};
    return {};
}

} // namespace content
