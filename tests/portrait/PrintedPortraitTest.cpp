// The printed portrait's text: whole documents as tests/data/portrait holds them, and the cases of each section.
#include "portrait/PrintedPortrait.h"
#include "TestSupport.h"
#include "base/mdlPsy.h"
#include "portrait/KeirseyContent.h"

#include <QLocale>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// header() writes this same date as the literal text 13.12.2026, so the two must change together.
const QDate kDate(2026, 12, 13);

// The Cyrillic literals in this file are UTF-8, so every expected string passes through here.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Expected lines are compared whole, so the exact runs of spaces between the pieces matter.
QString header(const char *famil, const char *imya, const char *otchest)
{
    return u("  ПСИХОЛОГИЧЕСКИЙ ПОРТРЕТ:  ") + u(famil) + u("   ") + u(imya) + u("   ") + u(otchest) + u(" -  ") +
           u("13.12.2026");
}

const QString kStars = QLatin1Char(' ') + QString(114, QLatin1Char('*'));

// Names and date are fixed, so each test varies only the scores.
QStringList print(const ScoreSet &s)
{
    return printedPortrait(u("Иванов"), u("Иван"), u("Иванович"), s, kDate);
}

// Compares line by line so that a failure names the first line that differs.
void expectLines(const QStringList &actual, const QStringList &expected)
{
    // ASSERT_EQ inside a void helper returns from the helper at the first differing line; the
    // calling test goes on. The loop bound keeps indexing inside the shorter list, and the size
    // check after it catches one list being a prefix of the other.
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i;
    EXPECT_EQ(actual.size(), expected.size());
}

void set(ScoreSet &s, Sc id, double v)
{
    // Some score columns are single precision, as scoreColumn(id).single shows. Tests use
    // setSingle for those columns so the value carries the same precision as stored data.
    s[id] = Score::ofDouble(v);
}

void setSingle(ScoreSet &s, Sc id, float v)
{
    s[id] = Score::ofSingle(v);
}

// Keirsey values that give `code`: 0.7 for each winning pole, 0.3 for the other.
ScoreSet keirseyScores(const QString &code)
{
    // The code must have four letters, one from each pair E/I, S/N, T/F, J/P in that order. For
    // example, "INFP" gives E 0.3, I 0.7, S 0.3, N 0.7, T 0.3, F 0.7, J 0.3, P 0.7.
    ScoreSet s;
    const Sc first[] = {Sc::KeE, Sc::KeS, Sc::KeT, Sc::KeJ};
    const Sc second[] = {Sc::KeI, Sc::KeN, Sc::KeF, Sc::KeP};
    const QString firstLetters = QStringLiteral("ESTJ");
    for (int i = 0; i < 4; ++i) {
        // Any letter other than the first pole's letter counts as a win for the second pole.
        const bool firstWins = code[i] == firstLetters[i];
        set(s, first[i], firstWins ? 0.7 : 0.3);
        set(s, second[i], firstWins ? 0.3 : 0.7);
    }
    return s;
}

} // namespace

// Whole documents are compared with files under the test data, so any change in layout shows as
// the first differing line.
TEST(PrintedPortrait, NoTestTaken)
{
    expectLines(print(ScoreSet()), testDataLines(QStringLiteral("portrait/print-no-test-taken.txt")));
}

