// The subject's 83 stored scores, one per score column of PsyP, with their precision.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <array>
#include <optional>
#include <span>

// One stored score: absent (null in the database), a whole number, a double or a single-precision value.
class Score {
public:
    enum class Kind { Null, Whole, Double, Single };

    Score() = default;
    static Score null() { return {}; }
    static Score whole(qint64 v);
    static Score ofDouble(double v);
    static Score ofSingle(float v);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    // A null value counts as 0 wherever it is added or compared.
    double toDouble() const;
    float toSingle() const;
    bool isPositive() const { return toDouble() > 0; }

    // The value as it is bound to a database column (null stays null).
    QVariant toVariant() const;
    // Reads a database value; a single-precision column is narrowed to single.
    static Score fromVariant(const QVariant &v, bool single);

    bool operator==(const Score &o) const;

private:
    qint64 m_whole = 0;
    double m_double = 0;
    float m_single = 0;
    Kind m_kind = Kind::Null; // last, so that the value packs without padding
};

// The score columns of PsyP, grouped by test.
// clang-format off
enum class Sc : int {
    KeE, KeI, KeS, KeN, KeT, KeF, KeJ, KeP,
    Meh,
    AzE, AzN,
    SPS, SpL,
    MMA, MMAc, MMCa, MMAg, MMAp, MMAr, MMCn, MMCp, MMCs, MMD, MMD2, MMDo, MMDy, MMEm, MMEs, MMEt, MMF, MMHL, MMHo,
    MMHs, MMHy, MMHy2, MMHY5, MMIe, MMIn, MMIm, MMIq, MMLp, MMMp, MMN,
    Le1, Le2, Le3, Le4, Le5, Le6, Le7, Le8, Le9, Le10,
    PoAl, PoEg, PoPr, PoRe, PoSv, PoVl, PoTr, PoDe,
    ElMu,
    ElIn,
    StrV, StrT, StrP,
    KLMD, KLA, KLB, KLC, KLE, KLF, KLG, KLH, KLI, KLL, KLM, KLN, KLO, KLQ1, KLQ2, KLQ3, KLQ4,
    Count
};
// clang-format on
inline constexpr int kScoreCount = static_cast<int>(Sc::Count);
static_assert(kScoreCount == 83);

// One of the twelve tests the program scores, by its number NumTst. A catalogue may list other numbers, which can be
// run but have no descriptor and score nothing: those stay numbers, and a number becomes a Tst only through
// testOfNumber(), so every Tst is one of the twelve.
enum class Tst : int {
    Keirsey = 1,
    Mehrabian32,
    Mehrabian30,
    Eysenck,
    Spielberger,
    Mmpi,
    Leonhard,
    Potemkina,
    EhlersSuccess,
    EhlersFailure,
    Strelau,
    Cattell,
};
inline constexpr int kTestCount = 12;
constexpr int numTstOf(Tst t)
{
    return static_cast<int>(t);
}
// The one way from a number read from a database, a file or a command line to a test: null for a number outside 1 to
// 12, which names no test the program scores (a catalogue test of such a number runs but scores nothing).
std::optional<Tst> testOfNumber(int numTst);

struct ScoreColumn {
    Sc id;
    const char *name;  // column name in PsyP
    Tst test;          // the test that writes it (Mehrabian32 and Mehrabian30 share Meh: listed as Mehrabian32)
    bool single;       // stored in single precision
    QStringView label; // the scale's short Russian name
};

// All 83 columns in design order. The table stands with the instrument descriptors (scoring/Instruments.cpp).
std::span<const ScoreColumn> scoreColumns();
const ScoreColumn &scoreColumn(Sc id);
std::optional<Sc> scoreByName(QStringView name); // case-insensitive
// The values a test stores (both Mehrabian forms give Meh).
std::span<const Sc> scoresOfTest(Tst test);

class ScoreSet {
public:
    ScoreSet(); // every value the whole number 0, as for a new subject

    Score &operator[](Sc id) { return m_values[static_cast<int>(id)]; }
    const Score &operator[](Sc id) const { return m_values[static_cast<int>(id)]; }
    double d(Sc id) const { return (*this)[id].toDouble(); }
    float f(Sc id) const { return (*this)[id].toSingle(); }

    // Sets the values of one test to the whole number 0.
    void zeroTest(Tst test);
    void zeroAll();
    // A test counts as taken when any of its values is above 0.
    bool isTaken(Tst test) const;
    bool operator==(const ScoreSet &o) const = default;

private:
    std::array<Score, kScoreCount> m_values;
};
