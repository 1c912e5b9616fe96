// The MMPI scoring key: the keyed items and the divisor of each of the thirty research scales.
#pragma once

#include "base/ScoreSet.h"

#include <array>
#include <span>

// Where a scale's item list comes from. Composed lists agree with the scale's counts but are not
// clinical keys; they must be checked against the licensed manual before clinical use.
enum class MmpiKeySource {
    Published,          // the published key, item for item
    PublishedShortened, // the published key less the items beyond the scale's count
    Prescribed,         // the program's own fixed list
    Composed,           // composed to the scale's counts
};

struct MmpiScale {
    Sc value;                     // the ScoreSet value (PsyP column) the scale fills
    const char *code;             // the scale's code in the result text
    int routine;                  // 1: ScoreMMPI1, 2: ScoreMMPI2
    std::span<const int> answer1; // items keyed with answer 1
    std::span<const int> answer2; // items keyed with answer 2
    int divisor;                  // a constant of the scale; five scales divide by other than their item count
    bool single;                  // the value is held in single precision
    MmpiKeySource source;
};

// The version of this key, stored with every MMPI run it scores. Raise it with every change of an item list or a
// divisor below, so that stored runs can be rescored (evrimo-score --rescore).
inline constexpr int kMmpiKeyVersion = 1;

inline constexpr int kMmpiItems = 566; // statements of the questionnaire; 566 is keyed on no scale
inline constexpr int kMmpiScales = 30;

// The scales in the order of the result text.
extern const std::array<MmpiScale, kMmpiScales> MmpiKey;
