// The batch form of the printed portrait: one PDF file per stored subject, read from the database only.
#include "PrintPortraits.h"

#include "base/ToolCommandLine.h"
#include "portrait/History.h"
#include "portrait/PortraitPrinter.h"
#include "portrait/PortraitRender.h"
#include "portrait/PrintedPortrait.h"
#include "store/Runs.h"
#include "store/Scores.h"
#include "store/Store.h"
#include "store/Subjects.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// KoD is 0 when the stored code could not be read; unusable then holds the reason, and the names
// are still kept.
struct Subject {
    qint32 KoD = 0;
    QString Famil, Imya, Otchest;
    QString unusable; // why the stored code cannot stand for this subject; empty when it can
};

store::Result<std::vector<Subject>> allSubjects(const store::ConnectionPtr &conn)
{
    auto rs = store::personRows(conn);
    if (!rs)
        return rs.error();
    std::vector<Subject> subjects;
    // Every row is kept, even one with an unreadable code, so that subject can later be reported
    // by name instead of vanishing.
    for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
        const auto kod = store::readKod(r.field(QStringLiteral("KoD")));
        subjects.push_back({kod ? kod.value() : 0, r.field(QStringLiteral("Famil")).toString(),
                            r.field(QStringLiteral("Imya")).toString(), r.field(QStringLiteral("Otchest")).toString(),
                            kod ? QString() : kod.error().message});
    }
    // The walk can stop at eof because of a read error, so the error is checked after the loop. An
    // error discards the partial list.
    if (rs.value()->walkError())
        return *rs.value()->walkError();
    return subjects;
}

struct Options {
    QString database;
    QString output;
    QDate date;
    std::vector<qint32> codes; // empty: every subject
    bool charts = true;        // the profile charts after the text
    bool history = false;      // a page with the subject's runs after the portrait
    bool helpOnly = false;
};

// Returns nullopt for arguments that cannot be used, which leads to the unusable exit. Help and
// version return Options with helpOnly set, so the run ends with success.
std::optional<Options> parse(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QString description = QStringLiteral("Сохраняет психологические портреты испытуемых в файлы PDF.");
    const QCommandLineOption database({QStringLiteral("d"), QStringLiteral("database")},
                                      QStringLiteral("Файл базы данных (по умолчанию BDPsy.mdb в текущей папке)."),
                                      QStringLiteral("файл"), QStringLiteral("BDPsy.mdb"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Папка для файлов (по умолчанию текущая)."), QStringLiteral("папка"),
                                    QStringLiteral("."));
    const QCommandLineOption date(QStringLiteral("date"),
                                  QStringLiteral("Дата в заголовке портрета, ГГГГ-ММ-ДД (по умолчанию сегодняшняя)."),
                                  QStringLiteral("дата"));
    const QCommandLineOption noCharts(QStringLiteral("no-charts"),
                                      QStringLiteral("Без диаграмм профилей после текста портрета."));
    const QCommandLineOption history(
        QStringLiteral("history"),
        QStringLiteral("Добавить к портрету страницу с историей прохождения тестов испытуемым."));
    const QCommandLineOption help = cli::helpOption();
    const QCommandLineOption version = cli::versionOption();
    const QList<QCommandLineOption> options{database, output, date, noCharts, history, help, version};
    parser.addOptions(options);
    if (!parser.parse(arguments)) {
        err << parser.errorText() << Qt::endl << QStringLiteral("Справка: evrimo-printportraits --help") << Qt::endl;
        return std::nullopt;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        // When both --help and --version are given, only the help is printed.
        if (parser.isSet(help))
            out << cli::helpText(
                QStringLiteral("evrimo-printportraits"), description, options,
                {{QStringLiteral("[код...]"), QStringLiteral("Коды испытуемых (KoD); без них - все испытуемые.")}});
        else
            out << cli::versionLine(QStringLiteral("evrimo-printportraits")) << Qt::endl;
        Options o;
        o.helpOnly = true;
        return o;
    }
    Options o;
    o.database = parser.value(database);
    o.output = parser.value(output);
    o.charts = !parser.isSet(noCharts);
    o.history = parser.isSet(history);
    // Today's date unless --date is given. A value that is not a real ISO date, such as a day past
    // the end of its month, stops the run.
    o.date = QDate::currentDate();
    if (parser.isSet(date)) {
        o.date = QDate::fromString(parser.value(date), Qt::ISODate);
        if (!o.date.isValid()) {
            err << QStringLiteral("Неверная дата: ") << parser.value(date) << QStringLiteral(" (нужно ГГГГ-ММ-ДД).")
                << Qt::endl;
            return std::nullopt;
        }
    }
    for (const QString &a : parser.positionalArguments()) {
        bool ok = false;
        // toInt refuses text such as "12a" or an empty argument. A repeated code is kept, so that
        // subject is chosen twice.
        const qint32 code = a.toInt(&ok);
        if (!ok) {
            err << QStringLiteral("Неверный код испытуемого: ") << a << Qt::endl;
            return std::nullopt;
        }
        o.codes.push_back(code);
    }
    return o;
}

} // namespace