// Every test gets a value. Columns that are single precision get float values, and the
// comma-operator chains on one line run left to right.
TEST(PrintedPortrait, AllTwelveTaken)
{
    ScoreSet s;
    set(s, Sc::KeE, 0.6), set(s, Sc::KeI, 0.4), set(s, Sc::KeS, 0.35), set(s, Sc::KeN, 0.65);
    set(s, Sc::KeT, 0.55), set(s, Sc::KeF, 0.45), set(s, Sc::KeJ, 0.3), set(s, Sc::KeP, 0.7);
    set(s, Sc::Meh, 0.42);
    set(s, Sc::AzE, 0.63), set(s, Sc::AzN, 0.21);
    setSingle(s, Sc::SpL, 0.45f), set(s, Sc::SPS, 0.5);
    const std::pair<Sc, double> mmpi[] = {
        {Sc::MMA, .41},  {Sc::MMAc, .52}, {Sc::MMCa, .33},  {Sc::MMAg, .6},  {Sc::MMAp, .47}, {Sc::MMAr, .25},
        {Sc::MMCn, .58}, {Sc::MMCs, .71}, {Sc::MMD, .44},   {Sc::MMD2, .29}, {Sc::MMDo, .63}, {Sc::MMDy, .38},
        {Sc::MMEm, .27}, {Sc::MMEs, .55}, {Sc::MMF, .12},   {Sc::MMHL, .09}, {Sc::MMHo, .48}, {Sc::MMHs, .2},
        {Sc::MMHy, .67}, {Sc::MMHy2, .5}, {Sc::MMHY5, .35}, {Sc::MMIn, .18}, {Sc::MMIm, .4},  {Sc::MMIq, .75},
        {Sc::MMLp, .54}, {Sc::MMMp, .46},
    };
    for (const auto &[id, v] : mmpi)
        set(s, id, v);
    setSingle(s, Sc::MMCp, .36f), setSingle(s, Sc::MMEt, .42f), setSingle(s, Sc::MMIe, .61f);
    setSingle(s, Sc::MMN, .57f);
    set(s, Sc::Le1, 0.25), set(s, Sc::Le2, 0.5), set(s, Sc::Le3, 0.75), set(s, Sc::Le4, 0.33), set(s, Sc::Le5, 0.92);
    set(s, Sc::Le6, 0.08), set(s, Sc::Le7, 0.42), set(s, Sc::Le8, 0.58), set(s, Sc::Le9, 0.17);
    setSingle(s, Sc::Le10, 0.67f);
    set(s, Sc::PoAl, 0.4), set(s, Sc::PoEg, 0.6), set(s, Sc::PoPr, 0.55), set(s, Sc::PoRe, 0.45);
    set(s, Sc::PoSv, 0.3), set(s, Sc::PoVl, 0.2), set(s, Sc::PoTr, 0.7);
    setSingle(s, Sc::PoDe, 0.35f);
    set(s, Sc::ElMu, 0.55);
    set(s, Sc::ElIn, 0.3);
    set(s, Sc::StrV, 0.62), set(s, Sc::StrT, 0.48);
    setSingle(s, Sc::StrP, 0.55f);
    set(s, Sc::KLMD, 0.4), set(s, Sc::KLA, 0.6), set(s, Sc::KLB, 0.8), set(s, Sc::KLC, 0.45), set(s, Sc::KLE, 0.3);
    set(s, Sc::KLF, 0.7), set(s, Sc::KLG, 0.55), set(s, Sc::KLH, 0.65), set(s, Sc::KLL, 0.25), set(s, Sc::KLM, 0.9);
    set(s, Sc::KLN, 0.35), set(s, Sc::KLO, 0.15), set(s, Sc::KLQ1, 0.1), set(s, Sc::KLQ2, 0.85);
    set(s, Sc::KLQ3, 0.2);
    setSingle(s, Sc::KLI, 0.7f), setSingle(s, Sc::KLQ4, 0.35f);

    expectLines(print(s), testDataLines(QStringLiteral("portrait/print-all-twelve-taken.txt")));
}

