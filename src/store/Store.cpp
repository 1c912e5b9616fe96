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
#include <limits>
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
    // SQLite: SQLITE_BUSY, SQLITE_LOCKED; the server: lock not available, deadlock, serialization failure.
    return code == QLatin1String("5") || code == QLatin1String("6") || code == QLatin1String("55P03") ||
           code == QLatin1String("40P01") || code == QLatin1String("40001") || text.contains(QLatin1String("locked")) ||
           text.contains(QLatin1String("busy"));
}

bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *p : parts)
        if (text.contains(QLatin1String(p)))
            return true;
    return false;
}

// A failure of the server, told by its SQLSTATE, or by libpq's text when the driver gives no code (as when a
// connection cannot be made); none for anything else.
std::optional<QString> serverFailure(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    const QString t = e.text().toLower();
    if (code == QLatin1String("28P01") || code == QLatin1String("28000") ||
        containsAny(t, {"password authentication failed", "no pg_hba.conf entry", "no password supplied",
                        "authentication failed for user"}) ||
        (t.contains(QLatin1String("role \"")) && t.contains(QLatin1String("does not exist"))))
        return serverRefusedLoginMessage();
    if (code == QLatin1String("57P02") || code == QLatin1String("57P03") ||
        containsAny(t, {"the database system is shutting down", "the database system is starting up",
                        "the database system is in recovery mode"}))
        return serverShuttingDownMessage();
    if (code == QLatin1String("57P01") || code.startsWith(QLatin1String("08")) ||
        containsAny(t, {"server closed the connection unexpectedly", "terminating connection",
                        "no connection to the server", "could not receive data from server",
                        "could not send data to server", "connection to server was lost", "ssl syscall error"}))
        return serverConnectionLostMessage();
    if (containsAny(t, {"server does not support ssl", "ssl was required"}))
        return QStringLiteral("Сервер базы данных не поддерживает защищённое соединение (TLS), а оно требуется. "
                              "Обратитесь к администратору сервера.");
    if (code == QLatin1String("3D000") ||
        (t.contains(QLatin1String("database \"")) && t.contains(QLatin1String("does not exist"))))
        return QStringLiteral("На сервере нет такой базы данных.");
    if (containsAny(t, {"could not connect to server", "connection refused", "could not translate host name",
                        "timeout expired", "no route to host", "network is unreachable", "connection timed out",
                        "could not create socket", "name or service not known"}) ||
        (t.contains(QLatin1String("connection to server")) && t.contains(QLatin1String("failed"))))
        return serverUnreachableMessage();
    if (code == QLatin1String("42501"))
        return QStringLiteral("Недостаточно прав на сервере базы данных для этого действия: изменения не сохранены.");
    if (code == QLatin1String("25006"))
        return QStringLiteral("База данных открыта только для чтения: изменения не сохранены.");
    if (code == QLatin1String("53100"))
        return QStringLiteral("Нет места для записи в базу данных: изменения не сохранены.");
    return std::nullopt;
}

// Opens the driver's connection to a server database; nothing is read from it yet.
Result<void> openServerDb(QSqlDatabase &db, const ServerLocation &where, const QString &password, bool requireTls,
                          int timeoutS)
{
    if (!db.isValid())
        return Error{QStringLiteral("Драйвер сервера PostgreSQL (%1) не установлен: базу данных на сервере открыть "
                                    "нельзя.")
                         .arg(postgresDriverName())};
    db.setHostName(where.host);
    db.setPort(where.port);
    db.setDatabaseName(where.database);
    db.setUserName(where.user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("sslmode=%1;connect_timeout=%2;application_name=evrimo")
                             .arg(requireTls || where.requireTls ? QStringLiteral("require") : QStringLiteral("prefer"))
                             .arg(timeoutS));
    if (!db.open())
        return describe(db.lastError(), where.display());
    return {};
}

