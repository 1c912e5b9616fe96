// The arithmetic every scale shares: summing keyed points and turning the sum into a ratio.
#include "ScaleKey.h"

#include "base/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMillionths = 1e6;
// Far beyond any points the checks let through; the bounds keep the sum and its quotient within 64 bits.
constexpr double kMostPoints = 1e9;
constexpr qint64 kMostSum = 90'000'000'000'000'000; // times 100 still fits

} // namespace

void PointSum::add(double points)
{
    if (!std::isfinite(points))
        return;
    // Points are clamped before scaling so the product stays within ±1e15 and llround always fits
    // in 64 bits; for example, 1.7 points become exactly 1,700,000 millionths.
    const qint64 millionths = std::llround(std::clamp(points, -kMostPoints, kMostPoints) * kMillionths);
    // Both terms lie within about 9e16, so their sum cannot overflow before the clamp keeps the
    // running total within ±kMostSum.
    m_millionths = std::clamp(m_millionths + millionths, -kMostSum, kMostSum);
}

double PointSum::ratio2(int divisor) const
{
    // The divisor is scaled into millionths as well, so both sides share one unit; for example, a
    // sum of 34 over divisor 80 is passed as 34,000,000 over 80,000,000, a quotient of 0.425.
    return round2Ratio(m_millionths, static_cast<qint64>(divisor) * static_cast<qint64>(kMillionths));
}

double scalePoints(const ScaleKey &key, const TestArrays &answers)
{
    double points = 0;
    for (int keyed = 1; keyed <= 3; ++keyed) {
        for (int item : key.keyedWith(keyed)) {
            // A place holding 0 is unused padding in the item list, not an item.
            if (item <= 0)
                continue;
            const int answer = answers.answer(item);
            // The keyed comparison comes first, so an item keyed with answer 2 earns keyedPoints;
            // middlePoints apply only to items keyed 1 or 3 (a Cattell item keyed 1 and answered 2
            // earns 1).
            if (answer == keyed)
                points += key.keyedPoints;
            else if (answer == 2)
                points += key.middlePoints;
        }
    }
    return points;
}

void addPoints(ScoreSet &scores, Sc id, double points)
{
    if (scoreColumn(id).single)
        scores[id] = Score::ofSingle(static_cast<float>(static_cast<double>(scores.f(id)) + points));
    else
        scores[id] = Score::ofDouble(scores.d(id) + points);
}

void finishRatio(ScoreSet &scores, Sc id, int divisor, bool round)
{
    if (scoreColumn(id).single) {
        const float ratio = scores.f(id) / static_cast<float>(divisor);
        scores[id] = Score::ofSingle(round ? round2(ratio) : ratio);
    } else {
        const double ratio = scores.d(id) / divisor;
        scores[id] = Score::ofDouble(round ? round2(ratio) : ratio);
    }
}

void scoreScales(ScoringPass &pass, std::span<const ScaleKey> key, bool round)
{
    // Every sum is added before any ratio is taken, so a scale listed twice in a key is divided
    // only after both lists have counted.
    for (const ScaleKey &k : key)
        addPoints(pass.scores, k.scale, scalePoints(k, pass.answers));
    for (const ScaleKey &k : key)
        finishRatio(pass.scores, k.scale, k.divisor, round);
}
