// The portrait screen's profiles tab.
#include "PortraitProfilesTab.h"

#include "PortraitLook.h"
#include "ProfileChartView.h"

#include <QChartView>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The plain style draws a scroll bar's thumb almost as light as the page behind it and its groove grey, so with the
// view at the top the groove below the thumb reads as a thumb at the bottom. This style draws the thumb over that in
// a shade darker than the groove, with a dark edge.
class DarkThumbStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || bar == nullptr || bar->minimum == bar->maximum)
            return;
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (thumb.isEmpty())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(option->palette.color(QPalette::Dark));
        const bool active = (option->state & State_Enabled) && (bar->activeSubControls & SC_ScrollBarSlider);
        painter->setBrush(option->palette.color(active ? QPalette::Dark : QPalette::Mid));
        painter->drawRoundedRect(QRectF(thumb).adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
        painter->restore();
    }
};

} // namespace

PortraitProfilesTab::PortraitProfilesTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabProf"));
}

void PortraitProfilesTab::build(const ScoreSet &scores)
{
    m_built = true;
    auto *layout = new QVBoxLayout(this);
    const QList<ProfileChart> charts = profileCharts(scores);
    if (charts.isEmpty()) {
        auto *none =
            new QLabel(QStringLiteral("Нет пройденных тестов с несколькими шкалами: профили не построены."), this);
        none->setObjectName(QStringLiteral("lblProf"));
        none->setAlignment(Qt::AlignCenter);
        none->setFont(portrait_look::captionFont());
        layout->addWidget(none);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrProf"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *thumbs = new DarkThumbStyle;
    thumbs->setParent(this); // outlives the scroll bars that use it
    scroll->verticalScrollBar()->setStyle(thumbs);
    scroll->horizontalScrollBar()->setStyle(thumbs);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pnlProf"));
    auto *column = new QVBoxLayout(page);
    // One chart under the other, each as wide as the tab, so that long scale names stand whole. The charts of the
    // first screen are drawn at once; those below it, one at a time once the tab is on the screen, so that it opens
    // without waiting for all of them.
    int height = 0;
    for (const ProfileChart &c : charts) {
        const bool now = height < this->height();
        QChartView *view = makeChartView(c, page, now);
        column->addWidget(view);
        height += view->minimumHeight() + column->spacing();
        if (!now)
            m_chartsToDraw.push_back({view, c});
    }
    scroll->setWidget(page);
    layout->addWidget(scroll);
    if (!m_chartsToDraw.isEmpty())
        QTimer::singleShot(0, this, &PortraitProfilesTab::drawNextChart);
}

void PortraitProfilesTab::drawNextChart()
{
    if (m_chartsToDraw.isEmpty())
        return;
    const auto [view, chart] = m_chartsToDraw.takeFirst();
    drawChart(view, chart);
    if (!m_chartsToDraw.isEmpty())
        QTimer::singleShot(0, this, &PortraitProfilesTab::drawNextChart);
}
