// Saves the printed portraits of stored subjects as PDF files, for printing them later or elsewhere.
#pragma once

#include <QStringList>
#include <QTextStream>

// Exit codes of the tool.
inline constexpr int kPrintPortraitsOk = 0;
inline constexpr int kPrintPortraitsSomeFailed = 1; // an unknown code or a file that could not be written
inline constexpr int kPrintPortraitsUnusable = 2;   // bad arguments, or no database or output folder to work with

// Runs the tool on its arguments (the program name first). Each file written is reported on `out` as
// "<KoD>\t<path>"; every failure on `err` as one Russian line.
int printPortraitsMain(const QStringList &arguments, QTextStream &out, QTextStream &err);
