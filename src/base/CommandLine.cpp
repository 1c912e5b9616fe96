// The program's command line.
#include "CommandLine.h"

#include "ToolCommandLine.h"

#include <QCommandLineParser>

namespace {

// Built anew in both parseCommandLine and commandLineHelp, so the help lists the same options the
// parser accepts.
struct Options {
    QCommandLineOption database{QStringLiteral("database"),
                                QStringLiteral("База данных: файл (по умолчанию BDPsy.mdb в рабочей папке) или сервер "
                                               "PostgreSQL, postgresql://пользователь@сервер[:порт]/база. Пароль "
                                               "сервера задаётся настройкой database/password."),
                                QStringLiteral("ФАЙЛ|АДРЕС")};
    QCommandLineOption userFolder{QStringLiteral("user-folder"),
                                  QStringLiteral("Работать в папке данных пользователя (~/.local/share/evrimo), как "
                                                 "при запуске из меню; иначе рабочая папка — текущая.")};
    QCommandLineOption help = cli::helpOption();
    QCommandLineOption version = cli::versionOption();

    // Has no description and is left out of all(). parseCommandLine adds it to the parser
    // separately, so it is accepted but never shown in the help.
    QCommandLineOption reportStart{QStringLiteral("report-start"), QString()};

    // What the help lists; --report-start is for the package's test alone.
    QList<QCommandLineOption> all() const { return {database, userFolder, help, version}; }
};

const QString kDescription = QStringLiteral("Эвримо — система психологического диагностирования.");

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const Options o;
    // A single dash before a word is read as a long option: "-database x" acts as "--database x".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(o.all());
    parser.addOption(o.reportStart);
    CommandLine line;
    // parse() rather than process(): an unknown option or a missing value is returned in
    // line.error, and nothing is printed or exited here.
    if (!parser.parse(arguments)) {
        line.error = QStringLiteral("Неверные параметры запуска: %1\nСправка: evrimo --help").arg(parser.errorText());
        return line;
    }
    // Any positional argument is refused, and only the first is named: "evrimo a b" reports «a».
    if (!parser.positionalArguments().isEmpty()) {
        line.error = QStringLiteral("Неверные параметры запуска: лишний параметр «%1».\nСправка: evrimo --help")
                         .arg(parser.positionalArguments().constFirst());
        return line;
    }
    // Help and version are only recorded as flags; nothing is printed here.
    line.help = parser.isSet(o.help);
    line.version = parser.isSet(o.version);
    line.userFolder = parser.isSet(o.userFolder);
    line.reportStart = parser.isSet(o.reportStart);
    if (parser.isSet(o.database)) {
        // A value of only blanks trims to empty and is refused, leaving database unset while the
        // flags above are already filled in.
        const QString database = parser.value(o.database).trimmed();
        if (database.isEmpty()) {
            line.error = QStringLiteral("Неверные параметры запуска: после --database укажите файл или адрес базы "
                                        "данных.\nСправка: evrimo --help");
            return line;
        }
        line.database = database;
    }
    return line;
}

QString commandLineHelp()
{
    return cli::helpText(QStringLiteral("evrimo"), kDescription, Options().all());
}

QString programVersionLine()
{
    // EVRIMO_VERSION has to expand to a string literal, since QStringLiteral only accepts a
    // literal.
    return QStringLiteral("Эвримо %1").arg(QStringLiteral(EVRIMO_VERSION));
}
