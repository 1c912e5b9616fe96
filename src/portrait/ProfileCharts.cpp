// The profile charts' content: scales, values, labels and bounds of each taken test, from the instrument descriptors.
#include "ProfileCharts.h"

#include "Portrait.h"
#include "PrintedPortrait.h"
#include "base/NumberFormat.h"
#include "scoring/Instruments.h"
#include "scoring/MmpiKey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

const QString kValueAxis = QStringLiteral("Коэффициент (от 0 до 1)");

// How far a single-precision value may lie above the decimal it stands for.
constexpr double kSingleSlack = 1e-6;

// A value rounded to hundredths in the precision of its column.
double shownValue(const ScoreSet &s, Sc id)
{
    return scoreColumn(id).single ? static_cast<double>(round2(s.f(id))) : round2(s.d(id));
}

ProfileChart chartOf(Tst test, ChartKind kind, QString name, QString title, QString valueAxis, QString scaleAxis)
{
    ProfileChart c;
    c.test = test;
    c.kind = kind;
    c.name = std::move(name);
    c.title = std::move(title);
    c.valueAxis = std::move(valueAxis);
    c.scaleAxis = std::move(scaleAxis);
    return c;
}

// A value within [0, largest] is drawn where it is; another at the end of the axis it passed, with the mark.
ChartScale placed(Sc id, QString label, double v, double largest)
{
    if (v >= 0 && v <= largest + kSingleSlack) // false for no number
        return {id, std::move(label), {}, v, chartValueText(v), false};
    const double at = v > largest ? largest : 0; // no number: at 0
    return {id, std::move(label), {}, at, chartValueText(v) + kOutsideScale, true};
}

ChartScale scaleOf(const ScoreSet &s, Sc id, QString label)
{
    return placed(id, std::move(label), shownValue(s, id), largestValueOf(id));
}

// The value axis reaches to the next tenth above the largest value drawn within its scale, at least to 1; a value
// outside its scale then stands at the axis's end.
void fitAxis(ProfileChart &c)
{
    double top = 1;
    for (const ChartScale &sc : std::as_const(c.scales))
        if (!sc.outside)
            top = std::max(top, std::ceil(std::abs(sc.value) * 10 - kSingleSlack) / 10);
    c.max = top;
    for (ChartScale &sc : c.scales)
        if (sc.outside && sc.value > 0)
            sc.value = top;
        else if (sc.outside && sc.value < 0)
            sc.value = -top;
}

QList<ChartBand> bandsOf(Tst test)
{
    QList<ChartBand> bands;
    for (double b : instrument(test).bounds)
        bands.push_back({b, chartValueText(b)});
    return bands;
}

// The letter code of a Cattell factor, from its column name: "A", "Q1".
QString cattellCode(Sc id)
{
    return QLatin1String(scoreColumn(id).name).mid(2);
}

ProfileChart keirsey(const ScoreSet &s)
{
    ProfileChart c = chartOf(Tst::Keirsey, ChartKind::Bipolar, QStringLiteral("chtKeirsey"),
                             QStringLiteral("Психологический тип (по Кейрси): ") + BuildKePrintType(s).KeType,
                             QStringLiteral("Перевес полюса (от 0 до 1)"), QStringLiteral("Пары полюсов"));
    c.min = -1;
    // The bar points to the pole the printed portrait names: the first of a pair wins a tie.
    for (const auto &[first, second] : kKeirseyPairs) {
        // A pole outside its scale is the one drawn, so that the damage is seen.
        const bool firstOutside = outsideScale(first, shownValue(s, first));
        const bool secondOutside = outsideScale(second, shownValue(s, second));
        const bool firstWins = firstOutside || (!secondOutside && s.d(first) >= s.d(second));
        const Sc winner = firstWins ? first : second;
        ChartScale sc = placed(first, scoreColumn(first).label.toString(), shownValue(s, winner), 1);
        sc.otherLabel = scoreColumn(second).label.toString();
        if (firstWins)
            sc.value = -sc.value;
        c.scales.push_back(sc);
    }
    return c;
}

