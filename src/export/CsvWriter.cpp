// CSV files of the exported sheets (RFC 4180 quoting, CRLF line ends).
#include "CsvWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>

namespace exporting {

// A trailing ".csv" is chopped in any letter case before the suffix is added, so "Data.CSV" and
// "Data" with "subjects" both give "Data-subjects.csv" in the target's folder.
QString csvFileOf(const QString &target, const QString &fileSuffix)
{
    const QFileInfo info(target);
    QString base = info.fileName();
    if (base.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        base.chop(4);
    return info.dir().filePath(base + QLatin1Char('-') + fileSuffix + QStringLiteral(".csv"));
}

void appendCsvField(QByteArray &out, const Cell &cell, const CsvOptions &options)
{
    // Only the separator of the chosen style forces quoting below; in the Russian style a comma
    // inside a text stays unquoted, and a number's decimal comma never meets the ";" separator.
    const char separator = options.russian ? ';' : ',';
    switch (cell.kind) {
    case Cell::Kind::Empty:
        return;
    case Cell::Kind::Whole: {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, cell.whole);
        out.append(buf, r.ptr - buf);
        return;
    }
    case Cell::Kind::Number: {
        const qsizetype from = out.size();
        out += cell.decimal;
        // Only the bytes just appended, from `from` on, are converted, so "3.25" becomes "3,25"
        // and the earlier fields of the line are untouched.
        if (options.russian)
            std::replace(out.begin() + from, out.end(), '.', ',');
        return;
    }
    case Cell::Kind::Date:
        out += cell.date.toString(options.russian ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("yyyy-MM-dd"))
                   .toLatin1();
        return;
    case Cell::Kind::Text:
        break;
    }
    // A text starting with =, +, -, @, a tab or a CR gets the apostrophe before any quoting, so
    // "-5" is written as '-5.
    QByteArray text = (looksLikeFormula(cell.text) ? QStringLiteral("'") + cell.text : cell.text).toUtf8();
    if (text.contains(separator) || text.contains('"') || text.contains('\r') || text.contains('\n')) {
        // Inner quotes are doubled and the field wrapped: a"b becomes "a""b".
        text.replace("\"", "\"\"");
        out += '"' + text + '"';
        return;
    }
    out += text;
}

QByteArray csvField(const Cell &cell, const CsvOptions &options)
{
    QByteArray out;
    appendCsvField(out, cell, options);
    return out;
}

store::Result<void> CsvWriter::beginSheet(const SheetHeader &header)
{
    auto file = Target::create(csvFileOf(m_target, header.fileSuffix), m_ifExists);
    if (!file)
        return file.error();
    m_files.push_back(std::move(file.value()));
    // The UTF-8 byte-order mark comes first in each file; the header row follows through addRow as
    // text cells, so column names are quoted by the same rules.
    m_files.back()->file().write("\xEF\xBB\xBF");
    std::vector<Cell> cells;
    for (const QString &column : header.columns)
        cells.push_back(Cell::ofText(column));
    return addRow(cells);
}

store::Result<void> CsvWriter::addRow(std::span<const Cell> cells)
{
    m_line.clear();
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            m_line += m_options.russian ? ';' : ',';
        appendCsvField(m_line, cells[i], m_options);
    }
    m_line += "\r\n";
    // addRow needs beginSheet to have run: it writes to the last created file, the current
    // sheet's.
    Target &file = *m_files.back();
    if (file.file().write(m_line) != m_line.size())
        return store::Error{file.path() + QStringLiteral(": не удалось записать файл")};
    return {};
}

store::Result<QStringList> CsvWriter::finish()
{
    QStringList placed;
    for (auto &file : m_files) {
        auto done = file->place();
        if (!done) {
            // The files of one export go together: none stays when one cannot be placed. A file that replaced
            // another stays, since the old one is gone already.
            if (m_ifExists == IfExists::Refuse)
                for (const QString &path : placed)
                    QFile::remove(path);
            return done.error();
        }
        placed << done.value();
    }
    // The files are dropped only after every one was placed; a failure returns with them still
    // held.
    m_files.clear();
    return placed;
}

} // namespace exporting
