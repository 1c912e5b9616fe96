// The command line of evrimo-serve.
#include "ServeTool.h"
#include "ServerPassword.h"

#include "base/ToolCommandLine.h"
#include "session/ClassSession.h"
#include "store/Location.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSet>
#include <QTimer>

#include <csignal>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <thread>

namespace {

// Set only by askToStop and read by the 200 ms timer in serveMain; a volatile std::sig_atomic_t is
// the kind of object a signal handler may write.
volatile std::sig_atomic_t g_stop = 0;

// Installed for SIGINT and SIGTERM. It only raises the flag, since a handler may not safely touch
// Qt; the timer in serveMain turns the flag into QCoreApplication::quit on the event loop's
// thread.
void askToStop(int)
{
    g_stop = 1;
}

// Printed after cli::helpText for --help. The exit codes it lists, 0, 1 and 2, are kServeOk,
// kServeFailed and kServeUsage, so the text must change with them.
const QString kHelpEnd = QStringLiteral(
    "\nУченики открывают показанный адрес в браузере и вводят код: личный (--codes, коды печатаются по одному на\n"
    "испытуемого) или общий код сеанса (--self-register, ученик регистрируется сам). Каждый ответ сразу\n"
    "записывается в базу данных; законченный тест сохраняется так же, как в программе. С --questionnaire\n"
    "ученики с кодом сеанса заполняют анонимную анкету; ответы каждого добавляются к итогам один раз.\n"
    "Строка end на стандартном вводе завершает сеанс: коды перестают действовать сразу, а страницы учеников\n"
    "сообщают об этом; сеанс завершается и сам, когда выходит его время (--minutes).\n"
    "Ctrl+C останавливает сервер. С --state сеанс продолжается после нового запуска с тем же файлом: коды\n"
    "и начатые тесты сохраняются; без него коды перестают действовать.\n"
    "Без --cert и --key страница открывается по HTTP: так можно работать только в отдельной сети класса\n"
    "(см. CLASSROOM.md).\n"
    "Коды завершения: 0 - сервер остановлен; 1 - не удалось открыть базу данных, тесты или адрес;\n"
    "2 - неверная командная строка.\n");

// "1,4,2" as whole numbers from `least` to `most`, in the order given; null when it is not such a list.
std::optional<QVector<int>> numberList(const QString &text, qint64 least, qint64 most)
{
    QVector<int> numbers;
    // Splitting never gives an empty list, so empty text becomes one empty part. That part fails
    // toLongLong, so empty text or "1,,2" is refused. Spaces around parts are allowed, and
    // duplicates are kept.
    for (const QString &part : text.split(u',')) {
        bool ok = false;
        const qint64 n = part.trimmed().toLongLong(&ok);
        // The range is checked on the 64-bit value before narrowing, so a number too large for int
        // is refused rather than wrapped, provided `most` fits in int.
        if (!ok || n < least || n > most)
            return std::nullopt;
        // For example, "1, 4,2" with least 1 and most 12 gives {1, 4, 2}, while "13" gives null.
        numbers << static_cast<int>(n);
    }
    return numbers;
}

QString fullName(const QString &famil, const QString &imya, const QString &otchest)
{
    // Only the outer blanks are trimmed. A missing surname or patronymic leaves no extra blank,
    // but a missing first name leaves two blanks between the other parts.
    return QString(famil + u' ' + imya + u' ' + otchest).trimmed();
}

} // namespace

