// Connections, walks and transactions over QtSql.
#include "Store.h"

#include "Libpq.h"
#include "ServerProbe.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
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

// SQLite's primary result code of a failure of the file (its extended codes carry it in the low byte); none for
// the server, whose codes are SQLSTATEs of five characters.
std::optional<int> sqliteCode(const QSqlError &e)
{
    bool number = false;
    const int code = e.nativeErrorCode().toInt(&number);
    if (!number || e.nativeErrorCode().size() == 5)
        return std::nullopt;
    return code & 0xff;
}

// SQLite's result codes that the messages tell apart.
constexpr int kSqlitePerm = 3, kSqliteBusy = 5, kSqliteLocked = 6, kSqliteReadOnly = 8, kSqliteIoErr = 10,
              kSqliteCorrupt = 11, kSqliteFull = 13, kSqliteAuth = 23, kSqliteNotADb = 26;

bool isBusy(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    const auto lite = sqliteCode(e);
    // SQLite: busy, locked; the server: lock not available, deadlock, serialization failure.
    return (lite && (*lite == kSqliteBusy || *lite == kSqliteLocked)) || code == QLatin1String("55P03") ||
           code == QLatin1String("40P01") || code == QLatin1String("40001");
}

bool isDamagedFile(const QSqlError &e)
{
    const auto lite = sqliteCode(e);
    return lite && (*lite == kSqliteNotADb || *lite == kSqliteCorrupt);
}

QString noTlsMessage()
{
    return QStringLiteral("Сервер базы данных не поддерживает защищённое соединение (TLS), а оно требуется. "
                          "Обратитесь к администратору сервера.");
}

// SQLSTATE 57P01 (the server ended the session) and class 08 (the connection failed): the session is lost.
bool sessionLostCode(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    return code.size() == 5 && !sqliteCode(e) &&
           (code == QLatin1String("57P01") || code.startsWith(QLatin1String("08")));
}

// A failure of the server told by its SQLSTATE; none for anything else. A failure without a code (a connection
// that cannot be made, a session gone) is told by the connection (Connection::failure, connectFailure).
std::optional<QString> serverFailure(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    if (code.size() != 5 || sqliteCode(e))
        return std::nullopt;
    if (code == QLatin1String("28P01") || code == QLatin1String("28000"))
        return serverRefusedLoginMessage();
    if (code == QLatin1String("57P02") || code == QLatin1String("57P03"))
        return serverShuttingDownMessage();
    if (sessionLostCode(e))
        return serverConnectionLostMessage();
    if (code == QLatin1String("57014"))
        return QStringLiteral("Сервер базы данных не ответил вовремя: последнее действие не выполнено. Повторите "
                              "попытку.");
    if (code == QLatin1String("3D000"))
        return QStringLiteral("На сервере нет такой базы данных.");
    if (code == QLatin1String("42501"))
        return QStringLiteral("Недостаточно прав на сервере базы данных для этого действия: изменения не сохранены.");
    if (code == QLatin1String("25006"))
        return QStringLiteral("База данных открыта только для чтения: изменения не сохранены.");
    if (code == QLatin1String("53100"))
        return QStringLiteral("Нет места для записи в базу данных: изменения не сохранены.");
    if (code.startsWith(QLatin1String("53")))
        return QStringLiteral("Сервер базы данных перегружен: последнее действие не выполнено. Повторите попытку "
                              "позже.");
    return std::nullopt;
}

// The message for a connection that cannot be made, from what the second attempt found.
QString connectFaultMessage(ConnectFault fault)
{
    switch (fault) {
    case ConnectFault::Unreachable:
    case ConnectFault::Refused:
        return serverUnreachableMessage();
    case ConnectFault::ShuttingDown:
        return serverShuttingDownMessage();
    case ConnectFault::Login:
        return serverRefusedLoginMessage();
    case ConnectFault::NoTls:
        return noTlsMessage();
    case ConnectFault::NoDatabase:
        return QStringLiteral("На сервере нет такой базы данных.");
    case ConnectFault::NoRight:
        return QStringLiteral("Нет права подключаться к этой базе данных на сервере. Обратитесь к администратору "
                              "сервера.");
    case ConnectFault::TooMany:
        return QStringLiteral("Сервер базы данных перегружен: к нему подключено слишком много программ. Повторите "
                              "попытку позже.");
    case ConnectFault::Connected:
        return serverConnectionLostMessage();
    case ConnectFault::Unknown:
        break;
    }
    return QStringLiteral("Подключиться к серверу базы данных не удалось. Обратитесь к администратору сервера.");
}

// Opens the driver's connection to a server database; nothing is read from it yet.
Result<void> openServerDb(QSqlDatabase &db, const ServerLocation &where, const QString &password,
                          const ServerLimits &limits)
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
    QStringList options;
    for (const auto &[key, value] : serverOptions(limits))
        options << QString::fromLatin1(key) + QStringLiteral("='") + QString::fromLatin1(value) + QLatin1Char('\'');
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        // The driver gives no code for a connection that cannot be made, only libpq's text in the user's language:
        // a second attempt, step by step, tells why.
        if (const auto server = serverFailure(db.lastError()))
            return Error{*server + QLatin1Char('\n') + where.display()};
        return Error{connectFaultMessage(whyNoConnection(db, where, password, limits)) + QLatin1Char('\n') +
                     where.display()};
    }
    return {};
}