TEST(PrintedPortrait, KeirseyTypeAndScoreLine)
{
    // Only E, N and J are set, and absent values read as 0. E 0.4 beats I 0, N 0.2 beats S 0, and
    // T 0 ties with F 0 and goes to T. J 0.3 beats P 0. Only the winning pole's value is written,
    // as ".4", with zero written as "0".
    ScoreSet s;
    set(s, Sc::KeE, 0.4), set(s, Sc::KeN, 0.2), set(s, Sc::KeJ, 0.3);
    const KePrintType type = BuildKePrintType(s);
    EXPECT_EQ(type.KeType, u("ENTJ"));
    EXPECT_EQ(type.KeScoreLine, u("  E =  .4  N =  .2  T =  0  J =  .3"));
    const QStringList doc = print(s);
    // With only Keirsey taken, its section stands at index 2, and the type's title follows the
    // score line on the same line.
    EXPECT_EQ(doc[2], u("        ТЕСТ КЕЙРСИ :    E =  .4  N =  .2  T =  0  J =  .3        Фельдмаршал (ENTJ): "));

    // Every tie goes to the first pole.
    ScoreSet ties;
    // All eight poles are at 0.5, so each pair ties.
    for (Sc id : {Sc::KeE, Sc::KeI, Sc::KeS, Sc::KeN, Sc::KeT, Sc::KeF, Sc::KeJ, Sc::KeP})
        set(ties, id, 0.5);
    EXPECT_EQ(BuildKePrintType(ties).KeType, u("ESTJ"));
    EXPECT_EQ(BuildKePrintType(ties).KeScoreLine, u("  E =  .5  S =  .5  T =  .5  J =  .5"));
}

// This runs for all sixteen codes. keirseyScores gives each winner 0.7, so the score line reads
// ".7" four times. The titles keep their exact inner spacing, which differs between types, for
// example "Тамада (ESFP) :  " against "Администратор (ESTJ):".
TEST(PrintedPortrait, EveryKeirseyTypeHasItsTitleAndLines)
{
    struct Case {
        const char *code;
        const char *title;
        int lines;
    };
    const Case cases[] = {
        {"ESFP", "      Тамада (ESFP) :  ", 3},     {"ISFP", "      Художник (ISFP): ", 4},
        {"ESTP", "      Антрепренёр (ESTP): ", 3},  {"ISTP", "      Мастер (ISTP): ", 3},
        {"ESFJ", "      Торговец (ESFJ): ", 2},     {"ISFJ", "      Хранитель традиций (ISFJ): ", 2},
        {"ESTJ", "      Администратор (ESTJ):", 2}, {"ISTJ", "      Опекун (ISTJ): ", 2},
        {"ENFJ", "      Педагог (ENFJ): ", 3},      {"INFJ", "      Предсказатель (INFJ): ", 4},
        {"ENFP", "      Журналист (ENFP): ", 4},    {"INFP", "      Романтик (INFP): ", 4},
        {"ENTJ", "      Фельдмаршал (ENTJ): ", 3},  {"INTJ", "      Исследователь (INTJ): ", 4},
        {"ENTP", "      Изобретатель (ENTP): ", 3}, {"INTP", "      Архитектор (INTP): ", 3},
    };
    for (const Case &c : cases) {
        const QString code = u(c.code);
        SCOPED_TRACE(c.code);
        const ScoreSet s = keirseyScores(code);
        EXPECT_EQ(BuildKePrintType(s).KeType, code);
        const QStringList doc = print(s);
        QString poles;
        for (QChar letter : code)
            poles += u("  ") + letter + u(" =  .7");
        EXPECT_EQ(doc[2], u("        ТЕСТ КЕЙРСИ :  ") + poles + u("  ") + u(c.title));
        // The description, one blank line, and the next section on a line of its own.
        ASSERT_GE(doc.size(), 3 + c.lines + 2);
        for (int i = 0; i < c.lines; ++i) {
            const QString &line = doc[3 + i];
            EXPECT_FALSE(line.trimmed().isEmpty()) << "description line " << i;
            // Each description line is at most 96 characters and indented by two spaces.
            EXPECT_LE(line.size(), 96) << "description line " << i;
            EXPECT_TRUE(line.startsWith(u("  "))) << "description line " << i << " is not indented";
        }
        EXPECT_EQ(doc[3 + c.lines], QString());
        // Only Keirsey is taken, so the next section is Mehrabian reporting not taken.
        EXPECT_EQ(doc[4 + c.lines], u("   ТЕСТ МЕХРАБИНА - не пройден."));
    }
}

