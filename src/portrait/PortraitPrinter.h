// Puts the printed portrait on paper: the default printer, or a PDF file in the working directory when there is none.
#pragma once

#include "PortraitRender.h"
#include "base/Result.h"
#include "base/ScoreSet.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;
struct ScreenContext;
namespace Msg {
class Boxes;
}

// What became of one print.
struct PrintOutcome {
    enum class Kind {
        Printed,  // sent to the printer
        SavedPdf, // written to filePath instead
        Failed,   // neither printed nor saved; the user has been told
    };
    Kind kind = Kind::Failed;
    QString printerName; // the printer used or tried, empty when there was none
    QString filePath;    // the PDF written (SavedPdf) or that could not be written (Failed)
};

// Prints `lines` on `printer`, then the pages `further` paints; without a printer, or when it cannot print, saves
// them as a PDF in the folder for what the program saves (output::folder(): the user's documents unless the user chose
// another; never overwriting an earlier file) and tells the user where it is, offering to open it or its folder.
PrintOutcome deliverPortrait(Msg::Boxes &boxes, const QStringList &lines, QPrinter *printer, const QString &pdfFileName,
                             QWidget *parent = nullptr, const FurtherPages &further = {});

// The pages of the profile charts of `scores` that follow the printed text.
FurtherPages chartPagesOf(const ScoreSet &scores);

// The click on " Печатать": the current subject's portrait of today, its profile charts after the text, on the
// default printer, no dialog.
PrintOutcome PrintPortrait(const ScreenContext &ctx, QWidget *parent = nullptr);
