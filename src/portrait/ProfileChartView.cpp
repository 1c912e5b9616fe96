// Draws the profile charts with Qt Charts, for the screen and for paper.
#include "ProfileChartView.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <QXYSeries>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

const QColor kBarColour(0x46, 0x82, 0xB4);
const QColor kLineColour(0x00, 0x00, 0xC0);
const QColor kBandColour(0x80, 0x00, 0x00);
const QColor kFieldColour(0x80, 0x80, 0x80);

// Room between a bar's or point's end and its value.
constexpr qreal kValueGap = 4;

// A text with a light ground of its own, so that a line passing under it never runs through its letters.
class PlotLabel : public QGraphicsSimpleTextItem {
public:
    using QGraphicsSimpleTextItem::QGraphicsSimpleTextItem;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        painter->fillRect(boundingRect(), QColor(255, 255, 255, 200));
        QGraphicsSimpleTextItem::paint(painter, option, widget);
    }
};

// Texts placed at points of the plot; they move with the plot area whenever the chart is laid out anew. Each takes
// the first of its places that lies inside the plot area and meets neither a text placed before it nor a line of
// the chart; the fields' names, fixed at their centres, are placed first. Its own meta-object lets settle() find it
// among the chart's children.
class PlotTexts : public QObject {
    Q_OBJECT

public:
    enum class Anchor {
        LeftOf,  // the text ends just before the point
        RightOf, // the text starts just after the point
        Centre,  // centred on the point
        Below,   // starts just after and below the point
    };

    explicit PlotTexts(QChart *chart) : QObject(chart), m_chart(chart)
    {
        connect(chart, &QChart::plotAreaChanged, this, &PlotTexts::place);
    }

    void add(const QString &text, QPointF at, QAbstractSeries *series, Anchor anchor, const QFont &font,
             const QColor &colour)
    {
        auto *item = new PlotLabel(text, m_chart);
        item->setFont(font);
        item->setBrush(colour);
        item->setZValue(10); // above the series
        m_texts.push_back({item, at, series, anchor});
    }

    // A line of the chart that no text may cross.
    void avoid(QXYSeries *line) { m_lines.push_back(line); }

    void place()
    {
        const QRectF area = m_chart->plotArea();
        std::vector<QLineF> lines;
        for (QXYSeries *series : m_lines) {
            const QList<QPointF> points = series->points();
            for (qsizetype i = 1; i < points.size(); ++i)
                lines.emplace_back(m_chart->mapToPosition(points[i - 1], series),
                                   m_chart->mapToPosition(points[i], series));
        }
        std::vector<QRectF> taken;
        for (const bool fixed : {true, false})
            for (const Text &t : m_texts)
                if ((t.anchor == Anchor::Centre) == fixed)
                    taken.push_back(placeOne(t, area, lines, taken));
    }

private:
    struct Text {
        QGraphicsSimpleTextItem *item;
        QPointF at;
        QAbstractSeries *series;
        Anchor anchor;
    };

    static bool crosses(const QRectF &box, const QLineF &line)
    {
        if (box.contains(line.p1()) || box.contains(line.p2()))
            return true;
        const std::array<QLineF, 4> edges{
            QLineF(box.topLeft(), box.topRight()), QLineF(box.topRight(), box.bottomRight()),
            QLineF(box.bottomRight(), box.bottomLeft()), QLineF(box.bottomLeft(), box.topLeft())};
        return std::any_of(edges.begin(), edges.end(),
                           [&](const QLineF &e) { return e.intersects(line) == QLineF::BoundedIntersection; });
    }

