// Connections, walks and transactions over QtSql.
#include "Store.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {
namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("evrimo-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool isBusy(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    const QString text = e.text().toLower();
    return code == QLatin1String("5") || code == QLatin1String("6") || text.contains(QLatin1String("locked")) ||
           text.contains(QLatin1String("busy"));
}

// The version recorded in the database, with the refusals of a file that is not one of ours.
Result<int> readVersion(const ConnectionPtr &conn)
{
    const QString path = conn->path();
    QSqlQuery version(conn->db());
    if (!version.exec(QStringLiteral("SELECT Version FROM EvrimoSchema"))) {
        const QSqlError e = version.lastError();
        if (isBusy(e))
            return describe(e, path);
        const QString t = e.text().toLower();
        if (t.contains(QLatin1String("not a database")) || t.contains(QLatin1String("malformed")) ||
            t.contains(QLatin1String("corrupt")))
            return Error{QStringLiteral("Файл базы данных повреждён или не является базой данных:\n%1").arg(path)};
        return Error{QStringLiteral("Файл не является базой данных Эвримо (нет таблицы версии):\n%1").arg(path)};
    }
    if (!version.next())
        return Error{QStringLiteral("В базе данных не указана версия:\n%1").arg(path)};
    return version.value(0).toInt();
}

// Runs the steps past version `from` and records the last one's number; inside the caller's transaction.
Result<void> runSteps(const ConnectionPtr &conn, int from, const SchemaSteps &steps)
{
    for (qsizetype n = from; n < steps.size(); ++n)
        for (const QString &sql : steps[n])
            if (auto r = exec(conn, sql); !r)
                return r.error();
    const int last = int(steps.size());
    auto recorded = from == 0 ? exec(conn, QStringLiteral("INSERT INTO EvrimoSchema (Version) VALUES (?)"), {last})
                              : exec(conn, QStringLiteral("UPDATE EvrimoSchema SET Version = ?"), {last});
    if (!recorded)
        return recorded.error();
    return {};
}

} // namespace

QString missingDatabaseMessage(const QString &absolutePath)
{
    return QStringLiteral("Проверьте наличие базы данных BDPsy.mdb!") + QLatin1Char('\n') + absolutePath;
}

Error describe(const QSqlError &error, const QString &path)
{
    const QString where = path.isEmpty() ? QString() : QLatin1Char('\n') + path;
    if (isBusy(error))
        return Error{QStringLiteral("База данных занята другой программой. Повторите попытку позже.") + where};
    const QString t = error.text().toLower();
    if (t.contains(QLatin1String("readonly")) || t.contains(QLatin1String("read-only")) ||
        t.contains(QLatin1String("permission")))
        return Error{QStringLiteral("База данных открыта только для чтения: изменения не сохранены.") + where};
    if (t.contains(QLatin1String("full")) || t.contains(QLatin1String("disk")))
        return Error{QStringLiteral("Нет места для записи в базу данных: изменения не сохранены.") + where};
    if (t.contains(QLatin1String("not a database")) || t.contains(QLatin1String("malformed")))
        return Error{QStringLiteral("Файл базы данных повреждён или не является базой данных.") + where};
    return Error{QStringLiteral("Ошибка базы данных: ") + error.text().trimmed() + where};
}

Connection::Connection(QString name, QString path) : m_name(std::move(name)), m_path(std::move(path)) {}

Result<void> prepareSchema(const ConnectionPtr &conn, const SchemaSteps &steps)
{
    const QString path = conn->path();
    auto v = readVersion(conn);
    if (!v)
        return v.error();
    const int known = int(steps.size());
    const auto newer = [&path, known](int version) {
        return Error{QStringLiteral("База данных создана более новой версией программы (версия %1, "
                                    "эта программа знает версию %2). Обновите программу.\n%3")
                         .arg(version)
                         .arg(known)
                         .arg(path)};
    };
    if (v.value() > known)
        return newer(v.value());
    if (v.value() < 1)
        return Error{QStringLiteral("Неизвестная версия базы данных (%1):\n%2").arg(v.value()).arg(path)};
    if (v.value() < known) {
        auto tx = Transaction::begin(conn);
        if (!tx)
            return tx.error();
        // Read again under the write lock: another program may have brought the file up meanwhile.
        v = readVersion(conn);
        if (!v)
            return v.error();
        if (v.value() > known)
            return newer(v.value());
        if (v.value() < known) {
            if (auto r = runSteps(conn, v.value(), steps); !r)
                return r.error();
            if (auto r = tx.value()->commit(); !r)
                return r.error();
        }
    }

    for (const QString &table : tableNames()) {
        QSqlQuery probe(conn->db());
        if (!probe.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0")))
            return Error{QStringLiteral("В базе данных нет таблицы %1:\n%2").arg(table, path)};
        const QSqlRecord rec = probe.record();
        for (const QString &col : requiredColumns(table))
            if (rec.indexOf(col) < 0)
                return Error{QStringLiteral("В таблице %1 базы данных нет столбца %2:\n%3").arg(table, col, path)};
    }
    return {};
}

Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

Result<std::shared_ptr<Connection>> Connection::openFile(const QString &path, const QString &password)
{
    Q_UNUSED(password) // a database file carries no password
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(absolute);
    if (!info.exists() || !info.isFile())
        return Error{missingDatabaseMessage(absolute)};

    const QString name = nextConnectionName();
    std::shared_ptr<Connection> conn(new Connection(name, absolute));
    QSqlDatabase db = QSqlDatabase::addDatabase(sqliteDriverName(), name);
    // Open through a URI with mode=rw, so a file that vanished in the meantime is never created empty.
    QString uri = QStringLiteral("file:") + QString::fromUtf8(QUrl::toPercentEncoding(absolute, "/"));
    db.setDatabaseName(uri + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        if (!QFileInfo::exists(absolute))
            return Error{missingDatabaseMessage(absolute)};
        return describe(e, absolute);
    }
    if (auto ok = prepareSchema(conn, schemaSteps()); !ok)
        return ok.error();
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return conn;
}

Result<std::shared_ptr<Connection>> Connection::createFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Created exclusively, never through a link, readable by its owner only from the first moment.
    const int fd = ::open(QFile::encodeName(absolute).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EEXIST)
            return Error{QStringLiteral("Файл уже существует и не будет перезаписан:\n%1").arg(absolute)};
        return Error{QStringLiteral("Не удаётся создать файл базы данных:\n%1").arg(absolute)};
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    return createInEmptyFile(absolute);
}

