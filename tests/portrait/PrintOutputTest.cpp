// Portrait files on hostile ground: a full disk, a link planted at the file's name, two runs into one folder, and
// names too long for a file name.
#include "GuiTestSupport.h"
#include "PrintPortraits.h"
#include "PrintTestSupport.h"
#include "portrait/PortraitPrinter.h"
#include "portrait/PrintedPortrait.h"
#include "store/Store.h"
#include "store/Subjects.h"
#include "ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

// Every expected file name below ends in this date, as "2026-12-13", so the names stay the same
// whatever day the tests run.
const QDate kDate(2026, 12, 13);
// Both box texts are only prefixes: the tests append the native path of the file and, for a
// failure, a reason after a colon.
const QString kSaved = QStringLiteral("Принтер не найден. Портрет сохранён в файл:\n");
const QString kNotSaved = QStringLiteral("Принтер не найден. Сохранить портрет в файл тоже не удалось:\n");

// A whole PDF: poppler reads it and it ends with the end-of-file marker.
bool completePdf(const QString &path)
{
    // A file that is missing or empty is rejected before pdfinfo is run. A file cut short by a
    // full disk would fail the "%%EOF" trailer check even if its header was written.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return false;
    const QByteArray data = f.readAll();
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(60000);
    return data.startsWith("%PDF-") && data.trimmed().endsWith("%%EOF") && p.exitCode() == 0;
}

// Everything in a folder, hidden files and links included.
QStringList everything(const QString &folder)
{
    // NoDotAndDotDot keeps "." and ".." out, so an empty folder gives an empty list. Sorting by
    // name lets the result be compared with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// While it lives, no file of this process may grow beyond `bytes`: the disk is full from that point on.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
    {
        // SIGXFSZ is ignored before the limit is lowered. Otherwise the first write past the limit
        // would kill the test process, whereas with the signal ignored the write just fails with
        // EFBIG, as on a full disk.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // The old limits are saved so the destructor can restore them. Only the soft limit is
        // lowered and the hard limit is kept, so the process is still allowed to raise it back.
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        // The tests assert set(): without the limit nothing would fail, and the failure checks
        // would test nothing.
        m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FullDisk()
    {
        // The limit is restored before the old SIGXFSZ handler comes back, so no write can be over
        // the limit while the signal can kill.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

// Each test gets its own work folder holding a new database file and two empty folders. "out" is
// where the class tool writes. "outside" is where planted links point.
class PrintOutput : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The database is created before any FullDisk exists, and it is the one file expected to
        // remain in the work folder after a failed save.
        auto conn = store::Connection::createFile(m_dir.file(QStringLiteral("BDPsy.mdb")));
        ASSERT_TRUE(conn.ok()) << conn.error().message.toStdString();
        m_conn = conn.value();
        QDir().mkdir(m_dir.file(QStringLiteral("out")));
        QDir().mkdir(m_dir.file(QStringLiteral("outside")));
    }

    qint32 add(const QString &famil, const QString &imya, const QString &otchest)
    {
        // The sex, the three numbers and the date are fixed; only the names vary. On failure the
        // test goes on, with a non-fatal failure recorded and 0 returned as the code.
        auto kod = store::addSubject(m_conn, {famil, imya, otchest, u("М"), 1, 1, 1, QDate(2026, 12, 1)});
        EXPECT_TRUE(kod.ok());
        return kod.ok() ? kod.value() : 0;
    }

    // With no name this is the "out" folder itself, the value passed to the tool's -o.
    QString out(const QString &name = {}) const { return m_dir.file(QStringLiteral("out/") + name); }

    // Members are destroyed in reverse order, so the connection is closed before the work folder
    // goes.
    ScopedWorkDir m_dir;
    store::ConnectionPtr m_conn;
};

} // namespace