    QRectF placeOne(const Text &t, const QRectF &area, const std::vector<QLineF> &lines,
                    const std::vector<QRectF> &taken) const
    {
        const QPointF p = m_chart->mapToPosition(t.at, t.series);
        const QSizeF size = t.item->boundingRect().size();
        const qreal w = size.width();
        const qreal h = size.height();
        const QPointF right(p.x() + kValueGap, p.y() - h / 2);
        const QPointF left(p.x() - kValueGap - w, p.y() - h / 2);
        const QPointF belowRight(p.x() + kValueGap, p.y() + kValueGap);
        const QPointF belowLeft(p.x() - kValueGap - w, p.y() + kValueGap);
        const QPointF aboveRight(p.x() + kValueGap, p.y() - kValueGap - h);
        const QPointF aboveLeft(p.x() - kValueGap - w, p.y() - kValueGap - h);
        const QPointF above(p.x() - w / 2, p.y() - kValueGap - h);
        const QPointF below(p.x() - w / 2, p.y() + kValueGap);
        std::vector<QPointF> places;
        switch (t.anchor) {
        case Anchor::LeftOf:
            places = {left, right, aboveLeft, belowLeft, aboveRight, belowRight, above, below};
            break;
        case Anchor::RightOf:
            places = {right, left, aboveRight, belowRight, aboveLeft, belowLeft, above, below};
            break;
        case Anchor::Centre:
            places = {QPointF(p.x() - w / 2, p.y() - h / 2)};
            break;
        case Anchor::Below:
            places = {belowRight, belowLeft};
            break;
        }
        // Then a text's height further up and down, for a point whose lines leave no room next to it.
        if (t.anchor == Anchor::LeftOf || t.anchor == Anchor::RightOf)
            for (const qreal y : {p.y() - h / 2 - h - kValueGap, p.y() - h / 2 + h + kValueGap})
                for (const qreal x : {right.x(), left.x(), p.x() - w / 2})
                    places.emplace_back(x, y);
        // Then each place moved into the plot area where it reaches out of it, at the plot's edge.
        const auto intoArea = [&](QPointF origin) {
            origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - w)));
            origin.setY(std::clamp(origin.y(), area.top(), std::max(area.top(), area.bottom() - h)));
            return origin;
        };
        for (std::size_t i = 0, n = places.size(); i < n; ++i)
            if (const QPointF moved = intoArea(places[i]); moved != places[i])
                places.push_back(moved);
        const auto meetsText = [&](const QRectF &box) {
            return std::any_of(taken.begin(), taken.end(), [&](const QRectF &o) { return o.intersects(box); });
        };
        const auto meetsLine = [&](const QRectF &box) {
            return std::any_of(lines.begin(), lines.end(), [&](const QLineF &l) { return crosses(box, l); });
        };
        const auto inside = [&](const QRectF &box) { return area.contains(box); };
        std::optional<QRectF> chosen;
        for (const auto &fits :
             {std::function<bool(const QRectF &)>(
                  [&](const QRectF &b) { return inside(b) && !meetsText(b) && !meetsLine(b); }),
              std::function<bool(const QRectF &)>([&](const QRectF &b) { return inside(b) && !meetsText(b); })}) {
            for (const QPointF &origin : places)
                if (const QRectF box(origin, size); !chosen && fits(box))
                    chosen = box;
        }
        // Nowhere free: the first place, moved into the plot area.
        if (!chosen)
            chosen = QRectF(intoArea(places.front()), size);
        t.item->setPos(chosen->topLeft());
        return *chosen;
    }

    QChart *m_chart;
    std::vector<Text> m_texts;
    std::vector<QXYSeries *> m_lines;
};

QValueAxis *valueAxis(const ProfileChart &c, const ChartFonts &fonts, const QString &title)
{
    auto *axis = new QValueAxis;
    axis->setRange(c.min, c.max);
    axis->setTickCount(11);
    axis->setLabelFormat(QStringLiteral("%.1f"));
    axis->setLabelsFont(fonts.labels);
    axis->setTitleText(title);
    axis->setTitleFont(fonts.axis);
    return axis;
}

