// evrimo-score: scores answer sheets filled in on paper with the program's own scoring.
#include "../ServerPassword.h"
#include "AnswerSheet.h"
#include "Rescore.h"
#include "ScorerCore.h"
#include "base/ToolCommandLine.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <limits>

namespace {

// So a file full of typing errors does not bury the first ones.
constexpr int kMostFaultsShown = 50;

// The text goes out as UTF-8 bytes through stdio, whatever the console's locale. The Russian
// messages and the result lines both rely on this.
void write(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
}

// Printed for --help, and appended after the message of any argument error of the --rescore
// command.
const QString kUsage = QStringLiteral(
    "Использование: evrimo-score --rescore [--test НОМЕР_ТЕСТА] [--apply] [БАЗА_ДАННЫХ]\n"
    "Пересчитывает сохранённые прохождения тестов (одного теста или всех) по ключам этой версии программы и\n"
    "перечисляет прохождения, значения которых меняются: испытуемый, тест, дата, старые и новые значения.\n"
    "Без --apply ничего не записывается. С --apply изменения записываются одной транзакцией: в прохождения и,\n"
    "для последнего прохождения теста каждым испытуемым, в его строку результатов. Прохождения, которые нельзя\n"
    "пересчитать (код вне пределов, ответы не подходят к тесту, нет строки результатов), перечисляются с причиной\n"
    "и остаются как есть; остальные пересчитываются. БАЗА_ДАННЫХ — файл или\n"
    "postgresql://пользователь@сервер[:порт]/база (пароль — PGPASSWORD); без неё — база из настроек программы.\n");

// evrimo-score --rescore: the stored runs rescored, listed and, with --apply, written.
int rescoreMain(const QStringList &args)
{
    std::optional<int> numTst;
    bool apply = false;
    QString database;
    // Index 0 is the program and index 1 is "--rescore" itself (main checks it), so the options
    // start at 2.
    for (qsizetype a = 2; a < args.size(); ++a) {
        if (args[a] == QLatin1String("--help") || args[a] == QLatin1String("-h")) {
            write(stdout, kUsage);
            return 0;
        }
        if (args[a] == QLatin1String("--apply")) {
            apply = true;
        } else if (args[a] == QLatin1String("--test") && a + 1 < args.size()) {
            bool number = false;
            // Blanks around the number are allowed, so " 3" gives 3. Whether the number names a
            // known test is left to programScorer and rescoreRuns.
            numTst = args[++a].trimmed().toInt(&number);
            if (!number) {
                write(stderr, QStringLiteral("Номер теста «%1» — не целое число.\n").arg(args[a]) + kUsage);
                return 2;
            }
        } else if (database.isEmpty() && !args[a].startsWith(u'-')) {
            database = args[a];
        } else {
            write(stderr, QStringLiteral("Непонятный параметр «%1».\n").arg(args[a]) + kUsage);
            return 2;
        }
    }
    // Without an argument, the database set up in the program's settings is used. It may be a file
    // or a server.
    if (database.isEmpty())
        database = tools::configuredDatabase();
    auto location = store::Location::parse(database);
    if (!location) {
        write(stderr, location.error().message + u'\n');
        return 2;
    }
    // Only a file location is checked before opening. A server location goes straight to
    // openServer with the password from tools::serverPassword().
    if (!location->isServer())
        if (auto there = store::checkGivenDatabaseFile(location->filePath()); !there) {
            write(stderr, there.error().message + u'\n');
            return 1;
        }
    // Exit codes: 2 for arguments or a location that cannot be understood, 1 for failures while
    // running, 0 when all output was flushed.
    auto conn = location->isServer()
                    ? store::Connection::openServer(location->serverLocation(), tools::serverPassword())
                    : store::Connection::openFile(location->filePath());
    if (!conn) {
        write(stderr, conn.error().message + u'\n');
        return 1;
    }
    auto scorer = scorer::programScorer(conn.value(), numTst);
    if (!scorer) {
        write(stderr, scorer.error().message + u'\n');
        return 1;
    }
    auto report = scorer::rescoreRuns(conn.value(), numTst, scorer.value(), apply);
    if (!report) {
        // "Nothing written" holds because rescoreRuns commits its one transaction only after every
        // write has succeeded. Any earlier error leaves the database as it was.
        write(stderr, report.error().message + QStringLiteral("\nНичего не записано.\n"));
        return 1;
    }
    // The changed runs are listed first, then the skipped ones, then the summary. The skipped runs
    // come out in table order, as rescoreRuns sorts them.
    for (const scorer::RunChange &c : std::as_const(report->changes))
        write(stdout, scorer::formatChange(c) + u'\n');
    for (const scorer::SkippedRun &s : std::as_const(report->skipped))
        write(stdout, scorer::formatSkipped(s) + u'\n');
    write(stdout, scorer::formatSummary(*report) + u'\n');
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    cli::installQtRussianTranslations(app);
    // The rescore command has its own argument syntax, so it is dispatched before cli::Tool parses
    // anything.
    if (const QStringList all = QCoreApplication::arguments(); all.size() >= 2 && all[1] == QLatin1String("--rescore"))
        return rescoreMain(all);
    cli::Tool tool(
        QStringLiteral("evrimo-score"),
        QStringLiteral(
            "Оценивает бланки ответов, заполненные на бумаге, ключом программы. Каждая строка файла — "
            "бланк: идентификатор, затем номера выбранных ответов по порядку вопросов, через запятую или "
            "точку с запятой, в кодировке UTF-8. Первая строка может быть заголовком, если её первая "
            "ячейка — «id», «ид» или «Идентификатор»; ячейка заголовка «тест=НОМЕР» указывает, для какого "
            "теста заполнены бланки. Пустые строки пропускаются. Вместо файла можно дать канал "
            "(/dev/stdin). Если хотя бы один бланк содержит ошибку, не оценивается ни один. С --rescore первым "
            "параметром пересчитывает сохранённые прохождения тестов (evrimo-score --rescore --help)."),
        {},
        {{QStringLiteral("НОМЕР_ТЕСТА"), QStringLiteral("Номер теста в каталоге, 1–12.")},
         {QStringLiteral("БАЗА_ДАННЫХ"), QStringLiteral("Файл базы данных с каталогом тестов и вопросами.")},
         {QStringLiteral("БЛАНКИ.csv..."), QStringLiteral("Один или несколько файлов с бланками.")}},
        3, std::numeric_limits<qsizetype>::max());
    QTextStream out(stdout);
    QTextStream err(stderr);
    // A returned value means the Tool has already answered, for help or a bad argument list. That
    // value is the exit code.
    if (const auto done = tool.parse(QCoreApplication::arguments(), out, err))
        return *done;
    // Index 0 stays the program, so the arguments keep their numbers.
    const QStringList args = QStringList{QCoreApplication::arguments().constFirst()} + tool.positional();

    bool number = false;
    // Positional order: args[1] is the test number, args[2] the database file, and args[3] onward
    // the sheet files.
    const int numTst = args[1].trimmed().toInt(&number);
    if (!number) {
        write(stderr, QStringLiteral("Номер теста «%1» — не целое число.\n").arg(args[1]) + tool.help());
        return 2;
    }

    // Unlike --rescore, sheet scoring takes only a database file, never a server location.
    if (auto there = store::checkGivenDatabaseFile(args[2]); !there) {
        write(stderr, there.error().message + u'\n');
        return 1;
    }
    auto conn = store::Connection::openFile(args[2]);
    if (!conn) {
        write(stderr, conn.error().message + u'\n');
        return 1;
    }
    // This fails for a number outside the program's tests, a missing catalogue row, or a row the
    // test screen would refuse. In each case no sheet is read.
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
    // A file that cannot be read adds its fault and the loop goes on, so one run reports the
    // faults of every file at once.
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
        // The rows of a file with faults are kept too. Any fault at all returns before scoring, so
        // they are never printed.
        sheets.append({path, std::move(read.rows)});
    }

    if (!faults.isEmpty()) {
        // With 73 faults, the first 50 lines are printed and then "…и ещё ошибок: 23."
        for (qsizetype i = 0; i < faults.size() && i < kMostFaultsShown; ++i)
            write(stderr, faults[i] + u'\n');
        if (faults.size() > kMostFaultsShown)
            write(stderr, QStringLiteral("…и ещё ошибок: %1.\n").arg(faults.size() - kMostFaultsShown));
        write(stderr, QStringLiteral("Ни один бланк не оценён: исправьте ошибки и запустите снова.\n"));
        return 1;
    }

    // Results are separated by one blank line, with none before the first.
    bool first = true;
    for (const Sheets &s : std::as_const(sheets)) {
        for (const scorer::SheetRow &row : s.rows) {
            if (!first)
                write(stdout, QStringLiteral("\n"));
            first = false;
            // scoreSheet fills a copy of the loaded test's arrays. Each sheet therefore starts
            // from the same state, and no answers carry over from the sheet before.
            write(stdout, scorer::formatSheetResult(row.id, scorer::scoreSheet(*test, row.answers)));
        }
    }
    // A failed flush of stdout makes the exit code 1, even though every sheet was scored.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
