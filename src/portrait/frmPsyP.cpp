// The portrait screen.
#include "frmPsyP.h"

#include "PortraitHistoryTab.h"
#include "PortraitKeirseyTab.h"
#include "PortraitTextTab.h"
#include "base/mdlPsy.h"
#include "store/Session.h"
#include "ui/ChartsAndPrinting.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// The second and third tabs: their frames one under the other.
constexpr std::array<PortraitSection, 4> kSecondTab{{
    {"fraHar", &PortraitTexts::leonhardCaption, "txtLeo", &PortraitTexts::leonhardText, true, 1},
    {"fraPot", &PortraitTexts::potemkinaCaption, "txtPot", &PortraitTexts::potemkinaText, true, 1},
    {"FraEl", &PortraitTexts::ehlersCaption, "txtEl", &PortraitTexts::ehlersText, false, 0},
    {"FraStr", &PortraitTexts::strelauCaption, "txtStr", &PortraitTexts::strelauText, false, 0},
}};

// Same form as kSecondTab: a frame's object name with the PortraitTexts member for its caption,
// then a text box's object name with the member for its text.
constexpr std::array<PortraitSection, 2> kThirdTab{{
    {"fraKet", &PortraitTexts::cattellCaption, "txtKet", &PortraitTexts::cattellText, true, 1},
    {"Frame1", &PortraitTexts::mmpiCaption, "txtMMPI", &PortraitTexts::mmpiText, true, 1},
}};

} // namespace

// Builds the five tabs in a fixed order; their texts are filled later by load, not here.
frmPsyP::frmPsyP(const ScreenContext &ctx)
    : Screen("frmPsyP", QStringLiteral("Психологический портрет"), 15240, 10620, false), m_ctx(ctx)
{
    // No minimise or maximise button; the window opens maximised, so the size of the base screen is lifted.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    m_SSTab1 = new QTabWidget(this);
    m_SSTab1->setObjectName(QStringLiteral("SSTab1"));
    m_keirsey = new PortraitKeirseyTab;
    // A press on the Keirsey tab's behaviour frame comes back to this screen, because the page
    // number lives in m_texts, which the screen owns.
    m_keirsey->behaviourFramePressed = [this] { FraOP_Click(); };
    m_SSTab1->addTab(m_keirsey, QStringLiteral("Кейрси, Мехрабин, Айзенк, Спилбергер"));
    m_secondTab = new PortraitTextTab(kSecondTab);
    m_SSTab1->addTab(m_secondTab, QStringLiteral("Леонгард, Потемкина, Элерс (МУ, ИН), Стреляу"));
    m_thirdTab = new PortraitTextTab(kThirdTab);
    m_SSTab1->addTab(m_thirdTab, QStringLiteral("Кеттел, MMPI"));
    m_history = new PortraitHistoryTab;
    m_SSTab1->addTab(m_history, QStringLiteral("История"));
    // The charts come from the part of the program loaded when first needed; without it the tab says so.
    m_charts = m_ctx.charts.get(this);
    if (m_charts) {
        // The profile tab is made with no parent; addTab then gives it the tab widget as parent.
        m_profiles = m_charts->newProfilesTab(nullptr);
    } else {
        // In this case m_profiles is a plain label, which showChosenTab never passes to the charts
        // because it tests m_charts first.
        auto *unavailable = new QLabel(QStringLiteral("Диаграммы профилей не могут быть показаны."));
        unavailable->setObjectName(QStringLiteral("tabProf"));
        unavailable->setAlignment(Qt::AlignCenter);
        m_profiles = unavailable;
    }
    m_SSTab1->addTab(m_profiles, QStringLiteral("Профили"));
    // Connected after every tab is added, so the first addTab, which makes tab 0 current, does not
    // reach SSTab1_Click during construction.
    connect(m_SSTab1, &QTabWidget::currentChanged, this, &frmPsyP::SSTab1_Click);

    m_cmdExit = new QPushButton(QStringLiteral("Выход"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setDefault(true);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmPsyP::cmdExit_Click);

    auto *exitRow = new QHBoxLayout;
    exitRow->addStretch();
    exitRow->addWidget(m_cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_SSTab1, 1);
    layout->addLayout(exitRow);
}

void frmPsyP::lstRuns_SelectionChanged()
{
    m_history->compareChosen();
}

Screen::LoadResult frmPsyP::load()
{
    setWindowTitle(QStringLiteral("Психологический портрет"));
    // centre places the window first, so it stays centred when no primary screen is reported and
    // the geometry below is skipped.
    centre();
    // Fill the screen even where no window manager maximises windows.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    // The texts are made anew from the scores at every load; KeType in the shared state changes
    // only for a taken Keirsey test, otherwise its earlier value stays.
    m_texts = FillPortrait(m_ctx.state.scores);
    if (m_texts.keirseyTaken)
        m_ctx.state.KeType = m_texts.KeType;
    showTexts();
    m_history->showRuns(m_ctx.session, m_ctx.state);
    return LoadResult::Ready;
}

void frmPsyP::showTexts()
{
    // The Keirsey tab is cast to its PortraitTextTab base so that the braced list has one element
    // type.
    for (PortraitTextTab *tab : {static_cast<PortraitTextTab *>(m_keirsey), m_secondTab, m_thirdTab})
        tab->showTexts(m_texts);
}

void frmPsyP::FraOP_Click()
{
    turnBehaviourPage();
}

void frmPsyP::turnBehaviourPage()
{
    // The page is advanced in m_texts before drawing, so KePage already reports the page shown.
    nextBehaviourPage(m_texts);
    m_keirsey->showBehaviourPage(m_texts);
}

void frmPsyP::SSTab1_Click()
{
    showChosenTab();
}

void frmPsyP::showChosenTab()
{
    // The charts are built once, from the scores in m_texts at that time, and only if the chart
    // part loaded and the profile tab is the one now shown.
    if (m_charts && m_SSTab1->currentWidget() == m_profiles && !m_charts->profilesBuilt(m_profiles))
        m_charts->buildProfiles(m_profiles, m_texts.scores);
}

void frmPsyP::cmdExit_Click()
{
    close();
}