// From the middle both ways the length of a bar is the value, so the ticks count up from the middle on both sides.
// The labels of an axis must differ: those of the first pole's side carry a blank more.
QCategoryAxis *bipolarAxis(const ProfileChart &c, const ChartFonts &fonts)
{
    auto *axis = new QCategoryAxis;
    axis->setRange(-1, 1);
    axis->setStartValue(-1);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int step = -4; step <= 4; ++step) {
        const double at = step / 4.0;
        QString label = QLocale(QLocale::Russian).toString(std::abs(at), 'f', 2);
        if (step < 0)
            label += QLatin1Char(' ');
        axis->append(label, at);
    }
    axis->setLabelsFont(fonts.labels);
    axis->setTitleText(c.valueAxis);
    axis->setTitleFont(fonts.axis);
    return axis;
}

// The axis runs upwards: the first scale, on top as the texts list it, is the last category.
QBarCategoryAxis *scaleAxis(const QStringList &labels, const ChartFonts &fonts, const QString &title)
{
    auto *axis = new QBarCategoryAxis;
    for (auto label = labels.crbegin(); label != labels.crend(); ++label)
        axis->append(*label);
    axis->setLabelsFont(fonts.labels);
    axis->setTitleText(title);
    axis->setTitleFont(fonts.axis);
    axis->setGridLineVisible(false);
    return axis;
}

// The position of scale `i` of `count` on that axis.
qreal row(qsizetype i, qsizetype count)
{
    return static_cast<qreal>(count - 1 - i);
}

QLineSeries *bandLine(QChart *chart, QPointF from, QPointF to, const QString &name)
{
    auto *line = new QLineSeries;
    line->setName(name);
    line->append(from);
    line->append(to);
    QPen pen(kBandColour);
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(1.5);
    line->setPen(pen);
    chart->addSeries(line);
    return line;
}

void attach(QAbstractSeries *series, QAbstractAxis *x, QAbstractAxis *y)
{
    series->attachAxis(x);
    series->attachAxis(y);
}

// Bars, profiles and the pairs of Keirsey: the scales down the side, the values along.
void buildScales(QChart *chart, const ProfileChart &c, const ChartFonts &fonts, PlotTexts *texts)
{
    // Where there are bounds, a row without a scale stands on top, for their values beside their lines.
    const bool headroom = !c.bands.isEmpty();
    QStringList labels;
    if (headroom)
        labels << QStringLiteral(" ");
    for (const ChartScale &s : c.scales)
        labels << s.label;
    QAbstractAxis *x = c.kind == ChartKind::Bipolar ? static_cast<QAbstractAxis *>(bipolarAxis(c, fonts))
                                                    : valueAxis(c, fonts, c.valueAxis);
    QBarCategoryAxis *y = scaleAxis(labels, fonts, c.kind == ChartKind::Bipolar ? QString() : c.scaleAxis);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    QAbstractSeries *values = nullptr;
    if (c.kind == ChartKind::Profile) {
        auto *points = new QScatterSeries;
        points->setName(c.title);
        points->setColor(kLineColour);
        points->setBorderColor(kLineColour);
        points->setMarkerSize(7);
        // The line joins the values within their scales; a value outside its scale is a point of its own.
        QLineSeries *line = nullptr;
        for (qsizetype i = 0; i < c.scales.size(); ++i) {
            const QPointF at(c.scales[i].value, row(i, c.scales.size()));
            points->append(at);
            if (c.scales[i].outside) {
                line = nullptr;
                continue;
            }
            if (!line) {
                line = new QLineSeries;
                line->setName(c.title);
                QPen pen(kLineColour);
                pen.setWidthF(2);
                line->setPen(pen);
                chart->addSeries(line);
                attach(line, x, y);
                texts->avoid(line);
            }
            line->append(at);
        }
        chart->addSeries(points);
        attach(points, x, y);
        values = points;
    } else {
        auto *set = new QBarSet(c.title);
        set->setColor(kBarColour);
        set->setBorderColor(kBarColour);
        for (qsizetype i = c.scales.size() - 1; i >= 0; --i)
            set->append(c.scales[i].value);
        if (headroom)
            set->append(0);
        auto *bars = new QHorizontalBarSeries;
        bars->setName(c.title);
        bars->append(set);
        bars->setBarWidth(0.6);
        chart->addSeries(bars);
        attach(bars, x, y);
        values = bars;
    }
    for (qsizetype i = 0; i < c.scales.size(); ++i) {
        const ChartScale &s = c.scales[i];
        texts->add(s.valueText, {s.value, row(i, c.scales.size())}, values,
                   s.value < 0 ? PlotTexts::Anchor::LeftOf : PlotTexts::Anchor::RightOf, fonts.values, Qt::black);
    }

    const qreal bottom = -0.5;
    const auto rows = static_cast<qreal>(c.scales.size());
    const qreal top = rows - 0.5 + (headroom ? 1 : 0);
    for (const ChartBand &b : c.bands) {
        QLineSeries *line = bandLine(chart, {b.at, top}, {b.at, bottom}, b.label);
        texts->avoid(line);
        attach(line, x, y);
        texts->add(b.label, {b.at, rows}, line, PlotTexts::Anchor::RightOf, fonts.values, kBandColour);
    }

    if (c.kind == ChartKind::Bipolar) {
        // The middle, and the second poles named at the right, each across from its first pole.
        QLineSeries *middle = bandLine(chart, {0, top}, {0, bottom}, QString());
        texts->avoid(middle);
        middle->setPen(QPen(Qt::black, 1));
        attach(middle, x, y);
        QStringList others;
        for (const ChartScale &s : c.scales)
            others << s.otherLabel;
        QBarCategoryAxis *right = scaleAxis(others, fonts, QString());
        chart->addAxis(right, Qt::AlignRight);
        auto *anchor = new QLineSeries; // empty: it only carries the right axis
        chart->addSeries(anchor);
        attach(anchor, x, right);
    }
}

