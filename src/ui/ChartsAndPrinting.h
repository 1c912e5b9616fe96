// The windows' parts that need Qt Charts and Qt Print Support: the portrait's profile charts and printing. The program
// loads them from a module of its own the first time one is used, so its start neither maps nor relocates those
// libraries; the tests and the tools link them in.
#pragma once

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;
class ScoreSet;
struct ScreenContext;
struct PrintOutcome;

// The entries a window calls; every one is set.
struct ChartsAndPrinting {
    enum class DialogPrint { Printed, Cancelled, Failed };

    // The portrait screen's profiles tab, empty until buildProfiles fills it (the first time it is shown).
    QWidget *(*newProfilesTab)(QWidget *parent);
    void (*buildProfiles)(QWidget *tab, const ScoreSet &scores);
    bool (*profilesBuilt)(const QWidget *tab);
    // The click on " Печатать": the current subject's portrait of today on the default printer, or as a PDF.
    PrintOutcome (*printPortrait)(const ScreenContext &ctx, QWidget *parent);
    // Whether the computer has a printer to print on.
    bool (*hasPrinter)();
    // The print dialog over `parent` (named `dialogName`), then `paint` on the printer chosen: Cancelled when the
    // dialog was closed, Failed when the printer could not be painted on (`printerName` names it).
    DialogPrint (*printWithDialog)(QWidget *parent, const QString &docName, const QString &dialogName,
                                   const std::function<bool(QPagedPaintDevice &)> &paint, QString *printerName);
};

// Where the windows find the entries.
class ChartsAndPrintingSource {
public:
    virtual ~ChartsAndPrintingSource() = default;
    // The entries, loaded when first asked for; nullptr when they cannot be loaded, and the user has been told why
    // (over `parent`).
    virtual const ChartsAndPrinting *get(QWidget *parent) = 0;
};
