// The portrait texts computed from scores: each section at its thresholds, the Keirsey area and its pages.
#include "portrait/Portrait.h"
#include "portrait/KeirseyContent.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Scores as scoring stores them: single-precision columns get single values.
ScoreSet scoresWith(std::initializer_list<std::pair<Sc, double>> values)
{
    // Starts empty, so every column not listed keeps the ScoreSet default.
    ScoreSet s;
    for (const auto &[id, v] : values)
        s[id] = scoreColumn(id).single ? Score::ofSingle(static_cast<float>(v)) : Score::ofDouble(v);
    return s;
}

QString u(const char *s)
{
    // Turns a UTF-8 literal into a QString for the Cyrillic expectations.
    return QString::fromUtf8(s);
}

} // namespace

TEST(Portrait, NewSubjectSeesEveryTestNotTaken)
{
    // An empty ScoreSet has no value above zero for any test.
    const PortraitTexts t = FillPortrait(ScoreSet());
    const QString notTaken = QStringLiteral("Тест не пройден");
    // Nine boxes show the same single-test text. The Ehlers box, which covers two tests, uses the
    // plural text checked below.
    for (const QString *box : {&t.keirseyText, &t.mehrabianText, &t.eysenckText, &t.spielbergerText, &t.leonhardText,
                               &t.potemkinaText, &t.strelauText, &t.cattellText, &t.mmpiText})
        EXPECT_EQ(*box, notTaken);
    EXPECT_EQ(t.ehlersText, QStringLiteral("Тесты не пройдены"));
    // Captions that carry score values stay empty when nothing was taken.
    for (const QString *caption :
         {&t.keirseyCaption, &t.behaviourCaption, &t.pole1Caption, &t.pole2Caption, &t.pole3Caption, &t.pole4Caption,
          &t.mehrabianCaption, &t.eysenckCaption, &t.spielbergerCaption})
        EXPECT_TRUE(caption->isEmpty()) << caption->toStdString();
    // Without a Keirsey test the behaviour page and the four pole boxes stay empty.
    for (const QString *box :
         {&t.behaviourHeading, &t.behaviourText, &t.pole1Text, &t.pole2Text, &t.pole3Text, &t.pole4Text})
        EXPECT_TRUE(box->isEmpty()) << box->toStdString();
    // Sections without a caption rule keep their design captions.
    EXPECT_EQ(t.leonhardCaption, QStringLiteral("Акцентизация характера (по Леонгарду)"));
    EXPECT_EQ(t.mmpiCaption, QStringLiteral("Факторы личности (по MMPI)"));
    // These three fields drive the behaviour pages. nextBehaviourPage with keirseyTaken false
    // changes nothing, as NoPageWithoutATakenKeirseyTest checks.
    EXPECT_FALSE(t.keirseyTaken);
    EXPECT_TRUE(t.KeType.isEmpty());
    EXPECT_EQ(t.KePage, 0);
}

TEST(Portrait, MehrabianAtItsThresholds)
{
    struct Case {
        double meh;
        const char *caption;
        const char *text;
    };
    // Each threshold is tried on both sides. 0.33 is still low and 0.34 medium; 0.65 is still
    // medium and 0.66 high. Values are written after two blanks without a leading zero and without
    // trailing zeros, as in ".5".
    const std::array<Case, 6> cases{{
        {0.01, "Мотивация =  .01", "Мотивация низкая, на избегание неудач"},
        {0.33, "Мотивация =  .33", "Мотивация низкая, на избегание неудач"},
        {0.34, "Мотивация =  .34", "Мотивация средняя"},
        {0.5, "Мотивация =  .5", "Мотивация средняя"},
        {0.65, "Мотивация =  .65", "Мотивация средняя"},
        {0.66, "Мотивация =  .66", "Мотивация высокая, на достижение успеха"},
    }};
    for (const Case &c : cases) {
        const PortraitTexts t = FillPortrait(scoresWith({{Sc::Meh, c.meh}}));
        EXPECT_EQ(t.mehrabianCaption, u(c.caption)) << c.meh;
        EXPECT_EQ(t.mehrabianText, u(c.text)) << c.meh;
    }
}