// The version recorded in the database, with the refusals of a file that is not one of ours.
Result<int> readVersion(const ConnectionPtr &conn)
{
    const QString path = conn->path();
    QSqlQuery version(conn->db());
    if (!version.exec(QStringLiteral("SELECT Version FROM EvrimoSchema"))) {
        const QSqlError e = version.lastError();
        if (isBusy(e) || serverFailure(e))
            return conn->failure(e);
        const QString t = e.text().toLower();
        if (t.contains(QLatin1String("not a database")) || t.contains(QLatin1String("malformed")) ||
            t.contains(QLatin1String("corrupt")))
            return Error{QStringLiteral("Файл базы данных повреждён или не является базой данных:\n%1").arg(path)};
        if (conn->dialect() == Dialect::PostgreSQL)
            return Error{QStringLiteral("База данных на сервере не является базой данных Эвримо (нет таблицы "
                                        "версии):\n%1")
                             .arg(path)};
        return Error{QStringLiteral("Файл не является базой данных Эвримо (нет таблицы версии):\n%1").arg(path)};
    }
    if (!version.next())
        return Error{QStringLiteral("В базе данных не указана версия:\n%1").arg(path)};
    // The version is taken whole or not at all: a value that is no whole number of the int range (4294967298,
    // 2.4, a text) is refused as it stands, never cut to the number it would wrap or round to.
    const QVariant value = version.value(0);
    bool whole = false;
    qlonglong number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        number = value.toLongLong(&whole);
        break;
    case QMetaType::ULongLong:
        whole = value.toULongLong() <= quint64(std::numeric_limits<int>::max());
        number = whole ? qlonglong(value.toULongLong()) : 0;
        break;
    default:
        break;
    }
    if (!whole || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return Error{QStringLiteral("Неизвестная версия базы данных (%1):\n%2").arg(value.toString(), path)};
    return int(number);
}

// Runs the steps past version `from` and records the last one's number; inside the caller's transaction.
Result<void> runSteps(const ConnectionPtr &conn, int from, const SchemaSteps &steps)
{
    for (qsizetype n = from; n < steps.size(); ++n)
        for (const SchemaStatement &statement : steps[n])
            if (auto r = exec(conn, statement.text(conn->dialect())); !r)
                return r.error();
    const int last = int(steps.size());
    auto recorded = from == 0 ? exec(conn, QStringLiteral("INSERT INTO EvrimoSchema (Version) VALUES (?)"), {last})
                              : exec(conn, QStringLiteral("UPDATE EvrimoSchema SET Version = ?"), {last});
    if (!recorded)
        return recorded.error();
    return {};
}

// Runs a statement: prepared with its values bound, or, without values, as it is. The server prepares only queries
// and changes of rows, so a schema statement must go unprepared.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (binds.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec();
}

} // namespace

QString missingDatabaseMessage(const QString &absolutePath)
{
    return QStringLiteral("Проверьте наличие базы данных BDPsy.mdb!") + QLatin1Char('\n') + absolutePath;
}

QString serverUnreachableMessage()
{
    return QStringLiteral("Сервер базы данных недоступен. Проверьте подключение к сети и то, что сервер запущен.");
}

QString serverRefusedLoginMessage()
{
    return QStringLiteral("Сервер базы данных отказал во входе: неверное имя пользователя или пароль.");
}

QString serverConnectionLostMessage()
{
    return QStringLiteral("Связь с сервером базы данных прервана: последнее действие не выполнено. Повторите "
                          "попытку.");
}

QString serverShuttingDownMessage()
{
    return QStringLiteral("Сервер базы данных остановлен или завершает работу: последнее действие не выполнено. "
                          "Повторите попытку, когда сервер снова будет работать.");
}

Error describe(const QSqlError &error, const QString &path)
{
    const QString where = path.isEmpty() ? QString() : QLatin1Char('\n') + path;
    if (const auto server = serverFailure(error))
        return Error{*server + where};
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

Connection::Connection(QString name, QString path, Dialect dialect)
    : m_name(std::move(name)), m_path(std::move(path)), m_dialect(dialect)
{
}

Error Connection::failure(const QSqlError &error) const
{
    m_lastErrorCode = error.nativeErrorCode();
    // When the server ended the session the driver closes the connection, and what runs on it afterwards fails
    // with no error text at all: that is the same lost session, not a failure without a reason.
    Error e = m_server && !db().isOpen() ? Error{serverConnectionLostMessage() + QLatin1Char('\n') + m_path}
                                         : describe(error, m_path);
    if (!m_server || !e.message.startsWith(serverConnectionLostMessage()))
        return e;
    // The server ended this session. A second connection tells why: refused or told that the server is going down,
    // the server itself is stopping; answered, only this session was lost (or no answer at all: the network).
    const QString probeName = nextConnectionName();
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(postgresDriverName(), probeName);
        const auto opened = openServerDb(probe, *m_server, db().password(), m_requireTls, 3);
        if (!opened && (opened.error().message.startsWith(serverShuttingDownMessage()) ||
                        probe.lastError().text().toLower().contains(QLatin1String("connection refused"))))
            e = Error{serverShuttingDownMessage() + QLatin1Char('\n') + m_path};
        probe.close();
    }
    QSqlDatabase::removeDatabase(probeName);
    return e;
}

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
    std::shared_ptr<Connection> conn(new Connection(name, absolute, Dialect::SQLite));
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

namespace {

// A new database's schema, at the last step, and what `fill` adds, in one transaction.
Result<std::shared_ptr<Connection>> buildSchema(const std::shared_ptr<Connection> &conn, const Connection::Fill &fill)
{
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
    if (auto r = runSteps(conn, 0, schemaSteps()); !r)
        return r.error();
    if (fill)
        if (auto r = fill(conn); !r)
            return r.error();
    if (auto r = tx.value()->commit(); !r)
        return r.error();
    return conn;
}

} // namespace