Result<std::shared_ptr<Connection>> Connection::createInEmptyFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat st {};
    if (::lstat(QFile::encodeName(absolute).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)
        return Error{QStringLiteral("Не удаётся создать файл базы данных:\n%1").arg(absolute)};
    const QString name = nextConnectionName();
    std::shared_ptr<Connection> conn(new Connection(name, absolute));
    QSqlDatabase db = QSqlDatabase::addDatabase(sqliteDriverName(), name);
    db.setDatabaseName(absolute);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open())
        return describe(db.lastError(), absolute);
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
    if (auto r = runSteps(conn, 0, schemaSteps()); !r)
        return r.error();
    if (auto r = tx.value()->commit(); !r)
        return r.error();
    return conn;
}

Result<void> checkGivenDatabaseFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Error{QStringLiteral("Файл базы данных «%1» не найден.").arg(path)};
    if (!info.isFile())
        return Error{QStringLiteral("«%1» — не файл базы данных.").arg(path)};
    return {};
}

Recordset::Recordset(ConnectionPtr conn, QSqlQuery query)
    : m_conn(std::move(conn)), m_query(std::move(query)), m_record(m_query.record())
{
}

Result<std::shared_ptr<Recordset>> Recordset::open(const ConnectionPtr &conn, const QString &sql,
                                                   const QVariantList &binds)
{
    if (!conn)
        return Error{QStringLiteral("База данных не открыта.")};
    QSqlQuery q(conn->db());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return describe(q.lastError(), conn->path());
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return describe(q.lastError(), conn->path());
    std::shared_ptr<Recordset> rs(new Recordset(conn, std::move(q)));
    rs->moveNext();
    return rs;
}

void Recordset::moveNext()
{
    m_eof = !m_query.next();
    if (m_eof && m_query.lastError().isValid())
        m_walkError = describe(m_query.lastError(), m_conn ? m_conn->path() : QString());
}

QVariant Recordset::field(const QString &name) const
{
    if (m_eof)
        return {};
    const int i = m_record.indexOf(name);
    return i < 0 ? QVariant() : m_query.value(i);
}

void Recordset::close()
{
    m_query.finish();
    m_eof = true;
}

Result<std::unique_ptr<Transaction>> Transaction::begin(const ConnectionPtr &conn)
{
    if (!conn)
        return Error{QStringLiteral("База данных не открыта.")};
    // Take the write lock at once: two writers then queue instead of failing half-way.
    QSqlQuery q(conn->db());
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return describe(q.lastError(), conn->path());
    return std::unique_ptr<Transaction>(new Transaction(conn));
}

Transaction::~Transaction()
{
    if (m_done || !m_conn)
        return;
    QSqlQuery q(m_conn->db());
    q.exec(QStringLiteral("ROLLBACK"));
}

Result<void> Transaction::commit()
{
    QSqlQuery q(m_conn->db());
    if (!q.exec(QStringLiteral("COMMIT")))
        return describe(q.lastError(), m_conn->path());
    m_done = true;
    return {};
}

Result<QSqlQuery> exec(const ConnectionPtr &conn, const QString &sql, const QVariantList &binds)
{
    if (!conn)
        return Error{QStringLiteral("База данных не открыта.")};
    QSqlQuery q(conn->db());
    if (!q.prepare(sql))
        return describe(q.lastError(), conn->path());
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return describe(q.lastError(), conn->path());
    return q;
}

} // namespace store
