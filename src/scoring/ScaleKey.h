// The shape of the instruments' scoring keys and the arithmetic every scale shares.
#pragma once

#include "Scoring.h"
#include "base/ScoreSet.h"
#include "base/TestArrays.h"

#include <array>
#include <span>

// The item numbers of one scale keyed with one answer, as the key lists them; the unused places hold 0.
using ItemList = std::array<int, 48>;

constexpr int itemCount(const ItemList &items)
{
    int n = 0;
    for (int item : items)
        n += item > 0 ? 1 : 0;
    return n;
}

// The Eysenck lie count is keyed like a scale but held beside the scores, never among them.
inline constexpr Sc kLieCount = Sc::Count;

// One scale of a key. Each entry (item, keyed answer) gives keyedPoints when the subject chose the keyed
// answer, and middlePoints when the subject chose answer 2 instead (the middle one of three variants).
struct ScaleKey {
    Sc scale;
    ItemList answer1{};
    ItemList answer2{};
    ItemList answer3{};
    int divisor = 0; // the scale's maximum; 0 where the count is not turned into a ratio
    int keyedPoints = 1;
    int middlePoints = 0;

    constexpr const ItemList &keyedWith(int answer) const
    {
        return answer == 1 ? answer1 : answer == 2 ? answer2 : answer3;
    }
    constexpr int entries() const { return itemCount(answer1) + itemCount(answer2) + itemCount(answer3); }
};

// The points of one scale for the given answers; answers beyond the arrays count as none.
double scalePoints(const ScaleKey &key, const TestArrays &answers);

// A sum of points held exactly: each point counts at its decimal value to the millionth, so twenty points of 1.7
// make exactly 34 (in single or double precision the sum would drift off it and could round to another hundredth).
class PointSum {
public:
    explicit PointSum(double start = 0) { add(start); }
    // A point that is not a finite number adds nothing; the checks before scoring never let one through.
    void add(double points);
    // The sum divided by `divisor` (> 0), rounded to hundredths on the exact quotient, an exact half to even.
    double ratio2(int divisor) const;

private:
    qint64 m_millionths = 0;
};

// The most points a variant may carry in the tests scored by points, from each form's divisor and items.
double mehrabianMostPoints(Tst test);
double spielbergerMostPoints();

// Adds points to a value in its own precision (a single-precision value sums in single precision).
void addPoints(ScoreSet &scores, Sc id, double points);
// value / divisor, rounded to hundredths unless `round` is false, in the value's precision.
void finishRatio(ScoreSet &scores, Sc id, int divisor, bool round = true);
// Adds the points of every scale of a key, then turns each sum into its ratio.
void scoreScales(ScoringPass &pass, std::span<const ScaleKey> key, bool round = true);

// The keys, for the checks of their shape.
std::span<const ScaleKey> eysenckKey(); // the lie count (kLieCount), AzE, AzN
std::span<const ScaleKey> leonhardKey();
std::span<const ScaleKey> potemkinaKey();
const ScaleKey &ehlersMuKey();
std::span<const ScaleKey> strelauKey();
std::span<const ScaleKey> cattellKey();

// A group of the motivation-to-avoid-failure key: each of its items gives 1 point for any of its answers.
struct EhlersInGroup {
    ItemList items;
    std::array<int, 2> scoringAnswers; // 0 where the group has one scoring answer only
};
std::span<const EhlersInGroup> ehlersInKey();
inline constexpr int kEhlersInDivisor = 30;
