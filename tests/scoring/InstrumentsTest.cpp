// The instrument descriptors: every column belongs to one test, the keys fill exactly their test's columns,
// and the counts agree with the bundled catalogue.
#include "scoring/Instruments.h"
#include "ScoringTestSupport.h"
#include "scoring/MmpiKey.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Turns a span into a set, so lists compare without regard to order or repeats.
std::set<Sc> setOf(std::span<const Sc> ids)
{
    return {ids.begin(), ids.end()};
}

// Collects the scales a key fills and skips the kLieCount entry the Eysenck key carries, since it
// is not compared with the test's columns.
std::set<Sc> scalesOf(std::span<const ScaleKey> key)
{
    std::set<Sc> scales;
    for (const ScaleKey &k : key)
        if (k.scale != kLieCount)
            scales.insert(k.scale);
    return scales;
}

} // namespace

TEST(Instruments, EveryColumnBelongsToOneTestAndHasALabel)
{
    // Maps each column to the number of every test that lists it, in the order instruments()
    // yields them.
    std::map<Sc, std::vector<int>> owners;
    for (const Instrument &i : instruments())
        for (Sc id : i.scores())
            owners[id].push_back(i.numTst());
    for (const ScoreColumn &c : scoreColumns()) {
        SCOPED_TRACE(c.name);
        // Meh is shared by both Mehrabian forms, and the expected order needs the 32-item form
        // listed first. A column that no test lists gets an empty vector and fails.
        const std::vector<int> expected = c.id == Sc::Meh
                                              ? std::vector<int>{numTstOf(Tst::Mehrabian32), numTstOf(Tst::Mehrabian30)}
                                              : std::vector<int>{numTstOf(c.test)};
        EXPECT_EQ(owners[c.id], expected);
        EXPECT_FALSE(c.label.trimmed().isEmpty());
    }
    // Within a test no two scales share a label.
    for (const Instrument &i : instruments()) {
        std::set<QString> labels;
        for (Sc id : i.scores())
            EXPECT_TRUE(labels.insert(scoreColumn(id).label.toString()).second)
                << "test " << i.numTst() << ": " << scoreColumn(id).label.toString().toStdString();
    }
}

TEST(Instruments, KeysFillExactlyTheirTestsColumns)
{
    // ehlersMuKey() yields a single ScaleKey, wrapped as a one-element span by pointer and count.
    const std::pair<Tst, std::set<Sc>> keyed[] = {
        {Tst::Eysenck, scalesOf(eysenckKey())},     {Tst::Leonhard, scalesOf(leonhardKey())},
        {Tst::Potemkina, scalesOf(potemkinaKey())}, {Tst::EhlersSuccess, scalesOf({&ehlersMuKey(), 1})},
        {Tst::Strelau, scalesOf(strelauKey())},     {Tst::Cattell, scalesOf(cattellKey())},
    };
    for (const auto &[test, scales] : keyed)
        EXPECT_EQ(scales, setOf(scoresOfTest(test))) << "test " << numTstOf(test);

    std::set<Sc> mmpi;
    // Each MMPI scale's precision flag must agree with its column, and the column must belong to
    // the MMPI test.
    for (const MmpiScale &scale : MmpiKey) {
        mmpi.insert(scale.value);
        EXPECT_EQ(scale.single, scoreColumn(scale.value).single) << scale.code;
        EXPECT_EQ(scoreColumn(scale.value).test, Tst::Mmpi) << scale.code;
    }
    EXPECT_EQ(mmpi, setOf(scoresOfTest(Tst::Mmpi)));
}

TEST(Instruments, RoutinesAndBoundsAreWellFormed)
{
    int number = 0;
    for (const Instrument &i : instruments()) {
        SCOPED_TRACE(i.numTst());
        // Numbers start at 1 and rise by one in iteration order.
        EXPECT_EQ(i.numTst(), ++number);
        // instrument() must return the very element in the list.
        EXPECT_EQ(&instrument(i.test), &i);
        EXPECT_GE(i.variants, i.maxAnswer);
        // The first routine is required. For the others, a routine and its name are present or
        // absent together.
        ASSERT_NE(i.routines[0], nullptr);
        for (std::size_t r = 0; r < i.routines.size(); ++r)
            EXPECT_EQ(i.routines[r] != nullptr, i.routineNames[r] != nullptr) << r;
        EXPECT_TRUE(std::ranges::is_sorted(i.bounds));
        for (double bound : i.bounds)
            EXPECT_TRUE(bound > 0 && bound < 1) << bound;
    }
    EXPECT_FALSE(testOfNumber(0).has_value());
    EXPECT_FALSE(testOfNumber(kTestCount + 1).has_value());
}

// The database built from the bundled content carries the counts each test is scored with.
TEST(Instruments, BundledCatalogueAgrees)
{
    QFile file(QStringLiteral(EVRIMO_SOURCE_DIR "/content/catalogue.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    in.readLine(); // the heading
    std::set<int> seen;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty())
            continue;
        // The name may hold commas; the three numbers stand before it and at the end.
        const QStringList head = line.split(QLatin1Char(','));
        // A row such as 7,Name, with comma,40,2 splits into five fields. The number comes first,
        // and items and variants are the last two, whatever the name holds.
        ASSERT_GE(head.size(), 4) << line.toStdString();
        const auto test = testOfNumber(head.front().toInt());
        ASSERT_TRUE(test.has_value()) << line.toStdString();
        const Instrument &i = instrument(*test);
        EXPECT_EQ(head[head.size() - 2].toInt(), i.items) << line.toStdString();
        EXPECT_EQ(head.back().toInt(), i.variants) << line.toStdString();
        // Tests are gathered by number, so the final count requires every test to have at least
        // one row.
        seen.insert(i.numTst());
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kTestCount));
}
