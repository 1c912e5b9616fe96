// The windows' parts that need Qt Charts and Qt Print Support: the portrait's profile charts and printing. The program
// loads them from a module of its own the first time one is used, so its start neither maps nor relocates those
// libraries; the tests and the tools link them in.
#pragma once

class QWidget;
class ScoreSet;
struct ScreenContext;
struct PrintOutcome;

// The entries a window calls; every one is set.
struct ChartsAndPrinting {
    // The portrait screen's profiles tab, empty until buildProfiles fills it (the first time it is shown).
    QWidget *(*newProfilesTab)(QWidget *parent);
    void (*buildProfiles)(QWidget *tab, const ScoreSet &scores);
    bool (*profilesBuilt)(const QWidget *tab);
    // The click on " Печатать": the current subject's portrait of today on the default printer, or as a PDF.
    PrintOutcome (*printPortrait)(const ScreenContext &ctx, QWidget *parent);
};

// Where the windows find the entries.
class ChartsAndPrintingSource {
public:
    virtual ~ChartsAndPrintingSource() = default;
    // The entries, loaded when first asked for; nullptr when they cannot be loaded, and the user has been told why
    // (over `parent`).
    virtual const ChartsAndPrinting *get(QWidget *parent) = 0;
};
