// evrimo-builddb CONTENT_DIR OUTPUT.mdb|postgresql://USER@HOST[:PORT]/DATABASE: builds a new database from a
// content folder.
#include "BuildDb.h"
#include "ServerPassword.h"
#include "base/ToolCommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

void printLine(FILE *to, const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), to);
}

// A long list of faults is cut here: the first ones show what to mend.
constexpr qsizetype kMaxFaultsShown = 100;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    cli::installQtRussianTranslations(app);
    cli::Tool tool(
        QStringLiteral("evrimo-builddb"),
        QStringLiteral("Создаёт новую базу данных из каталога тестов, вопросов и анкеты (формат описан в "
                       "content/README.md): новый файл или пустую базу данных на сервере PostgreSQL (пароль "
                       "берётся из переменной окружения PGPASSWORD или настройки database/password). "
                       "Существующий файл и базу данных, в которой уже есть таблицы, программа не "
                       "перезаписывает."),
        {},
        {{QStringLiteral("ПАПКА_С_СОДЕРЖИМЫМ"), QStringLiteral("Папка с catalogue.csv, questions/ и ank.csv.")},
         {QStringLiteral("БАЗА"),
          QStringLiteral("Новый файл базы данных (BDPsy.mdb) или пустая база данных на сервере, "
                         "postgresql://пользователь@сервер[:порт]/база.")}},
        2, 2);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const auto done = tool.parse(QCoreApplication::arguments(), out, err))
        return *done;
    const QStringList args = tool.positional();
    // A server address is checked before anything else, so that a refused one (a password written into it) is never
    // taken for a file name and shown.
    const auto location = store::Location::parse(args[1]);
    const bool server = location.ok() && location.value().isServer();
    const QString output = server ? args[1] : QFileInfo(args[1]).absoluteFilePath();
    const QStringList faults = location.ok() ? content::buildDatabase(args[0], output, tools::serverPassword())
                                             : QStringList{location.error().message};
    if (!faults.isEmpty()) {
        printLine(stderr, QStringLiteral("База данных не создана:"));
        for (qsizetype i = 0; i < faults.size() && i < kMaxFaultsShown; ++i)
            printLine(stderr, faults[i]);
        if (faults.size() > kMaxFaultsShown)
            printLine(stderr, QStringLiteral("… и ещё ошибок: %1").arg(faults.size() - kMaxFaultsShown));
        return 1;
    }
    printLine(stdout, QStringLiteral("База данных создана: %1").arg(server ? location.value().display() : output));
    return 0;
}
