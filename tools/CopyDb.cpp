// The copy: the source read in one snapshot, the target written and checked in one transaction.
#include "CopyDb.h"

#include "base/OutputFile.h"
#include "store/Store.h"

#include <QDir>
#include <QFileInfo>

namespace copydb {
namespace {

// A server is opened with the password. A file is checked by checkGivenDatabaseFile before it is
// opened, and a failed check is returned as the error.
store::Result<store::ConnectionPtr> openSource(const store::Location &from, const QString &password)
{
    if (from.isServer())
        return store::Connection::openServer(from.serverLocation(), password);
    if (auto given = store::checkGivenDatabaseFile(from.filePath()); !given)
        return given.error();
    return store::Connection::openFile(from.filePath());
}

// Tables are paired by index, so both lists must be in the same table order. Row counts are
// compared first; the digest is reported only when the counts agree.
QString differences(const QVector<store::TableDigest> &source, const QVector<store::TableDigest> &target)
{
    QStringList lines;
    for (qsizetype i = 0; i < source.size() && i < target.size(); ++i)
        if (source[i].rows != target[i].rows)
            lines << QStringLiteral("%1: в источнике строк %2, в копии %3")
                         .arg(source[i].table)
                         .arg(source[i].rows)
                         .arg(target[i].rows);
        else if (source[i].sha256 != target[i].sha256)
            lines << QStringLiteral("%1: строки различаются (контрольная сумма SHA-256)").arg(source[i].table);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

store::Result<Copied> copyDatabase(const QString &fromText, const QString &toText, const QString &password)
{
    auto from = store::Location::parse(fromText);
    if (!from)
        return from.error();
    auto to = store::Location::parse(toText);
    if (!to)
        return to.error();
    // Only two file locations can be the same. Absolute paths are compared, so BDPsy.mdb and
    // ./BDPsy.mdb are caught.
    if (!from->isServer() && !to->isServer() &&
        QFileInfo(from->filePath()).absoluteFilePath() == QFileInfo(to->filePath()).absoluteFilePath())
        return store::Error{QStringLiteral("Источник и копия — один и тот же файл.")};

    auto source = openSource(from.value(), password);
    if (!source)
        return source.error();
    // The read transaction lives until the function returns, so the digests and the copied rows
    // come from the same state of the source.
    auto snapshot = store::Transaction::beginRead(source.value());
    if (!snapshot)
        return snapshot.error();
    auto sourceDigests = store::tableDigests(source.value());
    if (!sourceDigests)
        return sourceDigests.error();

    Copied copied;
    // Inside the target's transaction: copy, digest, and refuse unless the two agree.
    const auto fill = [&](const store::ConnectionPtr &target) -> store::Result<void> {
        if (auto r = store::copyTables(source.value(), target); !r)
            return r;
        auto digests = store::tableDigests(target);
        if (!digests)
            return digests.error();
        if (digests.value() != sourceDigests.value())
            return store::Error{QStringLiteral("Копия не совпадает с источником, ничего не записано:\n") +
                                differences(sourceDigests.value(), digests.value())};
        copied.digests = digests.value();
        return {};
    };

    if (to->isServer()) {
        auto made = store::Connection::createOnServer(to->serverLocation(), password, false, fill);
        if (!made)
            return made.error();
        return copied;
    }

    const QString target = QFileInfo(to->filePath()).absoluteFilePath();
    // QFileInfo::exists follows links, so a dangling link would pass it; isSymLink refuses that
    // case too.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return store::Error{QStringLiteral("Файл уже существует и не будет перезаписан:\n%1").arg(target)};
    if (!QFileInfo(target).dir().exists())
        return store::Error{QStringLiteral("Папка для файла базы данных не существует:\n%1").arg(target)};
    auto out = output::OutputFile::create(target, output::IfTaken::Refuse);
    if (!out)
        return out.error();
    {
        // The database is built in the temporary file, and that file is released at the end of
        // this scope before place() moves it into position.
        auto made = store::Connection::createInEmptyFile(out.value()->temporaryPath(), fill);
        if (!made)
            return made.error();
    } // closed before the file is moved into place
    if (auto placed = out.value()->place(); !placed)
        return placed.error();
    return copied;
}

Outcome runCopy(const QString &from, const QString &to, const QString &password)
{
    auto copied = copyDatabase(from, to, password);
    if (!copied)
        return {1, {}, QStringLiteral("База данных не скопирована:\n") + copied.error().message + QLatin1Char('\n')};
    QString out = QStringLiteral("База данных скопирована и проверена:\n");
    // On success one line per table: its name, its row count and its digest.
    for (const auto &d : copied->digests)
        out += QStringLiteral("%1: строк %2, SHA-256 %3\n").arg(d.table).arg(d.rows).arg(QString::fromLatin1(d.sha256));
    return {0, out, {}};
}

} // namespace copydb