// The MdlPsy overload reads the names and scores from the state and writes KeType and KeScoreLine
// back into it. The INFP values set beforehand are markers: an untaken Keirsey test must leave
// them alone.
TEST(PrintedPortrait, SharedKeirseyValuesRebuiltOnlyWhenTaken)
{
    MdlPsy state;
    state.Famil = u("Петрова");
    state.Imya = u("Анна");
    state.Otchest = u("Сергеевна");
    state.KeType = u("INFP");
    state.KeScoreLine = u("  I =  .9  N =  .9  F =  .9  P =  .9");

    // Not taken: both stay as an earlier print left them.
    printedPortrait(state, kDate);
    EXPECT_EQ(state.KeType, u("INFP"));
    EXPECT_EQ(state.KeScoreLine, u("  I =  .9  N =  .9  F =  .9  P =  .9"));

    // Taken: both are built afresh, not added to.
    state.scores = keirseyScores(u("ESFP"));
    // ESFP fully replaces the marker INFP values. Appending would leave both sets of values
    // visible.
    const QStringList first = printedPortrait(state, kDate);
    EXPECT_EQ(state.KeType, u("ESFP"));
    EXPECT_EQ(state.KeScoreLine, u("  E =  .7  S =  .7  F =  .7  P =  .7"));
    EXPECT_EQ(first[0], header("Петрова", "Анна", "Сергеевна"));

    // Printing again gives the same document and the same shared values.
    const QStringList second = printedPortrait(state, kDate);
    EXPECT_EQ(second, first);
    EXPECT_EQ(state.KeType, u("ESFP"));
    EXPECT_EQ(state.KeScoreLine, u("  E =  .7  S =  .7  F =  .7  P =  .7"));
}

TEST(PrintedPortrait, DateIsRussianWhateverTheLanguage)
{
    // The document is Russian: day, month and year with points, on an English system as on any other.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        QDate date;
        const char *text;
    } cases[] = {
        {kDate, " -  13.12.2026"}, {QDate(2027, 1, 5), " -  05.01.2027"}, {QDate(999, 3, 4), " -  04.03.0999"}};
    // Day and month are padded to two digits and the year to four, as in 04.03.0999.
    for (const auto &c : cases)
        EXPECT_TRUE(printedPortrait(u("Иванов"), u("Иван"), u("Иванович"), ScoreSet(), c.date)
                        .first()
                        .endsWith(u("Иванович") + u(c.text)))
            << c.text;
    QLocale::setDefault(previous);
}

TEST(PrintedPortrait, MehrabianLevels)
{
    struct Case {
        double meh;
        const char *line;
    };
    const Case cases[] = {
        {0.73, "        ТЕСТ МЕХРАБИНА :  Ваш коэффициент мотивации =  0,73  - ориентация на успех."},
        {0.9, "        ТЕСТ МЕХРАБИНА :  Ваш коэффициент мотивации =  0,9  - ориентация на успех."},
        {0.72, "        ТЕСТ МЕХРАБИНА :  Ваш коэффициент мотивации =  0,72 ."},
        {0.5, "        ТЕСТ МЕХРАБИНА :  Ваш коэффициент мотивации =  0,5 ."},
        {0.28, "        ТЕСТ МЕХРАБИНА :  Ваш коэффициент мотивации =  0,28 ."},
        {0.27, "        ТЕСТ МЕХРАБИНА :  Ваш коэффициент мотивации =  0,27  - избегание неудач."},
        {0.05, "        ТЕСТ МЕХРАБИНА :  Ваш коэффициент мотивации =  0,05  - избегание неудач."},
    };
    for (const Case &c : cases) {
        ScoreSet s;
        set(s, Sc::Meh, c.meh);
        const QStringList doc = print(s);
        // The Mehrabian line stands at index 3 when it is the only section taken, and Eysenck
        // follows as not taken.
        EXPECT_EQ(doc[3], u(c.line)) << c.meh;
        EXPECT_EQ(doc[4], u("   ТЕСТ АЙЗЕНКА - не пройден.")) << c.meh;
    }
}

