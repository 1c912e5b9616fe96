// The tab "Профили" of the real portrait window, offscreen: one chart per taken test with more than one scale, each
// showing its labels and values, announced to screen readers with the same values as text.
#include "EveryTestTaken.h"
#include "base/mdlPsy.h"
#include "portrait/ProfileCharts.h"
#include "portrait/frmPsyP.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QChartView>
#include <QColor>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QRandomGenerator>
#include <QScatterSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Every text the view shows: the texts of the visible items of its scene within the view, as the chart set them
// (a label too long for its place would show here shortened, as it is painted).
QStringList shownTexts(QChartView *view)
{
    QStringList texts;
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (const QGraphicsItem *item : view->scene()->items()) {
        if (!item->isVisible() || item->effectiveOpacity() <= 0 || !shown.contains(item->sceneBoundingRect()))
            continue;
        if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(item))
            texts << text->toPlainText();
        else if (const auto *simple = dynamic_cast<const QGraphicsSimpleTextItem *>(item))
            texts << simple->text();
    }
    return texts;
}

QStringList viewNames(const QWidget *window)
{
    QStringList names;
    for (const QChartView *v : window->findChildren<QChartView *>())
        names << v->objectName();
    return names;
}

QStringList chartNames(const QList<ProfileChart> &charts)
{
    QStringList names;
    for (const ProfileChart &c : charts)
        names << c.name;
    return names;
}

// Whether the segment passes through the box (its ends inside, or crossing an edge).
bool crosses(const QRectF &box, const QLineF &segment)
{
    if (box.contains(segment.p1()) || box.contains(segment.p2()))
        return true;
    const std::array<QLineF, 4> edges{QLineF(box.topLeft(), box.topRight()), QLineF(box.topRight(), box.bottomRight()),
                                      QLineF(box.bottomRight(), box.bottomLeft()),
                                      QLineF(box.bottomLeft(), box.topLeft())};
    return std::any_of(edges.begin(), edges.end(),
                       [&](const QLineF &e) { return e.intersects(segment) == QLineF::BoundedIntersection; });
}

class ProfilesTab : public GuiTest {
protected:
    void TearDown() override
    {
        m_window.reset();
        appState() = MdlPsy{};
        GuiTest::TearDown();
    }

    // Opens the portrait of `scores` and chooses the tab "Профили", found by its name wherever it stands.
    frmPsyP &openProfiles(const ScoreSet &scores)
    {
        appState().scores = scores;
        m_window = std::make_unique<frmPsyP>(screenContext());
        m_window->load();
        m_window->show();
        auto *tabs = child<QTabWidget>(m_window.get(), QStringLiteral("SSTab1"));
        tabs->setCurrentWidget(child<QWidget>(m_window.get(), QStringLiteral("tabProf")));
        // The charts below the first screen are drawn one per event after the tab is shown; then everything is laid
        // out as it would be before being seen.
        const auto drawn = [this] {
            const auto views = m_window->findChildren<QChartView *>();
            return std::all_of(views.begin(), views.end(),
                               [](const QChartView *v) { return !v->chart()->objectName().isEmpty(); });
        };
        EXPECT_TRUE(QTest::qWaitFor(drawn)) << "a chart was never drawn";
        QApplication::processEvents();
        return *m_window;
    }

    std::unique_ptr<frmPsyP> m_window;
};

} // namespace

TEST_F(ProfilesTab, EveryTakenTestShowsItsLabelsAndValues)
{
    const ScoreSet scores = everyTestTaken();
    frmPsyP &w = openProfiles(scores);
    const QList<ProfileChart> charts = profileCharts(scores);
    ASSERT_EQ(charts.size(), 8);
    EXPECT_EQ(viewNames(&w), chartNames(charts));

    for (const ProfileChart &c : charts) {
        auto *view = child<QChartView>(&w, c.name);
        const QStringList shown = shownTexts(view);
        const auto expectShown = [&](const QString &what) {
            EXPECT_TRUE(shown.contains(what))
                << c.name.toStdString() << " does not show «" << what.toStdString() << "»; it shows:\n"
                << shown.join(QLatin1Char('\n')).toStdString();
        };
        expectShown(c.title);
        expectShown(c.valueAxis);
        if (c.kind != ChartKind::Bipolar)
            expectShown(c.scaleAxis);
        // Eysenck's two values stand together at the point, and its scales name the axes.
        for (const ChartScale &s : c.scales) {
            if (c.kind != ChartKind::Quadrant) {
                expectShown(s.valueText);
                expectShown(s.label);
            }
            if (!s.otherLabel.isEmpty())
                expectShown(s.otherLabel);
        }
        for (const ChartBand &b : c.bands)
            expectShown(b.label);
        for (const ChartField &f : c.fields)
            expectShown(f.label);
        if (c.kind == ChartKind::Quadrant)
            expectShown(c.pointText);
    }
}

