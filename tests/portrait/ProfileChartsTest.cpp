// The content of the profile charts, without a window: which tests are charted, their scales, values, bounds and the
// text a screen reader reads.
#include "portrait/ProfileCharts.h"
#include "EveryTestTaken.h"
#include "base/NumberFormat.h"
#include "scoring/Instruments.h"
#include "scoring/MmpiKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// Only the listed tests' scores are copied from everyTestTaken. Every other test has no values at
// all and so counts as not taken.
ScoreSet takenOnly(std::initializer_list<Tst> tests)
{
    const ScoreSet all = everyTestTaken();
    ScoreSet s;
    for (Tst t : tests)
        for (Sc id : scoresOfTest(t))
            s[id] = all[id];
    return s;
}

// Chart names are kept in order, so comparisons check the order as well as the set.
QStringList namesOf(const QList<ProfileChart> &charts)
{
    QStringList names;
    for (const ProfileChart &c : charts)
        names << c.name;
    return names;
}

const ProfileChart *chartOf(const QList<ProfileChart> &charts, Tst test)
{
    for (const ProfileChart &c : charts)
        if (c.test == test)
            return &c;
    return nullptr;
}

// A single-precision column is rounded with round2 on the float and then widened, so the expected
// value matches what the chart computes for that column.
double rounded(const ScoreSet &s, Sc id)
{
    return scoreColumn(id).single ? static_cast<double>(round2(s.f(id))) : round2(s.d(id));
}

} // namespace

// A test is charted only when it is taken and has more than one scale, so Mehrabian and both
// Ehlers tests never get a chart. Charts follow the portrait's order, not the order of the tests
// passed to takenOnly.
TEST(ProfileCharts, OnlyTakenTestsWithMoreThanOneScaleAreCharted)
{
    struct Case {
        const char *what;
        ScoreSet scores;
        QStringList names;
    };
    const std::array<Case, 5> cases{{
        {"no test taken", ScoreSet(), {}},
        {"only single-scale tests", takenOnly({Tst::Mehrabian32, Tst::EhlersSuccess, Tst::EhlersFailure}), {}},
        {"Leonhard alone", takenOnly({Tst::Leonhard}), {QStringLiteral("chtLeonhard")}},
        {"MMPI and Keirsey, in the portrait's order",
         takenOnly({Tst::Mmpi, Tst::Keirsey}),
         {QStringLiteral("chtKeirsey"), QStringLiteral("chtMMPI")}},
        {"every test",
         everyTestTaken(),
         {QStringLiteral("chtKeirsey"), QStringLiteral("chtEysenck"), QStringLiteral("chtSpielberger"),
          QStringLiteral("chtLeonhard"), QStringLiteral("chtPotemkina"), QStringLiteral("chtStrelau"),
          QStringLiteral("chtCattell"), QStringLiteral("chtMMPI")}},
    }};
    for (const Case &c : cases)
        EXPECT_EQ(namesOf(profileCharts(c.scores)), c.names) << c.what;
}