Result<std::shared_ptr<Connection>> Connection::createInEmptyFile(const QString &path, const Fill &fill)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat st {};
    if (::lstat(QFile::encodeName(absolute).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)
        return Error{QStringLiteral("Не удаётся создать файл базы данных:\n%1").arg(absolute)};
    const QString name = nextConnectionName();
    std::shared_ptr<Connection> conn(new Connection(name, absolute, Dialect::SQLite));
    QSqlDatabase db = QSqlDatabase::addDatabase(sqliteDriverName(), name);
    db.setDatabaseName(absolute);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open())
        return describe(db.lastError(), absolute);
    return buildSchema(conn, fill);
}

Result<std::shared_ptr<Connection>> Connection::connectServer(const ServerLocation &location, const QString &password,
                                                              bool requireTls)
{
    const QString name = nextConnectionName();
    std::shared_ptr<Connection> conn(new Connection(name, location.display(), Dialect::PostgreSQL));
    conn->m_server = location;
    conn->m_requireTls = requireTls || location.requireTls;
    QSqlDatabase db = QSqlDatabase::addDatabase(postgresDriverName(), name);
    if (auto opened = openServerDb(db, location, password, conn->m_requireTls, kServerConnectTimeoutS); !opened)
        return opened.error();
    return conn;
}

Result<std::shared_ptr<Connection>> Connection::openServer(const ServerLocation &location, const QString &password,
                                                           bool requireTls)
{
    auto conn = connectServer(location, password, requireTls);
    if (!conn)
        return conn.error();
    if (auto ok = prepareSchema(conn.value(), schemaSteps()); !ok)
        return ok.error();
    return conn;
}

Result<std::shared_ptr<Connection>> Connection::createOnServer(const ServerLocation &location, const QString &password,
                                                               bool requireTls, const Fill &fill)
{
    auto opened = connectServer(location, password, requireTls);
    if (!opened)
        return opened.error();
    const ConnectionPtr conn = opened.value();
    QStringList names = tableNames() << QStringLiteral("EvrimoSchema");
    for (QString &n : names)
        n = n.toLower();
    // Names are folded to lower case by the server; a table of ours in any schema the session sees counts.
    auto tables =
        exec(conn,
             QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                            "ANY (current_schemas(false)) AND lower(table_name) = ANY (string_to_array(?, ','))"),
             {names.join(QLatin1Char(','))});
    if (!tables)
        return tables.error();
    if (!tables->next())
        return conn->failure(tables->lastError());
    if (tables->value(0).toLongLong() > 0)
        return Error{QStringLiteral("В базе данных на сервере уже есть таблицы Эвримо: она не будет перезаписана.\n%1")
                         .arg(conn->path())};
    tables->finish();
    return buildSchema(conn, fill);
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
    if (!run(q, sql, binds))
        return conn->failure(q.lastError());
    std::shared_ptr<Recordset> rs(new Recordset(conn, std::move(q)));
    rs->moveNext();
    return rs;
}

void Recordset::moveNext()
{
    m_eof = !m_query.next();
    if (m_eof && m_query.lastError().isValid())
        m_walkError = m_conn ? m_conn->failure(m_query.lastError()) : describe(m_query.lastError());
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
    // The file: take the write lock at once, so two writers queue instead of failing half-way. The server locks
    // rows as they are written, and every write of the program is safe under that (see Scores, Ank, Persons).
    QSqlQuery q(conn->db());
    const bool file = conn->dialect() == Dialect::SQLite;
    if (!q.exec(file ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
        return conn->failure(q.lastError());
    return std::unique_ptr<Transaction>(new Transaction(conn));
}

Result<std::unique_ptr<Transaction>> Transaction::beginRead(const ConnectionPtr &conn)
{
    if (!conn)
        return Error{QStringLiteral("База данных не открыта.")};
    // A deferred transaction of the file holds its snapshot from the first read on.
    QSqlQuery q(conn->db());
    if (!q.exec(conn->dialect() == Dialect::SQLite ? QStringLiteral("BEGIN")
                                                   : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
        return conn->failure(q.lastError());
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
        return m_conn->failure(q.lastError());
    m_done = true;
    return {};
}

Result<QSqlQuery> exec(const ConnectionPtr &conn, const QString &sql, const QVariantList &binds)
{
    if (!conn)
        return Error{QStringLiteral("База данных не открыта.")};
    QSqlQuery q(conn->db());
    if (!run(q, sql, binds))
        return conn->failure(q.lastError());
    return q;
}

} // namespace store
