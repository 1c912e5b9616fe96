// The database tool's output file: a link at the output path, a full disk, and what a killed run leaves behind.
#include "BuildDb.h"
#include "TestSupport.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// The content folder is fixed at build time from the source tree.
const QString kBundled = QStringLiteral(EVRIMO_SOURCE_DIR "/content");

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Lists every entry, hidden and system ones included, sorted by name. The tests use it to prove
// that no temporary or journal is left beside the output.
QStringList everything(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// lstat reads a link's own mode rather than its target's. Because st starts zeroed, a failed lstat
// yields 0.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Any load fault fails the test, but the content is still returned to the caller.
content::Content bundled()
{
    content::Loaded loaded = content::loadContent(kBundled);
    EXPECT_TRUE(loaded.faults.isEmpty()) << loaded.faults.join(u("\n")).toStdString();
    return loaded.content;
}

} // namespace

TEST(BuildDbOutput, DanglingLinkAtTheOutputIsNotFollowed)
{
    QTemporaryDir tmp;
    QDir().mkdir(tmp.filePath(QStringLiteral("out")));
    QDir().mkdir(tmp.filePath(QStringLiteral("outside")));
    const QString out = tmp.filePath(QStringLiteral("out/BDPsy.mdb"));
    const QString victim = tmp.filePath(QStringLiteral("outside/BDPsy.mdb"));
    // out becomes a dangling link, since its target under outside does not exist.
    ASSERT_TRUE(QFile::link(victim, out));

    // The link counts as an existing output even though its target is missing, so buildDatabase
    // reports exactly one fault.
    const QStringList faults = content::buildDatabase(kBundled, out);
    ASSERT_EQ(faults.size(), 1);
    EXPECT_EQ(faults[0], out + u(": файл уже существует и не будет перезаписан"));
    // Nothing may be created through the link.
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(everything(tmp.filePath(QStringLiteral("outside"))).isEmpty());
    EXPECT_TRUE(QFileInfo(out).isSymLink());
    EXPECT_EQ(everything(tmp.filePath(QStringLiteral("out"))), QStringList{u("BDPsy.mdb")});

    // The writer refuses as well, and so does the tool.
    EXPECT_FALSE(content::writeDatabase(bundled(), out).ok());
    QProcess p;
    p.start(QStringLiteral(EVRIMO_BUILDDB), {kBundled, out});
    // The tool gets up to 60 s to finish and must exit with 1.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_EQ(everything(tmp.filePath(QStringLiteral("out"))), QStringList{u("BDPsy.mdb")});
}

TEST(BuildDbOutput, DatabaseIsTheOwnersOnlyWhateverTheUmask)
{
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("BDPsy.mdb"));
    // With a umask of 0 the file could otherwise end up group- or world-readable. The umask is
    // restored before any assertion, so a failure does not leave it changed.
    const mode_t previous = ::umask(0);
    const auto written = content::writeDatabase(bundled(), out);
    ::umask(previous);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_EQ(modeOf(out), mode_t(0600));
    // Only the database may remain, with no temporary.
    EXPECT_EQ(everything(tmp.path()), QStringList{u("BDPsy.mdb")});
    EXPECT_TRUE(store::Connection::openFile(out).ok());
}

TEST(BuildDbOutput, FullDiskLeavesNothing)
{
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("BDPsy.mdb"));
    const content::Content c = bundled();
    // By default SIGXFSZ ends a process that writes past RLIMIT_FSIZE. Ignoring it makes the write
    // fail with an error the writer must report instead.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // 64 KB lies well below the database's size, so writing must fail partway.
    limited.rlim_cur = rlim_t(64) * 1024; // the bundled database takes some 380 KB
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto written = content::writeDatabase(c, out);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().message.startsWith(out + u(": "))) << written.error().message.toStdString();
    // Neither a partial output nor a temporary may remain.
    EXPECT_TRUE(everything(tmp.path()).isEmpty()) << everything(tmp.path()).join(u(", ")).toStdString();
}

TEST(BuildDbOutput, KilledRunsLeaveNothingAfterTheNextRun)
{
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("BDPsy.mdb"));
    int killedWhileWriting = 0;
    // Up to 60 attempts are made, stopping once five runs have been killed mid-write.
    for (int attempt = 0; attempt < 60 && killedWhileWriting < 5; ++attempt) {
        QProcess p;
        p.start(QStringLiteral(EVRIMO_BUILDDB), {kBundled, out});
        ASSERT_TRUE(p.waitForStarted());
        // Killed once its temporary is there, at a later moment of the writing each time, so that SQLite's
        // journal is caught as well.
        while (p.state() == QProcess::Running && everything(tmp.path()).isEmpty())
            QThread::usleep(200);
        // The whole writing takes some tens of milliseconds: steps of 3 ms stay inside it.
        QThread::msleep(3UL * static_cast<unsigned long>(killedWhileWriting));
        // On Unix kill sends SIGKILL, so the tool gets no chance to clean up.
        p.kill();
        p.waitForFinished();
        // The output is removed because the tool refuses an existing output, as the first test
        // shows.
        if (QFileInfo::exists(out)) { // it finished first; try again
            QFile::remove(out);
            continue;
        }
        // Entries left after the kill mean the run died while writing.
        if (!everything(tmp.path()).isEmpty())
            ++killedWhileWriting;
    }
    ASSERT_GT(killedWhileWriting, 0) << "no run was killed while writing";
    EXPECT_FALSE(everything(tmp.path()).isEmpty()) << "a killed run leaves its temporary";

    // A fresh run must succeed despite the leftovers and clear them, so that only the database
    // remains.
    QProcess p;
    p.start(QStringLiteral(EVRIMO_BUILDDB), {kBundled, out});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(everything(tmp.path()), QStringList{u("BDPsy.mdb")});
    EXPECT_TRUE(store::Connection::openFile(out).ok());
}
