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
    auto copied = copydb::copyDatabase(args[1], args[2], tools::serverPassword());
    if (!copied) {
        printLine(stderr, QStringLiteral("База данных не скопирована:"));
        printLine(stderr, copied.error().message);
        return 1;
    }
    printLine(stdout, QStringLiteral("База данных скопирована и проверена:"));
    for (const auto &d : copied->digests)
        printLine(
            stdout,
            QStringLiteral("%1: строк %2, SHA-256 %3").arg(d.table).arg(d.rows).arg(QString::fromLatin1(d.sha256)));
    return 0;
}