TEST_F(PrintOutput, FullDiskIsReportedAndLeavesNoFile)
{
    const QStringList lines = printedPortrait(u("Иванов"), u("Иван"), u("Иванович"), ScoreSet(), kDate);
    const QString name = portraitFileName(u("Иванов"), u("Иван"), u("Иванович"), kDate);
    {
        // The limit of 4096 bytes covers every file this process writes, including the fallback
        // PDF.
        FullDisk full(4096);
        ASSERT_TRUE(full.set());
        expectBox(BoxText::startingWith(kNotSaved));
        // A null printer takes the no-printer path, so the save to a file is what fails.
        const PrintOutcome outcome = deliverPortrait(appBoxes(), lines, nullptr, name);
        EXPECT_EQ(outcome.kind, PrintOutcome::Kind::Failed);
        ASSERT_EQ(appBoxes().shown().size(), 1u);
        EXPECT_EQ(appBoxes().shown().front().icon, QMessageBox::Critical);
        EXPECT_EQ(appBoxes().shown().front().text,
                  kNotSaved + QDir::toNativeSeparators(m_dir.file(name)) + u(": нет места на диске"));
    }
    // Checked after the limit is lifted: only what SetUp made is left, so the failed save left no
    // partial or temporary file behind.
    EXPECT_EQ(everything(m_dir.path()), QStringList({u("BDPsy.mdb"), u("out"), u("outside")}));

    // The class tool: every failure listed, a failing exit code, no file, empty or cut short, left behind.
    add(u("Иванов"), u("Иван"), u("Иванович"));
    add(u("Петрова"), u("Анна"), u("Сергеевна"));
    // The result is declared outside the block so that the limit is in force only while the tool
    // runs.
    ToolRun run;
    {
        FullDisk full(4096);
        ASSERT_TRUE(full.set());
        // runTool calls the tool's main function in this process, so the file-size limit applies
        // to its writes too.
        run = runTool({QStringLiteral("-o"), out(), QStringLiteral("--date"), QStringLiteral("2026-12-13")});
    }
    EXPECT_EQ(run.code, kPrintPortraitsSomeFailed);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    const QStringList errors = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two subjects were added, so exactly two error lines are expected, one for each file that
    // could not be written.
    ASSERT_EQ(errors.size(), 2) << run.err.toStdString();
    for (const QString &e : errors)
        EXPECT_TRUE(e.endsWith(u(".pdf: нет места на диске"))) << e.toStdString();
    EXPECT_TRUE(everything(out()).isEmpty()) << everything(out()).join(u(", ")).toStdString();
}

TEST_F(PrintOutput, PortraitIsReadableByItsOwnerOnly)
{
    const QStringList lines = printedPortrait(u("Иванов"), u("Иван"), u("Иванович"), ScoreSet(), kDate);
    const auto written = writePortraitPdf(lines, out(u("портрет.pdf")));
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    // The user bits are masked out first. What must remain is read and write for the owner and
    // nothing for the group, for others or for execution.
    EXPECT_EQ(QFileInfo(written.value()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(completePdf(written.value()));
}

TEST_F(PrintOutput, LinkPlantedAtTheNameIsNeitherFollowedNorReplaced)
{
    const QString victim = m_dir.file(QStringLiteral("outside/victim.pdf"));
    const QString name = portraitFileName(u("Иванов"), u("Иван"), u("Иванович"), kDate);
    // The link points to a file that does not exist. Following it would create "victim.pdf" in
    // "outside", and replacing it would turn the link into a plain file; both are checked below.
    ASSERT_TRUE(QFile::link(victim, m_dir.file(name)));

    expectBox(BoxText::startingWith(kSaved));
    const PrintOutcome outcome = deliverPortrait(
        appBoxes(), printedPortrait(u("Иванов"), u("Иван"), u("Иванович"), ScoreSet(), kDate), nullptr, name);
    ASSERT_EQ(outcome.kind, PrintOutcome::Kind::SavedPdf);
    // The planted name is taken, so the save takes the next numbered name, " (2)".
    EXPECT_EQ(QFileInfo(outcome.filePath).fileName(), u("Портрет Иванов Иван Иванович 2026-12-13 (2).pdf"));
    EXPECT_FALSE(QFileInfo(outcome.filePath).isSymLink());
    EXPECT_TRUE(completePdf(outcome.filePath));
    EXPECT_TRUE(QFileInfo(m_dir.file(name)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(everything(m_dir.file(QStringLiteral("outside"))).isEmpty());

    // The class tool meets the same link.
    const qint32 kod = add(u("Иванов"), u("Иван"), u("Иванович"));
    // The same dangling link, now in the tool's output folder, where the tool writes the first
    // subject's file.
    ASSERT_TRUE(QFile::link(victim, out(name)));
    const ToolRun run = runTool({QStringLiteral("-o"), out(), QStringLiteral("--date"), QStringLiteral("2026-12-13")});
    EXPECT_EQ(run.code, kPrintPortraitsOk) << run.err.toStdString();
    // The tool reports each written file on its own line: the subject's code, a tab, then the
    // native path.
    EXPECT_EQ(run.out, QString::number(kod) + u("\t") +
                           QDir::toNativeSeparators(out(u("Портрет Иванов Иван Иванович 2026-12-13 (2).pdf"))) +
                           u("\n"));
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(everything(m_dir.file(QStringLiteral("outside"))).isEmpty());
}

TEST_F(PrintOutput, TwoRunsIntoOneFolderNeverShareAName)
{
    // Many subjects of one name: both runs want the same names at the same moments.
    QList<qint32> codes;
    // Fifteen subjects share one name, so each run wants the same fifteen numbered names.
    for (int i = 0; i < 15; ++i)
        codes << add(u("Иванов"), u("Иван"), u("Иванович"));
    // This process's connection to the database is closed before the two tools open the same file.
    m_conn.reset();

    QProcess first, second;
    const QStringList args{QStringLiteral("-d"),     m_dir.file(QStringLiteral("BDPsy.mdb")),
                           QStringLiteral("-o"),     out(),
                           QStringLiteral("--date"), QStringLiteral("2026-12-13")};
    // Real separate processes, not runTool, so that both runs go at once.
    first.start(QStringLiteral(EVRIMO_PRINTPORTRAITS), args);
    second.start(QStringLiteral(EVRIMO_PRINTPORTRAITS), args);
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), kPrintPortraitsOk) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), kPrintPortraitsOk) << second.readAllStandardError().toStdString();

    QSet<QString> paths;
    int reported = 0;
    for (QProcess *p : {&first, &second}) {
        for (const QString &line :
             QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Everything after the first tab is the path.
            const QString path = line.section(QLatin1Char('\t'), 1);
            ++reported;
            paths.insert(path);
            EXPECT_TRUE(completePdf(path)) << path.toStdString();
        }
    }
    // Each run must report all 15 subjects, 30 lines in all. All 30 paths must differ, and the
    // folder must hold exactly 30 entries, so no file was overwritten and nothing extra was left.
    EXPECT_EQ(reported, 2 * codes.size());
    EXPECT_EQ(paths.size(), reported) << "two runs reported the same file";
    EXPECT_EQ(everything(out()).size(), reported);
}