// E and N are each compared with one half, and 0.5 counts as high. High E gives Сангвиник, high N
// gives Меланхолик, both high give Холерик and neither gives Флегматик. Only when both are exactly
// 0.5 is no type named. A zero is written as "0" with no comma.
TEST(PrintedPortrait, EysenckTypes)
{
    struct Case {
        double e, n;
        const char *line;
    };
    const Case cases[] = {
        {0.4, 0.3, "        ТЕСТ АЙЗЕНКА :    Тип - Флегматик: E =  0,4 ,   N =  0,3 ."},
        {0.6, 0.4, "        ТЕСТ АЙЗЕНКА :    Тип - Сангвиник: E =  0,6 ,   N =  0,4 ."},
        {0.4, 0.6, "        ТЕСТ АЙЗЕНКА :    Тип - Меланхолик: E =  0,4 ,   N =  0,6 ."},
        {0.6, 0.7, "        ТЕСТ АЙЗЕНКА :    Тип - Холерик: E =  0,6 ,   N =  0,7 ."},
        {0.5, 0.5,
         "        ТЕСТ АЙЗЕНКА :    Тип не выявлен (равновероятен каждый из типов: Флегматик, Холерик, Сангвиник, "
         "Меланхолик)"},
        // One ratio at exactly one half counts as high, so the line is complete.
        {0.5, 0.3, "        ТЕСТ АЙЗЕНКА :    Тип - Сангвиник: E =  0,5 ,   N =  0,3 ."},
        {0.3, 0.5, "        ТЕСТ АЙЗЕНКА :    Тип - Меланхолик: E =  0,3 ,   N =  0,5 ."},
        {0.5, 0.8, "        ТЕСТ АЙЗЕНКА :    Тип - Холерик: E =  0,5 ,   N =  0,8 ."},
        {0.8, 0.5, "        ТЕСТ АЙЗЕНКА :    Тип - Холерик: E =  0,8 ,   N =  0,5 ."},
        {0.5, 0, "        ТЕСТ АЙЗЕНКА :    Тип - Сангвиник: E =  0,5 ,   N =  0 ."},
    };
    for (const Case &c : cases) {
        ScoreSet s;
        set(s, Sc::AzE, c.e);
        set(s, Sc::AzN, c.n);
        const QStringList doc = print(s);
        EXPECT_EQ(doc[4], u(c.line)) << c.e << " " << c.n;
        EXPECT_EQ(doc[5], u("   ТЕСТ СПИЛБЕРГЕРА - не пройден.")) << c.e << " " << c.n;
    }
}

