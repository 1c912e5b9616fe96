// The portrait batch tool: stored subjects' portraits written as PDF files from a database.
#include "PrintPortraits.h"
#include "PrintTestSupport.h"
#include "TestSupport.h"
#include "portrait/History.h"
#include "store/Runs.h"
#include "store/Store.h"
#include "store/Subjects.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Each test gets its own working directory holding a new database file with two subjects. Only the
// second subject has a stored score, a Mehrabian value of 0.8. Tests run the tool against this
// directory and check the exit code, stdout, stderr and the PDF files left behind.
class PrintTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto conn = store::Connection::createFile(m_dir.file(QStringLiteral("BDPsy.mdb")));
        // A failed ASSERT in SetUp ends SetUp, and gtest then skips the test body, so no test runs
        // against a database that was only half built.
        ASSERT_TRUE(conn.ok()) << conn.error().message.toStdString();
        m_conn = conn.value();
        // The codes returned here are kept because the tool prints each subject's code before its
        // file path, and the tests compare stdout against them.
        m_ivanov = add(u("Иванов"), u("Иван"), u("Иванович"));
        m_petrova = add(u("Петрова"), u("Анна"), u("Сергеевна"));
        // With a score only for the second subject, the first portrait reports the Mehrabian test
        // as not taken. The second portrait interprets 0.8 as "ориентация на успех".
        auto saved = store::saveTestScores(m_conn, m_petrova, {{Sc::Meh, Score::ofDouble(0.8)}});
        ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    }

    // Every field except the three names is fixed. On failure this records a non-fatal failure and
    // returns 0, because gtest's fatal ASSERT macros can only be used in functions that return
    // void.
    qint32 add(const QString &famil, const QString &imya, const QString &otchest)
    {
        auto kod = store::addSubject(m_conn, {famil, imya, otchest, u("М"), 1, 1, 1, QDate(2026, 12, 1)});
        EXPECT_TRUE(kod.ok());
        return kod.ok() ? kod.value() : 0;
    }

    ScopedWorkDir m_dir;
    store::ConnectionPtr m_conn;
    // These hold 0 until SetUp stores the codes that the store assigned.
    qint32 m_ivanov = 0, m_petrova = 0;
};

} // namespace

// All subjects are printed into one folder under a fixed date. Each stdout line is
// "code<TAB>path", in the order the subjects were added. Each file name is "Портрет", the three
// names and the date in ISO form.
TEST_F(PrintTool, EverySubjectGetsItsFile)
{
    const ToolRun run = runTool(
        {QStringLiteral("-o"), QStringLiteral("портреты"), QStringLiteral("--date"), QStringLiteral("2026-12-13")});
    EXPECT_EQ(run.code, kPrintPortraitsOk) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    const QString ivanov = m_dir.file(u("портреты/Портрет Иванов Иван Иванович 2026-12-13.pdf"));
    const QString petrova = m_dir.file(u("портреты/Портрет Петрова Анна Сергеевна 2026-12-13.pdf"));
    // The paths must appear in native separator form, so on Windows the expected stdout contains
    // backslashes.
    EXPECT_EQ(run.out, QString::number(m_ivanov) + u("\t") + QDir::toNativeSeparators(ivanov) + u("\n") +
                           QString::number(m_petrova) + u("\t") + QDir::toNativeSeparators(petrova) + u("\n"));
    // simplified() collapses the runs of spaces that the portrait layout uses, so the phrases can
    // be matched with single spaces. The value 0.8 appears with a decimal comma.
    EXPECT_TRUE(pdfText(ivanov).simplified().contains(u("ТЕСТ МЕХРАБИНА - не пройден.")));
    const QString text = pdfText(petrova).simplified();
    EXPECT_TRUE(text.contains(u("ПСИХОЛОГИЧЕСКИЙ ПОРТРЕТ: Петрова Анна Сергеевна")));
    EXPECT_TRUE(text.contains(u("Ваш коэффициент мотивации = 0,8 - ориентация на успех.")));
}

