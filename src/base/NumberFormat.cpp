// Number formats of the result texts and the printed portrait, and hundredth rounding.
#include "NumberFormat.h"

#include "ScoreSet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

QString shortest(double absValue, int digits)
{
    QString s = QString::number(absValue, 'g', digits);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    return s;
}

QString resultText(double v, int digits)
{
    if (v == 0)
        return QStringLiteral(" 0");
    const QChar sign = v < 0 ? QLatin1Char('-') : QLatin1Char(' ');
    return sign + shortest(std::fabs(v), digits);
}

QString printed(double v, int digits)
{
    const QChar sign = v < 0 ? QLatin1Char('-') : QLatin1Char(' ');
    QString s = v == 0 ? QStringLiteral("0") : QString::number(std::fabs(v), 'g', digits);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return sign + s + QLatin1Char(' ');
}

// |v| written with `digits` significant digits, as a whole number of hundredths (exact halves to even), or, where
// that decimal has no digit below the hundredths, as that decimal itself: a large value is never scaled by 100 into
// an overflow. Not finite: the value unchanged.
struct Hundredths {
    qint64 count = 0;   // the hundredths, when `whole` is not set
    double whole = 0;   // |v| at `digits` digits, already without hundredths
    bool large = false; // `whole` holds the value
};

Hundredths hundredths(double v, int digits)
{
    if (v == 0)
        return {};
    if (!std::isfinite(v))
        return {0, std::fabs(v), true};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(v)); // d.ddd...e±XX
    qint64 mantissa = 0;
    int exponent = 0;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa = mantissa * 10 + (*p - '0');
    if (*p == 'e')
        exponent = std::atoi(p + 1);
    // |v| = mantissa * 10^(exponent - (digits - 1)); hundredths = mantissa * 10^(exponent - digits + 3)
    const int shift = exponent - digits + 3;
    if (shift >= 0)
        return {0, std::strtod(buf, nullptr), true};
    if (-shift > digits + 1)
        return {};
    qint64 div = 1;
    for (int i = 0; i < -shift; ++i)
        div *= 10;
    qint64 q = mantissa / div;
    const qint64 r = mantissa % div;
    if (2 * r > div || (2 * r == div && (q % 2) != 0))
        ++q;
    return {q, 0, false};
}

} // namespace

QString fmtNum(double v)
{
    return resultText(v, 15);
}
QString fmtNum(float v)
{
    return resultText(v, 7);
}
QString fmtNum(int v)
{
    return resultText(v, 15);
}
QString fmtNum(qint64 v)
{
    return v == 0 ? QStringLiteral(" 0") : (v < 0 ? QString::number(v) : QLatin1Char(' ') + QString::number(v));
}

QString fmtNum(const Score &v)
{
    switch (v.kind()) {
    case Score::Kind::Single:
        return fmtNum(v.toSingle());
    case Score::Kind::Whole:
        return fmtNum(v.toVariant().toLongLong()); // every digit: a double holds only 53 bits
    default:
        return fmtNum(v.toDouble());
    }
}

QString fmtPrint(double v)
{
    return printed(v, 15);
}
QString fmtPrint(float v)
{
    return printed(v, 7);
}

QString fmtPrint(const Score &v)
{
    if (v.kind() == Score::Kind::Whole) {
        const qint64 w = v.toVariant().toLongLong();
        return (w < 0 ? QString::number(w) : QLatin1Char(' ') + QString::number(w)) + QLatin1Char(' ');
    }
    return v.kind() == Score::Kind::Single ? fmtPrint(v.toSingle()) : fmtPrint(v.toDouble());
}

double round2(double v)
{
    if (std::isnan(v))
        return v;
    const Hundredths h = hundredths(v, 15);
    const double r = h.large ? h.whole : static_cast<double>(h.count) / 100.0;
    return v < 0 ? -r : r;
}

float round2(float v)
{
    if (std::isnan(v))
        return v;
    const Hundredths h = hundredths(v, 7);
    const float r = h.large ? static_cast<float>(h.whole) : static_cast<float>(h.count) / 100.0f;
    return v < 0 ? -r : r;
}

double round2Ratio(qint64 num, qint64 den)
{
    const bool negative = (num < 0) != (den < 0);
    num = std::llabs(num);
    den = std::llabs(den);
    qint64 q = (num * 100) / den;
    const qint64 r = (num * 100) % den;
    if (2 * r > den || (2 * r == den && (q % 2) != 0))
        ++q;
    const double v = static_cast<double>(q) / 100.0;
    return negative ? -v : v;
}