TEST(Portrait, EysenckQuadrantsCountOneHalfAsHigh)
{
    struct Case {
        double azE, azN;
        const char *caption;
        const char *text;
    };
    // 0.5 counts as high on both axes. Below half on both gives the phlegmatic text, high
    // neuroticism alone the melancholic, high extraversion alone the sanguine, and high on both
    // the choleric.
    const std::array<Case, 4> cases{{
        {0.49, 0.49, "Психологический тип (Экстраверсия =  .49 Нейротизм =  .49)",
         "Флегматик: пассивный, осмотрительный, рассудительный, управляемый, ровный, спокойный"},
        {0.49, 0.5, "Психологический тип (Экстраверсия =  .49 Нейротизм =  .5)",
         "Меланхолик: легко расстраивающийся, пессимистический, сдержанный, необщительный, ровный"},
        {0.5, 0.49, "Психологический тип (Экстраверсия =  .5 Нейротизм =  .49)",
         "Сангвиник: общительный, контактный, разговорчивый, отзывчивый, жизнерадостный, оптимист"},
        {0.5, 0.5, "Психологический тип (Экстраверсия =  .5 Нейротизм =  .5)",
         "Холерик: чувствительный, беспокойный, возбудимый, изменчивый, оптимистичный, активный"},
    }};
    for (const Case &c : cases) {
        const PortraitTexts t = FillPortrait(scoresWith({{Sc::AzE, c.azE}, {Sc::AzN, c.azN}}));
        EXPECT_EQ(t.eysenckCaption, u(c.caption));
        EXPECT_EQ(t.eysenckText, u(c.text));
    }
}

TEST(Portrait, SpielbergerJoinsBothPartsWithTheirBlanks)
{
    struct Case {
        Score sps, spl;
        const char *caption;
        const char *text;
    };
    // The personal part keeps two blanks before "тревожность" when it is low and one when it is
    // high. Every text ends with ", ". A zero stored by Score::whole is written "0", not ".0".
    const std::array<Case, 4> cases{{
        {Score::ofDouble(0.5), Score::ofSingle(0.3f), "Тревожность (Ситуативная =  .5 Личностная =  .3)",
         "Ситуативная тревожность высокая, личностная  тревожность низкая, "},
        {Score::ofDouble(0.49), Score::ofSingle(0.5f), "Тревожность (Ситуативная =  .49 Личностная =  .5)",
         "Ситуативная тревожность низкая, личностная тревожность высокая, "},
        {Score::whole(0), Score::ofSingle(0.2f), "Тревожность (Ситуативная =  0 Личностная =  .2)",
         "Ситуативная тревожность низкая, личностная  тревожность низкая, "},
        // The personal value is compared in single precision, where this double is exactly one half.
        {Score::ofDouble(0.7), Score::ofDouble(0.49999999), "Тревожность (Ситуативная =  .7 Личностная =  .5)",
         "Ситуативная тревожность высокая, личностная тревожность высокая, "},
    }};
    for (const Case &c : cases) {
        ScoreSet s;
        // Set directly rather than through scoresWith, so each case chooses its own precision
        // whatever the column's kind.
        s[Sc::SPS] = c.sps;
        s[Sc::SpL] = c.spl;
        const PortraitTexts t = FillPortrait(s);
        EXPECT_EQ(t.spielbergerCaption, u(c.caption));
        EXPECT_EQ(t.spielbergerText, u(c.text));
    }
}

TEST(Portrait, LeonhardListsTenScalesAndTheClosingSentence)
{
    // Le4 is 0, yet the test counts as taken because the other scales are above zero. The zero
    // scale still takes its place in the paragraph.
    const PortraitTexts t = FillPortrait(scoresWith({{Sc::Le1, 0.5},
                                                     {Sc::Le2, 0.25},
                                                     {Sc::Le3, 0.75},
                                                     {Sc::Le4, 0},
                                                     {Sc::Le5, 1},
                                                     {Sc::Le6, 0.125},
                                                     {Sc::Le7, 0.33},
                                                     {Sc::Le8, 0.6},
                                                     {Sc::Le9, 0.9},
                                                     {Sc::Le10, 0.1}}));
    EXPECT_EQ(t.leonhardText, testDataParagraph(QStringLiteral("portrait/screen-leonhard.txt")));
}

