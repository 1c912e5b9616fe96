// Output files: exclusive temporaries of mode 0600, checked writes, placing without replacing or following a link,
// numbered names chosen by concurrent writers, names cut between whole characters, and stale temporaries.
#include "base/OutputFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList everything(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes `data` as a new file at `target`; the path it got, or the error message.
store::Result<QString> write(const QString &target, const QByteArray &data,
                             output::IfTaken ifTaken = output::IfTaken::NumberedName)
{
    auto out = output::OutputFile::create(target, ifTaken);
    if (!out)
        return out.error();
    out.value()->file().write(data);
    return out.value()->place();
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(OutputFile, CutToBytesKeepsWholeCharacters)
{
    const struct {
        const char *what;
        QString text;
        qsizetype maxBytes;
        QString expected;
    } cases[] = {
        {"short enough", u("Иванов"), 12, u("Иванов")},
        {"Cyrillic, an odd limit", u("Иванов"), 7, u("Ива")},
        {"beyond the basic plane", u("a\U0001F642\U0001F642"), 6, u("a\U0001F642")},
        {"a letter with its accent", u("е\u0301е\u0301"), 5, u("е\u0301")},
        {"nothing fits", u("Ж"), 1, QString()},
    };
    for (const auto &c : cases) {
        const QString cut = output::cutToBytes(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.expected) << c.what;
        EXPECT_LE(cut.toUtf8().size(), c.maxBytes) << c.what;
    }
}

TEST(OutputFile, WrittenWithModeSixHundredWhateverTheUmask)
{
    QTemporaryDir dir;
    const mode_t previous = ::umask(0);
    const auto path = write(dir.filePath(QStringLiteral("итог.pdf")), "данные");
    ::umask(previous);
    ASSERT_TRUE(path.ok()) << path.error().message.toStdString();
    EXPECT_EQ(path.value(), dir.filePath(QStringLiteral("итог.pdf")));
    EXPECT_EQ(modeOf(path.value()), mode_t(0600));
    EXPECT_EQ(readAll(path.value()), QByteArray("данные"));
    EXPECT_EQ(everything(dir.path()), QStringList{u("итог.pdf")});
}

TEST(OutputFile, TakenNameIsNeverReplacedNorFollowed)
{
    QTemporaryDir dir;
    QDir().mkdir(dir.filePath(QStringLiteral("outside")));
    const QString victim = dir.filePath(QStringLiteral("outside/victim"));
    const QString file = dir.filePath(QStringLiteral("file.mdb"));
    const QString link = dir.filePath(QStringLiteral("link.mdb"));
    ASSERT_TRUE(QFile::link(victim, link));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    for (const QString &target : {file, link}) {
        const auto refused = write(target, "new", output::IfTaken::Refuse);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message, target + u(": файл уже существует и не будет перезаписан"));
    }
    EXPECT_EQ(readAll(file), QByteArray("earlier"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(victim));

    // With numbered names the new file goes beside them.
    const auto numbered = write(link, "new");
    ASSERT_TRUE(numbered.ok());
    EXPECT_EQ(numbered.value(), dir.filePath(QStringLiteral("link (2).mdb")));
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_EQ(everything(dir.path()), QStringList({u("file.mdb"), u("link (2).mdb"), u("link.mdb"), u("outside")}));
}

TEST(OutputFile, FailedWriteLeavesNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("портрет.pdf"));

    // Less than the caller requires: an empty file is no output.
    auto empty = output::OutputFile::create(target, output::IfTaken::NumberedName);
    ASSERT_TRUE(empty.ok());
    const auto short_ = empty.value()->place(1);
    ASSERT_FALSE(short_.ok());
    EXPECT_EQ(short_.error().message, target + u(": файл записан не полностью"));

    // A full disk: the file may not grow beyond 1000 bytes.
    auto full = output::OutputFile::create(target, output::IfTaken::NumberedName);
    ASSERT_TRUE(full.ok());
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    full.value()->file().write(QByteArray(100000, 'x'));
    const auto placed = full.value()->place();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    ASSERT_FALSE(placed.ok());
    EXPECT_EQ(placed.error().message, target + u(": нет места на диске"));

    // A folder that is not there.
    const auto noFolder = write(dir.filePath(QStringLiteral("нет/портрет.pdf")), "x");
    ASSERT_FALSE(noFolder.ok());
    EXPECT_EQ(noFolder.error().message,
              dir.filePath(QStringLiteral("нет/портрет.pdf")) + u(": папка для файла не существует"));

    EXPECT_TRUE(everything(dir.path()).isEmpty()) << everything(dir.path()).join(u(", ")).toStdString();
}