// The version recorded in the database, with the refusals of a file that is not one of ours.
Result<int> readVersion(const ConnectionPtr &conn)
{
    const QString path = conn->path();
    QSqlQuery version(conn->db());
    if (!version.exec(QStringLiteral("SELECT Version FROM EvrimoSchema"))) {
        const QSqlError e = version.lastError();
        if (isBusy(e) || serverFailure(e) || conn->sessionGone())
            return conn->failure(e);
        if (isDamagedFile(e))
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
    const auto lite = sqliteCode(error);
    if (lite && (*lite == kSqliteReadOnly || *lite == kSqlitePerm || *lite == kSqliteAuth))
        return Error{QStringLiteral("База данных открыта только для чтения: изменения не сохранены.") + where};
    if (lite && (*lite == kSqliteFull || *lite == kSqliteIoErr))
        return Error{QStringLiteral("Нет места для записи в базу данных: изменения не сохранены.") + where};
    if (isDamagedFile(error))
        return Error{QStringLiteral("Файл базы данных повреждён или не является базой данных.") + where};
    return Error{QStringLiteral("Ошибка базы данных: ") + error.text().trimmed() + where};
}

Connection::Connection(QString name, QString path, Dialect dialect)
    : m_name(std::move(name)), m_path(std::move(path)), m_dialect(dialect)
{
}

QSqlDatabase Connection::adopt(const QSqlDatabase &db)
{
    // A connection made while a window waits (on a thread of its own) lives on with the program's main thread.
    QCoreApplication *app = QCoreApplication::instance();
    if (db.driver() && app && db.driver()->thread() != app->thread())
        db.driver()->moveToThread(app->thread());
    m_db = db;
    return db;
}

void Connection::abort() const
{
    // A file has nothing to wait for but a lock, which ends by its own time limit.
    libpq::shutdownSocket(m_db);
}

bool Connection::sessionGone() const
{
    if (!m_server)
        return false;
    const QSqlDatabase d = db();
    return !d.isOpen() || libpq::connectionBad(d);
}

Error Connection::failure(const QSqlError &error) const
{
    m_lastErrorCode = error.nativeErrorCode();
    // When the server ended the session (or the network lost it), libpq's connection is bad, or the driver has
    // closed it and what runs on it afterwards fails with no error at all: that is the same lost session.
    const auto coded = serverFailure(error);
    const bool lost = coded ? sessionLostCode(error) : sessionGone();
    Error e =
        !coded && lost ? Error{serverConnectionLostMessage() + QLatin1Char('\n') + m_path} : describe(error, m_path);
    if (!m_server || !lost)
        return e;
    // The server ended this session. A second connection tells why: refused or told that the server is going down,
    // the server itself is stopping; answered, only this session was lost (or no answer at all: the network).
    ServerLimits limits = m_limits;
    limits.connectTimeoutS = 3;
    const ConnectFault why = whyNoConnection(m_db, *m_server, m_password, limits);
    if (why == ConnectFault::ShuttingDown || why == ConnectFault::Refused)
        e = Error{serverShuttingDownMessage() + QLatin1Char('\n') + m_path};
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
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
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
    QSqlDatabase db = conn->adopt(QSqlDatabase::addDatabase(sqliteDriverName(), name));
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
    QSqlDatabase db = conn->adopt(QSqlDatabase::addDatabase(sqliteDriverName(), name));
    db.setDatabaseName(absolute);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open())
        return describe(db.lastError(), absolute);
    return buildSchema(conn, fill);
}

Result<std::shared_ptr<Connection>> Connection::connectServer(const ServerLocation &location, const QString &password,
                                                              const ServerLimits &limits)
{
    const QString name = nextConnectionName();
    std::shared_ptr<Connection> conn(new Connection(name, location.display(), Dialect::PostgreSQL));
    conn->m_server = location;
    conn->m_limits = limits;
    conn->m_limits.requireTls = limits.requireTls || location.requireTls;
    conn->m_password = password;
    QSqlDatabase db = conn->adopt(QSqlDatabase::addDatabase(postgresDriverName(), name));
    if (auto opened = openServerDb(db, location, password, conn->m_limits); !opened)
        return opened.error();
    return conn;
}

Result<std::shared_ptr<Connection>> Connection::openServer(const ServerLocation &location, const QString &password,
                                                           bool requireTls, int statementTimeoutS)
{
    ServerLimits limits;
    limits.requireTls = requireTls;
    limits.statementTimeoutS = statementTimeoutS;
    auto conn = connectServer(location, password, limits);
    if (!conn)
        return conn.error();
    if (auto ok = prepareSchema(conn.value(), schemaSteps()); !ok)
        return ok.error();
    return conn;
}

Result<std::shared_ptr<Connection>> Connection::createOnServer(const ServerLocation &location, const QString &password,
                                                               bool requireTls, const Fill &fill)
{
    ServerLimits limits;
    limits.requireTls = requireTls;
    auto opened = connectServer(location, password, limits);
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
