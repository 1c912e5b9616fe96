// The answer-sheet reader: what a spreadsheet or a hand-typed file may hold, and every refusal naming its line.
#include "AnswerSheet.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace scorer;

namespace {

// The form most cases are read against: three questions per sheet, each answered 1 to 4, as the
// expected messages below spell out. The test-number field is not given here, so a header naming a
// test is not checked against it.
const SheetForm kThreeOfFour{3, 4};

SheetRead readText(const char *text, SheetForm form = kThreeOfFour)
{
    return readAnswerSheet(QByteArrayView(text), form);
}

// Every fault rendered as the user would see it for a file named a.csv, one per line; it serves
// only as failure output, so an unexpected refusal shows the reader's own words.
QString faultsOf(const SheetRead &r)
{
    QString s;
    for (const SheetFault &f : r.faults)
        s += describeFault(QStringLiteral("a.csv"), f) + u'\n';
    return s;
}

} // namespace

TEST(AnswerSheet, ReadsRowsWithTheLineEachBeginsOn)
{
    // A header, blank lines, a row of empty cells, CR LF endings, blanks around cells, a quoted identifier
    // with a comma and one that runs over two lines.
    const SheetRead r = readText("id,1,2,3\r\n"
                                 "\r\n"
                                 "Иванов Пётр, 1, 2 ,3\r\n"
                                 ",,,\r\n"
                                 "\"Петрова, Анна\",4,4,1\r\n"
                                 "  \r\n"
                                 "7Б-03,2,3,4");
    ASSERT_TRUE(r.ok()) << faultsOf(r).toStdString();
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.rows[0].id, QStringLiteral("Иванов Пётр"));
    EXPECT_EQ(r.rows[0].line, 3);
    EXPECT_EQ(r.rows[0].answers, (QVector<qint16>{1, 2, 3}));
    EXPECT_EQ(r.rows[1].id, QStringLiteral("Петрова, Анна"));
    EXPECT_EQ(r.rows[1].line, 5);
    EXPECT_EQ(r.rows[1].answers, (QVector<qint16>{4, 4, 1}));
    EXPECT_EQ(r.rows[2].id, QStringLiteral("7Б-03"));
    EXPECT_EQ(r.rows[2].line, 7);
    EXPECT_EQ(r.rows[2].answers, (QVector<qint16>{2, 3, 4}));
}

TEST(AnswerSheet, TakesSemicolonsAByteOrderMarkAndARussianHeader)
{
    // The byte order mark must be dropped before the first cell, or the Russian header would not
    // be taken as one. With semicolons as separators, the quoted "1,5" stays a single identifier.
    const SheetRead r = readText("\xEF\xBB\xBFИдентификатор;в1;в2;в3\n"
                                 "\"1,5\";1;1;1\n"
                                 "Сидоров;2;2;2\n");
    ASSERT_TRUE(r.ok()) << faultsOf(r).toStdString();
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0].id, QStringLiteral("1,5"));
    EXPECT_EQ(r.rows[0].line, 2);
    EXPECT_EQ(r.rows[1].answers, (QVector<qint16>{2, 2, 2}));
}

TEST(AnswerSheet, ALoneCarriageReturnEndsALine)
{
    const SheetRead r = readText("a,1,1,1\rb,2,2,2\rc,3,3");
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[1].line, 2);
    ASSERT_EQ(r.faults.size(), 1);
    EXPECT_EQ(r.faults[0].line, 3);
}

TEST(AnswerSheet, OnlyTheFirstRowCanBeAHeader)
{
    // The second row, though it looks like the header, holds valid answers 1, 2 and 3 and is kept
    // as a subject named "id".
    const SheetRead r = readText("a,1,1,1\nid,1,2,3\n");
    ASSERT_EQ(r.faults.size(), 0) << faultsOf(r).toStdString();
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[1].id, QStringLiteral("id"));
}

struct FaultCase {
    const char *name;
    const char *text;
    // 0 for faults that concern the whole file rather than one line, as in the Nothing and
    // HeaderOnly cases.
    int line;
    const char *message; // the whole message for file a.csv
};

class AnswerSheetFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(AnswerSheetFault, NamesTheFileTheLineAndTheFault)
{
    const FaultCase &c = GetParam();
    const SheetRead r = readText(c.text);
    // Each case must give exactly one fault, so a single bad cell cannot also set off a second
    // refusal.
    ASSERT_EQ(r.faults.size(), 1) << faultsOf(r).toStdString();
    EXPECT_EQ(r.faults[0].line, c.line);
    EXPECT_EQ(describeFault(QStringLiteral("a.csv"), r.faults[0]), QString::fromUtf8(c.message));
}

const FaultCase kFaults[] = {
    {"TooFew", "a,1,2,3\nb,1,2\n", 2, "Файл «a.csv», строка 2: число ответов 2, а вопросов в тесте 3."},
    {"TooMany", "a,1,2,3,4\n", 1, "Файл «a.csv», строка 1: число ответов 4, а вопросов в тесте 3."},
    {"TrailingEmptyCell", "a,1,2,3,\n", 1, "Файл «a.csv», строка 1: число ответов 4, а вопросов в тесте 3."},
    {"AboveRange", "\n\na,1,5,3\n", 3,
     "Файл «a.csv», строка 3: ответ на вопрос 2 равен 5, а допустимы ответы от 1 до 4."},
    {"Zero", "a,0,1,1\n", 1, "Файл «a.csv», строка 1: ответ на вопрос 1 равен 0, а допустимы ответы от 1 до 4."},
    {"Negative", "a,1,1,-2\n", 1, "Файл «a.csv», строка 1: ответ на вопрос 3 равен -2, а допустимы ответы от 1 до 4."},
    {"Huge", "a,1,99999999999999999999,1\n", 1,
     "Файл «a.csv», строка 1: ответ на вопрос 2 равен 99999999999999999999, а допустимы ответы от 1 до 4."},
    {"Letter", "a,1,б,1\n", 1, "Файл «a.csv», строка 1: ответ на вопрос 2 «б» — не целое число."},
    {"Fraction", "a;1;1,5;1\n", 1, "Файл «a.csv», строка 1: ответ на вопрос 2 «1,5» — не целое число."},
    {"PercentSigns", "a,1,%2%1,1\n", 1, "Файл «a.csv», строка 1: ответ на вопрос 2 «%2%1» — не целое число."},
    {"Empty", "a,1, ,1\n", 1, "Файл «a.csv», строка 1: нет ответа на вопрос 2."},
    {"NoIdentifier", ",1,2,3\n", 1, "Файл «a.csv», строка 1: не указан идентификатор (первая ячейка пуста)."},
    {"IdentifierOverTwoLines", "\"Иванов\nПётр\",1,2,3\n", 1,
     "Файл «a.csv», строка 1: в идентификаторе есть перевод строки или управляющий знак."},
    {"NotUtf8", "a,1,1,1\n\xC8\xE2\xE0\xED\xEE\xE2,1,1,1\n", 2,
     "Файл «a.csv», строка 2: текст не в кодировке UTF-8 (сохраните файл в UTF-8)."},
    {"OpenQuote", "a,1,1,1\n\"b,1,1,1\n", 2, "Файл «a.csv», строка 2: кавычка не закрыта до конца файла."},
    {"QuoteInsideCell", "a,1,1,1\nb\"c,1,1,1\n", 2,
     "Файл «a.csv», строка 2: кавычки стоят неверно (кавычка внутри ячейки без кавычек или знак сразу после "
     "закрывающей кавычки)."},
    {"InvisibleIdentifier", "a,1,1,1\n\u200B\uFEFF\u202E ,1,2,3\n", 2,
     "Файл «a.csv», строка 2: не указан идентификатор (в первой ячейке только невидимые знаки)."},
    {"ControlInABadCell", "a,1,\x1b[2J,1\n", 1,
     "Файл «a.csv», строка 1: ответ на вопрос 2 «\uFFFD[2J» — не целое число."},
    {"Nothing", "", 0, "Файл «a.csv»: в файле нет ни одного бланка с ответами."},
    {"HeaderOnly", "ID,1,2,3\n\n", 0, "Файл «a.csv»: в файле нет ни одного бланка с ответами."},
};