// The bounds are: below 0.28 low, 0.28 to 0.49 middle, 0.5 to 0.62 moderately high, and 0.625 up
// too high. The low wording differs between the two sections. Both values are set equal so one
// case checks both sections, and 0.625 keeps its three decimals.
TEST(PrintedPortrait, EhlersLevels)
{
    struct Case {
        double v;
        const char *success;
        const char *failure;
    };
    const Case cases[] = {
        {0.27, "  Низкая мотивация к успеху Км =  0,27 ", "  Низкая мотивация к избегания неудачи Км =  0,27 "},
        {0.28, "  Средний уровень мотивации Км =  0,28 ", "  Средний уровень мотивации Км =  0,28 "},
        {0.49, "  Средний уровень мотивации Км =  0,49 ", "  Средний уровень мотивации Км =  0,49 "},
        {0.5, "  Умеренно высокий уровень мотивации Км =  0,5 ", "  Умеренно высокий уровень мотивации Км =  0,5 "},
        {0.62, "  Умеренно высокий уровень мотивации Км =  0,62 ", "  Умеренно высокий уровень мотивации Км =  0,62 "},
        {0.625, "  Слишком высокий уровень мотивации Км =  0,625 ", "  Слишком высокий уровень мотивации Км =  0,625 "},
        {1, "  Слишком высокий уровень мотивации Км =  1 ", "  Слишком высокий уровень мотивации Км =  1 "},
    };
    for (const Case &c : cases) {
        ScoreSet s;
        set(s, Sc::ElMu, c.v);
        set(s, Sc::ElIn, c.v);
        const QStringList doc = print(s);
        EXPECT_EQ(doc[8], u("        ТЕСТ ЭЛЛЕРСА (MУ) :  (Определение мотивации успеха)"));
        EXPECT_EQ(doc[9], u(c.success)) << c.v;
        // No blank line between the two Ehlers sections; one after the second.
        EXPECT_EQ(doc[10], u("        ТЕСТ ЭЛЛЕРСА (ИН) :  (Определение мотивации избегания неудачи)"));
        EXPECT_EQ(doc[11], u(c.failure)) << c.v;
        EXPECT_EQ(doc[12], QString());
        EXPECT_EQ(doc[13], u("   ТЕСТ КЕТТЕЛА - не пройден."));
    }
}

TEST(PrintedPortrait, AvoidanceTakenWithoutSuccess)
{
    ScoreSet s;
    set(s, Sc::ElIn, 0.2);
    // This covers only the avoidance section being taken, compared against a whole document file.
    expectLines(print(s), testDataLines(QStringLiteral("portrait/print-avoidance-only.txt")));
}

// A test counts as taken when any of its values is above 0, even one outside the sum that used to decide.
TEST(PrintedPortrait, AnyPositiveValueMakesASectionTaken)
{
    struct Case {
        Sc value;
        int line;            // where the section's heading stands when it is the only one taken
        const char *heading; // its first printed piece
    };
    const Case cases[] = {
        {Sc::KeP, 2, "        ТЕСТ КЕЙРСИ :  "},    {Sc::SPS, 5, "        ТЕСТ СПИЛБЕРГЕРА :  "},
        {Sc::Le3, 6, "        ТЕСТ ЛЕОНГАРДА :  "}, {Sc::PoPr, 7, "        ТЕСТ ПОТЕМКИНОЙ :  "},
        {Sc::KLMD, 10, "        ТЕСТ КЕТТЕЛА :  "}, {Sc::MMCp, 11, "        ТЕСТ MMPI :  "},
        {Sc::StrP, 12, "        ТЕСТ СТРЕЛЯУ: "},
    };
    for (const Case &c : cases) {
        ScoreSet s;
        // The score is built in the column's own precision, as stored data would be.
        s[c.value] = scoreColumn(c.value).single ? Score::ofSingle(0.25f) : Score::ofDouble(0.25);
        const QStringList doc = print(s);
        ASSERT_GT(doc.size(), c.line) << scoreColumn(c.value).name;
        EXPECT_TRUE(doc[c.line].startsWith(u(c.heading)))
            << scoreColumn(c.value).name << ": " << doc[c.line].toStdString();
        // Exactly ten lines say "не пройден": every other section reports not taken, and the
        // chosen one does not.
        EXPECT_EQ(doc.filter(u("не пройден")).size(), 10) << scoreColumn(c.value).name;
    }
}

