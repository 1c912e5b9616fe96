// The program's command line.
#include "shell/CommandLine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(CommandLine, TakesTheDatabaseHelpAndVersion)
{
    struct Case {
        QStringList args;
        std::optional<QString> database;
        bool help, version;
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
    };
    for (const Case &c : cases) {
        // The list passed in starts with the program name, as argv does, so only what follows it
        // is parsed as options.
        const CommandLine line = parseCommandLine(QStringList{QStringLiteral("evrimo")} + c.args);
        // Joins the arguments with spaces to label any failure; the first case, with no arguments,
        // gets an empty label.
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        // An empty error means the arguments were accepted; each case must pass this before its
        // fields are compared.
        EXPECT_TRUE(line.error.isEmpty()) << what << ": " << line.error.toStdString();
        // Both the spaced form and the "=" form yield the same text, and a single leading dash is
        // taken like two, so "-database x.mdb" still gives "x.mdb".
        EXPECT_EQ(line.database, c.database) << what;
        EXPECT_EQ(line.help, c.help) << what;
        EXPECT_EQ(line.version, c.version) << what;
    }
}

// Refused here are a missing value, a blank value, an unknown option and a bare file name given
// without --database.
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
        // A refusal's message is framed by a fixed Russian heading and ends by pointing to the
        // help command, whatever the cause.
        EXPECT_TRUE(line.error.startsWith(QStringLiteral("Неверные параметры запуска:"))) << what;
        EXPECT_TRUE(line.error.endsWith(QStringLiteral("Справка: evrimo --help"))) << what;
        // A refusal never leaves a database set, even when a value was typed.
        EXPECT_FALSE(line.database.has_value()) << what;
    }
}

TEST(CommandLine, HelpNamesEveryOptionInRussian)
{
    // The help must name the usage line, the database option, the default file name, the server
    // address form, where the password goes, and both flags.
    const QString help = commandLineHelp();
    for (const char *part :
         {"Использование: evrimo [параметры]", "--database <ФАЙЛ|АДРЕС>", "BDPsy.mdb",
          "postgresql://пользователь@сервер[:порт]/база", "database/password", "--help", "--version"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
    // The version line begins with the Russian program name and a space.
    EXPECT_TRUE(programVersionLine().startsWith(QStringLiteral("Эвримо ")));
}