// Each case's name becomes the suffix of its gtest name, so the names must stay unique and made
// only of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, AnswerSheetFault, ::testing::ValuesIn(kFaults),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AnswerSheet, ReportsEveryFaultyRowAndKeepsTheGoodOnes)
{
    const SheetRead r = readText("a,1,1,1\n"
                                 "b,1,1\n"
                                 "c,2,2,2\n"
                                 "\"d\ne\",9,1,1\n"
                                 "f,1,x,1\n");
    ASSERT_EQ(r.faults.size(), 3) << faultsOf(r).toStdString();
    EXPECT_EQ(r.faults[0].line, 2);
    EXPECT_EQ(r.faults[1].line, 4);
    EXPECT_EQ(r.faults[2].line, 6); // the quoted line break moved the next row down
    // Only a and c survive, in file order, so rows[1] is c.
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[1].id, QStringLiteral("c"));
}

// A bad cell of any length is quoted by its first few dozen characters, never echoed whole.
TEST(AnswerSheet, QuotesAtMostTheStartOfABadCell)
{
    // The sizes test the cut: ten million bytes must not be echoed, and 5,000 nines must not be
    // echoed as an over-range number. 41 Cyrillic letters take 82 bytes but are cut at 40
    // characters, so the limit counts characters, not UTF-8 bytes. The last case is a cell of
    // exactly the limit, which is quoted whole with no ellipsis.
    const QByteArray x(10'000'000, 'x');
    const QByteArray nines(5'000, '9');
    const QByteArray cyrillic = QStringLiteral("ж").repeated(41).toUtf8();
    const std::pair<QByteArray, QString> cases[] = {
        {"a,1," + x + ",1\n", QStringLiteral("ответ на вопрос 2 «") + QString(kMostQuotedChars, u'x') +
                                  QStringLiteral("…» — не целое число")},
        {"a,1,1," + nines + "\n", QStringLiteral("ответ на вопрос 3 равен ") + QString(kMostQuotedChars, u'9') +
                                      QStringLiteral("…, а допустимы ответы от 1 до 4")},
        {"a," + cyrillic + ",1,1\n", QStringLiteral("ответ на вопрос 1 «") + QStringLiteral("ж").repeated(40) +
                                         QStringLiteral("…» — не целое число")},
        {"a,1,1,xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n", QStringLiteral("ответ на вопрос 3 «") +
                                                                 QString(kMostQuotedChars, u'x') +
                                                                 QStringLiteral("» — не целое число")},
    };
    for (const auto &[text, fault] : cases) {
        const SheetRead r = readAnswerSheet(text, kThreeOfFour);
        ASSERT_EQ(r.faults.size(), 1);
        // The fault field holds only the core text: the file, the line and the final period seen
        // in the messages above come from describeFault.
        EXPECT_EQ(r.faults[0].fault, fault);
    }
}

// The header may name the test its sheets were filled in for: another test's sheets of the same length are refused.
TEST(AnswerSheet, AHeaderThatNamesAnotherTestIsRefused)
{
    struct Case {
        const char *text;
        int numTst;        // the test being scored; 0: not checked
        const char *fault; // empty: read
    };
    // The header names its test with a cell "тест=N" or "test=N" in any letter case, with blanks
    // allowed around '=' and in any column. An empty form cell after it still reads. A numTst of 0
    // skips the check. The last case shows such a cell in a later row being read as an answer
    // instead.
    const Case cases[] = {
        {"id,тест=10\na,1,1,1\n", 3, "бланки заполнены для теста 10 (так указано в заголовке), а оценивается тест 3"},
        {"ИД;в1;Тест = 10;в3\na;1;1;1\n", 3,
         "бланки заполнены для теста 10 (так указано в заголовке), а оценивается тест 3"},
        {"id,test=abc\na,1,1,1\n", 3, "в заголовке номер теста «abc» — не целое число"},
        {"id,тест=3\na,1,1,1\n", 3, ""},
        {"Идентификатор,TEST=3,,\na,1,1,1\n", 3, ""},
        {"id,1,2,3\na,1,1,1\n", 3, ""},
        {"id,тест=10\na,1,1,1\n", 0, ""},
        {"a,1,1,1\nid,тест=10,1,1\n", 3,
         "ответ на вопрос 1 «тест=10» — не целое число"}, // only the first row is a header
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const SheetRead r = readAnswerSheet(QByteArrayView(c.text), SheetForm{3, 4, c.numTst});
        // An empty expected fault means the sheet must read without any refusal.
        if (*c.fault == 0) {
            EXPECT_TRUE(r.ok()) << faultsOf(r).toStdString();
            continue;
        }
        ASSERT_EQ(r.faults.size(), 1);
        EXPECT_EQ(r.faults[0].fault, QString::fromUtf8(c.fault));
    }
}
