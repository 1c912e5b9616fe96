// evrimo-score: scores answer sheets filled in on paper with the program's own scoring.
#include "AnswerSheet.h"
#include "ScorerCore.h"
#include "shell/ToolCommandLine.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <limits>

namespace {

// So a file full of typing errors does not bury the first ones.
constexpr int kMostFaultsShown = 50;

void write(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    cli::installQtRussianTranslations(app);
    cli::Tool tool(
        QStringLiteral("evrimo-score"),
        QStringLiteral("Оценивает бланки ответов, заполненные на бумаге, ключом программы. Каждая строка файла — "
                       "бланк: идентификатор, затем номера выбранных ответов по порядку вопросов, через запятую или "
                       "точку с запятой, в кодировке UTF-8. Первая строка может быть заголовком, если её первая "
                       "ячейка — «id», «ид» или «Идентификатор»; ячейка заголовка «тест=НОМЕР» указывает, для какого "
                       "теста заполнены бланки. Пустые строки пропускаются. Вместо файла можно дать канал "
                       "(/dev/stdin). Если хотя бы один бланк содержит ошибку, не оценивается ни один."),
        {},
        {{QStringLiteral("НОМЕР_ТЕСТА"), QStringLiteral("Номер теста в каталоге, 1–12.")},
         {QStringLiteral("БАЗА_ДАННЫХ"), QStringLiteral("Файл базы данных с каталогом тестов и вопросами.")},
         {QStringLiteral("БЛАНКИ.csv..."), QStringLiteral("Один или несколько файлов с бланками.")}},
        3, std::numeric_limits<qsizetype>::max());
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const auto done = tool.parse(QCoreApplication::arguments(), out, err))
        return *done;
    // Index 0 stays the program, so the arguments keep their numbers.
    const QStringList args = QStringList{QCoreApplication::arguments().constFirst()} + tool.positional();

    bool number = false;
    const int numTst = args[1].trimmed().toInt(&number);
    if (!number) {
        write(stderr, QStringLiteral("Номер теста «%1» — не целое число.\n").arg(args[1]) + tool.help());
        return 2;
    }

    if (auto there = store::checkGivenDatabaseFile(args[2]); !there) {
        write(stderr, there.error().message + u'\n');
        return 1;
    }
    auto conn = store::Connection::openFile(args[2]);
    if (!conn) {
        write(stderr, conn.error().message + u'\n');
        return 1;
    }
    auto test = scorer::loadScorableTest(conn.value(), numTst);
    if (!test) {
        write(stderr, test.error().message + u'\n');
        return 1;
    }

    // Every file is read and checked before anything is printed: a run either scores all sheets or none.
    struct Sheets {
        QString file;
        QVector<scorer::SheetRow> rows;
    };
    QVector<Sheets> sheets;
    QStringList faults;
    for (qsizetype a = 3; a < args.size(); ++a) {
        const QString &path = args[a];
        auto bytes = scorer::readSheetFile(path);
        if (!bytes) {
            faults.append(bytes.error().message);
            continue;
        }
        scorer::SheetRead read = scorer::readAnswerSheet(*bytes, test->form());
        for (const scorer::SheetFault &f : std::as_const(read.faults))
            faults.append(scorer::describeFault(path, f));
        sheets.append({path, std::move(read.rows)});
    }

    if (!faults.isEmpty()) {
        for (qsizetype i = 0; i < faults.size() && i < kMostFaultsShown; ++i)
            write(stderr, faults[i] + u'\n');
        if (faults.size() > kMostFaultsShown)
            write(stderr, QStringLiteral("…и ещё ошибок: %1.\n").arg(faults.size() - kMostFaultsShown));
        write(stderr, QStringLiteral("Ни один бланк не оценён: исправьте ошибки и запустите снова.\n"));
        return 1;
    }

    bool first = true;
    for (const Sheets &s : std::as_const(sheets)) {
        for (const scorer::SheetRow &row : s.rows) {
            if (!first)
                write(stdout, QStringLiteral("\n"));
            first = false;
            write(stdout, scorer::formatSheetResult(row.id, scorer::scoreSheet(*test, row.answers)));
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
