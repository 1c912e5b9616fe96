// What the profile charts show: for each taken test with more than one scale, its scales, values, labels and the
// bounds its interpretation uses, computed from the scores without any drawing, so that the screen and the paper
// draw the same charts.
#pragma once

#include "base/ScoreSet.h"

#include <QList>
#include <QString>

enum class ChartKind {
    Profile,  // the scales down the side, their values joined by a line (MMPI, Cattell)
    Bars,     // one bar per scale from 0 (Leonhard, Potemkina, Strelau, Spielberger)
    Bipolar,  // one bar per pair of poles, from the middle towards the pole that won (Keirsey)
    Quadrant, // one point in the plane of two scales, split into four fields (Eysenck)
};

// One scale as drawn. Values are rounded to hundredths, in the precision of their column.
struct ChartScale {
    Sc id;              // Bipolar: the first pole of the pair
    QString label;      // the descriptor's label; Bipolar: the first pole's
    QString otherLabel; // Bipolar: the second pole's label; empty otherwise
    double value = 0;   // where it is drawn; Bipolar: below 0 towards the first pole, above 0 towards the second
    QString valueText;  // as written at the bar or point: "0,53"
    // The stored value lies outside what the scale can hold (below 0, above its largest value, not a number): it is
    // drawn at the end of the axis it passed (0 for no number) and its text says so: "1e+20 (вне шкалы)".
    bool outside = false;
};

// A bound of the interpretation, drawn as a line across the value axis.
struct ChartBand {
    double at = 0;
    QString label; // "0,5"
};

// Quadrant: the name of one field, written at its centre.
struct ChartField {
    QString label;
    double x = 0;
    double y = 0;
};

struct ProfileChart {
    Tst test = Tst::Keirsey;
    ChartKind kind = ChartKind::Bars;
    QString name;             // the objectName of the chart: "chtMMPI"
    QString title;            // also the accessible name
    QString valueAxis;        // the title of the value axis; Quadrant: of the horizontal axis
    QString scaleAxis;        // the title of the axis of the scales; Quadrant: of the vertical axis
    double min = 0;           // the range of the value axis (Quadrant: of both)
    double max = 1;           // 1, or the next tenth above a larger value the scale can hold
    QList<ChartScale> scales; // in the order drawn, from the top (Quadrant: the horizontal scale first)
    QList<ChartBand> bands;
    QList<ChartField> fields;
    QString pointText;   // Quadrant: written at the point
    QString description; // everything the chart shows, as text for screen readers
};

// A value as the charts write it: rounded to hundredths, two decimals, a decimal comma: "0,53", "1,00". A value of
// more than fifteen digits in the shortest form with three significant digits ("1e+20"), infinities as "∞", "-∞", a
// value that is no number as "не число".
QString chartValueText(double v);

// The largest value a scale can take: its keyed items all answered as keyed, over its divisor, to hundredths as the
// scoring rounds it (MMPI), otherwise 1.
double largestValueOf(Sc id);

// A value outside what its scale can hold: no finite number, below 0 or above largestValueOf(id).
bool outsideScale(Sc id, double v);
// The values of the test that lie outside their scales, rounded to hundredths as the portrait shows values, each as
// "label = value" with the value as it is: "Экстраверсия = inf".
QStringList valuesOutsideScale(const ScoreSet &s, Tst test);

// Marks a value drawn outside its scale.
inline constexpr QStringView kOutsideScale = u" (вне шкалы)";

// The charts of the taken tests that have more than one scale, in the order of the portrait: Keirsey, Eysenck,
// Spielberger, Leonhard, Potemkina, Strelau, Cattell, MMPI. A test counts as taken as on the portrait screen.
QList<ProfileChart> profileCharts(const ScoreSet &s);
