// The score columns and the value type that keeps each score's precision.
#include "ScoreSet.h"

#include <cmath>

// Each factory sets the kind and only the field of that kind. Readers switch on m_kind, so the
// other fields are never consulted.
Score Score::whole(qint64 v)
{
    Score s;
    s.m_kind = Kind::Whole;
    s.m_whole = v;
    return s;
}

Score Score::ofDouble(double v)
{
    Score s;
    s.m_kind = Kind::Double;
    s.m_double = v;
    return s;
}

Score Score::ofSingle(float v)
{
    Score s;
    s.m_kind = Kind::Single;
    s.m_single = v;
    return s;
}

// Null reads as 0, so a missing score counts as zero in arithmetic. A Single widens exactly.
double Score::toDouble() const
{
    switch (m_kind) {
    case Kind::Null:
        return 0;
    case Kind::Whole:
        return static_cast<double>(m_whole);
    case Kind::Double:
        return m_double;
    case Kind::Single:
        return m_single;
    }
    return 0;
}

float Score::toSingle() const
{
    return m_kind == Kind::Single ? m_single : static_cast<float>(toDouble());
}

QVariant Score::toVariant() const
{
    switch (m_kind) {
    case Kind::Null:
        return {};
    case Kind::Whole:
        return QVariant::fromValue<qlonglong>(m_whole);
    case Kind::Double:
        return m_double;
    case Kind::Single:
        return static_cast<double>(m_single); // widening is exact; narrowing on read gives the same single
    }
    return {};
}

Score Score::fromVariant(const QVariant &v, bool single)
{
    if (!v.isValid() || v.isNull())
        return null();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return whole(v.toLongLong());
    default:
        break;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return null();
    if (single)
        return ofSingle(static_cast<float>(d));
    return ofDouble(d);
}

// Kinds must match, so Whole 1 differs from Double 1.0. For Double, two NaNs count as equal.
bool Score::operator==(const Score &o) const
{
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null:
        return true;
    case Kind::Whole:
        return m_whole == o.m_whole;
    case Kind::Double:
        return m_double == o.m_double || (std::isnan(m_double) && std::isnan(o.m_double));
    case Kind::Single:
        return m_single == o.m_single;
    }
    return false;
}

