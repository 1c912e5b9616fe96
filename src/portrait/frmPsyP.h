// The portrait screen: every stored result of the current subject, interpreted, on three tabs; the subject's history
// of runs on a fourth; the profile charts of the taken tests on a fifth.
#pragma once

#include "portrait/Portrait.h"
#include "ui/ScreenContext.h"
#include "ui/Screens.h"

class PortraitHistoryTab;
class PortraitKeirseyTab;
struct ChartsAndPrinting;
class PortraitTextTab;
class QPushButton;
class QTabWidget;

class frmPsyP : public Screen {
    Q_OBJECT
public:
    // The portrait of the current subject's scores; the history tab reads the subject's runs through the session when
    // the screen loads.
    explicit frmPsyP(const ScreenContext &ctx);
    // Fills every frame from the current subject's scores and, for a taken Keirsey test, sets KeType; reads the
    // subject's runs into the history tab.
    LoadResult load() override;

    void cmdExit_Click();
    // Shows the next behaviour page; nothing happens while the Keirsey test counts as not taken.
    void FraOP_Click();
    // A tab chosen: the profile charts are drawn the first time their tab is shown.
    void SSTab1_Click();

    int KePage() const { return m_texts.KePage; }

    // The choice in the list of runs changed: two runs of one test show the difference of their values.
    void lstRuns_SelectionChanged();

private:
    ScreenContext m_ctx;
    // The next behaviour page, after the last the first again.
    void turnBehaviourPage();
    // Draws the profile charts the first time their tab is shown.
    void showChosenTab();
    // Puts the texts of m_texts into the frames and boxes of the three text tabs.
    void showTexts();

    PortraitTexts m_texts;
    QTabWidget *m_SSTab1;
    PortraitKeirseyTab *m_keirsey;
    PortraitTextTab *m_secondTab;
    PortraitTextTab *m_thirdTab;
    PortraitHistoryTab *m_history;
    const ChartsAndPrinting *m_charts = nullptr;
    QWidget *m_profiles;
    QPushButton *m_cmdExit;
};
