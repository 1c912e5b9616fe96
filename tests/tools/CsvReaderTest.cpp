// Reading content files as spreadsheets save them, with the line numbers that messages point to.
#include "CsvReader.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

using content::parseCsv;

namespace {

// One input and the header, header line and rows (with their physical line numbers) that parsing
// must yield.
struct ReadCase {
    const char *name;
    QByteArray data;
    QStringList header;
    int headerLine;
    std::vector<std::pair<int, QStringList>> rows; // line, fields
};

// Turns UTF-8 literals into a QStringList so expected Cyrillic fields compare equal to parsed
// text.
QStringList L(std::initializer_list<const char *> items)
{
    QStringList l;
    for (const char *s : items)
        l << QString::fromUtf8(s);
    return l;
}

class CsvRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvRead, FieldsAndLines)
{
    const ReadCase &c = GetParam();
    // "x.csv" only names the data in messages; nothing is read from disk.
    auto t = parseCsv(c.data, QStringLiteral("x.csv"));
    ASSERT_TRUE(t.ok()) << t.error().message.toStdString();
    EXPECT_EQ(t->header, c.header);
    EXPECT_EQ(t->headerLine, c.headerLine);
    ASSERT_EQ(t->rows.size(), static_cast<qsizetype>(c.rows.size()));
    for (size_t i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(t->rows[static_cast<qsizetype>(i)].line, c.rows[i].first) << "row " << i;
        EXPECT_EQ(t->rows[static_cast<qsizetype>(i)].fields, c.rows[i].second) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Content, CsvRead,
    ::testing::Values(
        ReadCase{"plain", "A,B\n1,Да\n2,Нет\n", L({"A", "B"}), 1, {{2, L({"1", "Да"})}, {3, L({"2", "Нет"})}}},
        // A spreadsheet in a Russian locale: byte-order mark, semicolons, CRLF, no newline at the end.
        ReadCase{"spreadsheet",
                 "\xEF\xBB\xBF"
                 "A;B\r\n1;\"2,5\"\r\n3;4",
                 L({"A", "B"}),
                 1,
                 {{2, L({"1", "2,5"})}, {3, L({"3", "4"})}}},
        // A quoted field over two lines: the next row still gets its own line number.
        ReadCase{"multiline",
                 "A,B\n1,\"первая\nвторая\"\n2,\"с \"\"кавычками\"\"\"\n",
                 L({"A", "B"}),
                 1,
                 {{2, L({"1", "первая\nвторая"})}, {4, L({"2", "с \"кавычками\""})}}},
        // Blank lines and emptied rows are skipped without shifting the numbers of the rows after them.
        ReadCase{"blank", "\nA,B\n\n , \n1,x\n,\n2,y\n", L({"A", "B"}), 2, {{5, L({"1", "x"})}, {7, L({"2", "y"})}}},
        ReadCase{
            "trimmed", "A , B\n  1 ,  текст с пробелами  \n", L({"A", "B"}), 1, {{2, L({"1", "текст с пробелами"})}}}),
    [](const auto &info) { return std::string(info.param.name); });

// One malformed input and the message parsing must give. The message is matched as a prefix, so
// details after it are allowed.
struct BadCase {
    const char *name;
    QByteArray data;
    const char *fault; // the whole message
};

class CsvRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(CsvRefused, NamesFileLineAndFault)
{
    const BadCase &c = GetParam();
    // The name passed in must begin each message verbatim, folder included.
    auto t = parseCsv(c.data, QStringLiteral("dir/x.csv"));
    ASSERT_FALSE(t.ok());
    EXPECT_TRUE(t.error().message.startsWith(QString::fromUtf8(c.fault))) << t.error().message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Content, CsvRefused,
    ::testing::Values(
        BadCase{"quote_inside_field", "A,B\n1,2\n3,Тест \"Кейрси\"\n",
                "dir/x.csv, строка 3: нарушен формат CSV: кавычка внутри поля без кавычек"},
        BadCase{"text_after_quote", "A,B\n1,\"Тест\" Кейрси\n",
                "dir/x.csv, строка 2: нарушен формат CSV: кавычка внутри поля без кавычек или текст после "
                "закрывающей кавычки"},
        BadCase{"unclosed_quote", "A,B\n1,2\n3,\"начало\nи конец без кавычки\n",
                "dir/x.csv, строка 3: нарушен формат CSV: кавычка, открытая в этой строке, не закрыта до конца "
                "файла"},
        BadCase{"field_count", "A,B,C\n1,2,3\n4,5\n", "dir/x.csv, строка 3: в строке 2 полей, а в заголовке 3"},
        BadCase{"not_utf8", "A,B\n1,2\n3,\xD2\xE5\xF1\xF2\n", "dir/x.csv, строка 3: текст не в кодировке UTF-8"},
        BadCase{"empty", "\n\n", "dir/x.csv: файл пуст: нет строки заголовка"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

TEST(CsvReader, BareCarriageReturnsEndLinesToo)
{
    auto t = content::parseCsv("a,b\r1,2\r\r3,x\"y\r", QStringLiteral("mac.csv"));
    ASSERT_FALSE(t.ok());
    EXPECT_TRUE(t.error().message.startsWith(QStringLiteral("mac.csv, строка 4:"))) << t.error().message.toStdString();
    auto ok = content::parseCsv("a,b\r1,2\r\r3,4\r", QStringLiteral("mac.csv"));
    ASSERT_TRUE(ok.ok());
    ASSERT_EQ(ok->rows.size(), 2);
    EXPECT_EQ(ok->rows[0].line, 2);
    EXPECT_EQ(ok->rows[1].line, 4);
}

// A content file must be a regular file of bounded size: a FIFO must not hang the tool, a link to a device must not
// be read without end, and a huge file is refused before it is read.
TEST(CsvReader, OnlyRegularFilesOfBoundedSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
    // Each path is refused before any content is read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("zero.csv"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString folder = dir.filePath(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString huge = dir.filePath(QStringLiteral("huge.csv"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("A,B\n1,2\n");
        // One byte over the limit is enough to be refused by size before reading.
        ASSERT_TRUE(f.resize(content::kMostContentBytes + 1)); // sparse: nothing is really written
    }
    const QString notRegular = QStringLiteral(": это не обычный файл (папка, устройство или канал); нужен файл CSV");
    const std::pair<QString, QString> cases[] = {
        {fifo, fifo + notRegular},
        {device, device + notRegular},
        {folder, folder + notRegular},
        {huge, huge + QStringLiteral(": файл больше 16 МиБ: это не файл содержимого базы данных")},
        {dir.filePath(QStringLiteral("нет.csv")),
         dir.filePath(QStringLiteral("нет.csv")) + QStringLiteral(": файл не найден")},
    };
    // Every case must fail with exactly this message, location included.
    for (const auto &[path, message] : cases) {
        const auto t = content::readCsv(path);
        ASSERT_FALSE(t.ok()) << path.toStdString();
        EXPECT_EQ(t.error().message, message);
    }

    const QString fits = dir.filePath(QStringLiteral("fits.csv"));
    {
        QFile f(fits);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("A,B\n1,2\n");
    }
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    // A symbolic link to a regular file within bounds is followed and read normally, giving one
    // data row.
    ASSERT_TRUE(QFile::link(fits, link));
    auto t = content::readCsv(link);
    ASSERT_TRUE(t.ok()) << "a link to a regular file is read: " << t.error().message.toStdString();
    EXPECT_EQ(t->rows.size(), 1);
}