ProfileChart eysenck(const ScoreSet &s)
{
    const PortraitTexts design;
    ProfileChart c = chartOf(Tst::Eysenck, ChartKind::Quadrant, QStringLiteral("chtEysenck"), design.eysenckCaption,
                             scoreColumn(Sc::AzE).label.toString(), scoreColumn(Sc::AzN).label.toString());
    for (Sc id : {Sc::AzE, Sc::AzN})
        c.scales.push_back(scaleOf(s, id, scoreColumn(id).label.toString()));
    c.bands = bandsOf(Tst::Eysenck);
    // Each field named by the temperament of its centre.
    for (double x : {0.25, 0.75})
        for (double y : {0.25, 0.75})
            c.fields.push_back({temperamentOf(x, y).name.toString(), x, y});
    c.pointText = c.scales[0].valueText + QStringLiteral("; ") + c.scales[1].valueText;
    fitAxis(c);
    return c;
}

ProfileChart bars(const ScoreSet &s, Tst test, QString name, QString title, QString scaleAxis)
{
    ProfileChart c =
        chartOf(test, ChartKind::Bars, std::move(name), std::move(title), kValueAxis, std::move(scaleAxis));
    for (Sc id : scoresOfTest(test))
        c.scales.push_back(scaleOf(s, id, scoreColumn(id).label.toString()));
    c.bands = bandsOf(test);
    fitAxis(c);
    return c;
}

ProfileChart cattell(const ScoreSet &s)
{
    // The sixteen factors make the profile; the adequacy of self-assessment is no factor and stands in the title.
    const PortraitTexts design;
    ProfileChart c = chartOf(Tst::Cattell, ChartKind::Profile, QStringLiteral("chtCattell"),
                             design.cattellCaption + QStringLiteral(", ") + scoreColumn(Sc::KLMD).label.toString() +
                                 QLatin1Char(' ') + chartValueText(shownValue(s, Sc::KLMD)),
                             kValueAxis, QStringLiteral("Фактор"));
    for (Sc id : scoresOfTest(Tst::Cattell))
        if (id != Sc::KLMD)
            c.scales.push_back(scaleOf(s, id, cattellCode(id) + QStringLiteral(" : ") + scoreColumn(id).label));
    c.bands = bandsOf(Tst::Cattell);
    fitAxis(c);
    return c;
}

ProfileChart mmpi(const ScoreSet &s)
{
    const PortraitTexts design;
    ProfileChart c = chartOf(Tst::Mmpi, ChartKind::Profile, QStringLiteral("chtMMPI"), design.mmpiCaption, kValueAxis,
                             QStringLiteral("Шкала"));
    // The scales in the order of the portrait's text.
    for (const MmpiScale &scale : MmpiKey)
        c.scales.push_back(scaleOf(s, scale.value,
                                   QLatin1String(scale.code) + QStringLiteral(" : ") + scoreColumn(scale.value).label));
    c.bands = bandsOf(Tst::Mmpi);
    fitAxis(c);
    return c;
}

