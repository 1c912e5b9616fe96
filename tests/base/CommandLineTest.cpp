// The program's command line.
#include "base/CommandLine.h"
#include "TestSupport.h"
#include "base/ToolCommandLine.h"

#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

// Each row is a set of arguments and the fields parseCommandLine should fill, with no error for
// any of them. The rows show "--database" taking its value both as the next argument and after
// "=", the single-dash "-database" taken too, short and long forms for help and version, and
// "--user-folder" combining with a database.
TEST(CommandLine, TakesTheDatabaseHelpAndVersion)
{
    struct Case {
        QStringList args;
        std::optional<QString> database;
        bool help, version;
        // Defaults to false, so most rows give only the first four fields.
        bool userFolder = false;
    } const cases[] = {
        {{}, std::nullopt, false, false},
        {{QStringLiteral("--database"), QStringLiteral("Класс 5А.mdb")}, QStringLiteral("Класс 5А.mdb"), false, false},
        {{QStringLiteral("--database=postgresql://psy@server/evrimo")},
         QStringLiteral("postgresql://psy@server/evrimo"),
         false,
         false},
        {{QStringLiteral("-database"), QStringLiteral("x.mdb")}, QStringLiteral("x.mdb"), false, false},
        {{QStringLiteral("--help")}, std::nullopt, true, false},
        {{QStringLiteral("-h")}, std::nullopt, true, false},
        {{QStringLiteral("--version")}, std::nullopt, false, true},
        {{QStringLiteral("-v")}, std::nullopt, false, true},
        {{QStringLiteral("--user-folder")}, std::nullopt, false, false, true},
        {{QStringLiteral("--user-folder"), QStringLiteral("--database"), QStringLiteral("x.mdb")},
         QStringLiteral("x.mdb"),
         false,
         false,
         true},
    };
    for (const Case &c : cases) {
        // The arguments follow a program name, as the command line hands them over.
        const CommandLine line = parseCommandLine(QStringList{QStringLiteral("evrimo")} + c.args);
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(line.error.isEmpty()) << what << ": " << line.error.toStdString();
        EXPECT_EQ(line.database, c.database) << what;
        EXPECT_EQ(line.help, c.help) << what;
        EXPECT_EQ(line.version, c.version) << what;
        EXPECT_EQ(line.userFolder, c.userFolder) << what;
    }
}

// Four refusals: "--database" with no value, with a value of only spaces, an unknown option, and a
// bare file name given without "--database". Each error opens with the Russian heading, ends by
// pointing to the help, and leaves no database chosen.
TEST(CommandLine, RefusesWhatItCannotTakeInRussian)
{
    const QStringList cases[] = {
        {QStringLiteral("--database")},
        {QStringLiteral("--database"), QStringLiteral("  ")},
        {QStringLiteral("--color")},
        {QStringLiteral("BDPsy.mdb")},
    };
    for (const QStringList &args : cases) {
        const CommandLine line = parseCommandLine(QStringList{QStringLiteral("evrimo")} + args);
        const std::string what = args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(line.error.startsWith(QStringLiteral("Неверные параметры запуска:"))) << what;
        EXPECT_TRUE(line.error.endsWith(QStringLiteral("Справка: evrimo --help"))) << what;
        EXPECT_FALSE(line.database.has_value()) << what;
    }
}

