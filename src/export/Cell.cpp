// Cells of exported sheets: numbers at their stored precision, texts, dates.
#include "SheetWriter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace exporting {
namespace {

// The most significant digits a double-precision score is written with (as the program shows it).
constexpr int kDoubleDigits = 15;

template <class T> QByteArray shortest(T v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, r.ptr - buf);
}

QByteArray roundedTo(double v, int digits)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    return QByteArray(buf, r.ptr - buf);
}

Cell decimalCell(const QByteArray &decimal, double number)
{
    Cell c;
    c.kind = Cell::Kind::Number;
    c.decimal = decimal;
    c.number = number;
    return c;
}

Cell decimalCell(const QByteArray &decimal)
{
    return decimalCell(decimal, std::strtod(decimal.constData(), nullptr));
}

int significantDigits(const QByteArray &decimal)
{
    int digits = 0;
    bool leading = true;
    for (const char ch : decimal) {
        if (ch == 'e' || ch == 'E')
            break;
        if (ch < '0' || ch > '9' || (leading && ch == '0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// A value that is no finite number: a text that says so, never an empty cell, which stands for 0.
Cell notFinite(double v)
{
    return Cell::ofText(kDamagedValue + (std::isnan(v) ? QStringLiteral("nan")
                                         : v < 0       ? QStringLiteral("-inf")
                                                       : QStringLiteral("inf")));
}

Cell ofDouble(double v)
{
    if (!std::isfinite(v))
        return notFinite(v);
    // The shortest form when it needs no more digits than the program shows; otherwise rounded to those.
    const QByteArray exact = shortest(v);
    if (significantDigits(exact) <= kDoubleDigits)
        return decimalCell(exact, v);
    return decimalCell(roundedTo(v, kDoubleDigits));
}

} // namespace

Cell Cell::ofWhole(qint64 v)
{
    Cell c;
    c.kind = Kind::Whole;
    c.whole = v;
    return c;
}

Cell Cell::ofText(const QString &t)
{
    Cell c;
    c.kind = Kind::Text;
    c.text = t;
    return c;
}

Cell Cell::ofDate(const QDate &d)
{
    if (!d.isValid())
        return empty();
    Cell c;
    c.kind = Kind::Date;
    c.date = d;
    return c;
}

Cell Cell::ofScore(const Score &s)
{
    switch (s.kind()) {
    case Score::Kind::Null:
        return empty();
    case Score::Kind::Whole:
        return ofWhole(s.toVariant().toLongLong()); // exact: a double holds only 53 bits
    case Score::Kind::Double:
        return ofDouble(s.toDouble());
    case Score::Kind::Single: {
        const float f = s.toSingle();
        return std::isfinite(f) ? decimalCell(shortest(f)) : notFinite(f);
    }
    }
    return empty();
}

Cell Cell::ofStored(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return empty();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return ofWhole(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return ofDouble(v.toDouble());
    default:
        break;
    }
    const QString text = v.toString();
    bool whole = false;
    const qint64 n = text.toLongLong(&whole);
    if (whole)
        return ofWhole(n);
    return text.isEmpty() ? empty() : ofText(text);
}

bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    switch (text.at(0).unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

} // namespace exporting
