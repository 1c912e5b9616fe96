// The result-text number format and hundredth rounding, with the worked examples of the instruments.
#include "base/NumberFormat.h"
#include "TestSupport.h"
#include "base/ScoreSet.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

// fmtNum's result-text form: a space before a value that is not negative and a minus before one
// that is, no zero before the point, no trailing zeros. A double keeps 15 significant digits, so
// 1/3 shows fifteen threes and 0.1 + 0.2, held as 0.30000000000000004, shows as .3.
TEST(NumberFormat, ResultTextForm)
{
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {0, " 0"},       {0.5, " .5"},       {17, " 17"},
        {-0.25, "-.25"}, {1, " 1"},          {1.21, " 1.21"},
        {0.4, " .4"},    {0.05, " .05"},     {123456.5, " 123456.5"},
        {-3, "-3"},      {0.1 + 0.2, " .3"}, {1.0 / 3, " .333333333333333"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fmtNum(c.value), QString::fromUtf8(c.text)) << c.value;
}

// A float keeps 7 significant digits, so 1/3 shows seven threes; a null Score is written as 0.
TEST(NumberFormat, SingleUsesSevenDigits)
{
    EXPECT_EQ(fmtNum(0.27f), QStringLiteral(" .27"));
    EXPECT_EQ(fmtNum(1.0f / 3), QStringLiteral(" .3333333"));
    EXPECT_EQ(fmtNum(Score::ofSingle(0.27f)), QStringLiteral(" .27"));
    EXPECT_EQ(fmtNum(Score::whole(0)), QStringLiteral(" 0"));
    EXPECT_EQ(fmtNum(Score::null()), QStringLiteral(" 0"));
}

// The Russian locale would write a comma; the point stays. The default locale is set back to C so
// later tests are unaffected.
TEST(NumberFormat, PointWhateverTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::Russian));
    EXPECT_EQ(fmtNum(0.75), QStringLiteral(" .75"));
    QLocale::setDefault(QLocale::c());
}

// Every exact half in the table goes to the even hundredth: 0.125 gives .12, 0.375 gives .38,
// 0.625 gives .62. 46/80 and 34/80 are held in binary just under .575 and .425 and 1/40 just over
// .025, yet they give .58, .42 and .02, as their decimal values do; 45/80 = .5625 is no half and
// gives .56. Doubles and floats agree on every row.
TEST(NumberFormat, RoundingToHundredths)
{
    struct Case {
        const char *what;
        double value;
        float single;
        const char *text;
    };
    const Case cases[] = {
        {"0.125", 0.125, 0.125f, " .12"},
        {"0.375", 0.375, 0.375f, " .38"},
        {"5/8", 5.0 / 8, 5.0f / 8, " .62"},
        {"15/24", 15.0 / 24, 15.0f / 24, " .62"},
        {"45/80", 45.0 / 80, 45.0f / 80, " .56"},
        {"46/80", 46.0 / 80, 46.0f / 80, " .58"},
        {"34/80", 34.0 / 80, 34.0f / 80, " .42"},
        {"1/40", 1.0 / 40, 1.0f / 40, " .02"},
        {"163/224", 163.0 / 224, 163.0f / 224, " .73"},
        {"57/210", 57.0 / 210, 57.0f / 210, " .27"},
        {"13/24", 13.0 / 24, 13.0f / 24, " .54"},
        {"12/24", 12.0 / 24, 12.0f / 24, " .5"},
        {"0", 0, 0, " 0"},
        {"1.21", 1.21, 1.21f, " 1.21"},
        {"128/224", 128.0 / 224, 128.0f / 224, " .57"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fmtNum(round2(c.value)), QString::fromUtf8(c.text)) << c.what << " double";
        EXPECT_EQ(fmtNum(round2(c.single)), QString::fromUtf8(c.text)) << c.what << " single";
    }
}

// round2Ratio takes the two whole numbers and must land exactly on the double literal, 46/80
// giving 0.58 and 1/8 giving 0.12.
TEST(NumberFormat, RatioRoundingIsExact)
{
    EXPECT_EQ(round2Ratio(46, 80), 0.58);
    EXPECT_EQ(round2Ratio(34, 80), 0.42);
    EXPECT_EQ(round2Ratio(1, 40), 0.02);
    EXPECT_EQ(round2Ratio(3, 8), 0.38);
    EXPECT_EQ(round2Ratio(1, 8), 0.12);
    EXPECT_EQ(round2Ratio(0, 24), 0.0);
}

// In double 1 - 0.58 is 0.42000000000000004, which still shows as .42 within 15 digits; the float
// case checks the same within 7.
TEST(NumberFormat, ComplementInEachPrecision)
{
    EXPECT_EQ(fmtNum(1 - round2(0.58)), QStringLiteral(" .42"));
    EXPECT_EQ(fmtNum(1.0f - round2(0.58f)), QStringLiteral(" .42"));
}

// fmtPrint's printed form writes a comma, keeps the leading zero, and ends with a space; the sign
// column is as in fmtNum.
TEST(NumberFormat, PrintedForm)
{
    EXPECT_EQ(fmtPrint(0.42), QStringLiteral(" 0,42 "));
    EXPECT_EQ(fmtPrint(0.0), QStringLiteral(" 0 "));
    EXPECT_EQ(fmtPrint(17.0), QStringLiteral(" 17 "));
    EXPECT_EQ(fmtPrint(-0.25), QStringLiteral("-0,25 "));
    EXPECT_EQ(fmtPrint(0.27f), QStringLiteral(" 0,27 "));
}

// Values far beyond any scale are rounded without wrapping and never become 0.
TEST(NumberFormat, ExtremeValuesKeepTheirSizeAndSign)
{
    // round2 leaves very large values at their size instead of passing them through a whole number
    // that could wrap. 2^63 - 1 comes back at 15 significant digits, 1e13 + 0.5 keeps its half,
    // and infinities stay infinite.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {1e20, 1e20},
        {-1e20, -1e20},
        {2e16, 2e16},
        {9223372036854775807.0, 9.22337203685478e18}, // 15 significant digits
        {1e308, 1e308},
        {123456789012.345, 123456789012.34},
        {1e13 + 0.5, 1e13 + 0.5},
        {inf, inf},
        {-inf, -inf},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(round2(c.value), c.rounded) << c.value;
        EXPECT_NE(fmtPrint(round2(c.value)), fmtPrint(0.0)) << c.value;
    }
    EXPECT_TRUE(std::isnan(round2(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(round2(3e38f), 3e38f);
    EXPECT_EQ(round2(-1e20f), -1e20f);
    EXPECT_EQ(round2(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    // A value this large is printed in exponent form.
    EXPECT_EQ(fmtPrint(1e20), QStringLiteral(" 1e+20 "));
    // A stored whole number is written with every digit.
    EXPECT_EQ(fmtPrint(Score::whole(std::numeric_limits<qint64>::max())), QStringLiteral(" 9223372036854775807 "));
    // 2^53 + 1 is the first whole number a double cannot hold, so printing every digit shows that
    // a whole Score is formatted as a whole number.
    EXPECT_EQ(fmtNum(Score::whole((qint64{1} << 53) + 1)), QStringLiteral(" 9007199254740993"));
    EXPECT_EQ(fmtPrint(Score::whole(0)), QStringLiteral(" 0 "));
}