TEST(Portrait, PotemkinaListsEightOrientations)
{
    // Eight distinct values, so an orientation shown at the wrong place or with another's value no
    // longer matches the expected paragraph.
    const PortraitTexts t = FillPortrait(scoresWith({{Sc::PoPr, 0.1},
                                                     {Sc::PoRe, 0.2},
                                                     {Sc::PoAl, 0.3},
                                                     {Sc::PoEg, 0.4},
                                                     {Sc::PoTr, 0.5},
                                                     {Sc::PoSv, 0.6},
                                                     {Sc::PoVl, 0.7},
                                                     {Sc::PoDe, 0.8}}));
    EXPECT_EQ(t.potemkinaText, testDataParagraph(QStringLiteral("portrait/screen-potemkina.txt")));
}

TEST(Portrait, EhlersShowsWhicheverTestWasTaken)
{
    struct Case {
        double mu, in;
        const char *text;
    };
    // Both zero gives the plural not-taken text. When only the second value is above zero, the
    // first is still written as "=  0". When only the first is, the second part is left off
    // entirely.
    const std::array<Case, 4> cases{{
        {0, 0, "Тесты не пройдены"},
        {0, 0.6, "К-т мотивации на достижение успеха =  0; К-т мотивации на избегание неудач, защиту =  .6"},
        {0.45, 0, "К-т мотивации на достижение успеха =  .45"},
        {0.45, 0.3, "К-т мотивации на достижение успеха =  .45; К-т мотивации на избегание неудач, защиту =  .3"},
    }};
    for (const Case &c : cases)
        EXPECT_EQ(FillPortrait(scoresWith({{Sc::ElMu, c.mu}, {Sc::ElIn, c.in}})).ehlersText, u(c.text));
}

TEST(Portrait, StrelauThreeProcesses)
{
    const PortraitTexts t = FillPortrait(scoresWith({{Sc::StrV, 0.55}, {Sc::StrT, 0.4}, {Sc::StrP, 0.7}}));
    // The three parts are joined by ";  ", a semicolon and two blanks.
    EXPECT_EQ(t.strelauText, QStringLiteral("Сила процессов возбуждения -  .55;  сила процессов торможения -  .4;  "
                                            "подвижность нервных процессов -  .7"));
    // All three values at zero means not taken.
    EXPECT_EQ(FillPortrait(scoresWith({{Sc::StrV, 0}, {Sc::StrT, 0}, {Sc::StrP, 0}})).strelauText,
              QStringLiteral("Тест не пройден"));
}

TEST(Portrait, CattellPolesWithTheirComplements)
{
    // Seventeen factors, each with its own value, so a factor or complement written in the wrong
    // place changes the paragraph.
    const PortraitTexts t = FillPortrait(scoresWith({{Sc::KLB, 0.6},
                                                     {Sc::KLM, 0.7},
                                                     {Sc::KLQ1, 0.2},
                                                     {Sc::KLC, 0.55},
                                                     {Sc::KLG, 0.1},
                                                     {Sc::KLI, 0.7},
                                                     {Sc::KLO, 0.45},
                                                     {Sc::KLQ3, 0.8},
                                                     {Sc::KLQ4, 0.9},
                                                     {Sc::KLA, 0.35},
                                                     {Sc::KLH, 1},
                                                     {Sc::KLF, 0.25},
                                                     {Sc::KLE, 0.65},
                                                     {Sc::KLQ2, 0.15},
                                                     {Sc::KLN, 0.5},
                                                     {Sc::KLL, 0.05},
                                                     {Sc::KLMD, 0.4}}));
    // KLI and KLQ4 are single-precision values: their complements are computed and written as singles.
    EXPECT_EQ(t.cattellText, testDataParagraph(QStringLiteral("portrait/screen-cattell.txt")));
}

TEST(Portrait, MmpiThirtyScalesInTheirOrder)
{
    ScoreSet s;
    // Each scale gets a value of its own, so a scale shown in the wrong place is caught.
    const std::array<Sc, 30> order{Sc::MMA,  Sc::MMAc, Sc::MMCa, Sc::MMAg, Sc::MMAp, Sc::MMAr,  Sc::MMCn,  Sc::MMCp,
                                   Sc::MMCs, Sc::MMD,  Sc::MMD2, Sc::MMDo, Sc::MMDy, Sc::MMEm,  Sc::MMEs,  Sc::MMEt,
                                   Sc::MMF,  Sc::MMHL, Sc::MMHo, Sc::MMHs, Sc::MMHy, Sc::MMHy2, Sc::MMHY5, Sc::MMIe,
                                   Sc::MMIm, Sc::MMIn, Sc::MMIq, Sc::MMLp, Sc::MMMp, Sc::MMN};
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Scale i gets (i + 1) hundredths: the first .01, the thirtieth .30.
        const double v = static_cast<double>(i + 1) / 100.0;
        // Same precision choice as scoresWith.
        s[order[i]] = scoreColumn(order[i]).single ? Score::ofSingle(static_cast<float>(v)) : Score::ofDouble(v);
    }
    // "cтрах" and "cоперничество" begin with a Latin c.
    EXPECT_EQ(FillPortrait(s).mmpiText, testDataParagraph(QStringLiteral("portrait/screen-mmpi.txt")));
}

