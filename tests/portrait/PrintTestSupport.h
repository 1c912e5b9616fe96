// Helpers of the printing tests: reading PDF files back with poppler, and running the class printing tool in-process.
#pragma once

#include "PrintPortraits.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs a poppler tool on the file and returns what it wrote.
inline QString poppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF file, or of one of its pages (from 1).
inline QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return poppler(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

inline int pdfPages(const QString &pdf)
{
    const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QString withoutBlanks(const QString &text)
{
    QString s;
    for (QChar c : text)
        if (!c.isSpace())
            s += c;
    return s;
}

struct ToolRun {
    int code;
    QString out, err;
};

// The class printing tool with these arguments, its output and errors caught.
inline ToolRun runTool(const QStringList &args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = printPortraitsMain(QStringList{QStringLiteral("evrimo-printportraits")} + args, o, e);
    return {code, out, err};
}