TEST_F(PrintOutput, LongNamesGiveAFileNameWithinTheLimit)
{
    const QString cyrillic10k(10000, QChar(0x0416));
    QString emoji, accents;
    for (int i = 0; i < 5000; ++i) {
        // Each emoji takes two QChars, a surrogate pair. Each accented letter is "е" followed by a
        // combining acute accent, two code points.
        emoji += u("\U0001F642");
        accents += u("е\u0301");
    }
    const struct {
        const char *what;
        QString famil, imya, otchest;
    } cases[] = {
        {"111 letters each", QString(111, QChar(0x0416)), QString(111, QChar(0x0418)), QString(111, QChar(0x0427))},
        {"10,000 letters each", cyrillic10k, cyrillic10k, cyrillic10k},
        {"characters beyond the basic plane", emoji, emoji, u("Иванович")},
        {"letters with combining accents", accents, u("Иван"), accents},
        {"a long name with separators and control characters", u("Ив/ан\tов") + cyrillic10k, u("a\x01") + emoji,
         u("..")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = portraitFileName(c.famil, c.imya, c.otchest, kDate);
        const QByteArray bytes = name.toUtf8();
        // 255 − 16 = 239 bytes at most, leaving room under a 255-byte file-name limit for a number
        // suffix added later.
        EXPECT_LE(bytes.size(), 255 - 16) << "room is kept for a \" (n)\"";
        // A lone surrogate left by a bad cut would not survive the UTF-8 round trip unchanged, nor
        // would it avoid becoming a replacement character.
        EXPECT_EQ(QString::fromUtf8(bytes), name);
        EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
        EXPECT_TRUE(name.startsWith(u("Портрет ")));
        EXPECT_TRUE(name.endsWith(u(" 2026-12-13.pdf")));
        // Each name is cut between whole characters: a combining accent never loses its letter.
        EXPECT_FALSE(name.contains(u(" \u0301")));
        // No high surrogate may end the name or stand without its low half, so no character beyond
        // the basic plane was split.
        for (qsizetype i = 0; i < name.size(); ++i)
            EXPECT_FALSE(name[i].isHighSurrogate() && (i + 1 == name.size() || !name[i + 1].isLowSurrogate()));

        // Saved twice: both files are there, the second with its number, the document with the whole names.
        const QStringList lines = printedPortrait(c.famil, c.imya, c.otchest, ScoreSet(), kDate);
        const auto firstFile = writePortraitPdf(lines, out(name));
        // The same name twice: the second save must not overwrite the first.
        const auto secondFile = writePortraitPdf(lines, out(name));
        ASSERT_TRUE(firstFile.ok()) << firstFile.error().message.toStdString();
        ASSERT_TRUE(secondFile.ok()) << secondFile.error().message.toStdString();
        EXPECT_EQ(firstFile.value(), out(name));
        // Even with its " (2)" suffix, the second name stays within the 255-byte limit.
        EXPECT_LE(QFileInfo(secondFile.value()).fileName().toUtf8().size(), 255);
        EXPECT_TRUE(QFileInfo(secondFile.value()).fileName().endsWith(u(" (2).pdf")));
        // Only the 10,000-letter case is checked in full. The file name is cut, but the document
        // keeps all three names; blanks are removed because the PDF's text may be broken into
        // lines.
        if (c.famil == cyrillic10k) {
            EXPECT_TRUE(withoutBlanks(pdfText(firstFile.value())).contains(cyrillic10k + cyrillic10k + cyrillic10k));
        }
    }
}
