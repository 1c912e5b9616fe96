// The portrait screen's profiles tab: the profile charts of the taken tests, one under the other.
#pragma once

#include "portrait/ProfileCharts.h"

#include <QList>
#include <QWidget>

#include <utility>

class QChartView;

class PortraitProfilesTab : public QWidget {
public:
    explicit PortraitProfilesTab(QWidget *parent = nullptr);

    // The charts of `scores`: built the first time the tab is shown (build()), not before.
    void build(const ScoreSet &scores);
    bool built() const { return m_built; }

private:
    // Draws the next chart whose drawing waited until the tab was first shown.
    void drawNextChart();

    bool m_built = false;
    QList<std::pair<QChartView *, ProfileChart>> m_chartsToDraw; // below the first screen, drawn one per event
};