// For each chart kind this checks the scale order, that each label ends with the column label, and
// the value rounded to hundredths together with its text. Keirsey is left out here because its
// values are signed; a separate test covers it.
TEST(ProfileCharts, EachScaleCarriesItsDescriptorLabelAndRoundedValue)
{
    const ScoreSet s = everyTestTaken();
    const QList<ProfileChart> charts = profileCharts(s);
    // The scales of each chart in the order drawn, from the top.
    std::vector<Sc> mmpiOrder;
    // MMPI scales are drawn in MmpiKey order. Cattell's scales leave out KLMD, which goes into the
    // chart's title instead.
    mmpiOrder.reserve(std::size(MmpiKey));
    for (const MmpiScale &scale : MmpiKey)
        mmpiOrder.push_back(scale.value);
    std::vector<Sc> cattellFactors;
    for (Sc id : scoresOfTest(Tst::Cattell))
        if (id != Sc::KLMD)
            cattellFactors.push_back(id);
    const auto all = [](Tst t) {
        const auto ids = scoresOfTest(t);
        return std::vector<Sc>(ids.begin(), ids.end());
    };
    struct Case {
        Tst test;
        ChartKind kind;
        std::vector<Sc> scales;
    };
    const std::array<Case, 7> cases{{
        {Tst::Eysenck, ChartKind::Quadrant, all(Tst::Eysenck)},
        {Tst::Spielberger, ChartKind::Bars, all(Tst::Spielberger)},
        {Tst::Leonhard, ChartKind::Bars, all(Tst::Leonhard)},
        {Tst::Potemkina, ChartKind::Bars, all(Tst::Potemkina)},
        {Tst::Strelau, ChartKind::Bars, all(Tst::Strelau)},
        {Tst::Cattell, ChartKind::Profile, cattellFactors},
        {Tst::Mmpi, ChartKind::Profile, mmpiOrder},
    }};
    for (const Case &c : cases) {
        const ProfileChart *chart = chartOf(charts, c.test);
        ASSERT_NE(chart, nullptr) << numTstOf(c.test);
        EXPECT_EQ(chart->kind, c.kind) << chart->name.toStdString();
        ASSERT_EQ(static_cast<std::size_t>(chart->scales.size()), c.scales.size()) << chart->name.toStdString();
        for (std::size_t i = 0; i < c.scales.size(); ++i) {
            const ChartScale &scale = chart->scales[static_cast<qsizetype>(i)];
            const Sc id = c.scales[i];
            EXPECT_EQ(scale.id, id) << chart->name.toStdString() << " row " << i;
            EXPECT_TRUE(scale.label.endsWith(scoreColumn(id).label))
                << chart->name.toStdString() << ": " << scale.label.toStdString();
            EXPECT_DOUBLE_EQ(scale.value, rounded(s, id)) << scoreColumn(id).name;
            EXPECT_EQ(scale.valueText, chartValueText(rounded(s, id))) << scoreColumn(id).name;
        }
    }
    // The letter codes stand before the names: "Lp : лидерство", "Q1 : радикализм".
    EXPECT_EQ(chartOf(charts, Tst::Mmpi)->scales[27].label, QStringLiteral("Lp : лидерство"));
    // The letter codes stand before the names in the labels.
    EXPECT_EQ(chartOf(charts, Tst::Cattell)->scales[12].label, QStringLiteral("Q1 : радикализм"));
    // The self-assessment, no factor of the profile, is written in the title.
    EXPECT_EQ(chartOf(charts, Tst::Cattell)->title, QStringLiteral("Черты личности (по Кеттелу), адекватность "
                                                                   "самооценки ") +
                                                        chartValueText(s.d(Sc::KLMD)));
}

// Each band is a line at one interpretation bound, labelled with that bound in chart text form.
// Keirsey, Cattell and MMPI have no bands, and Strelau's bound reads "0,47".
TEST(ProfileCharts, BoundsOfTheInterpretationAreTheLines)
{
    const QList<ProfileChart> charts = profileCharts(everyTestTaken());
    struct Case {
        Tst test;
        std::vector<double> at;
        QStringList labels;
    };
    const std::array<Case, 8> cases{{
        {Tst::Keirsey, {}, {}},
        {Tst::Eysenck, {kEysenckSplit}, {QStringLiteral("0,50")}},
        {Tst::Spielberger, {kAnxietyHighFrom}, {QStringLiteral("0,50")}},
        {Tst::Leonhard, {kPronouncedAbove}, {QStringLiteral("0,50")}},
        {Tst::Potemkina, {kPronouncedAbove}, {QStringLiteral("0,50")}},
        {Tst::Strelau, {kStrelauHighAbove}, {QStringLiteral("0,47")}},
        {Tst::Cattell, {}, {}},
        {Tst::Mmpi, {}, {}},
    }};
    for (const Case &c : cases) {
        const ProfileChart *chart = chartOf(charts, c.test);
        ASSERT_NE(chart, nullptr) << numTstOf(c.test);
        std::vector<double> at;
        QStringList labels;
        // Positions and labels are collected in order, so both the count and the order of the
        // bands are checked.
        for (const ChartBand &b : chart->bands) {
            at.push_back(b.at);
            labels << b.label;
        }
        EXPECT_EQ(at, c.at) << chart->name.toStdString();
        EXPECT_EQ(labels, c.labels) << chart->name.toStdString();
    }
}