TEST(OutputFile, ConcurrentWritersNeverShareAName)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Портрет Иванов 2026-12-13.pdf"));
    constexpr int kThreads = 8;
    constexpr int kFilesEach = 25;
    std::vector<std::vector<std::pair<QString, QByteArray>>> written(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFilesEach; ++i) {
                const QByteArray data = QByteArray::number(t) + '-' + QByteArray::number(i);
                const auto path = write(target, data);
                written[t].emplace_back(path.ok() ? path.value() : QString(), data);
            }
        });
    for (std::thread &t : threads)
        t.join();

    QSet<QString> paths;
    for (const auto &files : written)
        for (const auto &[path, data] : files) {
            ASSERT_FALSE(path.isEmpty());
            EXPECT_EQ(readAll(path), data) << path.toStdString();
            paths.insert(path);
        }
    EXPECT_EQ(paths.size(), kThreads * kFilesEach);
    EXPECT_EQ(everything(dir.path()).size(), kThreads * kFilesEach);
}

TEST(OutputFile, LongNameIsCutToTheLimitWithItsNumber)
{
    QTemporaryDir dir;
    const QString name = QString(200, QChar(0x0416)) + QStringLiteral(".pdf"); // 404 bytes
    const auto first = write(dir.filePath(name), "1");
    const auto second = write(dir.filePath(name), "2");
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    ASSERT_TRUE(second.ok()) << second.error().message.toStdString();
    const QString firstName = QFileInfo(first.value()).fileName();
    const QString secondName = QFileInfo(second.value()).fileName();
    EXPECT_EQ(firstName, QString(125, QChar(0x0416)) + u(".pdf")); // 250 + 4 bytes; the extension is kept
    EXPECT_EQ(secondName, QString(123, QChar(0x0416)) + u(" (2).pdf"));
    EXPECT_LE(secondName.toUtf8().size(), 255);
}

TEST(OutputFile, StaleTemporariesGoLiveOnesStay)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("BDPsy.mdb"));
    const auto make = [&](const QString &name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    // Left by writers that were killed: nobody holds them.
    for (const char *name : {".BDPsy.mdb.tmp-Ab3xZ9", ".BDPsy.mdb.tmp-Ab3xZ9-journal", ".BDPsy.mdb.tmp-q1w2e3",
                             ".BDPsy.mdb.tmp-q1w2e3-wal", ".BDPsy.mdb.tmp-q1w2e3-shm", ".BDPsy.mdb.tmp-ZZZZZZ-journal"})
        make(u(name));
    // Not temporaries of this output.
    const QStringList others{u(".BDPsy.mdb.tmp-short"), u(".Other.mdb.tmp-Ab3xZ9"), u("BDPsy.mdb.tmp-Ab3xZ9"),
                             u(".BDPsy.mdb.tmp-Ab3xZ9.bak")};
    for (const QString &name : others)
        make(name);

    // A writer at work holds its temporary.
    auto live = output::OutputFile::create(target, output::IfTaken::Refuse);
    ASSERT_TRUE(live.ok());
    const QString liveName = QFileInfo(live.value()->temporaryPath()).fileName();
    make(liveName + u("-journal"));
    EXPECT_TRUE(liveName.startsWith(u(".BDPsy.mdb.tmp-")));
    EXPECT_EQ(modeOf(live.value()->temporaryPath()), mode_t(0600));

    EXPECT_EQ(output::removeStaleTemporaries(target), 0) << "the writer's creation had removed the stale ones";
    QStringList expected = others;
    expected << liveName << liveName + u("-journal");
    expected.sort();
    EXPECT_EQ(everything(dir.path()), expected);

    // Once placed, only the output and the files that are not temporaries of it remain.
    live.value()->file().write("database");
    ASSERT_TRUE(live.value()->place().ok());
    live.value().reset();
    ::unlink(QFile::encodeName(dir.filePath(liveName + u("-journal"))).constData());
    expected = others;
    expected << u("BDPsy.mdb");
    expected.sort();
    EXPECT_EQ(everything(dir.path()), expected);
}