// One stored run is added for the second subject. That subject is printed once without --history
// and once with it, so the two documents can be compared page by page.
TEST_F(PrintTool, HistoryPageWhenAskedFor)
{
    const QDateTime finished(QDate(2026, 11, 2), QTime(10, 30));
    // The run starts 600 seconds before it finishes at 10:30. Its Mehrabian value of 0.6 is what
    // the history line later shows as ".6".
    auto stored = store::saveRun(m_conn, {0,
                                          m_petrova,
                                          2,
                                          finished.addSecs(-600),
                                          finished,
                                          u("Класс-1"),
                                          QVector<qint16>(32, 7),
                                          1,
                                          {{Sc::Meh, Score::ofDouble(0.6)}},
                                          {},
                                          {},
                                          {}});
    // The save must both succeed and return a true or non-zero value; otherwise the history page
    // would have nothing to list.
    ASSERT_TRUE(stored.ok() && stored.value());
    const ToolRun plain = runTool({QString::number(m_petrova), QStringLiteral("-o"), u("без истории")});
    ASSERT_EQ(plain.code, kPrintPortraitsOk) << plain.err.toStdString();
    // With one subject there is one line. section(u'\t', 1) keeps what follows the tab, which is
    // the path, and trimmed() drops the trailing newline.
    const QString portraitOnly = plain.out.section(u'\t', 1).trimmed();
    const int portraitPages = pdfPages(portraitOnly);
    EXPECT_FALSE(pdfText(portraitOnly).contains(u("ИСТОРИЯ")));

    // The two codes are passed in this order, and the output lines are expected in the same order,
    // so files[0] belongs to the first subject and files[1] to the second.
    const ToolRun run = runTool({QStringLiteral("--history"), QString::number(m_ivanov), QString::number(m_petrova),
                                 QStringLiteral("-o"), u("с историей")});
    ASSERT_EQ(run.code, kPrintPortraitsOk) << run.err.toStdString();
    const QStringList files = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 2);
    const QString ivanov = files[0].section(u'\t', 1);
    const QString petrova = files[1].section(u'\t', 1);
    // The history starts a page of its own after the portrait, which stays as it was.
    ASSERT_EQ(pdfPages(petrova), portraitPages + 1);
    // Identical text on page 1 shows that adding the history leaves the portrait unchanged.
    EXPECT_EQ(pdfText(petrova, 1), pdfText(portraitOnly, 1));
    const QString page = pdfText(petrova, portraitPages + 1).simplified();
    EXPECT_TRUE(page.startsWith(u("ИСТОРИЯ ПРОХОЖДЕНИЯ ТЕСТОВ: Петрова Анна Сергеевна"))) << page.toStdString();
    EXPECT_TRUE(page.contains(u("02.11.2026 10:30 Тест Мехрабина, № 2: Мотивация = .6"))) << page.toStdString();
    // The first subject has no stored runs, so his last page must carry the kNoRuns text instead
    // of a list.
    EXPECT_TRUE(pdfText(ivanov, pdfPages(ivanov)).simplified().contains(kNoRuns.toString()));
}

// An unknown code is a partial failure. stderr names the code, the known subject is still printed,
// and with no -o exactly one PDF is expected directly in the working directory.
TEST_F(PrintTool, ChosenCodesOnlyAndUnknownCodeReported)
{
    const ToolRun run = runTool({QString::number(m_petrova), QStringLiteral("999")});
    EXPECT_EQ(run.code, kPrintPortraitsSomeFailed);
    EXPECT_EQ(run.err, u("Испытуемый с кодом 999 не найден.\n"));
    EXPECT_TRUE(run.out.startsWith(QString::number(m_petrova) + u("\t")));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.pdf")}).size(), 1);

    // A second run keeps the first file and writes another beside it.
    EXPECT_EQ(runTool({QString::number(m_petrova)}).code, kPrintPortraitsOk);
    // Both runs print the same subject on the same day, so a count of 2 requires the second file
    // to get a name different from the first.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.pdf")}).size(), 2);
}

// A stored code outside the 32-bit range would wrap round into Petrova's code and print her results under
// another subject's names: the row is reported and gets no file.
TEST_F(PrintTool, CodeOutsideTheRangeIsReportedNotWrapped)
{
    // For example, if the second subject's code were 2, then wrapped = 2 + 4294967296 =
    // 4294967298, whose low 32 bits are 2 again.
    const qint64 wrapped = qint64(m_petrova) + (qint64(1) << 32);
    // Raw SQL writes a code wider than the qint32 codes the fixture works with.
    QSqlQuery q(m_conn->db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Person (KoD, Famil, Imya, Otchest) VALUES (%1, 'Обходов', 'Ян', "
                                      "'Ильич')")
                           .arg(wrapped)));

    // The error names the row by its three names and the allowed range up to 2147483647, the
    // largest qint32. stdout keeps exactly the two lines for the fixture's subjects.
    const ToolRun all = runTool({QStringLiteral("--date"), QStringLiteral("2026-12-13")});
    EXPECT_EQ(all.code, kPrintPortraitsSomeFailed);
    EXPECT_EQ(all.err, u("Испытуемый «Обходов Ян Ильич»: портрет не сохранён: код %1 вне допустимых пределов "
                         "(от 1 до 2147483647).\n")
                           .arg(wrapped));
    EXPECT_EQ(all.out.count(u("\n")), 2) << all.out.toStdString();
    EXPECT_TRUE(QDir(m_dir.path()).entryList({u("*Обходов*")}).isEmpty());

    // Asked for by Petrova's code, only Petrova is printed.
    const ToolRun one = runTool({QString::number(m_petrova)});
    EXPECT_EQ(one.code, kPrintPortraitsOk) << one.err.toStdString();
    EXPECT_TRUE(one.out.contains(u("Петрова"))) << one.out.toStdString();
}

// Each bad argument or unreadable database must give kPrintPortraitsUnusable, a message on stderr
// and nothing on stdout.
TEST_F(PrintTool, UnusableArgumentsOrDatabase)
{
    struct Case {
        QStringList args;
        const char *errStart;
    };
    const Case cases[] = {
        {{QStringLiteral("-d"), QStringLiteral("нет.mdb")}, "Файл базы данных «нет.mdb» не найден."},
        {{QStringLiteral("-d"), QStringLiteral(".")}, "«.» — не файл базы данных."},
        {{QStringLiteral("--date"), QStringLiteral("13.12.2026")}, "Неверная дата: 13.12.2026"},
        {{QStringLiteral("abc")}, "Неверный код испытуемого: abc"},
        {{QStringLiteral("--bogus")}, ""},
    };
    for (const Case &c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.code, kPrintPortraitsUnusable) << c.args.join(u(" ")).toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_TRUE(run.err.startsWith(u(c.errStart))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // This is checked once after all cases, so no case may leave a PDF behind.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}
