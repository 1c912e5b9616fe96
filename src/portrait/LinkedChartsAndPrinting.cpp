// The entries of the profile charts and printing, and the module's exported function that hands them out.
#include "LinkedChartsAndPrinting.h"

#include "PortraitPrinter.h"
#include "PortraitProfilesTab.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtGlobal>

namespace {

// When a parent is given, Qt's parent-child ownership makes the parent delete the tab.
QWidget *newProfilesTab(QWidget *parent)
{
    return new PortraitProfilesTab(parent);
}

// The static_cast assumes the widget was created by newProfilesTab; passing any other widget is
// undefined behaviour.
void buildProfiles(QWidget *tab, const ScoreSet &scores)
{
    static_cast<PortraitProfilesTab *>(tab)->build(scores);
}

bool profilesBuilt(const QWidget *tab)
{
    return static_cast<const PortraitProfilesTab *>(tab)->built();
}

PrintOutcome printPortrait(const ScreenContext &ctx, QWidget *parent)
{
    return PrintPortrait(ctx, parent);
}

bool hasPrinter()
{
    // This is true when a default printer exists or at least one printer is listed.
    return !QPrinterInfo::defaultPrinter().isNull() || !QPrinterInfo::availablePrinters().isEmpty();
}

// If the dialog is not accepted, `printerName` is left untouched and nothing is painted.
// `printerName` may be null. Otherwise, the callback's result alone decides between Printed and
// Failed.
ChartsAndPrinting::DialogPrint printWithDialog(QWidget *parent, const QString &docName, const QString &dialogName,
                                               const std::function<bool(QPagedPaintDevice &)> &paint,
                                               QString *printerName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(dialogName);
    if (dialog.exec() != QDialog::Accepted)
        return ChartsAndPrinting::DialogPrint::Cancelled;
    if (printerName)
        *printerName = printer.printerName();
    return paint(printer) ? ChartsAndPrinting::DialogPrint::Printed : ChartsAndPrinting::DialogPrint::Failed;
}

} // namespace

const ChartsAndPrinting &chartsAndPrintingEntries()
{
    // Aggregate initialisation is positional, so these six functions must follow the member order
    // of ChartsAndPrinting.
    static const ChartsAndPrinting entries{newProfilesTab, buildProfiles, profilesBuilt,
                                           printPortrait,  hasPrinter,    printWithDialog};
    return entries;
}

// The extern "C" linkage keeps the name unmangled so that it can be looked up by name in the
// loaded module. The returned pointer refers to a static and stays valid while the module remains
// loaded.
extern "C" Q_DECL_EXPORT const ChartsAndPrinting *evrimoChartsAndPrinting()
{
    return &chartsAndPrintingEntries();
}