TEST(ProfileCharts, KeirseyBarsPointFromTheMiddleToThePoleThatWon)
{
    ScoreSet s;
    s[Sc::KeE] = Score::ofDouble(0.4);
    s[Sc::KeN] = Score::ofDouble(0.2);
    s[Sc::KeJ] = Score::ofDouble(0.3);
    // Absent values read as 0. E 0.4 beats I, giving -0.4. N 0.2 beats S, giving +0.2. The T/F tie
    // gives 0. J 0.3 gives -0.3. The text shows the size of the value without its sign.
    const QList<ProfileChart> charts = profileCharts(s);
    ASSERT_EQ(namesOf(charts), QStringList{QStringLiteral("chtKeirsey")});
    const ProfileChart &c = charts.front();
    EXPECT_EQ(c.kind, ChartKind::Bipolar);
    // The title ends with the type code, the same one the printed portrait builds.
    EXPECT_EQ(c.title, QStringLiteral("Психологический тип (по Кейрси): ENTJ"));
    EXPECT_EQ(c.min, -1);
    EXPECT_EQ(c.max, 1);
    struct Row {
        QString first, second;
        double value;
        QString text;
    };
    // Below 0 towards the first pole; a tie (T 0, F 0) goes to the first, with a bar of no length.
    const std::array<Row, 4> rows{{
        {QStringLiteral("Экстраверсия (E)"), QStringLiteral("Интроверсия (I)"), -0.4, QStringLiteral("0,40")},
        {QStringLiteral("Здравомыслие (S)"), QStringLiteral("Интуиция (N)"), 0.2, QStringLiteral("0,20")},
        {QStringLiteral("Думание (T)"), QStringLiteral("Чувствование (F)"), 0, QStringLiteral("0,00")},
        {QStringLiteral("Рассудительность (J)"), QStringLiteral("Импульсивность (P)"), -0.3, QStringLiteral("0,30")},
    }};
    ASSERT_EQ(c.scales.size(), 4);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ChartScale &scale = c.scales[static_cast<qsizetype>(i)];
        EXPECT_EQ(scale.label, rows[i].first);
        EXPECT_EQ(scale.otherLabel, rows[i].second);
        EXPECT_DOUBLE_EQ(scale.value, rows[i].value) << scale.label.toStdString();
        EXPECT_EQ(scale.valueText, rows[i].text) << scale.label.toStdString();
    }
    // The description names the pair and then the winning pole with its value.
    EXPECT_TRUE(c.description.contains(QStringLiteral("Здравомыслие (S) или Интуиция (N): Интуиция (N) - 0,20")))
        << c.description.toStdString();
}

TEST(ProfileCharts, EysenckIsAPointAmongTheFourTemperaments)
{
    ScoreSet s;
    s[Sc::AzE] = Score::ofDouble(0.6);
    s[Sc::AzN] = Score::ofDouble(0.4);
    // E is the only test here with more than one scale, so the first chart is Eysenck's.
    const ProfileChart c = profileCharts(s).front();
    EXPECT_EQ(c.kind, ChartKind::Quadrant);
    EXPECT_EQ(c.valueAxis, QStringLiteral("Экстраверсия"));
    EXPECT_EQ(c.scaleAxis, QStringLiteral("Нейротизм"));
    EXPECT_EQ(c.pointText, QStringLiteral("0,60; 0,40"));
    struct Field {
        double x, y;
        const char *name;
    };
    // The four fields sit at the quarter points of the unit square: low E is 0.25 and high E is
    // 0.75, and the same holds for N.
    const std::array<Field, 4> fields{
        {{0.25, 0.25, "Флегматик"}, {0.25, 0.75, "Меланхолик"}, {0.75, 0.25, "Сангвиник"}, {0.75, 0.75, "Холерик"}}};
    ASSERT_EQ(c.fields.size(), 4);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(c.fields[static_cast<qsizetype>(i)].label, QString::fromUtf8(fields[i].name));
        EXPECT_EQ(c.fields[static_cast<qsizetype>(i)].x, fields[i].x);
        EXPECT_EQ(c.fields[static_cast<qsizetype>(i)].y, fields[i].y);
    }
    EXPECT_EQ(c.description, QStringLiteral("Психологический тип (по Айзенку). Точка на поле из четырех типов: "
                                            "Экстраверсия - 0,60; Нейротизм - 0,40. Тип: Сангвиник. Граница: 0,50."));
}

// Every chart's description starts with its title and a full stop. It contains each scale as
// "label - value" and each band label. For bipolar scales the label is the winning pole's: the
// first label when the value is negative, otherwise otherLabel.
TEST(ProfileCharts, DescriptionHoldsEveryLabelValueAndBound)
{
    for (const ProfileChart &c : profileCharts(everyTestTaken())) {
        EXPECT_TRUE(c.description.startsWith(c.title + QStringLiteral(". "))) << c.description.toStdString();
        for (const ChartScale &scale : c.scales) {
            const QString written =
                c.kind == ChartKind::Bipolar
                    ? (scale.value < 0 ? scale.label : scale.otherLabel) + QStringLiteral(" - ") + scale.valueText
                    : scale.label + QStringLiteral(" - ") + scale.valueText;
            EXPECT_TRUE(c.description.contains(written)) << c.name.toStdString() << " lacks " << written.toStdString();
        }
        for (const ChartBand &b : c.bands)
            EXPECT_TRUE(c.description.contains(b.label)) << c.name.toStdString();
    }
}

