// evrimo-copydb FROM TO: copies a whole database between a file and a PostgreSQL server.
#include "CopyDb.h"
#include "ServerPassword.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void printLine(FILE *to, const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), to);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        printLine(stderr, QStringLiteral("Использование: evrimo-copydb ОТКУДА КУДА\n"
                                         "ОТКУДА и КУДА — файл базы данных (BDPsy.mdb) или база данных на сервере "
                                         "PostgreSQL (postgresql://пользователь@сервер[:порт]/база).\n"
                                         "Копирует всю базу данных: испытуемых, результаты, каталог тестов, вопросы и "
                                         "анкету. Файл копии не должен существовать, база данных на сервере должна "
                                         "быть пустой. Пароль сервера берётся из переменной окружения PGPASSWORD или "
                                         "настройки database/password."));
        return 2;
    }
    const copydb::Outcome outcome = copydb::runCopy(args[1], args[2], tools::serverPassword());
    std::fputs(outcome.out.toUtf8().constData(), stdout);
    std::fputs(outcome.err.toUtf8().constData(), stderr);
    return outcome.exitCode;
}