// The help must name every option, the default file, the form of a server address, and the folder
// "--user-folder" refers to.
TEST(CommandLine, HelpNamesEveryOptionInRussian)
{
    const QString help = commandLineHelp();
    for (const char *part : {"Использование: evrimo [параметры]", "--database <ФАЙЛ|АДРЕС>", "BDPsy.mdb",
                             "postgresql://пользователь@сервер[:порт]/база", "database/password", "-h, --help",
                             "-v, --version", "--user-folder", "~/.local/share/evrimo"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
    EXPECT_TRUE(programVersionLine().startsWith(QStringLiteral("Эвримо ")));
}

// The tools' command line: the help in the parser's layout with Russian headings, the version, and the faults.
TEST(ToolCommandLine, HelpVersionAndFaults)
{
    // Builds a fresh tool for each case: one "--force" option and two named arguments. With the
    // two counts set to 2, the cases below accept exactly two arguments and refuse one or three.
    const auto make = [] {
        return cli::Tool(
            QStringLiteral("evrimo-x"), QStringLiteral("Делает одно дело."),
            {QCommandLineOption(QStringLiteral("force"), QStringLiteral("Перезаписать."))},
            {{QStringLiteral("ПАПКА"), QStringLiteral("Откуда.")}, {QStringLiteral("ФАЙЛ"), QStringLiteral("Куда.")}},
            2, 2);
    };
    // Option names are padded to one column, the width of the longest entry, "-v, --version", plus
    // two spaces; the arguments get their own column in the same way.
    const QString help = QStringLiteral("Использование: evrimo-x [параметры] ПАПКА ФАЙЛ\n"
                                        "Делает одно дело.\n"
                                        "\n"
                                        "Параметры:\n"
                                        "  --force        Перезаписать.\n"
                                        "  -h, --help     Показать эту справку.\n"
                                        "  -v, --version  Показать версию программы.\n"
                                        "\n"
                                        "Аргументы:\n"
                                        "  ПАПКА  Откуда.\n"
                                        "  ФАЙЛ   Куда.\n");
    // An empty exit means parse lets the tool go on; 0 follows help or version written to out, and
    // 2 follows a fault written to err.
    struct Case {
        QStringList args;
        std::optional<int> exit;
        QString out, err;
    } const cases[] = {
        {{QStringLiteral("a"), QStringLiteral("b")}, std::nullopt, {}, {}},
        {{QStringLiteral("--force"), QStringLiteral("a"), QStringLiteral("b")}, std::nullopt, {}, {}},
        {{QStringLiteral("--help")}, 0, help, {}},
        {{QStringLiteral("-h"), QStringLiteral("a")}, 0, help, {}},
        {{QStringLiteral("--version")}, 0, cli::versionLine(QStringLiteral("evrimo-x")) + u'\n', {}},
        {{QStringLiteral("a")}, 2, {}, help},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2, {}, help},
        {{QStringLiteral("--color"), QStringLiteral("a"), QStringLiteral("b")},
         2,
         {},
         QStringLiteral("Unknown option 'color'.\nСправка: evrimo-x --help\n")},
    };
    // "-h a" still gives the help with 0, so help is answered before the argument count is
    // checked; a wrong count puts the whole help on err, and an unknown option puts the parser's
    // English message followed by the Russian pointer to the help.
    for (const Case &c : cases) {
        cli::Tool tool = make();
        QString out, err;
        QTextStream o(&out), e(&err);
        const auto exit = tool.parse(QStringList{QStringLiteral("evrimo-x")} + c.args, o, e);
        // QTextStream buffers what it writes, so both streams are flushed before the strings are
        // compared.
        o.flush();
        e.flush();
        const std::string what = c.args.join(u' ').toStdString();
        EXPECT_EQ(exit, c.exit) << what;
        EXPECT_EQ(out, c.out) << what;
        EXPECT_EQ(err, c.err) << what;
    }
}

TEST(ToolCommandLine, VersionLineNamesToolAndProgram)
{
    // The version line is the tool's name, then the program's name in parentheses, then at least
    // two dot-separated numbers.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^evrimo-x \\(Эвримо\\) \\d+\\.\\d+"))
                    .match(cli::versionLine(QStringLiteral("evrimo-x")))
                    .hasMatch())
        << cli::versionLine(QStringLiteral("evrimo-x")).toStdString();
}

// A long description is wrapped beside its name, as the parser does it.
TEST(ToolCommandLine, LongDescriptionsAreWrapped)
{
    const QString text = cli::helpText(
        QStringLiteral("evrimo-x"), QStringLiteral("Кратко."),
        {QCommandLineOption(QStringLiteral("database"),
                            QStringLiteral("База данных: файл или сервер PostgreSQL, который задаётся адресом "
                                           "postgresql://пользователь@сервер/база."),
                            QStringLiteral("ФАЙЛ"))});
    // The continuation line is indented 21 spaces, under the start of the description: 2 +
    // "--database <ФАЙЛ>" (17) + 2.
    EXPECT_TRUE(text.contains(QStringLiteral("  --database <ФАЙЛ>  База данных: файл или сервер PostgreSQL, который "
                                             "задаётся\n"
                                             "                     адресом postgresql://пользователь@сервер/база.\n")))
        << text.toStdString();
    // No line of the help is longer than 79 characters.
    for (const QString &line : text.split(u'\n'))
        EXPECT_LE(line.size(), 79) << line.toStdString();
}