// The tab opens at the top, and its scroll bar shows so: the thumb stands at the top of the bar and is drawn
// darker than the groove below it, so the groove is not taken for a thumb at the bottom.
TEST_F(ProfilesTab, ScrollBarShowsItsThumbAtTheTop)
{
    frmPsyP &w = openProfiles(everyTestTaken());
    QScrollBar *bar = child<QScrollArea>(&w, QStringLiteral("scrProf"))->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->maximum(), bar->pageStep()) << "the charts should be several screens high";
    EXPECT_EQ(bar->value(), bar->minimum());

    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    EXPECT_EQ(thumb.top(), groove.top());
    ASSERT_LT(thumb.bottom() + 10, groove.bottom());

    // The mean lightness within a rectangle of the bar as it is painted, its edges left out.
    const QImage image = bar->grab().toImage();
    const auto lightness = [&image, ratio = bar->devicePixelRatioF()](const QRect &r) {
        const QRect inner =
            QRectF(r.adjusted(3, 3, -3, -3).topLeft() * ratio, r.adjusted(3, 3, -3, -3).size() * ratio).toRect();
        double sum = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                sum += QColor(image.pixel(x, y)).lightness();
        return sum / (static_cast<double>(inner.width()) * inner.height());
    };
    const double thumbLightness = lightness(thumb);
    const double belowLightness =
        lightness(QRect(thumb.left(), thumb.bottom() + 1, thumb.width(), groove.bottom() - thumb.bottom()));
    EXPECT_LT(thumbLightness + 40, belowLightness)
        << "thumb " << thumbLightness << ", groove below it " << belowLightness;
}

TEST_F(ProfilesTab, ScreenReadersHearTheNameAndTheValuesAsText)
{
    const ScoreSet scores = everyTestTaken();
    frmPsyP &w = openProfiles(scores);
    for (const ProfileChart &c : profileCharts(scores)) {
        auto *view = child<QChartView>(&w, c.name);
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(access, nullptr) << c.name.toStdString();
        EXPECT_EQ(access->text(QAccessible::Name), c.title);
        EXPECT_EQ(access->text(QAccessible::Description), c.description);
        // Reached from the keyboard, so that the reader gets to it.
        EXPECT_TRUE(view->focusPolicy() & Qt::TabFocus) << c.name.toStdString();
        for (const ChartScale &s : c.scales)
            EXPECT_TRUE(c.description.contains(s.valueText)) << c.name.toStdString();
    }
}

TEST_F(ProfilesTab, OnlyTakenTestsWithSeveralScalesAreDrawn)
{
    struct Case {
        const char *what;
        std::vector<std::pair<Sc, double>> values;
        QStringList views;
    };
    const std::array<Case, 4> cases{{
        {"Leonhard and Mehrabian", {{Sc::Le3, 0.6}, {Sc::Meh, 0.8}}, {QStringLiteral("chtLeonhard")}},
        {"Eysenck and Strelau",
         {{Sc::AzE, 0.7}, {Sc::StrP, 0.4}},
         {QStringLiteral("chtEysenck"), QStringLiteral("chtStrelau")}},
        {"the two Ehlers tests, one scale each", {{Sc::ElMu, 0.5}, {Sc::ElIn, 0.3}}, {}},
        {"no test", {}, {}},
    }};
    for (const Case &c : cases) {
        ScoreSet s;
        for (const auto &[id, v] : c.values)
            s[id] = Score::ofDouble(v);
        frmPsyP &w = openProfiles(s);
        EXPECT_EQ(viewNames(&w), c.views) << c.what;
        // With nothing to draw, the tab says so.
        if (c.views.isEmpty()) {
            auto *none = child<QLabel>(&w, QStringLiteral("lblProf"));
            EXPECT_TRUE(none->isVisible()) << c.what;
            EXPECT_EQ(none->text(),
                      QStringLiteral("Нет пройденных тестов с несколькими шкалами: профили не построены."));
        } else {
            EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblProf")), nullptr) << c.what;
        }
    }
}

