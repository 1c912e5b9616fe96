// evrimo-copydb FROM TO: copies a whole database between a file and a PostgreSQL server.
#include "CopyDb.h"
#include "ServerPassword.h"
#include "base/ToolCommandLine.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    cli::installQtRussianTranslations(app);
    const QString where = QStringLiteral("Файл базы данных (BDPsy.mdb) или база данных на сервере PostgreSQL "
                                         "(postgresql://пользователь@сервер[:порт]/база).");
    cli::Tool tool(QStringLiteral("evrimo-copydb"),
                   QStringLiteral("Копирует всю базу данных: испытуемых, результаты, каталог тестов, вопросы и анкету. "
                                  "Файл копии не должен существовать, база данных на сервере должна быть пустой. "
                                  "Пароль сервера берётся из переменной окружения PGPASSWORD или настройки "
                                  "database/password."),
                   {}, {{QStringLiteral("ОТКУДА"), where}, {QStringLiteral("КУДА"), where}}, 2, 2);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // parse returns a value when the run ends there, for example on --help or on wrong arguments,
    // and that value becomes the exit code.
    if (const auto done = tool.parse(QCoreApplication::arguments(), out, err))
        return *done;
    const QStringList args = tool.positional();
    // The server password is read even when both sides are files; runCopy only uses it for a side
    // that is a server.
    const copydb::Outcome outcome = copydb::runCopy(args[0], args[1], tools::serverPassword());
    // Both streams are written; one of them is always empty, since runCopy fills out on success
    // and err on failure.
    std::fputs(outcome.out.toUtf8().constData(), stdout);
    std::fputs(outcome.err.toUtf8().constData(), stderr);
    return outcome.exitCode;
}
