// The checks at the adapters' first use: the SQLite library the file driver's plugin calls is the one the program is
// linked with, and libpq is the one the server driver's plugin calls, found through that plugin and by no name of its
// own. A library that fails the check leaves the walk to the driver (StoreOnBoth.TheWalkTakesTheDriverWhenTheLibrary
// IsForeign).
#include "PgTestSupport.h"
#include "TestSupport.h"
#include "store/Libpq.h"
#include "store/SqliteNative.h"
#include "store/Store.h"

#include <QFileInfo>
#include <QSqlDriver>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

using namespace store;

namespace {

// A loaded object opened again without loading it; closed when the holder goes.
using Handle = std::unique_ptr<void, int (*)(void *)>;

Handle alreadyLoaded(const QString &file)
{
    return Handle(::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD), ::dlclose);
}

// The loaded object of the Qt driver under `db`: its class is the plugin's own.
Handle pluginOf(const QSqlDatabase &db)
{
    Dl_info info{};
    if (!db.driver() || ::dladdr(db.driver()->metaObject(), &info) == 0 || !info.dli_fname)
        return Handle(nullptr, ::dlclose);
    return alreadyLoaded(QString::fromLocal8Bit(info.dli_fname));
}

} // namespace

TEST(NativeAccess, TheFileDriversSqliteIsTheLinkedOneAndAnotherCopyIsNot)
{
    ScopedWorkDir dir;
    auto c = Connection::createFile(dir.file(QStringLiteral("BDPsy.mdb")));
    ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
    EXPECT_EQ(sqlite::driverLibrary(c.value()->db()), sqlite::Library::Linked);
    const Handle plugin = pluginOf(c.value()->db());
    ASSERT_TRUE(plugin);
    EXPECT_EQ(sqlite::libraryOf(plugin.get()), sqlite::Library::Linked);

    // The same library file loaded once more, apart from the program (as a plugin carrying its own copy has it): the
    // version is the same, the copy is not.
    const QString linked = sqlite::linkedLibraryFile();
    ASSERT_TRUE(QFileInfo::exists(linked)) << linked.toStdString();
    const Handle copy(::dlmopen(LM_ID_NEWLM, QFile::encodeName(linked).constData(), RTLD_NOW | RTLD_LOCAL), ::dlclose);
    ASSERT_TRUE(copy) << ::dlerror();
    const auto version = reinterpret_cast<const char *(*)()>(::dlsym(copy.get(), "sqlite3_libversion"));
    ASSERT_TRUE(version);
    EXPECT_EQ(QString::fromLatin1(version()), sqlite::linkedVersion());
    EXPECT_EQ(sqlite::libraryOf(copy.get()), sqlite::Library::Foreign);
    EXPECT_EQ(sqlite::libraryOf(nullptr), sqlite::Library::Missing);
}

TEST(NativeAccess, LibpqIsTheOneTheServerDriverCallsFoundThroughItsPlugin)
{
    ScopedServerDatabase db(theServer());
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    auto c = Connection::createOnServer(db.location(), {});
    ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
    const QString file = libpq::loadedFile(c.value()->db());
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    const Handle plugin = pluginOf(c.value()->db());
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(libpq::foundIn(plugin.get()));
    const Handle pq = alreadyLoaded(file);
    ASSERT_TRUE(pq) << file.toStdString();
    EXPECT_TRUE(libpq::foundIn(pq.get()));
    // libpq calls no SQLite, and SQLite holds no libpq.
    EXPECT_EQ(sqlite::libraryOf(pq.get()), sqlite::Library::Missing);
    const Handle lite = alreadyLoaded(sqlite::linkedLibraryFile());
    ASSERT_TRUE(lite);
    EXPECT_FALSE(libpq::foundIn(lite.get()));
    EXPECT_FALSE(libpq::foundIn(nullptr));
    // A file's connection has no server driver to find libpq through.
    ScopedWorkDir dir;
    auto file2 = Connection::createFile(dir.file(QStringLiteral("BDPsy.mdb")));
    ASSERT_TRUE(file2.ok());
    EXPECT_EQ(sqlite::driverLibrary(c.value()->db()), sqlite::Library::Missing);
    EXPECT_TRUE(libpq::loadedFile(file2.value()->db()).isEmpty());
}
