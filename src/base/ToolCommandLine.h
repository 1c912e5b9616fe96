// What the program and its tools share on the command line: -h/--help and -v/--version, and the help text in the
// layout QCommandLineParser gives it, with Russian headings whatever translations are installed.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <optional>

class QCoreApplication;
class QTextStream;

namespace cli {

// Qt's own texts in Russian (the parser's faults, standard buttons).
void installQtRussianTranslations(QCoreApplication &app);

struct Argument {
    QString name;        // as the usage line shows it: ПАПКА, [БЛАНКИ...]
    QString description; // one sentence or more; wrapped to the terminal's usual width
};

QCommandLineOption helpOption();
QCommandLineOption versionOption();

// "Использование: PROGRAM [параметры] ARGUMENTS", the description, the options and the arguments, each name with its
// value in the left column and the description wrapped beside it.
QString helpText(const QString &program, const QString &description, const QList<QCommandLineOption> &options,
                 const QList<Argument> &arguments = {});

// "PROGRAM (Эвримо) VERSION", as --version prints it.
QString versionLine(const QString &program);

// A tool's command line: its own options, then -h/--help and -v/--version. Parses `arguments` (the first is the
// tool itself); prints the help or the version to `out`, a fault with "Справка: PROGRAM --help" to `err`, or the
// help to `err` when the number of arguments is wrong.
// Returns the exit code when the tool has nothing more to do (0 after help or version, 2 for a fault), else nothing.
class Tool {
public:
    Tool(QString program, QString description, QList<QCommandLineOption> options, QList<Argument> arguments,
         qsizetype minArguments, qsizetype maxArguments);

    std::optional<int> parse(const QStringList &arguments, QTextStream &out, QTextStream &err);
    const QCommandLineParser &parser() const { return m_parser; }
    QStringList positional() const { return m_parser.positionalArguments(); }
    QString help() const;

private:
    QString m_program;
    QString m_description;
    QList<QCommandLineOption> m_options;
    QList<Argument> m_arguments;
    qsizetype m_min;
    qsizetype m_max;
    QCommandLineParser m_parser;
};

} // namespace cli