QString describe(const ProfileChart &c)
{
    QStringList parts;
    switch (c.kind) {
    case ChartKind::Profile:
    case ChartKind::Bars:
        for (const ChartScale &sc : c.scales)
            parts << sc.label + QStringLiteral(" - ") + sc.valueText;
        break;
    case ChartKind::Bipolar:
        for (const ChartScale &sc : c.scales)
            parts << sc.label + QStringLiteral(" или ") + sc.otherLabel + QStringLiteral(": ") +
                         (sc.value < 0 ? sc.label : sc.otherLabel) + QStringLiteral(" - ") + sc.valueText;
        break;
    case ChartKind::Quadrant:
        for (const ChartScale &sc : c.scales)
            parts << sc.label + QStringLiteral(" - ") + sc.valueText;
        break;
    }
    static const std::array<QString, 4> kinds{QStringLiteral("Профиль"), QStringLiteral("Столбцы"),
                                              QStringLiteral("Столбцы от середины к полюсу"),
                                              QStringLiteral("Точка на поле из четырех типов")};
    QString text = c.title + QStringLiteral(". ") + kinds[static_cast<std::size_t>(c.kind)] + QStringLiteral(": ") +
                   parts.join(QStringLiteral("; ")) + QLatin1Char('.');
    if (c.kind == ChartKind::Quadrant && !c.scales[0].outside && !c.scales[1].outside)
        text += QStringLiteral(" Тип: ") + temperamentOf(c.scales[0].value, c.scales[1].value).name + QLatin1Char('.');
    if (!c.bands.isEmpty()) {
        QStringList lines;
        for (const ChartBand &b : c.bands)
            lines << b.label;
        text += (lines.size() == 1 ? QStringLiteral(" Граница: ") : QStringLiteral(" Границы: ")) +
                lines.join(QStringLiteral("; ")) + QLatin1Char('.');
    }
    return text;
}

} // namespace

QString chartValueText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("не число");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    const double r = round2(v);
    const QString text = std::abs(r) < 1e15 ? QString::number(r, 'f', 2) : QString::number(r, 'g', 3);
    return QString(text).replace(QLatin1Char('.'), QLatin1Char(','));
}

bool outsideScale(Sc id, double v)
{
    // A single-precision value of the largest hundredth lies just above its decimal.
    return !(v >= 0 && v <= largestValueOf(id) + kSingleSlack);
}

QStringList valuesOutsideScale(const ScoreSet &s, Tst test)
{
    QStringList out;
    for (Sc id : scoresOfTest(test))
        if (const double v = shownValue(s, id); outsideScale(id, v))
            out << scoreColumn(id).label + QStringLiteral(" = ") + fmtPrint(s[id]).trimmed();
    return out;
}

double largestValueOf(Sc id)
{
    for (const MmpiScale &scale : MmpiKey)
        if (scale.value == id)
            return std::max(1.0, round2(static_cast<double>(scale.answer1.size() + scale.answer2.size()) /
                                        static_cast<double>(scale.divisor)));
    return 1;
}

QList<ProfileChart> profileCharts(const ScoreSet &s)
{
    const PortraitTexts design;
    QList<ProfileChart> charts;
    const auto add = [&](Tst test, auto make) {
        if (s.isTaken(test) || !valuesOutsideScale(s, test).isEmpty())
            charts.push_back(make());
    };
    add(Tst::Keirsey, [&] { return keirsey(s); });
    add(Tst::Eysenck, [&] { return eysenck(s); });
    add(Tst::Spielberger, [&] {
        return bars(s, Tst::Spielberger, QStringLiteral("chtSpielberger"), design.spielbergerCaption,
                    QStringLiteral("Тревожность"));
    });
    add(Tst::Leonhard, [&] {
        return bars(s, Tst::Leonhard, QStringLiteral("chtLeonhard"), design.leonhardCaption,
                    QStringLiteral("Тип акцентуации"));
    });
    add(Tst::Potemkina, [&] {
        return bars(s, Tst::Potemkina, QStringLiteral("chtPotemkina"),
                    QStringLiteral("Установки личности в мотивационно-потребностной сфере (по Потемкиной)"),
                    QStringLiteral("Ориентация"));
    });
    add(Tst::Strelau, [&] {
        return bars(s, Tst::Strelau, QStringLiteral("chtStrelau"), design.strelauCaption, QStringLiteral("Свойство"));
    });
    add(Tst::Cattell, [&] { return cattell(s); });
    add(Tst::Mmpi, [&] { return mmpi(s); });
    for (ProfileChart &c : charts)
        c.description = describe(c);
    return charts;
}