// Returns kServeUsage for any fault in the command line, and kServeFailed when the database
// location or the session start fails. It returns kServeOk after --help or --version, or once the
// event loop started at the end has quit.
int serveMain(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QString description =
        QStringLiteral("Проводит тестирование класса: ученики отвечают на вопросы выбранных тестов в браузере на "
                       "своих устройствах, а результаты записываются в базу данных программы.");
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("База данных: файл или сервер PostgreSQL, "
                                                     "postgresql://пользователь@сервер[:порт]/база; по умолчанию та, "
                                                     "что названа в настройке программы database/location, иначе "
                                                     "BDPsy.mdb в текущей папке (пароль сервера из PGPASSWORD или "
                                                     "настройки database/password)."),
                                      QStringLiteral("файл|адрес"));
    const QCommandLineOption tests(QStringLiteral("tests"),
                                   QStringLiteral("Тесты (номера 1-12) через запятую, в том порядке, в каком их "
                                                  "проходят."),
                                   QStringLiteral("номера"));
    const QCommandLineOption codes(QStringLiteral("codes"),
                                   QStringLiteral("Коды испытуемых (KoD) через запятую: каждому печатается личный "
                                                  "код входа."),
                                   QStringLiteral("коды"));
    const QCommandLineOption selfRegister(
        QStringLiteral("self-register"),
        QStringLiteral("Один код сеанса для всех: ученик сам вводит фамилию, имя, отчество и другие данные."));
    const QCommandLineOption questionnaire(
        QStringLiteral("questionnaire"),
        QStringLiteral(
            "Анонимная анкета вместо тестов: один код сеанса для всех, ответы добавляются к итогам анкеты."));
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("Название группы (класса)."),
                                   QStringLiteral("текст"));
    const QCommandLineOption showResult(QStringLiteral("show-result"),
                                        QStringLiteral("Показывать ученику краткий результат теста."));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Адрес, на котором ждать учеников; по умолчанию 0.0.0.0 (все "
                                                   "сетевые адреса компьютера)."),
                                    QStringLiteral("адрес"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Порт; по умолчанию 8080, 0 - любой свободный."),
                                  QStringLiteral("порт"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("Сертификат HTTPS (PEM)."),
                                  QStringLiteral("файл"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Закрытый ключ сертификата (PEM)."),
                                 QStringLiteral("файл"));
    const QCommandLineOption minutes(QStringLiteral("minutes"),
                                     QStringLiteral("Сколько минут действуют коды; по умолчанию 120."),
                                     QStringLiteral("минуты"));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("Файл, в котором сеанс хранится между запусками сервера."),
                                   QStringLiteral("файл"));
    const QCommandLineOption help = cli::helpOption();
    const QCommandLineOption version = cli::versionOption();
    // One list both registers the options and feeds the help text, so a new option must be added
    // here to be parsed and listed.
    const QList<QCommandLineOption> options{database, tests,      codes,  selfRegister, questionnaire,
                                            group,    showResult, listen, port,         cert,
                                            key,      minutes,    state,  help,         version};
    parser.addOptions(options);
    // Prints the message and a hint to the error stream. It returns kServeUsage, so each check
    // below can simply return usage(...).
    const auto usage = [&err](const QString &message) {
        err << message << Qt::endl << QStringLiteral("Справка: evrimo-serve --help") << Qt::endl;
        return kServeUsage;
    };
    // parse is used, not process, so an unknown or incomplete option comes back as errorText and
    // exit code 2 instead of ending the process.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    // Help is checked before version, so a line with both prints the help.
    if (parser.isSet(help)) {
        out << cli::helpText(QStringLiteral("evrimo-serve"), description, options) << kHelpEnd;
        return kServeOk;
    }
    if (parser.isSet(version)) {
        out << cli::versionLine(QStringLiteral("evrimo-serve")) << Qt::endl;
        return kServeOk;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("Лишние аргументы: ") + parser.positionalArguments().join(u' '));

    session::SessionOptions opts;
    // Counting the set flags enforces exactly one mode: none, or two such as --codes with
    // --self-register, both give the usage error.
    if (int(parser.isSet(codes)) + int(parser.isSet(selfRegister)) + int(parser.isSet(questionnaire)) != 1)
        return usage(QStringLiteral("Укажите одно из трёх: --codes, --self-register или --questionnaire."));
    if (!parser.isSet(questionnaire)) {
        const auto testList = numberList(parser.value(tests), 1, kTestCount);
        // For an unset option the value is empty, which numberList refuses. The isSet test still
        // states plainly that --tests is required here.
        if (!parser.isSet(tests) || !testList)
            return usage(QStringLiteral("Укажите тесты: --tests с номерами от 1 до %1 через запятую.").arg(kTestCount));
        // Tests are added in the order given, repeats included; the help text calls this the order
        // in which they are taken.
        for (int n : *testList)
            opts.tests << *testOfNumber(n);
    } else if (parser.isSet(tests)) {
        return usage(QStringLiteral("Анкета проводится отдельно от тестов: --tests с --questionnaire не указывается."));
    }
    if (parser.isSet(questionnaire)) {
        opts.mode = session::JoinMode::Questionnaire;
    } else if (parser.isSet(codes)) {
        // Subject codes must be from 1 to the largest 32-bit signed value, so 0 and negatives are
        // refused.
        const auto kods = numberList(parser.value(codes), 1, std::numeric_limits<qint32>::max());
        if (!kods)
            return usage(QStringLiteral("Неверный список кодов: ") + parser.value(codes));
        opts.mode = session::JoinMode::PersonalCodes;
        opts.subjects = *kods;
    } else {
        opts.mode = session::JoinMode::SessionCode;
    }
    // Without --group the label is an empty string, and the group line is then not printed below.
    opts.groupLabel = parser.value(group);
    opts.showResult = parser.isSet(showResult);
    // Without --listen the address stays as SessionOptions sets it.
    if (parser.isSet(listen))
        opts.listenAddress = parser.value(listen);
    // One whole number of an option, from `least` to `most`.
    const auto oneNumber = [&parser](const QCommandLineOption &option, qint64 least, qint64 most) {
        // Reusing numberList and demanding a single element refuses lists, so "--port 80,81" is an
        // error while "--port 8080" gives 8080.
        const auto n = numberList(parser.value(option), least, most);
        return n && n->size() == 1 ? std::optional<int>(n->constFirst()) : std::nullopt;
    };
    if (parser.isSet(port)) {
        // 0 is allowed, meaning any free port, as the option's help says; the cast below cannot
        // overflow because the range ends at 65535.
        const auto p = oneNumber(port, 0, 65535);
        if (!p)
            return usage(QStringLiteral("Неверный порт: ") + parser.value(port));
        opts.port = static_cast<quint16>(*p);
    }
    if (parser.isSet(minutes)) {
        // From 1 minute up to 1440, one day.
        const auto m = oneNumber(minutes, 1, 24LL * 60);
        if (!m)
            return usage(QStringLiteral("Неверное число минут: ") + parser.value(minutes));
        opts.minutes = *m;
    }
    // Either both files or neither. When both are absent, the empty values below leave the session
    // on HTTP, as the help text warns.
    if (parser.isSet(cert) != parser.isSet(key))
        return usage(QStringLiteral("Для HTTPS укажите и --cert, и --key."));
    opts.certificateFile = parser.value(cert);
    opts.keyFile = parser.value(key);
    opts.stateFile = parser.value(state);

    const QString where = parser.isSet(database) ? parser.value(database) : tools::configuredDatabase();
    // Read in every case, but only the server branch of the connection lambda uses it.
    const QString password = tools::serverPassword();
    auto location = store::Location::parse(where);
    if (!location) {
        err << location.error().message << Qt::endl;
        return kServeFailed;
    }
    // A file location is checked before the session starts, so a bad path exits with code 1 and
    // its own message.
    if (!location->isServer())
        if (auto given = store::checkGivenDatabaseFile(where); !given) {
            err << given.error().message << Qt::endl;
            return kServeFailed;
        }
    const store::Location at = location.value();
    // The lambda captures the location, the text and the password by value. The session opens its
    // connections through it: a server with the TLS demand written in the address, or else the
    // file as given.
    session::ClassSession classSession([at, where, password]() -> store::Result<store::ConnectionPtr> {
        if (at.isServer())
            return store::Connection::openServer(at.serverLocation(), password, at.serverLocation().requireTls);
        return store::Connection::openFile(where);
    });
    // A refused start, for example an unusable address or tests that cannot be loaded, ends with
    // kServeFailed and the session's message.
    if (auto started = classSession.start(opts); !started) {
        err << QStringLiteral("Сеанс не начат: ") << started.error().message << Qt::endl;
        return kServeFailed;
    }

    out << QStringLiteral("Адрес: ") << classSession.address() << Qt::endl;
    out << QStringLiteral("Коды действуют до ")
        << classSession.endsAt().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) << Qt::endl;
    if (!classSession.options().groupLabel.isEmpty())
        out << QStringLiteral("Группа: ") << classSession.options().groupLabel << Qt::endl;
    // The shared code is printed in self-register and questionnaire modes; in personal-codes mode
    // each subject's slip is printed instead.
    if (classSession.options().mode != session::JoinMode::PersonalCodes)
        out << QStringLiteral("Код сеанса: ") << classSession.sessionCode() << Qt::endl;
    for (const session::Slip &slip : classSession.slips())
        out << QStringLiteral("Код испытуемого %1 (%2): ")
                   .arg(slip.KoD)
                   .arg(fullName(slip.Famil, slip.Imya, slip.Otchest))
            << slip.code << Qt::endl;

    // participantsChanged can fire many times for one participant, so KoD values already reported
    // are remembered and each finisher is printed once. The lambda holds references to locals that
    // live until exec returns.
    QSet<qint32> finished;
    QObject::connect(&classSession, &session::ClassSession::participantsChanged, QCoreApplication::instance(),
                     [&classSession, &finished, &out] {
                         for (const session::Participant &p : classSession.participants())
                             if (p.state == session::Participant::State::Finished && !finished.contains(p.KoD)) {
                                 finished.insert(p.KoD);
                                 out << QStringLiteral("Закончил(а) все тесты: ")
                                     << fullName(p.Famil, p.Imya, p.Otchest) << Qt::endl;
                             }
                     });

    // A line "end" on standard input ends the session for good: the codes and cookies stop at once, and the pages
    // say so. The reading thread is left to the end of the process, which it does not hold up.
    std::thread([&classSession] {
        std::string line;
        while (std::getline(std::cin, line))
            if (QString::fromStdString(line).trimmed() == QLatin1String("end")) {
                // The call is queued to the application object, so classSession.end() runs on the
                // event loop's thread, not the reading thread. The thread stops after the first
                // "end"; end of input stops it without ending the session.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [&classSession] { classSession.end(); }, Qt::QueuedConnection);
                return;
            }
    }).detach();
    std::signal(SIGINT, askToStop);
    std::signal(SIGTERM, askToStop);
    // Polls every 200 ms. A stop request wins and quits the loop. Otherwise, once the session
    // stops running, whether through "end" or its minutes running out, one notice is printed, and
    // `told` keeps it from repeating.
    QTimer watch;
    bool told = false;
    QObject::connect(&watch, &QTimer::timeout, QCoreApplication::instance(), [&classSession, &out, &told] {
        if (g_stop) {
            out << QStringLiteral("Сервер остановлен.") << Qt::endl;
            QCoreApplication::quit();
        } else if (!classSession.running() && !told) {
            told = true;
            out << QStringLiteral("Сеанс завершён: коды больше не действуют. Ctrl+C останавливает сервер.") << Qt::endl;
        }
    });
    watch.start(200);
    // Whatever exec returns, a stop counts as a normal end, so the function returns kServeOk.
    QCoreApplication::exec();
    return kServeOk;
}
