// The instrument descriptors: for each of the twelve tests its counts, its score columns, its routines, its lie rule
// and the bounds, pole pairs and texts that interpret its values. Scoring, the catalogue check, the test run, the
// portrait, the print and the charts read an instrument's knowledge from here.
#pragma once

#include "base/ScoreSet.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

struct ScoringPass;
using ScoringRoutine = void (*)(ScoringPass &);

struct Instrument {
    Tst test;
    QStringView name;                       // as a sentence names it after "Тест " (genitive)
    int items;                              // KolVopr: the routine reads answers 1..items
    int variants;                           // KolVar of the bundled catalogue
    int maxAnswer;                          // the highest answer number that scores
    bool usesPoints;                        // scored by the points of the chosen variants (Bal)
    std::array<ScoringRoutine, 2> routines; // in the order called; the second is null for all but MMPI
    std::array<const char *, 2> routineNames;
    // The version of the key, stored with every run it scores: raised whenever the key changes, so that runs scored
    // with an earlier key can be told and rescored. The points of the tests scored by points are the database's, not
    // the program's, and are not counted here.
    int keyVersion;
    std::span<const double> bounds; // the interpretation bounds on the value scale, lowest first
    // A test with a lie count (AzL): more lie answers than this annul a result. Null for a test without one.
    std::optional<int> mostLieAnswers;
    // How the printed portrait heads the test's section, and the line it prints for a test not taken; the frame
    // caption of the test on the portrait screen.
    QStringView printHeading;
    QStringView printNotTaken;
    QStringView portraitCaption;

    int numTst() const { return numTstOf(test); }
    std::span<const Sc> scores() const { return scoresOfTest(test); }
    bool countsLies() const { return mostLieAnswers.has_value(); }
    // Whether `lieAnswers` lie answers annul a result of this test.
    bool annulledBy(int lieAnswers) const { return mostLieAnswers && lieAnswers > *mostLieAnswers; }
};

// All twelve in test-number order.
std::span<const Instrument> instruments();
const Instrument &instrument(Tst test);
// The descriptor of the test a number read from outside names (through testOfNumber); null for a number outside 1 to
// 12, which has none.
const Instrument *instrumentOf(int numTst);

// The numbers of answer variants a test's questions may offer: those the test screen can show with their texts.
inline constexpr std::array kShownVariantCounts{2, 3, 4, 7};
bool shownVariantCount(int kolVar);
// The same as a message names them: "2, 3, 4 или 7".
QString shownVariantCountsText();

// Keirsey: the four pairs of poles in the order of the type code. The letter of a pole is the one its label ends
// with in brackets: "Экстраверсия (E)".
struct KeirseyPair {
    Sc first;
    Sc second;
};
inline constexpr std::array<KeirseyPair, 4> kKeirseyPairs{{
    {Sc::KeE, Sc::KeI},
    {Sc::KeS, Sc::KeN},
    {Sc::KeT, Sc::KeF},
    {Sc::KeJ, Sc::KeP},
}};
QChar keirseyLetter(Sc pole);

// Mehrabian. The result text (and the print) name the orientation at the outer bounds; the portrait screen
// splits the scale in three.
inline constexpr double kMehrabianAvoidanceUpTo = 0.27;
inline constexpr double kMehrabianSuccessFrom = 0.73;
inline constexpr double kMehrabianLowUpTo = 0.33;
inline constexpr double kMehrabianHighFrom = 0.66;
inline constexpr QStringView kMehrabianLead = u"Ваш коэффициент мотивации = ";
// " - ориентация на успех.", " - избегание неудач." or nothing in between.
QString mehrabianOrientation(double meh);

// Eysenck. A value of exactly the split counts as high.
inline constexpr double kEysenckSplit = 0.5;
struct Temperament {
    bool highE;
    bool highN;
    QStringView name;
    QStringView traits; // as the portrait screen describes the type
};
const Temperament &temperamentOf(double e, double n);
// Both values at the split: no type is named.
bool temperamentUndetermined(double e, double n);
inline constexpr QStringView kTemperamentUndetermined =
    u"Тип не выявлен (равновероятен каждый из типов: Флегматик, Холерик, Сангвиник, Меланхолик)";

// Spielberger: the portrait calls an anxiety from this value on high.
inline constexpr double kAnxietyHighFrom = 0.5;
inline constexpr QStringView kAnxietyPersonal = u"Тревожность - личная: ";
inline constexpr QStringView kAnxietySituational = u"   ситуативная: ";

// Leonhard and Potemkina: a value above this marks a pronounced trait.
inline constexpr double kPronouncedAbove = 0.5;
inline constexpr QStringView kPronouncedSentence = u"Коэффициент выше 0,5 является признаком яркой выраженности.";

// Strelau: a value above this counts as strongly expressed.
inline constexpr double kStrelauHighAbove = 0.47;
inline constexpr QStringView kStrelauSentence =
    u"При значениях выше 0,47 рассматривается как высокая степень выраженности.";

// Ehlers, both tests: a band holds from its lower bound up to the next one.
struct EhlersBand {
    double from;
    QStringView success;   // the level as the motivation-to-succeed result text names it
    QStringView avoidance; // the same for the motivation to avoid failure
};
inline constexpr int kEhlersBandCount = 4;
extern const std::array<EhlersBand, kEhlersBandCount> kEhlersBands;
// The band whose lower bound the value reaches last; a value below every bound is in the lowest.
int ehlersBandOf(double value);

// A label at the start of a sentence.
QString capitalised(QStringView label);

// Cattell: the name of a factor's pole as the texts write it before " - " (factor O with a blank more), and the
// name of its opposite pole; MD and B have none.
QString cattellPole(Sc factor);
QStringView cattellOpposite(Sc factor);

// MMPI: the lead-in of scale `index` (key order) in the result text and on the portrait screen,
// " A : name - " for the first, ";   Ac : name - " for the others.
QString mmpiLeadIn(int index, QStringView name);