TEST(Portrait, MmpiKeepsTheLatinLetters)
{
    // Only MMA is set, and the whole paragraph is still produced.
    const QString text = FillPortrait(scoresWith({{Sc::MMA, 0.5}})).mmpiText;
    // QLatin1String makes both the label "A" and the "c" that follows it Latin letters, so a
    // Cyrillic lookalike fails.
    EXPECT_TRUE(text.startsWith(QLatin1String(" A : c"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Cp : c"))) << text.toStdString();
}

// A test counts as taken when any one of its values is above 0, whichever value that is.
TEST(Portrait, AnyValueAboveZeroMeansTaken)
{
    struct Case {
        Sc value;
        const QString PortraitTexts::*box;
    };
    // Each test is given a value other than its first, so a check of the first value alone would
    // miss it.
    const std::array<Case, 8> cases{{
        {Sc::KeP, &PortraitTexts::keirseyText},
        {Sc::AzN, &PortraitTexts::eysenckText},
        {Sc::SpL, &PortraitTexts::spielbergerText},
        {Sc::Le7, &PortraitTexts::leonhardText},
        {Sc::PoDe, &PortraitTexts::potemkinaText},
        {Sc::StrP, &PortraitTexts::strelauText},
        {Sc::KLQ4, &PortraitTexts::cattellText},
        {Sc::MMD, &PortraitTexts::mmpiText},
    }};
    for (const Case &c : cases) {
        // 0.4 in that one value alone; every other value of the test is zero.
        const PortraitTexts t = FillPortrait(scoresWith({{c.value, 0.4}}));
        EXPECT_NE(t.*c.box, QStringLiteral("Тест не пройден")) << scoreColumn(c.value).name;
        EXPECT_FALSE((t.*c.box).isEmpty()) << scoreColumn(c.value).name;
    }
}

TEST(Portrait, KeTypeByTheScreenRule)
{
    struct Case {
        std::initializer_list<std::pair<Sc, double>> values;
        const char *type;
    };
    // Each pair is decided by its larger value, and in the cases shown a tie goes to E, S or T. In
    // the last case only KeP is set, so E/I, S/N and T/F are all ties at 0 and the type is ESTP.
    const std::array<Case, 5> cases{{
        // A tie in T/F (both 0) gives T.
        {{{Sc::KeE, 0.4}, {Sc::KeN, 0.2}, {Sc::KeJ, 0.3}}, "ENTJ"},
        {{{Sc::KeE, 0.6}, {Sc::KeS, 0.7}, {Sc::KeF, 0.55}, {Sc::KeP, 0.8}}, "ESFP"},
        {{{Sc::KeI, 0.6}, {Sc::KeN, 0.7}, {Sc::KeT, 0.25}, {Sc::KeJ, 0.8}}, "INTJ"},
        {{{Sc::KeI, 0.1}, {Sc::KeS, 0.1}, {Sc::KeF, 0.1}, {Sc::KeJ, 0.1}}, "ISFJ"},
        {{{Sc::KeP, 0.2}}, "ESTP"},
    }};
    for (const Case &c : cases) {
        const ScoreSet s = scoresWith(c.values);
        // keTypeOf on the scores must agree with the type FillPortrait stores.
        EXPECT_EQ(keTypeOf(s), u(c.type));
        const PortraitTexts t = FillPortrait(s);
        // Any Keirsey value above zero makes the test taken, and the behaviour area opens at page
        // 1.
        EXPECT_TRUE(t.keirseyTaken);
        EXPECT_EQ(t.KeType, u(c.type));
        EXPECT_EQ(t.KePage, 1);
    }
}

TEST(Portrait, KeirseyAreaOfAnEsfp)
{
    const PortraitTexts t = FillPortrait(scoresWith({{Sc::KeE, 0.6}, {Sc::KeS, 0.7}, {Sc::KeF, 0.55}, {Sc::KeP, 0.8}}));
    const KeirseyType *esfp = keirseyType(QStringLiteral("ESFP"));
    ASSERT_NE(esfp, nullptr);
    EXPECT_EQ(t.keirseyCaption, QStringLiteral("Психологический портрет : Тамада (ESFP)"));
    // The screen text is the type's pieces joined with nothing between.
    EXPECT_EQ(t.keirseyText, esfp->pieces.join(QString()));
    EXPECT_EQ(t.behaviourCaption, QStringLiteral("Особенности поведения (нажми здесь)"));
    // Each pole caption names the chosen side of its pair with that side's value, and each pole
    // text describes that side.
    EXPECT_EQ(t.pole1Caption, QStringLiteral("Экстраверсия =  .6"));
    EXPECT_EQ(t.pole1Text,
              QStringLiteral("Общительность, социализированность, общение, взаимодействие, широта взглядов, "
                             "интерес к событиям"));
    EXPECT_EQ(t.pole2Caption, QStringLiteral("Здравомыслие =  .7"));
    EXPECT_EQ(t.pole2Text, QStringLiteral("Опыт, прошлое, реалист, практичность, здравый смысл"));
    EXPECT_EQ(t.pole3Caption, QStringLiteral("Чувствование =  .55"));
    EXPECT_EQ(t.pole3Text,
              QStringLiteral("Социальные ценности, оправдывающие обстоятельства, умение убедить, гуманность, "
                             "симпатия"));
    EXPECT_EQ(t.pole4Caption, QStringLiteral("Импульсивность =  .8"));
    EXPECT_EQ(t.pole4Text, QStringLiteral("Собрать данные, мобильность, подвижность, изменчивость, поживём - увидим, "
                                          "приспособление к событиям"));
    // Page 1 of the SP group, to which ESFP belongs, in its plain form.
    EXPECT_EQ(t.behaviourHeading, QStringLiteral("Выгдядит для окружающих:"));
    EXPECT_EQ(t.behaviourText, behaviourText(QStringLiteral("SP"), 1));
}

TEST(Portrait, DimensionsOfTheOtherPoles)
{
    const PortraitTexts t = FillPortrait(scoresWith({{Sc::KeI, 0.6}, {Sc::KeN, 0.7}, {Sc::KeT, 0.25}, {Sc::KeJ, 1}}));
    EXPECT_EQ(t.keirseyCaption, QStringLiteral("Психологический портрет : Исследователь (INTJ)"));
    EXPECT_EQ(t.pole1Caption, QStringLiteral("Интроверсия =  .6"));
    EXPECT_EQ(t.pole1Text,
              QStringLiteral("Замкнутость, концентрация, собранность, глубина, основательность, сохранение "
                             "энергии, интерес к внутр. реакциям"));
    EXPECT_EQ(t.pole2Caption, QStringLiteral("Интуиция =  .7"));
    EXPECT_EQ(t.pole2Text,
              QStringLiteral("Предчувствия, будущее, умозрительность, изобретательность, просчёт вариантов "
                             "событий"));
    EXPECT_EQ(t.pole3Caption, QStringLiteral("Думание =  .25"));
    EXPECT_EQ(t.pole3Text, QStringLiteral("Целесообразность, благоразумие, законы, твёрдость, справедливость, анализ"));
    // A value of 1 is written as "1".
    EXPECT_EQ(t.pole4Caption, QStringLiteral("Рассудительность =  1"));
    EXPECT_EQ(t.pole4Text, QStringLiteral("Принять и фиксировать решение, планировать вперёд, всё в срок, намечать "
                                          "промежуточные цели"));
    // The first page of an NT type has its heading with a blank before the colon.
    EXPECT_EQ(t.behaviourHeading, QStringLiteral("Выгдядит для окружающих :"));

    const PortraitTexts tie = FillPortrait(scoresWith({{Sc::KeE, 0.4}, {Sc::KeN, 0.2}, {Sc::KeJ, 0.3}}));
    // In a tie the chosen pole is shown with its own value, here 0.
    EXPECT_EQ(tie.pole3Caption, QStringLiteral("Думание =  0"));
}

TEST(Portrait, BehaviourPagesCycleThroughFourteen)
{
    PortraitTexts t = FillPortrait(scoresWith({{Sc::KeE, 0.6}, {Sc::KeS, 0.7}, {Sc::KeF, 0.55}, {Sc::KeP, 0.8}}));
    const QString group = QStringLiteral("SP");
    // One click moves from page 1 to page 2 and reloads the heading and text for the type's group.
    nextBehaviourPage(t);
    EXPECT_EQ(t.KePage, 2);
    EXPECT_EQ(t.behaviourHeading, behaviourHeading(group, 2));
    EXPECT_EQ(t.behaviourText, behaviourText(group, 2));
    for (int click = 2; click <= 14; ++click) {
        nextBehaviourPage(t);
        // Clicks 2 through 13 land on pages 3 through 14, and click 14 gives 14 % 14 + 1 = 1, the
        // wrap back to the start.
        const int page = click % 14 + 1;
        EXPECT_EQ(t.KePage, page);
        EXPECT_EQ(t.behaviourHeading, behaviourHeading(group, page));
        EXPECT_EQ(t.behaviourText, behaviourText(group, page));
        // SP page 9 has the variant with a blank before the colon.
        if (page == 9) {
            EXPECT_EQ(t.behaviourHeading, QStringLiteral("Отношение к преподавателю :"));
        }
    }
    // Fourteen clicks in all: back at the first page.
    EXPECT_EQ(t.KePage, 1);
    EXPECT_EQ(t.behaviourHeading, QStringLiteral("Выгдядит для окружающих:"));
}

TEST(Portrait, NoPageWithoutATakenKeirseyTest)
{
    PortraitTexts t = FillPortrait(scoresWith({{Sc::Meh, 0.5}}));
    // Even a code left from an earlier subject must not bring back that subject's pages.
    t.KeType = QStringLiteral("ESFP");
    // With keirseyTaken false, clicks change neither the page nor the texts, whatever KeType
    // holds.
    for (int click = 0; click < 3; ++click)
        nextBehaviourPage(t);
    EXPECT_TRUE(t.behaviourHeading.isEmpty());
    EXPECT_TRUE(t.behaviourText.isEmpty());
    EXPECT_EQ(t.KePage, 0);
}

TEST(Portrait, BehaviourPageOutsideTheTableChangesNothing)
{
    PortraitTexts t = FillPortrait(scoresWith({{Sc::KeE, 0.6}}));
    const QString heading = t.behaviourHeading;
    // Page 15 is outside the table, so ShowBehaviourPage keeps the heading already shown instead
    // of clearing it.
    t.KePage = 15;
    ShowBehaviourPage(t);
    EXPECT_EQ(t.behaviourHeading, heading);
    t.KePage = 3;
    // An unknown type on a valid page also leaves the heading as it was.
    t.KeType = QStringLiteral("XXXX");
    ShowBehaviourPage(t);
    EXPECT_EQ(t.behaviourHeading, heading);
}

// On the screen as on paper: a test whose values lie outside their scales shows them as they are, unread.
TEST(Portrait, ValuesOutsideTheirScalesAreShownNotRead)
{
    ScoreSet s;
    // The values chosen are infinity, 1e20 and NaN.
    s[Sc::ElMu] = Score::ofDouble(std::numeric_limits<double>::infinity());
    s[Sc::Meh] = Score::ofDouble(1e20);
    s[Sc::AzE] = Score::ofDouble(0.7);
    s[Sc::AzN] = Score::ofDouble(std::numeric_limits<double>::quiet_NaN());
    // Each affected box names its test and only the value that is off its scale. It writes that
    // value in full, as "inf", "1e+20" or "nan", not in the ".5" style.
    const PortraitTexts t = FillPortrait(s);
    EXPECT_EQ(t.ehlersText, u("Тест Элерса (МУ): значения вне шкалы (данные повреждены), результат не истолкован: "
                              "Мотивация к успеху = inf."));
    EXPECT_EQ(t.mehrabianText, u("Тест Мехрабина: значения вне шкалы (данные повреждены), результат не истолкован: "
                                 "Мотивация = 1e+20."));
    // AzE is within its scale, but the NaN in AzN alone is enough to leave the whole Eysenck
    // result unread.
    EXPECT_EQ(t.eysenckText, u("Тест Айзенка: значения вне шкалы (данные повреждены), результат не истолкован: "
                               "Нейротизм = nan."));
}
