// evrimo-export: the subjects' results and the questionnaire written to an Excel workbook or CSV files.
#pragma once

#include <QStringList>
#include <QTextStream>

// Exit codes.
inline constexpr int kExportOk = 0;
inline constexpr int kExportFailed = 1;    // the database could not be read or the file not written
inline constexpr int kExportUsage = 2;     // the command line is wrong
inline constexpr int kExportFileTaken = 3; // the output file is there and --force was not given

int exportMain(const QStringList &arguments, QTextStream &out, QTextStream &err);
