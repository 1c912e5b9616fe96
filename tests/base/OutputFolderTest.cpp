// The folder for portraits and exports, with a scratch home: the user's documents unless the user chose another.
#include "base/OutputFolder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A home of its own while it lives, without the user's folder settings.
class ScratchHome {
public:
    ScratchHome() : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        QSettings().remove(QStringLiteral("output/folder"));
    }
    ~ScratchHome()
    {
        QSettings().remove(QStringLiteral("output/folder"));
        qputenv("HOME", m_home);
        if (!m_config.isEmpty())
            qputenv("XDG_CONFIG_HOME", m_config);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_config;
};

} // namespace

TEST(OutputFolder, IsTheDocumentsFolderUntilTheUserChoosesAnother)
{
    ScratchHome home;
    const QString documents = home.path() + QStringLiteral("/Documents/Эвримо");
    EXPECT_EQ(output::defaultFolder(), documents);
    EXPECT_EQ(output::folder(), documents);
    EXPECT_FALSE(QFileInfo::exists(documents)) << "made before anything is saved";
    auto made = output::ensureFolder();
    ASSERT_TRUE(made.ok()) << made.error().message.toStdString();
    EXPECT_EQ(made.value(), documents);
    EXPECT_TRUE(QFileInfo(documents).isDir());

    // A folder the user chose is kept, whole.
    const QString chosen = home.path() + QStringLiteral("/Класс 7Б");
    output::rememberFolder(chosen);
    EXPECT_EQ(output::folder(), chosen);
    ASSERT_TRUE(output::ensureFolder().ok());
    EXPECT_TRUE(QFileInfo(chosen).isDir());
}

TEST(OutputFolder, AFolderThatCannotBeMadeIsNamed)
{
    ScratchHome home;
    // A plain file where the folder should be: nobody, not even the administrator, can make a folder of it.
    QFile blocker(home.path() + QStringLiteral("/Documents"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto made = output::ensureFolder();
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().message,
              QStringLiteral("Не удалось создать папку ") + home.path() + QStringLiteral("/Documents/Эвримо"));
}
