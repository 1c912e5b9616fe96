// The command line shared by the program and its tools.
#include "ToolCommandLine.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTextStream>
#include <QTranslator>

namespace cli {
namespace {

// QCommandLineParser's own width.
constexpr qsizetype kWidth = 79;

// Splits on newlines into paragraphs and fills each line with space-separated words up to `width`;
// a word longer than `width` stands alone on its line and an empty paragraph gives an empty line.
// With width 10, "aaa bbb ccc" gives "aaa bbb" and "ccc", since 7 + 1 + 3 exceeds 10.
QStringList wrapped(const QString &text, qsizetype width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        // SkipEmptyParts collapses runs of spaces, so the source's spacing does not reach the
        // output.
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines << line;
    }
    return lines;
}

// One-letter names get one dash and longer ones two, and a value name is appended: {"h", "help"}
// gives "-h, --help", and a value name ПАПКА adds " <ПАПКА>".
QString optionNames(const QCommandLineOption &o)
{
    QStringList names;
    for (const QString &n : o.names())
        names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    QString shown = names.join(QStringLiteral(", "));
    if (!o.valueName().isEmpty())
        shown += QStringLiteral(" <") + o.valueName() + QLatin1Char('>');
    return shown;
}

void addRows(QString &text, const QList<QPair<QString, QString>> &rows)
{
    // The left column is as wide as the longest name plus two spaces; descriptions wrap in what
    // remains of 79 columns, never narrower than 30. A longest name of 10 characters gives an
    // indent of 14 and a width of 65.
    qsizetype left = 0;
    for (const auto &r : rows)
        left = std::max(left, r.first.size());
    const qsizetype indent = 2 + left + 2;
    const qsizetype width = std::max<qsizetype>(kWidth - indent, 30);
    for (const auto &r : rows) {
        const QStringList lines = wrapped(r.second, width);
        // wrapped() returns at least one line, so every row prints its name even with an empty
        // description; further lines are indented under the description column.
        text += QStringLiteral("  ") + r.first.leftJustified(left + 2) + lines.value(0) + QLatin1Char('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(indent, QLatin1Char(' ')) + lines[i] + QLatin1Char('\n');
    }
}

} // namespace

void installQtRussianTranslations(QCoreApplication &app)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Each translator is owned by the application; one whose catalogue is not found in Qt's
    // translations folder is deleted instead of installed.
    for (const char *name : {"qtbase_ru", "qt_ru"}) {
        auto *t = new QTranslator(&app);
        if (t->load(QLatin1String(name), dir))
            QCoreApplication::installTranslator(t);
        else
            delete t;
    }
}

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Показать эту справку."));
}

QCommandLineOption versionOption()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              QStringLiteral("Показать версию программы."));
}

QString helpText(const QString &program, const QString &description, const QList<QCommandLineOption> &options,
                 const QList<Argument> &arguments)
{
    QString usage = QStringLiteral("Использование: ") + program + QStringLiteral(" [параметры]");
    for (const Argument &a : arguments)
        usage += QLatin1Char(' ') + a.name;
    QString text = usage + QLatin1Char('\n') + wrapped(description, kWidth).join(QLatin1Char('\n')) +
                   QStringLiteral("\n\nПараметры:\n");
    QList<QPair<QString, QString>> rows;
    // Options flagged HiddenFromHelp are left out of the list, though the parser still accepts
    // them.
    for (const QCommandLineOption &o : options)
        if (!(o.flags() & QCommandLineOption::HiddenFromHelp))
            rows.append({optionNames(o), o.description()});
    addRows(text, rows);
    // The Аргументы section appears only for a tool that declares positional arguments.
    if (!arguments.isEmpty()) {
        text += QStringLiteral("\nАргументы:\n");
        rows.clear();
        for (const Argument &a : arguments)
            rows.append({a.name, a.description});
        addRows(text, rows);
    }
    return text;
}

QString versionLine(const QString &program)
{
    return QStringLiteral("%1 (Эвримо) %2").arg(program, QStringLiteral(EVRIMO_VERSION));
}

Tool::Tool(QString program, QString description, QList<QCommandLineOption> options, QList<Argument> arguments,
           qsizetype minArguments, qsizetype maxArguments)
    : m_program(std::move(program)), m_description(std::move(description)), m_options(std::move(options)),
      m_arguments(std::move(arguments)), m_min(minArguments), m_max(maxArguments)
{
    // Help and version are appended after the tool's own options, so they are listed last in the
    // help and the parser knows them before parse() runs.
    m_options << helpOption() << versionOption();
    m_parser.addOptions(m_options);
}

QString Tool::help() const
{
    return helpText(m_program, m_description, m_options, m_arguments);
}

std::optional<int> Tool::parse(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Every command-line fault ends with a pointer to --help and exit code 2.
    const auto fault = [&](const QString &message) {
        err << message << Qt::endl << QStringLiteral("Справка: ") << m_program << QStringLiteral(" --help") << Qt::endl;
        return 2;
    };
    if (!m_parser.parse(arguments))
        return fault(m_parser.errorText());
    // Help is checked before version and both before the argument count, so --help and --version
    // work even when required arguments are missing.
    if (m_parser.isSet(QStringLiteral("help"))) {
        out << help();
        // Flushed here because help() ends without Qt::endl, which flushes the version line below.
        out.flush();
        return 0;
    }
    if (m_parser.isSet(QStringLiteral("version"))) {
        out << versionLine(m_program) << Qt::endl;
        return 0;
    }
    // Too few or too many arguments: the whole help, since the usage line is what the user needs.
    const qsizetype n = m_parser.positionalArguments().size();
    if (n < m_min || n > m_max) {
        err << help();
        err.flush();
        return 2;
    }
    // Nothing printed: the caller goes on, reading options through parser() and arguments through
    // positional().
    return std::nullopt;
}

} // namespace cli
