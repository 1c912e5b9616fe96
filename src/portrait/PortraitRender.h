// The printed portrait on a paged device and as a PDF file; needs Qt GUI only, so tools without windows use it.
#pragma once

#include "base/Result.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// Paints pages of its own after the text, with the text's painter still active; it starts each page it paints.
// False when it could not.
using FurtherPages = std::function<bool(QPainter &, QPagedPaintDevice &)>;

// Paints the lines in Arial 12 pt from the top of the first page, running on to further pages as they fill. A line
// wider than the printable area runs on to the next lines, indented by four blanks, breaking at blanks where it can.
// A line that is kPageBreak alone starts a new page. Then `further` paints its pages, when given. The printer must be
// set up already; false when painting could not start or the output could not be finished.
bool paintPortrait(QPagedPaintDevice &device, const QStringList &lines, const FurtherPages &further = {});

// A file name for the subject's portrait of `date`, safe on any file system:
// "Портрет Иванов Иван Иванович 2026-12-13.pdf". Characters a file name cannot hold (folder separators, characters
// some file systems refuse, control and format characters) are left out; long names are shortened between whole
// characters so that the name, with room for a " (n)", stays within 255 bytes.
QString portraitFileName(const QString &Famil, const QString &Imya, const QString &Otchest, const QDate &date);

// Writes the lines as a new PDF file at `path`, or at the first free "name (2).pdf", "name (3).pdf", ... when the
// name is taken, so that no earlier file is lost. Returns the path written; on failure nothing is left behind and
// the message names the path and the reason. `further` paints pages after the text, as for paintPortrait().
store::Result<QString> writePortraitPdf(const QStringList &lines, const QString &path,
                                        const FurtherPages &further = {});