// On the screen too, for values from 0 to the largest each scale can take and beyond: each text of a chart lies
// inside the chart, none over another, and the texts placed at the plot inside the plot area. The view opens at
// the top of the first chart.
TEST_F(ProfilesTab, EveryLabelInsideItsChartAndNoneOverAnother)
{
    const std::array<std::pair<const char *, std::function<double(Sc, int)>>, 6> patterns{{
        {"largest", [](Sc id, int) { return largestValueOf(id); }},
        {"0 and largest by turns", [](Sc id, int i) { return i % 2 ? largestValueOf(id) : 0.01; }},
        {"at the bounds", [](Sc, int i) { return i % 2 ? 0.48 : 0.5; }},
        {"beyond", [](Sc, int i) { return i % 3 == 0   ? 1e20
                                          : i % 3 == 1 ? -1
                                                       : 0.99; }},
        {"random", [random = std::make_shared<QRandomGenerator>(27)](
                       Sc id, int) { return std::round(random->bounded(largestValueOf(id)) * 100) / 100; }},
        {"random again", [random = std::make_shared<QRandomGenerator>(28)](
                             Sc id, int) { return std::round(random->bounded(largestValueOf(id)) * 100) / 100; }},
    }};
    for (const auto &[name, value] : patterns) {
        ScoreSet scores;
        for (Tst t : {Tst::Keirsey, Tst::Eysenck, Tst::Spielberger, Tst::Leonhard, Tst::Potemkina, Tst::Strelau,
                      Tst::Cattell, Tst::Mmpi}) {
            int i = 0;
            for (Sc id : scoresOfTest(t))
                scores[id] = Score::ofDouble(value(id, i++));
        }
        frmPsyP &w = openProfiles(scores);
        auto *scroll = child<QScrollArea>(&w, QStringLiteral("scrProf"));
        EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->minimum()) << name;
        EXPECT_EQ(scroll->horizontalScrollBar()->value(), scroll->horizontalScrollBar()->minimum()) << name;
        for (QChartView *view : w.findChildren<QChartView *>()) {
            QChart *chart = view->chart();
            const QRectF whole = chart->sceneBoundingRect();
            const QRectF plot = chart->mapRectToScene(chart->plotArea());
            std::vector<std::pair<QString, QRectF>> texts;
            for (const QGraphicsItem *item : view->scene()->items()) {
                const auto *simple = dynamic_cast<const QGraphicsSimpleTextItem *>(item);
                const auto *rich = dynamic_cast<const QGraphicsTextItem *>(item);
                const QString text = simple ? simple->text() : rich ? rich->toPlainText() : QString();
                if (text.trimmed().isEmpty() || !item->isVisible())
                    continue;
                const QRectF box = item->sceneBoundingRect();
                texts.emplace_back(text, box);
                EXPECT_TRUE(whole.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
                    << name << ' ' << chart->objectName().toStdString() << " «" << text.toStdString()
                    << "» outside the chart";
                if (simple && item->parentItem() == chart) { // placed at the plot
                    EXPECT_TRUE(plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
                        << name << ' ' << chart->objectName().toStdString() << " «" << text.toStdString()
                        << "» outside the plot area";
                }
            }
            // No line of the chart (a profile, a bound, the middle) runs through a text placed at the plot.
            for (QAbstractSeries *series : chart->series()) {
                const auto *line = qobject_cast<QLineSeries *>(series);
                if (!line || qobject_cast<QScatterSeries *>(series))
                    continue;
                const QList<QPointF> points = line->points();
                for (qsizetype k = 1; k < points.size(); ++k) {
                    const QLineF segment(chart->mapToScene(chart->mapToPosition(points[k - 1], series)),
                                         chart->mapToScene(chart->mapToPosition(points[k], series)));
                    for (const QGraphicsItem *item : chart->childItems()) {
                        const auto *label = dynamic_cast<const QGraphicsSimpleTextItem *>(item);
                        if (!label || !label->isVisible() || label->text().isEmpty())
                            continue;
                        EXPECT_FALSE(crosses(item->sceneBoundingRect(), segment))
                            << name << ' ' << chart->objectName().toStdString() << ": a line runs through «"
                            << label->text().toStdString() << "»";
                    }
                }
            }
            for (std::size_t i = 0; i < texts.size(); ++i)
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    const QRectF both = texts[i].second.intersected(texts[j].second);
                    EXPECT_FALSE(both.width() > 1 && both.height() > 1)
                        << name << ' ' << chart->objectName().toStdString() << " «" << texts[i].first.toStdString()
                        << "» over «" << texts[j].first.toStdString() << "»";
                }
        }
        m_window.reset();
    }
}