// Eysenck: the point (E, N) among the four temperaments.
void buildQuadrant(QChart *chart, const ProfileChart &c, const ChartFonts &fonts, PlotTexts *texts)
{
    QValueAxis *x = valueAxis(c, fonts, c.valueAxis);
    // The vertical axis counts from its first tenth: the horizontal axis's "0,0" names the corner for both.
    auto *y = new QCategoryAxis;
    y->setRange(c.min, c.max);
    y->setStartValue(c.min);
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int tenth = 1; tenth <= static_cast<int>(std::lround((c.max - c.min) * 10)); ++tenth) {
        const double at = c.min + tenth / 10.0;
        y->append(QLocale(QLocale::Russian).toString(at, 'f', 1), at);
    }
    y->setLabelsFont(fonts.labels);
    y->setTitleText(c.scaleAxis);
    y->setTitleFont(fonts.axis);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (const ChartBand &b : c.bands) {
        QLineSeries *across = bandLine(chart, {b.at, c.min}, {b.at, c.max}, b.label);
        attach(across, x, y);
        QLineSeries *along = bandLine(chart, {c.min, b.at}, {c.max, b.at}, b.label);
        texts->avoid(across);
        texts->avoid(along);
        attach(along, x, y);
        texts->add(b.label, {b.at, c.max}, across, PlotTexts::Anchor::Below, fonts.values, kBandColour);
    }
    auto *point = new QScatterSeries;
    point->setName(c.title);
    point->setColor(kLineColour);
    point->setBorderColor(kLineColour);
    point->setMarkerSize(11);
    point->append(c.scales[0].value, c.scales[1].value);
    chart->addSeries(point);
    attach(point, x, y);
    for (const ChartField &f : c.fields)
        texts->add(f.label, {f.x, f.y}, point, PlotTexts::Anchor::Centre, fonts.values, kFieldColour);
    texts->add(c.pointText, {c.scales[0].value, c.scales[1].value}, point, PlotTexts::Anchor::RightOf, fonts.values,
               Qt::black);
}