TEST(PrintedPortrait, MmpiWithValuesPrintsItsTwelveLines)
{
    ScoreSet s;
    setSingle(s, Sc::MMN, 0.1f);
    set(s, Sc::MMA, 0.3);
    const QStringList doc = print(s);
    // There are 26 lines in all. The MMPI heading is at 11 and its twelve lines run to 23,
    // followed by a blank line at 24 and Strelau not taken at 25. Scales with no value print as 0
    // once the test counts as taken.
    ASSERT_EQ(doc.size(), 2 + 9 + 14 + 1);
    EXPECT_EQ(doc[11], u("        ТЕСТ MMPI :  "));
    EXPECT_EQ(doc[12], u("   A : cтрах, нарушение адаптации -  0,3 ; Ac : способность к обучению -  0 ;"));
    EXPECT_EQ(doc[23], u("   Lp:  лидерство -  0 ; Mp : позитивная симуляция -  0 ; N : нормальность -  0,1 ."));
    EXPECT_EQ(doc[24], QString());
    EXPECT_EQ(doc[25], u("   ТЕСТ СТРЕЛЯУ - не пройден."));
}

// Single-precision values are written with their seven digits, and their opposite poles computed in single
// precision, so no binary residue shows.
TEST(PrintedPortrait, SinglePrecisionValues)
{
    // For example, 1 - 0.65f computed in float prints "0,35". Widened to double first, it would
    // carry binary residue (0.34999997…) into the printed text.
    ScoreSet s;
    setSingle(s, Sc::KLI, 0.3f);
    setSingle(s, Sc::KLQ4, 0.65f);
    set(s, Sc::KLA, 0.1);
    set(s, Sc::KLQ3, 0.7);
    const QStringList doc = print(s);
    // Factors that were not set print as 0, and their opposite poles print as 1.
    EXPECT_EQ(doc[16], u("  жесткость -  0,7 ;  уверенность в себе  -  0 ;  тревожность -  1 ;"));
    EXPECT_EQ(doc[17], u("  высокий самоконтроль -  0,7 ;  низкий самоконтроль -  0,3 ;"));
    EXPECT_EQ(doc[22],
              u("  подозрительность -  0 ; доверчивость -  1 ; напряженность -  0,65 ; расслабленность -  0,35 ."));
}

// A section whose values lie outside their scales is not read: its values are written as they are, under a mark.
TEST(PrintedPortrait, ValuesOutsideTheirScalesAreNotInterpreted)
{
    // The cases cover infinity, a huge finite value, NaN and a large negative single. Each raw
    // value is written in the C form "inf", "1e+20", "nan" or "-1e+30", and no interpretation
    // words may appear anywhere in the document.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Sc id;
        Score score;
        const char *line;
    };
    const Case cases[] = {
        {Sc::ElMu, Score::ofDouble(inf),
         "   Тест Элерса (МУ): значения вне шкалы (данные повреждены), результат не "
         "истолкован: Мотивация к успеху = inf."},
        {Sc::Meh, Score::ofDouble(1e20),
         "   Тест Мехрабина: значения вне шкалы (данные повреждены), результат не "
         "истолкован: Мотивация = 1e+20."},
        {Sc::AzE, Score::ofDouble(std::numeric_limits<double>::quiet_NaN()),
         "   Тест Айзенка: значения вне шкалы (данные повреждены), результат не истолкован: Экстраверсия = nan."},
        {Sc::StrP, Score::ofSingle(-1e30f),
         "   Тест Стреляу: значения вне шкалы (данные повреждены), результат не "
         "истолкован: подвижность нервных процессов = -1e+30."},
    };
    for (const Case &c : cases) {
        ScoreSet s;
        s[c.id] = c.score;
        const QStringList doc = print(s);
        // QStringList::contains matches a whole line exactly, so the marked line must stand on its
        // own.
        EXPECT_TRUE(doc.contains(u(c.line))) << doc.join(u'\n').toStdString();
        EXPECT_FALSE(doc.join(u'\n').contains(u("Км = "))) << c.line;
        EXPECT_FALSE(doc.join(u'\n').contains(u("ориентация"))) << c.line;
    }
}
