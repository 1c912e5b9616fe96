// The command line of evrimo-export.
#include "ExportTool.h"
#include "ServerPassword.h"

#include "base/ToolCommandLine.h"
#include "export/ExportFile.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <limits>
#include <optional>

namespace {

// Printed after the generated help text, so the exit codes listed here must stay in step with the
// kExport constants in ExportTool.h and with the CSV file names that exporting::targetFiles
// produces.
const QString kHelpEnd = QStringLiteral(
    "\nКоды завершения: 0 - файлы записаны; 1 - базу данных не удалось прочитать или файл записать;\n"
    "2 - неверная командная строка; 3 - файл уже существует (перезапись - с --force).\n"
    "В формате csv пишется по файлу на лист: ИМЯ-subjects.csv (испытуемые) и ИМЯ-questionnaire.csv (анкета).\n");

// Tries the day-first form and then the ISO form, returning the first that gives a valid date; any
// other text, including an empty one, yields nullopt, which the caller turns into a usage error.
std::optional<QDate> parseDate(const QString &text)
{
    for (const QString &format : {QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

} // namespace

// Every command-line problem returns through usage before the database is opened or a file is
// checked, so exit code 2 never comes with a partial export.
int exportMain(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QString description =
        QStringLiteral("Выгружает испытуемых с их результатами и анкету в книгу Excel (.xlsx) или в файлы CSV "
                       "для статистических программ (Excel, LibreOffice, SPSS, R, jamovi).");
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("База данных: файл или сервер PostgreSQL, "
                                                     "postgresql://пользователь@сервер[:порт]/база; по умолчанию та, "
                                                     "что названа в настройке программы database/location, иначе "
                                                     "BDPsy.mdb в текущей папке (пароль сервера из PGPASSWORD или "
                                                     "настройки database/password)."),
                                      QStringLiteral("файл|адрес"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("Формат: xlsx или csv."),
                                    QStringLiteral("формат"));
    const QCommandLineOption csvComma(
        QStringLiteral("csv-comma"),
        QStringLiteral("CSV с запятой между полями, десятичной точкой и датами ГГГГ-ММ-ДД (для R, SPSS);\n"
                       "без него - точка с запятой, десятичная запятая и даты ДД.ММ.ГГГГ (для русского Excel)."));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("Только зарегистрированные с этой даты (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)."),
                                  QStringLiteral("дата"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Только зарегистрированные по эту дату."),
                                QStringLiteral("дата"));
    const QCommandLineOption codes(QStringLiteral("codes"),
                                   QStringLiteral("Только испытуемые с этими кодами (KoD), через запятую: 1,2,5."),
                                   QStringLiteral("коды"));
    const QCommandLineOption tests(QStringLiteral("tests"),
                                   QStringLiteral("Только результаты этих тестов (номера 1-12), через запятую."),
                                   QStringLiteral("номера"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Перезаписать существующие файлы."));
    const QCommandLineOption help = cli::helpOption();
    const QCommandLineOption version = cli::versionOption();
    const QList<QCommandLineOption> options{database, format, csvComma, from, to, codes, tests, force, help, version};
    parser.addOptions(options);
    const cli::Argument file{QStringLiteral("ФАЙЛ"),
                             QStringLiteral("Книга Excel или имя для файлов CSV (например, итоги.csv).")};
    // Prints the message and a pointer to --help on err, and gives kExportUsage, so each
    // validation step can simply return usage(...).
    const auto usage = [&err](const QString &message) {
        err << message << Qt::endl << QStringLiteral("Справка: evrimo-export --help") << Qt::endl;
        return kExportUsage;
    };
    // Parsing fails on unknown options or options missing their value; the parser's own text
    // describes which.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    // Help and version are handled before the positional check, so they work without an output
    // file.
    if (parser.isSet(help)) {
        out << cli::helpText(QStringLiteral("evrimo-export"), description, options, {file}) << kHelpEnd;
        return kExportOk;
    }
    if (parser.isSet(version)) {
        out << cli::versionLine(QStringLiteral("evrimo-export")) << Qt::endl;
        return kExportOk;
    }
    // Zero or several output names are refused alike.
    if (parser.positionalArguments().size() != 1)
        return usage(QStringLiteral("Укажите один выходной файл."));

    exporting::ExportRequest request;
    // The password is read whether the database is a file or a server address; the request carries
    // it either way.
    request.databasePath = parser.isSet(database) ? parser.value(database) : tools::configuredDatabase();
    request.password = tools::serverPassword();
    request.target = parser.positionalArguments().constFirst();
    // Without --format the value is empty and falls to the else branch, where isSet tells a
    // missing format from an unknown one; the comparison is case-sensitive, so "XLSX" is refused.
    const QString formatName = parser.value(format);
    if (formatName == QLatin1String("xlsx"))
        request.format = exporting::Format::Xlsx;
    else if (formatName == QLatin1String("csv"))
        request.format = exporting::Format::Csv;
    else
        return usage(parser.isSet(format) ? QStringLiteral("Неизвестный формат: ") + formatName
                                          : QStringLiteral("Укажите формат: --format xlsx или --format csv."));
    if (parser.isSet(csvComma) && request.format != exporting::Format::Csv)
        return usage(QStringLiteral("--csv-comma относится только к формату csv."));
    // Without --csv-comma the Russian separators, decimal comma and day-first dates are used; the
    // flag itself was refused above for any format but csv.
    request.csv.russian = !parser.isSet(csvComma);
    request.ifExists = parser.isSet(force) ? exporting::IfExists::Replace : exporting::IfExists::Refuse;
    // Pointers to the two options let one loop parse both and report the bad text; comparing the
    // pointer with &from chooses which bound the date fills. Nothing here checks that --from comes
    // before --to.
    for (const auto *option : {&from, &to}) {
        if (!parser.isSet(*option))
            continue;
        const auto date = parseDate(parser.value(*option));
        if (!date)
            return usage(QStringLiteral("Неверная дата: ") + parser.value(*option) +
                         QStringLiteral(" (нужно ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)."));
        (option == &from ? request.selection.subjects.from : request.selection.subjects.to) = *date;
    }
    if (parser.isSet(codes)) {
        // Codes must lie between 1 and the largest qint32; a malformed list or an out-of-range
        // number makes the whole list fail.
        const auto list = exporting::parseNumberList(parser.value(codes), 1, std::numeric_limits<qint32>::max());
        if (!list)
            return usage(QStringLiteral("Неверный список кодов: ") + parser.value(codes));
        for (int kod : *list)
            request.selection.subjects.codes << kod;
    }
    if (parser.isSet(tests)) {
        const auto list = exporting::parseNumberList(parser.value(tests), 1, kTestCount);
        if (!list)
            return usage(QStringLiteral("Неверный список тестов: ") + parser.value(tests) +
                         QStringLiteral(" (номера от 1 до %1).").arg(kTestCount));
        // Numbers in range for which testOfNumber gives nothing are dropped without a message.
        for (int numTst : *list)
            if (const auto test = testOfNumber(numTst))
                request.selection.tests << *test;
    }

    // With Refuse, every file the request would write is checked before any is written, so a CSV
    // export taken in one of its two files writes neither. QFileInfo::exists follows symbolic
    // links, so a dangling link is caught by isSymLink.
    if (request.ifExists == exporting::IfExists::Refuse)
        for (const QString &file : exporting::targetFiles(request))
            if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
                err << exporting::takenMessage(file) << QStringLiteral(" (перезапись - с --force).") << Qt::endl;
                return kExportFileTaken;
            }
    QStringList notices;
    // Notices are reported on err only when the export succeeds; on failure only the error's
    // message is shown.
    auto written = exporting::exportToFile(request, {}, &notices);
    if (!written) {
        err << QStringLiteral("Экспорт не выполнен: ") << written.error().message << Qt::endl;
        return kExportFailed;
    }
    for (const QString &notice : notices)
        err << notice << Qt::endl;
    // Each path actually written goes to out, one per line, after all notices.
    for (const QString &file : written.value())
        out << QStringLiteral("Записан файл: ") << file << Qt::endl;
    return kExportOk;
}
