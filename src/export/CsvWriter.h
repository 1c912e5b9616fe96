// Sheets written as CSV files for statistics programs: UTF-8 with a byte-order mark, one file per sheet.
#pragma once

#include "SheetWriter.h"
#include "Target.h"

#include <memory>
#include <vector>

namespace exporting {

struct CsvOptions {
    // What a Russian Excel or LibreOffice expects: ";" between fields, a decimal comma, dates as 31.12.2026.
    // Otherwise ",", a decimal point and dates as 2026-12-31, as R, SPSS and jamovi read by default.
    bool russian = true;
};

// The file of one sheet: "results.csv" and "subjects" give "results-subjects.csv".
QString csvFileOf(const QString &target, const QString &fileSuffix);

// One field as it stands in the file (quoted when it must be; a text that a spreadsheet would run as a formula
// gets an apostrophe before it).
QByteArray csvField(const Cell &cell, const CsvOptions &options);
// The same appended to a line.
void appendCsvField(QByteArray &out, const Cell &cell, const CsvOptions &options);

class CsvWriter : public SheetWriter {
public:
    CsvWriter(QString target, CsvOptions options, IfExists ifExists)
        : m_target(std::move(target)), m_options(options), m_ifExists(ifExists)
    {
    }
    store::Result<void> beginSheet(const SheetHeader &header) override;
    store::Result<void> addRow(std::span<const Cell> cells) override;
    store::Result<void> endSheet() override { return {}; }
    store::Result<QStringList> finish() override;

private:
    QString m_target;
    CsvOptions m_options;
    IfExists m_ifExists;
    std::vector<std::unique_ptr<Target>> m_files; // the current sheet's is the last
    QByteArray m_line;
};

} // namespace exporting
