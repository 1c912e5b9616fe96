// The program's command line.
#include "CommandLine.h"

#include <QCommandLineParser>

namespace {

// The three options are built twice, once by parseCommandLine and once by commandLineHelp, and
// both pass through describe, so the parser and the help text name the same options.
struct Options {
    QCommandLineOption database{QStringLiteral("database"),
                                QStringLiteral("База данных: файл (по умолчанию BDPsy.mdb в рабочей папке) или сервер "
                                               "PostgreSQL, postgresql://пользователь@сервер[:порт]/база. Пароль "
                                               "сервера задаётся настройкой database/password."),
                                QStringLiteral("ФАЙЛ|АДРЕС")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Показать эту справку.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Показать версию программы.")};
};

void describe(QCommandLineParser &parser, const Options &o)
{
    parser.setApplicationDescription(QStringLiteral("Эвримо — система психологического диагностирования."));
    // A single dash followed by a word, as in "-database x", is read as the long option rather
    // than as a cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(o.database);
    parser.addOption(o.help);
    parser.addOption(o.version);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const Options o;
    describe(parser, o);
    CommandLine line;
    // On the first error only line.error is filled; help and version stay unset, so the caller
    // sees the error before anything else.
    if (!parser.parse(arguments)) {
        line.error = QStringLiteral("Неверные параметры запуска: %1\nСправка: evrimo --help").arg(parser.errorText());
        return line;
    }
    // Any positional argument is refused, and only the first is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        line.error = QStringLiteral("Неверные параметры запуска: лишний параметр «%1».\nСправка: evrimo --help")
                         .arg(parser.positionalArguments().constFirst());
        return line;
    }
    line.help = parser.isSet(o.help);
    line.version = parser.isSet(o.version);
    if (parser.isSet(o.database)) {
        // Trimming makes a value of blanks count as empty, so "--database ' '" is an error rather
        // than an empty path.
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
    QCommandLineParser parser;
    const Options o;
    describe(parser, o);
    // The help text is written out here by hand, so a new option must be added both to Options and
    // describe and to this format string.
    return QStringLiteral("Использование: evrimo [параметры]\n") + parser.applicationDescription() +
           QStringLiteral("\n\nПараметры:\n") +
           QStringLiteral("  --database <%1>  %2\n  -h, --help  %3\n  --version  %4\n")
               .arg(o.database.valueName(), o.database.description(), o.help.description(), o.version.description());
}

QString programVersionLine()
{
    // EVRIMO_VERSION must expand to a string literal for QStringLiteral to accept it.
    return QStringLiteral("Эвримо %1").arg(QStringLiteral(EVRIMO_VERSION));
}
