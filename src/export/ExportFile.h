// An export of results written to a file: the format chosen, the database opened, the sheets written and placed.
#pragma once

#include "CsvWriter.h"
#include "Export.h"
#include "Target.h"

namespace exporting {

enum class Format { Xlsx, Csv };

struct ExportRequest {
    QString databasePath;    // a database file, or a server address postgresql://user@host[:port]/database
    QString password;        // for a server
    bool requireTls = false; // for a server: only with TLS
    QString target;          // the workbook, or the name the CSV files are made from ("results.csv")
    Format format = Format::Xlsx;
    CsvOptions csv;
    IfExists ifExists = IfExists::Refuse;
    Selection selection;
};

// The files the request would write, in order.
QStringList targetFiles(const ExportRequest &request);

// The format named by a file's extension: ".csv" is CSV, anything else a workbook.
Format formatOfFile(const QString &path);

// Opens the database, writes the sheets and places the files; returns their paths. Nothing is left on a failure
// or a stop; the error says what went wrong and where. `notices`, when given, receives what the user should know
// of the files written (the cells cut to a workbook's limit), empty when there is nothing.
store::Result<QStringList> exportToFile(const ExportRequest &request, const Progress &progress = {},
                                        QStringList *notices = nullptr);

} // namespace exporting
