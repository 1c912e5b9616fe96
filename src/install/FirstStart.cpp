// The first start's choices.
#include "FirstStart.h"

#include "content/BuildDb.h"
#include "store/Location.h"
#include "store/Session.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <unistd.h>

namespace firststart {
namespace {

// Enough faults of a damaged content folder to show what is wrong without burying the dialog.
constexpr qsizetype kFaultsShown = 10;

} // namespace

// Returns nothing for a server session, or when the file is there. A relative DbFile is resolved
// against the current directory and returned with native separators, for display.
std::optional<QString> missingDatabase(const store::Session &session)
{
    if (session.isServer())
        return std::nullopt;
    const QString path = QDir::current().absoluteFilePath(session.DbFile);
    if (QFileInfo::exists(path))
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

QString lookedForText(const QString &missingFile)
{
    // The path stands on its own line between the two sentences, so a long path does not break the
    // wording.
    return QStringLiteral("Программа искала базу данных в файле\n%1\nи не нашла её. Выберите, с какой базой данных "
                          "работать. Выбор будет запомнен.")
        .arg(missingFile);
}

QString currentDatabaseText(const QString &location)
{
    return QStringLiteral("Программа работает с базой данных\n%1\nВыберите, с какой базой данных работать. Выбор "
                          "будет запомнен.")
        .arg(location);
}

// A server session starts from "BDPsy.mdb", and a file session starts from its own DbFile. If
// "BDPsy.mdb" is taken, "BDPsy (2).mdb" is tried, then "(3)", and so on. For "a.tar.gz" the number
// goes before the last suffix: "a.tar (2).gz". The loop has no bound and ends at the first free
// name.
QString newDatabaseFile(const store::Session &session)
{
    QString named = QDir::current().absoluteFilePath(session.isServer() ? QStringLiteral("BDPsy.mdb") : session.DbFile);
    if (!QFileInfo::exists(named))
        return named;
    const QFileInfo info(named);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        QString candidate = info.dir().absoluteFilePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// The checks run in order: the content folder, then a taken target (never overwritten), then the
// parent folder, which is created if missing. Only then is the database built. On success the
// absolute path is returned.
store::Result<QString> createFromContent(const QString &contentDir, const QString &target)
{
    if (contentDir.isEmpty() || !QFileInfo(contentDir).isDir())
        return store::Error{QStringLiteral("Не найдена папка с содержимым базы данных, поставляемая с программой.")};
    const QString absolute = QFileInfo(target).absoluteFilePath();
    if (QFileInfo::exists(absolute))
        return store::Error{QStringLiteral("Файл %1 уже есть; программа его не перезаписывает.")
                                .arg(QDir::toNativeSeparators(absolute))};
    if (!QDir().mkpath(QFileInfo(absolute).absolutePath()))
        return store::Error{QStringLiteral("Не удалось создать папку %1")
                                .arg(QDir::toNativeSeparators(QFileInfo(absolute).absolutePath()))};
    const QStringList faults = content::buildDatabase(contentDir, absolute);
    if (!faults.isEmpty()) {
        QString message = QStringLiteral("База данных не создана:");
        // At most kFaultsShown faults are listed, one per line; the rest are dropped from the
        // message.
        for (qsizetype i = 0; i < faults.size() && i < kFaultsShown; ++i)
            message += QLatin1Char('\n') + faults[i];
        return store::Error{message};
    }
    return absolute;
}

// The path is trimmed, and an empty one is refused. The connection only proves that the file opens
// with the password; it is dropped at return, and only the absolute path is kept.
store::Result<QString> openExisting(const QString &path, const QString &password)
{
    if (path.trimmed().isEmpty())
        return store::Error{QStringLiteral("Укажите файл базы данных.")};
    const QString absolute = QFileInfo(path.trimmed()).absoluteFilePath();
    if (auto there = store::checkGivenDatabaseFile(absolute); !there)
        return there.error();
    auto conn = store::Connection::openFile(absolute, password);
    if (!conn)
        return conn.error();
    return absolute;
}

// Returns the message to show, or nothing when both the file and its folder can be written. The
// file is checked first, so a read-only file is reported even when its folder is read-only too.
std::optional<QString> unwritable(const QString &absolutePath)
{
    // The effective user's rights, as the writes will meet them (a read-only file system included).
    const auto refused = [](const QString &path) {
        return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0;
    };
    if (refused(absolutePath))
        return QStringLiteral("Файл базы данных доступен только для чтения:\n%1")
            .arg(QDir::toNativeSeparators(absolutePath));
    const QString folder = QFileInfo(absolutePath).absolutePath();
    if (refused(folder))
        return QStringLiteral("Папка базы данных доступна только для чтения (программа не сможет записывать в базу "
                              "данных):\n%1")
            .arg(QDir::toNativeSeparators(folder));
    return std::nullopt;
}

// Only a server address passes; a file path gets the format hint. The trimmed text is returned as
// typed, not rebuilt from the parsed location.
store::Result<QString> serverAddress(const QString &address)
{
    const QString text = address.trimmed();
    auto location = store::Location::parse(text);
    if (!location)
        return location.error();
    if (!location->isServer())
        return store::Error{QStringLiteral("Адрес сервера пишется так: postgresql://пользователь@сервер/база")};
    return text;
}

// TLS is required when either the caller or the address asks for it. The connection is dropped at
// return; only success or the error matters.
store::Result<void> tryServer(const QString &address, const QString &password, bool requireTls)
{
    auto location = store::Location::parse(address);
    if (!location)
        return location.error();
    auto conn = store::Connection::openServer(location->serverLocation(), password,
                                              requireTls || location->serverLocation().requireTls);
    if (!conn)
        return conn.error();
    return {};
}

// The password is stored only when it is not empty, so an empty one leaves any stored password as
// it was. The settings are synced before the session takes the location and reloads.
void remember(store::Session &session, const QString &location, const QString &serverPassword)
{
    QSettings settings;
    settings.setValue(QStringLiteral("database/location"), location);
    if (!serverPassword.isEmpty())
        settings.setValue(QStringLiteral("database/password"), serverPassword);
    settings.sync();
    // A location named on the command line held for this run; the choice takes its place.
    session.overrideLocation(location);
    session.loadDbSettings();
}

// Turns a stored relative file path into an absolute one. Returns false for an empty value, a
// server address ("://"), a path that is already absolute, or one that does not resolve to an
// existing file. For example, "data/BDPsy.mdb" with the current directory /srv/app becomes
// "/srv/app/data/BDPsy.mdb".
bool rememberWholePath(store::Session &session)
{
    QSettings settings;
    const QString key = QStringLiteral("database/location");
    const QString stored = settings.value(key).toString().trimmed();
    if (stored.isEmpty() || stored.contains(QLatin1String("://")) || QDir::isAbsolutePath(stored))
        return false;
    const QString whole = QDir::current().absoluteFilePath(stored);
    if (!QFileInfo(whole).isFile())
        return false;
    settings.setValue(key, whole);
    settings.sync();
    session.loadDbSettings();
    return true;
}

} // namespace firststart
