// Where the program finds its installed content and guide, and the user's data folder.
#include "install/Installation.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

// An installed program (<prefix>/bin) takes <prefix>/share and nothing else: no path of the tree it was built from.
TEST(Installation, OnlyTheInstalledFilesAreTaken)
{
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("usr/bin"));
    QDir().mkpath(bin);

    EXPECT_EQ(install::bundledContentDir(bin), QString());
    EXPECT_EQ(install::guideFile(bin), QString());

    QDir().mkpath(prefix.filePath(QStringLiteral("usr/share/evrimo/content")));
    touch(prefix.filePath(QStringLiteral("usr/share/evrimo/guide/index.html")));
    EXPECT_EQ(install::bundledContentDir(bin), prefix.filePath(QStringLiteral("usr/share/evrimo/content")));
    EXPECT_EQ(install::guideFile(bin), prefix.filePath(QStringLiteral("usr/share/evrimo/guide/index.html")));
    EXPECT_EQ(install::shareDir(bin), prefix.filePath(QStringLiteral("usr/share/evrimo")));
}

// The program run from its build folder finds the content and guide of its source tree, laid out beside it as an
// installation's are; so do the tests' programs.
TEST(Installation, TheBuildTreeIsLaidOutAsAnInstallation)
{
    const QString source = QStringLiteral(EVRIMO_SOURCE_DIR);
    for (const QString &programDir :
         {QStringLiteral(EVRIMO_BINARY_DIR "/src"), QCoreApplication::applicationDirPath()}) {
        SCOPED_TRACE(programDir.toStdString());
        EXPECT_EQ(QFileInfo(install::bundledContentDir(programDir)).canonicalFilePath(),
                  QFileInfo(source + QStringLiteral("/content")).canonicalFilePath());
        EXPECT_EQ(QFileInfo(install::guideFile(programDir)).canonicalFilePath(),
                  QFileInfo(source + QStringLiteral("/docs/ru/index.html")).canonicalFilePath());
    }
}

TEST(Installation, TheUserDataFolderIsMadeAndEntered)
{
    const QString folder = install::userDataFolder();
    EXPECT_EQ(folder,
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/evrimo"));
    const QString before = QDir::currentPath();
    QString error;
    ASSERT_TRUE(install::enterUserDataFolder(&error)) << error.toStdString();
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_TRUE(error.isEmpty());
    QDir::setCurrent(before);
}

TEST(Installation, AFolderThatCannotBeMadeIsSaid)
{
    // A file where the data folder's parent should be: the folder cannot be created.
    QTemporaryDir tmp;
    touch(tmp.filePath(QStringLiteral("share")));
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    QStandardPaths::setTestModeEnabled(false);
    qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("share")).toLocal8Bit());
    const QString before = QDir::currentPath();
    QString error;
    EXPECT_FALSE(install::enterUserDataFolder(&error));
    EXPECT_EQ(error, QStringLiteral("Не удалось открыть папку данных ") + tmp.filePath(QStringLiteral("share/evrimo")));
    EXPECT_EQ(QDir::currentPath(), before);
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    QStandardPaths::setTestModeEnabled(true);
}