TEST(ProfileCharts, ValuesAreWrittenToHundredthsWithADecimalComma)
{
    struct Case {
        double v;
        const char *text;
    };
    // Ties between hundredths go to the even digit: 0.125 gives 0,12, 0.375 gives 0,38, and 46/80
    // = 0.575 gives 0,58.
    const std::array<Case, 6> cases{
        {{0, "0,00"}, {0.125, "0,12"}, {0.375, "0,38"}, {46.0 / 80, "0,58"}, {0.5, "0,50"}, {1, "1,00"}}};
    for (const Case &c : cases)
        EXPECT_EQ(chartValueText(c.v), QString::fromUtf8(c.text)) << c.v;
    // A single-precision value is rounded in its own precision.
    ScoreSet s;
    s[Sc::Le1] = Score::ofDouble(0.2);
    // Le10 is the chart's last scale. Its expected value is round2 applied to the float, which can
    // differ from rounding the double 0.535.
    s[Sc::Le10] = Score::ofSingle(0.535f);
    const ProfileChart c = profileCharts(s).front();
    EXPECT_EQ(c.scales.back().valueText, chartValueText(static_cast<double>(round2(0.535f))));
    EXPECT_DOUBLE_EQ(c.scales.back().value, static_cast<double>(round2(0.535f)));
}

// A value outside what its scale can hold is drawn at the end of the axis it passed, written as it is and marked;
// never wrapped, never as 0. A value above 1 that the scale can take stretches the axis instead.
TEST(ProfileCharts, ValuesOutsideTheirScaleAreMarkedAndKeptOnTheAxis)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Score score;
        const char *text;
        double drawnAt;
    };
    // Every case is marked "(вне шкалы)". Values above the range or infinite are drawn at 1, while
    // values below it and NaN are drawn at 0. Even 1.5 leaves the Leonhard axis at 1, because this
    // scale cannot hold values above 1.
    const std::array<Case, 9> cases{{
        {Score::ofDouble(1e20), "1e+20 (вне шкалы)", 1},
        {Score::ofDouble(2e16), "2e+16 (вне шкалы)", 1},
        {Score::ofDouble(1e308), "1e+308 (вне шкалы)", 1},
        {Score::ofDouble(inf), "∞ (вне шкалы)", 1},
        {Score::ofDouble(-inf), "-∞ (вне шкалы)", 0},
        {Score::ofDouble(std::numeric_limits<double>::quiet_NaN()), "не число (вне шкалы)", 0},
        {Score::whole(std::numeric_limits<qint64>::max()), "9,22e+18 (вне шкалы)", 1},
        {Score::ofDouble(1.5), "1,50 (вне шкалы)", 1},
        {Score::ofDouble(-0.25), "-0,25 (вне шкалы)", 0},
    }};
    for (const Case &c : cases) {
        ScoreSet s;
        // Le1 is an ordinary neighbour that must stay unmarked beside the out-of-range value.
        s[Sc::Le1] = Score::ofDouble(0.5);
        s[Sc::Le2] = c.score;
        const ProfileChart *chart = chartOf(profileCharts(s), Tst::Leonhard);
        ASSERT_NE(chart, nullptr) << c.text;
        EXPECT_EQ(chart->max, 1) << c.text;
        const ChartScale &sc = chart->scales[1];
        EXPECT_TRUE(sc.outside) << c.text;
        EXPECT_EQ(sc.valueText, QString::fromUtf8(c.text));
        EXPECT_EQ(sc.value, c.drawnAt) << c.text;
        EXPECT_FALSE(chart->scales[0].outside);
    }
    // A test whose only value is no number is charted and marked, not left out as not taken.
    ScoreSet nan;
    nan[Sc::StrV] = Score::ofDouble(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(namesOf(profileCharts(nan)), QStringList{QStringLiteral("chtStrelau")});

    // An MMPI scale holds more than 1 when its keyed items outnumber its divisor.
    const auto wide = std::max_element(MmpiKey.begin(), MmpiKey.end(), [](const MmpiScale &a, const MmpiScale &b) {
        // This picks the MMPI scale whose largest possible value is greatest. The test requires
        // that value to be above 1.
        return largestValueOf(a.value) < largestValueOf(b.value);
    });
    ASSERT_GT(largestValueOf(wide->value), 1);
    ScoreSet mmpi;
    mmpi[wide->value] = Score::ofDouble(largestValueOf(wide->value));
    const ProfileChart *chart = chartOf(profileCharts(mmpi), Tst::Mmpi);
    ASSERT_NE(chart, nullptr);
    // The axis is stretched to hold the value, but by less than a tenth; the 1e-9 allows for
    // floating-point error. No scale is marked outside.
    EXPECT_GE(chart->max, largestValueOf(wide->value));
    EXPECT_LT(chart->max, largestValueOf(wide->value) + 0.1 + 1e-9);
    for (const ChartScale &sc : chart->scales)
        EXPECT_FALSE(sc.outside) << sc.label.toStdString();
}
