// The presentation rules the descriptors hold, as their readers apply them: the Keirsey pole pairs on the screen and
// in the print, the Ehlers bands in the print, the lie rule in the result record, the allowed answer counts.
#include "portrait/Portrait.h"
#include "portrait/PrintedPortrait.h"
#include "scoring/Instruments.h"
#include "scoring/Scoring.h"

#include <gtest/gtest.h>

#include <array>

namespace {

const QDate kDate(2026, 12, 13);

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Every one of the sixteen codes: the screen and the print name the same poles, with the letters of the labels.
TEST(DescriptorRules, KeirseyPairsGiveOneTypeOnTheScreenAndInThePrint)
{
    ASSERT_EQ(kKeirseyPairs.size(), 4u);
    const QString firsts = u("ESTJ");
    const QString seconds = u("INFP");
    for (std::size_t p = 0; p < kKeirseyPairs.size(); ++p) {
        EXPECT_EQ(keirseyLetter(kKeirseyPairs[p].first), firsts[qsizetype(p)]);
        EXPECT_EQ(keirseyLetter(kKeirseyPairs[p].second), seconds[qsizetype(p)]);
    }
    for (int bits = 0; bits < 16; ++bits) {
        // As scoring leaves them: the winning pole of a pair holds its lead, the other 0.
        ScoreSet s;
        QString code;
        QString line;
        for (std::size_t p = 0; p < kKeirseyPairs.size(); ++p) {
            const bool second = bits & (1 << p);
            s[second ? kKeirseyPairs[p].second : kKeirseyPairs[p].first] = Score::ofDouble(0.3);
            code += (second ? seconds : firsts)[qsizetype(p)];
            line += u("  ") + code.back() + u(" =  .3");
        }
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(keTypeOf(s), code);
        EXPECT_EQ(FillPortrait(s).KeType, code);
        const KePrintType printed = BuildKePrintType(s);
        EXPECT_EQ(printed.KeType, code);
        EXPECT_EQ(printed.KeScoreLine, line);
    }
}

// The print names the band of each Ehlers value as the descriptor's bands hold it, at every lower bound and between.
TEST(DescriptorRules, EhlersPrintFollowsTheBandsOfTheDescriptor)
{
    for (int b = 0; b < kEhlersBandCount; ++b) {
        const double next = b + 1 < kEhlersBandCount ? kEhlersBands[b + 1].from : 1.0;
        for (const double v : {kEhlersBands[b].from, (kEhlersBands[b].from + next) / 2}) {
            if (v <= 0)
                continue; // a value of 0 is a test not taken
            SCOPED_TRACE(v);
            EXPECT_EQ(ehlersBandOf(v), b);
            ScoreSet s;
            s[Sc::ElMu] = Score::ofDouble(v);
            const QStringList doc = printedPortrait(u("Иванов"), u("Иван"), u("Иванович"), s, kDate);
            const qsizetype heading = doc.indexOf(u("        ТЕСТ ЭЛЛЕРСА (MУ) :  (Определение мотивации успеха)"));
            ASSERT_GE(heading, 0);
            EXPECT_TRUE(doc[heading + 1].startsWith(u("  ") + kEhlersBands[b].success))
                << doc[heading + 1].toStdString();
        }
    }
}

// Only a test whose descriptor has a lie count is annulled by lie answers, and only beyond the most it allows.
TEST(DescriptorRules, LieRuleAnnulsOnlyTheTestThatCountsLies)
{
    ScoreSet marked;
    for (const auto &c : scoreColumns())
        marked[c.id] = Score::ofDouble(0.25);
    for (const Instrument &i : instruments()) {
        SCOPED_TRACE(i.numTst());
        EXPECT_EQ(i.countsLies(), i.test == Tst::Eysenck);
        const int most = i.mostLieAnswers.value_or(5);
        EXPECT_FALSE(i.annulledBy(most));
        EXPECT_EQ(i.annulledBy(most + 1), i.countsLies());
        for (const auto &[id, value] : resultRecord(i.test, marked, most))
            EXPECT_EQ(value, marked[id]);
        for (const auto &[id, value] : resultRecord(i.test, marked, most + 1))
            EXPECT_EQ(value, i.countsLies() ? Score::whole(0) : marked[id]);
    }
    EXPECT_EQ(instrument(Tst::Eysenck).mostLieAnswers, 5);
}

TEST(DescriptorRules, AllowedAnswerCounts)
{
    for (int k = -1; k <= 8; ++k)
        EXPECT_EQ(shownVariantCount(k), k == 2 || k == 3 || k == 4 || k == 7) << k;
    EXPECT_EQ(shownVariantCountsText(), u("2, 3, 4 или 7"));
}