QFont arial(qreal pointSize, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Print fonts are given in the scene's units, points, so that the layout and the painting agree on every device.
QFont arialPoints(int size, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// On paper, the room in points between the page's printable area and a chart's axes at each side.
constexpr int kSideMargin = 14;

// On paper, the most scales whose names stand whole in half a page; a chart of more takes a page of its own.
constexpr qsizetype kScalesInHalfPage = 20;

ChartFonts printChartFonts()
{
    return {arialPoints(12, true), arialPoints(8, false, true), arialPoints(8), arialPoints(8, true)};
}

// The chart laid out at its size now, with its texts in place, as it would be before it is next shown.
void settle(QChart *chart)
{
    if (QGraphicsLayout *layout = chart->layout())
        layout->activate();
    QCoreApplication::sendPostedEvents(chart);
    for (auto *texts : chart->findChildren<PlotTexts *>(Qt::FindDirectChildrenOnly))
        texts->place();
}

} // namespace

ChartFonts screenChartFonts()
{
    return {arial(11, true), arial(9, false, true), arial(9), arial(9, true)};
}

QChart *buildChart(const ProfileChart &c, const ChartFonts &fonts)
{
    auto *chart = new QChart;
    chart->setObjectName(c.name);
    chart->setTitle(c.title);
    chart->setTitleFont(fonts.title);
    chart->legend()->hide();
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    auto *texts = new PlotTexts(chart);
    if (c.kind == ChartKind::Quadrant)
        buildQuadrant(chart, c, fonts, texts);
    else
        buildScales(chart, c, fonts, texts);
    return chart;
}

QChartView *makeChartView(const ProfileChart &c, QWidget *parent, bool drawNow)
{
    auto *view = new QChartView(parent);
    if (drawNow)
        drawChart(view, c);
    view->setObjectName(c.name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(c.title);
    view->setAccessibleDescription(c.description);
    // Reached by Tab, so that a screen reader reads the chart's name and description.
    view->setFocusPolicy(Qt::TabFocus);
    const int rows = c.kind == ChartKind::Quadrant ? 16 : static_cast<int>(c.scales.size());
    const int lineHeight = QFontMetrics(screenChartFonts().labels).lineSpacing();
    view->setMinimumHeight(std::max(rows, 4) * (lineHeight + 8) + 6 * lineHeight + 60);
    return view;
}

void drawChart(QChartView *view, const ProfileChart &c)
{
    QChart *empty = view->chart();
    view->setChart(buildChart(c, screenChartFonts()));
    delete empty; // the view lets go of it without deleting it
}

bool paintChartPages(QPainter &painter, QPagedPaintDevice &device, const QList<ProfileChart> &charts)
{
    // The scene is laid out in points; the painter scales it to the device.
    const qreal perPoint = device.logicalDpiY() / 72.0;
    const QSizeF page(device.width() / perPoint, device.height() / perPoint);
    const qreal half = page.height() / 2;
    const ChartFonts fonts = printChartFonts();
    QGraphicsScene scene;
    int used = 2; // halves of the current page taken; the text's last page counts as full
    for (const ProfileChart &c : charts) {
        const int halves = c.scales.size() > kScalesInHalfPage ? 2 : 1;
        if (used + halves > 2) {
            if (!device.newPage())
                return false;
            used = 0;
        }
        QChart *chart = buildChart(c, fonts);
        chart->setBackgroundVisible(false);
        // Room at the sides for the axis's end labels, centred on the plot's edges.
        QMargins margins = chart->margins();
        margins.setLeft(kSideMargin);
        margins.setRight(kSideMargin);
        chart->setMargins(margins);
        scene.addItem(chart);
        const QRectF source(0, 0, page.width(), half * halves);
        chart->setGeometry(source);
        settle(chart);
        const QRectF target(0, used * half * perPoint, source.width() * perPoint, source.height() * perPoint);
        scene.render(&painter, target, source, Qt::IgnoreAspectRatio);
        scene.removeItem(chart);
        delete chart;
        used += halves;
    }
    return true;
}

#include "ProfileChartView.moc"
