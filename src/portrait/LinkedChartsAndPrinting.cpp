// The entries of the profile charts and printing, and the module's exported function that hands them out.
#include "LinkedChartsAndPrinting.h"

#include "PortraitPrinter.h"
#include "PortraitProfilesTab.h"

#include <QtGlobal>

namespace {

QWidget *newProfilesTab(QWidget *parent)
{
    return new PortraitProfilesTab(parent);
}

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

} // namespace

const ChartsAndPrinting &chartsAndPrintingEntries()
{
    static const ChartsAndPrinting entries{newProfilesTab, buildProfiles, profilesBuilt, printPortrait};
    return entries;
}

extern "C" Q_DECL_EXPORT const ChartsAndPrinting *evrimoChartsAndPrinting()
{
    return &chartsAndPrintingEntries();
}