int printPortraitsMain(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const std::optional<Options> options = parse(arguments, out, err);
    if (!options)
        return kPrintPortraitsUnusable;
    if (options->helpOnly)
        return kPrintPortraitsOk;

    // The file is checked before opening, so a missing database is reported rather than opened.
    if (auto there = store::checkGivenDatabaseFile(options->database); !there) {
        err << there.error().message << Qt::endl;
        return kPrintPortraitsUnusable;
    }
    auto conn = store::Connection::openFile(options->database);
    if (!conn) {
        err << conn.error().message << Qt::endl;
        return kPrintPortraitsUnusable;
    }
    const QDir folder(options->output);
    // mkpath also succeeds when the folder already exists; a relative --output is resolved against
    // the current folder.
    if (!QDir().mkpath(folder.absolutePath())) {
        err << QStringLiteral("Не удалось создать папку: ") << QDir::toNativeSeparators(folder.absolutePath())
            << Qt::endl;
        return kPrintPortraitsUnusable;
    }
    auto subjects = allSubjects(conn.value());
    if (!subjects) {
        err << subjects.error().message << Qt::endl;
        return kPrintPortraitsUnusable;
    }

    std::vector<Subject> chosen;
    int result = kPrintPortraitsOk;
    // Without codes every subject is taken, including those with an unusable code, which the loop
    // below reports.
    if (options->codes.empty()) {
        chosen = subjects.value();
    } else {
        for (qint32 code : options->codes) {
            // Only subjects with a usable code can match, so a code present only on an unreadable
            // row is reported as not found. The first match is taken.
            const auto found = std::find_if(subjects->begin(), subjects->end(),
                                            [code](const Subject &s) { return s.unusable.isEmpty() && s.KoD == code; });
            if (found == subjects->end()) {
                err << QStringLiteral("Испытуемый с кодом %1 не найден.").arg(code) << Qt::endl;
                result = kPrintPortraitsSomeFailed;
            } else {
                chosen.push_back(*found);
            }
        }
    }

    // A failure for one subject sets SomeFailed and moves on to the next, so one bad subject does
    // not stop the others.
    for (const Subject &s : chosen) {
        if (!s.unusable.isEmpty()) {
            // Read under a wrapped code, another subject's results would be printed with these names.
            err << QStringLiteral("Испытуемый «%1 %2 %3»: портрет не сохранён: %4.")
                       .arg(s.Famil, s.Imya, s.Otchest, s.unusable)
                << Qt::endl;
            result = kPrintPortraitsSomeFailed;
            continue;
        }
        auto scores = store::loadScores(conn.value(), s.KoD);
        if (!scores) {
            err << QStringLiteral("Испытуемый с кодом %1: ").arg(s.KoD) << scores.error().message << Qt::endl;
            result = kPrintPortraitsSomeFailed;
            continue;
        }
        // A subject without a row of results has taken no test; the tool only reads, so it adds no row.
        const ScoreSet values = scores.value().value_or(ScoreSet());
        QStringList lines = printedPortrait(s.Famil, s.Imya, s.Otchest, values, options->date);
        // When --history is set and the runs cannot be read, no file is written for that subject
        // at all.
        if (options->history) {
            auto runs = store::loadRuns(conn.value(), s.KoD);
            if (!runs) {
                err << QStringLiteral("Испытуемый с кодом %1: ").arg(s.KoD) << runs.error().message << Qt::endl;
                result = kPrintPortraitsSomeFailed;
                continue;
            }
            lines += historyPage(s.Famil, s.Imya, s.Otchest, runs.value());
        }
        // The file name comes from the names and the date. Charts are added unless --no-charts was
        // given.
        const store::Result<QString> written = writePortraitPdf(
            lines, folder.absoluteFilePath(portraitFileName(s.Famil, s.Imya, s.Otchest, options->date)),
            options->charts ? chartPagesOf(values) : FurtherPages());
        if (!written) {
            err << QStringLiteral("Испытуемый с кодом %1: не удалось записать файл ").arg(s.KoD)
                << written.error().message << Qt::endl;
            result = kPrintPortraitsSomeFailed;
            continue;
        }
        const QString &path = written.value();
        // One line per written file: the code, a tab and the path in the platform's separators.
        out << s.KoD << '\t' << QDir::toNativeSeparators(path) << Qt::endl;
    }
    return result;
}
