// The score columns and the value type that keeps each score's precision.
#include "ScoreSet.h"

#include <cmath>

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
    // Reached only for a value outside the four kinds.
    return 0;
}

float Score::toSingle() const
{
    // A single is returned as stored; other kinds are narrowed from their double, so whole(3)
    // gives 3.0f.
    return m_kind == Kind::Single ? m_single : static_cast<float>(toDouble());
}

QVariant Score::toVariant() const
{
    switch (m_kind) {
    case Kind::Null:
        return {};
    case Kind::Whole:
        // Whole numbers bind as qlonglong, so a 64-bit value keeps all its digits instead of
        // passing through a double.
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
    // A value that does not convert, such as the text "abc", is read as absent rather than as 0.
    if (!ok)
        return null();
    if (single)
        return ofSingle(static_cast<float>(d));
    return ofDouble(d);
}

bool Score::operator==(const Score &o) const
{
    // Kinds must match: whole(1) and ofDouble(1.0) are unequal, so comparing two ScoreSets also
    // sees a change of precision.
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null:
        return true;
    case Kind::Whole:
        return m_whole == o.m_whole;
    case Kind::Double:
        // Two double NaNs count as equal, so a set holding NaN still compares equal to a copy of
        // itself.
        return m_double == o.m_double || (std::isnan(m_double) && std::isnan(o.m_double));
    case Kind::Single:
        return m_single == o.m_single;
    }
    return false;
}

ScoreSet::ScoreSet()
{
    // Whole 0 rather than null, so a new subject's columns bind as the number 0, not as database
    // null.
    zeroAll();
}

void ScoreSet::zeroTest(Tst test)
{
    // Only the columns of `test` are reset; the two Mehrabian forms share Meh, so zeroing either
    // form resets it.
    for (Sc id : scoresOfTest(test))
        (*this)[id] = Score::whole(0);
}

void ScoreSet::zeroAll()
{
    m_values.fill(Score::whole(0));
}

bool ScoreSet::isTaken(Tst test) const
{
    for (Sc id : scoresOfTest(test))
        if ((*this)[id].isPositive())
            return true;
    return false;
}
