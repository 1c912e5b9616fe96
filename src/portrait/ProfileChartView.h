// The profile charts drawn with Qt Charts: on the portrait screen and on the pages after the printed portrait's text.
#pragma once

#include "ProfileCharts.h"

#include <QFont>
#include <QList>

class QChart;
class QChartView;
class QPagedPaintDevice;
class QPainter;
class QWidget;

struct ChartFonts {
    QFont title;  // the chart's title
    QFont axis;   // the axes' titles
    QFont labels; // the scales' labels and the ticks of the value axis
    QFont values; // the values at the bars and points, the names of the fields, the bounds
};

// The fonts of the screen: Arial, as the portrait's texts.
ChartFonts screenChartFonts();

// A new chart showing `c`, its values written at the bars and points; the caller owns it.
QChart *buildChart(const ProfileChart &c, const ChartFonts &fonts);

// A view of the chart on the screen, named c.name, announced by its title with c.description as its description,
// tall enough for every label of its scales. Without `drawNow` it stays empty until drawChart().
QChartView *makeChartView(const ProfileChart &c, QWidget *parent = nullptr, bool drawNow = true);
// Puts the chart of `c` into the view.
void drawChart(QChartView *view, const ProfileChart &c);

// Paints the charts after what the painter has drawn, on new pages, two to a page (a chart of many scales, the MMPI's
// thirty, takes a page of its own so that every name stands whole), in Arial, the font of the printed portrait, as
// vectors. False when a page could not be started.
bool paintChartPages(QPainter &painter, QPagedPaintDevice &device, const QList<ProfileChart> &charts);