namespace {

// Builds a column from an Sc enumerator, the enumerator's own name as text via #name, its test
// number and its single flag.
#define EVRIMO_COL(name, test, single) ScoreColumn{Sc::name, #name, test, single}
// One entry per Sc in enum order, grouped by test number 1 to 12. The static_assert below keeps
// the order, which lets scoreColumn index by id.
constexpr std::array<ScoreColumn, kScoreCount> kColumns{{
    EVRIMO_COL(KeE, 1, false), EVRIMO_COL(KeI, 1, false), EVRIMO_COL(KeS, 1, false), EVRIMO_COL(KeN, 1, false),
    EVRIMO_COL(KeT, 1, false), EVRIMO_COL(KeF, 1, false), EVRIMO_COL(KeJ, 1, false), EVRIMO_COL(KeP, 1, false),
    EVRIMO_COL(Meh, 2, false),
    EVRIMO_COL(AzE, 4, false), EVRIMO_COL(AzN, 4, false),
    EVRIMO_COL(SPS, 5, false), EVRIMO_COL(SpL, 5, true),
    EVRIMO_COL(MMA, 6, false), EVRIMO_COL(MMAc, 6, false), EVRIMO_COL(MMCa, 6, false), EVRIMO_COL(MMAg, 6, false),
    EVRIMO_COL(MMAp, 6, false), EVRIMO_COL(MMAr, 6, false), EVRIMO_COL(MMCn, 6, false), EVRIMO_COL(MMCp, 6, true),
    EVRIMO_COL(MMCs, 6, false), EVRIMO_COL(MMD, 6, false), EVRIMO_COL(MMD2, 6, false), EVRIMO_COL(MMDo, 6, false),
    EVRIMO_COL(MMDy, 6, false), EVRIMO_COL(MMEm, 6, false), EVRIMO_COL(MMEs, 6, false), EVRIMO_COL(MMEt, 6, true),
    EVRIMO_COL(MMF, 6, false), EVRIMO_COL(MMHL, 6, false), EVRIMO_COL(MMHo, 6, false), EVRIMO_COL(MMHs, 6, false),
    EVRIMO_COL(MMHy, 6, false), EVRIMO_COL(MMHy2, 6, false), EVRIMO_COL(MMHY5, 6, false), EVRIMO_COL(MMIe, 6, true),
    EVRIMO_COL(MMIn, 6, false), EVRIMO_COL(MMIm, 6, false), EVRIMO_COL(MMIq, 6, false), EVRIMO_COL(MMLp, 6, false),
    EVRIMO_COL(MMMp, 6, false), EVRIMO_COL(MMN, 6, true),
    EVRIMO_COL(Le1, 7, false), EVRIMO_COL(Le2, 7, false), EVRIMO_COL(Le3, 7, false), EVRIMO_COL(Le4, 7, false),
    EVRIMO_COL(Le5, 7, false), EVRIMO_COL(Le6, 7, false), EVRIMO_COL(Le7, 7, false), EVRIMO_COL(Le8, 7, false),
    EVRIMO_COL(Le9, 7, false), EVRIMO_COL(Le10, 7, true),
    EVRIMO_COL(PoAl, 8, false), EVRIMO_COL(PoEg, 8, false), EVRIMO_COL(PoPr, 8, false), EVRIMO_COL(PoRe, 8, false),
    EVRIMO_COL(PoSv, 8, false), EVRIMO_COL(PoVl, 8, false), EVRIMO_COL(PoTr, 8, false), EVRIMO_COL(PoDe, 8, true),
    EVRIMO_COL(ElMu, 9, false),
    EVRIMO_COL(ElIn, 10, false),
    EVRIMO_COL(StrV, 11, false), EVRIMO_COL(StrT, 11, false), EVRIMO_COL(StrP, 11, true),
    EVRIMO_COL(KLMD, 12, false), EVRIMO_COL(KLA, 12, false), EVRIMO_COL(KLB, 12, false), EVRIMO_COL(KLC, 12, false),
    EVRIMO_COL(KLE, 12, false), EVRIMO_COL(KLF, 12, false), EVRIMO_COL(KLG, 12, false), EVRIMO_COL(KLH, 12, false),
    EVRIMO_COL(KLI, 12, true), EVRIMO_COL(KLL, 12, false), EVRIMO_COL(KLM, 12, false), EVRIMO_COL(KLN, 12, false),
    EVRIMO_COL(KLO, 12, false), EVRIMO_COL(KLQ1, 12, false), EVRIMO_COL(KLQ2, 12, false), EVRIMO_COL(KLQ3, 12, false),
    EVRIMO_COL(KLQ4, 12, true),
}};
#undef EVRIMO_COL

// Entry i must carry id i; a column added out of order fails the build.
constexpr bool columnsInOrder()
{
    for (int i = 0; i < kScoreCount; ++i)
        if (static_cast<int>(kColumns[i].id) != i)
            return false;
    return true;
}
static_assert(columnsInOrder());

// Index ranges of each test's values in kColumns: [first, last).
struct Range {
    Sc first;
    Sc end;
};
// Indexed by test number; entry 0 is empty. Each range runs from the test's first id up to the
// first id of the following group, e.g. test 5 is SPS up to MMA, which is SPS and SpL.
constexpr std::array<Range, 13> kTestRanges{{
    {Sc::Count, Sc::Count}, // no test 0
    {Sc::KeE, Sc::Meh},
    {Sc::Meh, Sc::AzE},
    {Sc::Meh, Sc::AzE},
    {Sc::AzE, Sc::SPS},
    {Sc::SPS, Sc::MMA},
    {Sc::MMA, Sc::Le1},
    {Sc::Le1, Sc::PoAl},
    {Sc::PoAl, Sc::ElMu},
    {Sc::ElMu, Sc::ElIn},
    {Sc::ElIn, Sc::StrV},
    {Sc::StrV, Sc::KLMD},
    {Sc::KLMD, Sc::Count},
}};

// kIds[i] is Sc(i), so a subspan of kIds lists the ids of a range without building a new array.
constexpr std::array<Sc, kScoreCount> makeIds()
{
    std::array<Sc, kScoreCount> ids{};
    for (int i = 0; i < kScoreCount; ++i)
        ids[i] = static_cast<Sc>(i);
    return ids;
}
constexpr std::array<Sc, kScoreCount> kIds = makeIds();

} // namespace

std::span<const ScoreColumn> scoreColumns()
{
    return kColumns;
}

const ScoreColumn &scoreColumn(Sc id)
{
    // Indexes by the id's numeric value, which matches the entry's position because of
    // columnsInOrder.
    return kColumns[static_cast<int>(id)];
}

// Linear, case-insensitive search, so "kee" finds KeE. An unknown name gives nullopt.
std::optional<Sc> scoreByName(QStringView name)
{
    for (const auto &c : kColumns)
        if (name.compare(QLatin1StringView(c.name), Qt::CaseInsensitive) == 0)
            return c.id;
    return std::nullopt;
}

// Test numbers outside 1 to 12 give an empty span, so zeroTest does nothing for them and isTaken
// is false. Otherwise the span has end minus first ids taken from kIds.
std::span<const Sc> scoresOfTest(int numTst)
{
    if (numTst < 1 || numTst > 12)
        return {};
    const auto r = kTestRanges[numTst];
    return std::span<const Sc>(kIds).subspan(static_cast<int>(r.first),
                                             static_cast<int>(r.end) - static_cast<int>(r.first));
}

// Every score starts as Whole 0, not Null.
ScoreSet::ScoreSet()
{
    zeroAll();
}

// Resets the test's scores to Whole 0, so columns with the single flag also become Whole until
// they are set again.
void ScoreSet::zeroTest(int numTst)
{
    for (Sc id : scoresOfTest(numTst))
        (*this)[id] = Score::whole(0);
}

void ScoreSet::zeroAll()
{
    m_values.fill(Score::whole(0));
}

// A test counts as taken when at least one of its scores is positive, as Score::isPositive judges.
// All zeros, or an unknown test number, give false.
bool ScoreSet::isTaken(int numTst) const
{
    for (Sc id : scoresOfTest(numTst))
        if ((*this)[id].isPositive())
            return true;
    return false;
}
