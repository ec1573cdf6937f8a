#include "core/Zlomky.h"

#include "core/PrevodySustav.h"
#include "platform/FloatMath.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace {

using UInt = unsigned __int128;

constexpr TFractionInt Int64Max = std::numeric_limits<qint64>::max();
constexpr TFractionInt Int64Min = std::numeric_limits<qint64>::min();

using FractionParts::Add;
using FractionParts::Mul;
using FractionParts::Sub;

TFractionInt Neg(TFractionInt a)
{
    return Sub(0, a);
}

UInt Magnitude(TFractionInt a)
{
    return a < 0 ? UInt(0) - UInt(a) : UInt(a);
}

UInt Gcd(UInt a, UInt b)
{
    while (b != 0) {
        const UInt t = a % b;
        a = b;
        b = t;
    }
    return a;
}

void PutInFront(TPrvocisla &list, qint32 value)
{
    list.Head = new TPrvocislaNode{value, list.Head};
}

// A copy with the sign on the numerator only.
TFraction NormalisedSigns(const TFraction &f)
{
    TFraction r = f;
    if (r.Denominator < 0) {
        r.Denominator = Neg(r.Denominator);
        r.Numerator = Neg(r.Numerator);
    }
    return r;
}

bool FitsInt64(TFractionInt v)
{
    return v >= Int64Min && v <= Int64Max;
}

// Ten to the power N, N at most 38.
TFractionInt PowerOfTen(int n)
{
    TFractionInt r = 1;
    for (int i = 0; i < n; ++i)
        r = Mul(r, 10);
    return r;
}

TFractionInt IntPower(TFractionInt base, int n)
{
    TFractionInt r = 1;
    for (int i = 0; i < n; ++i)
        r = Mul(r, base);
    return r;
}

// A decimal number of any size as Digits x 10^Exponent: the significant
// digits that 128 bits hold are kept, and Sticky records whether a non-zero
// digit was dropped beyond them (the number then has no exact 128-bit form).
struct TDecimal
{
    bool Negative = false;
    UInt Digits = 0; // no trailing zeros; 0 for the value 0
    long Exponent = 0;
    bool Sticky = false;
};

// The syntax of TryStrToFloat, already checked.
TDecimal ReadDecimal(const QString &s)
{
    TDecimal d;
    qsizetype i = 0;
    const qsizetype len = s.size();
    while (i < len && s.at(i) == u' ')
        ++i;
    if (i < len && (s.at(i) == u'+' || s.at(i) == u'-')) {
        d.Negative = s.at(i) == u'-';
        ++i;
    }
    int kept = 0;
    long scale = 0; // added to the exponent for the digits read
    bool separator = false;
    for (; i < len; ++i) {
        const QChar c = s.at(i);
        if (c == DecimalSeparator && !separator) {
            separator = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        const int digit = c.unicode() - u'0';
        if (kept == 0 && digit == 0) {
            if (separator)
                --scale;
            continue;
        }
        UInt next;
        if (!d.Sticky && !__builtin_mul_overflow(d.Digits, UInt(10), &next)
            && !__builtin_add_overflow(next, UInt(digit), &next)) {
            d.Digits = next;
            ++kept;
            if (separator)
                --scale;
        } else {
            d.Sticky = d.Sticky || digit != 0;
            if (!separator)
                ++scale;
        }
    }
    long exponent = 0;
    if (i < len && (s.at(i) == u'e' || s.at(i) == u'E')) {
        ++i;
        bool negative = false;
        if (i < len && (s.at(i) == u'+' || s.at(i) == u'-')) {
            negative = s.at(i) == u'-';
            ++i;
        }
        for (; i < len && s.at(i) >= u'0' && s.at(i) <= u'9'; ++i)
            if (exponent < 100000)
                exponent = exponent * 10 + (s.at(i).unicode() - u'0');
        if (negative)
            exponent = -exponent;
    }
    d.Exponent = exponent + scale;
    if (d.Digits == 0) {
        d = TDecimal();
        return d;
    }
    while (d.Digits % 10 == 0) {
        d.Digits /= 10;
        ++d.Exponent;
    }
    return d;
}

// One decimal number (the syntax of TryStrToFloat, already checked) as the
// reduced fraction Num / Den of its exact value.
void ReadExactDecimal(const QString &s, TFractionInt &num, TFractionInt &den)
{
    const TDecimal d = ReadDecimal(s);
    den = 1;
    if (d.Digits == 0) {
        num = 0;
        return;
    }
    if (d.Sticky || d.Digits > UInt(std::numeric_limits<TFractionInt>::max()))
        throw EInvalidOp();
    TFractionInt m = TFractionInt(d.Digits);
    if (d.Exponent >= 0) {
        if (d.Exponent > 38)
            throw EInvalidOp();
        m = Mul(m, PowerOfTen(int(d.Exponent)));
    } else {
        // Ten to the power -Exponent, as the twos and fives that M leaves.
        long twos = -d.Exponent;
        long fives = -d.Exponent;
        while (twos > 0 && m % 2 == 0) {
            m /= 2;
            --twos;
        }
        while (fives > 0 && m % 5 == 0) {
            m /= 5;
            --fives;
        }
        if (twos > 126 || fives > 54)
            throw EInvalidOp();
        den = Mul(IntPower(2, int(twos)), IntPower(5, int(fives)));
    }
    num = d.Negative ? -m : m;
}

// The texts of the two parts of a fraction, without blanks and brackets.
struct TFractionText
{
    QString Numerator;
    QString Denominator; // "" without "|"
    bool HasBar = false;
};

TFractionText SplitFractionText(const QString &S)
{
    QString t = S;
    t.remove(u'[');
    t.remove(u']');
    t.remove(u' ');
    TFractionText parts;
    const qsizetype bar = t.indexOf(u'|');
    parts.HasBar = bar >= 0;
    parts.Numerator = parts.HasBar ? t.left(bar) : t;
    if (parts.HasBar)
        parts.Denominator = t.mid(bar + 1);
    return parts;
}

void CheckNumberText(const QString &s)
{
    Extended unused = 0;
    if (!TryStrToFloat(s, unused))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
}

} // namespace

TPrvocisla::~TPrvocisla()
{
    while (Head) {
        TPrvocislaNode *next = Head->Next;
        delete Head;
        Head = next;
    }
}

void TPrvocisla::Generate(quint16 Limit)
{
    while (Head) {
        TPrvocislaNode *next = Head->Next;
        delete Head;
        Head = next;
    }
    PutInFront(*this, 2);
    for (qint32 p : {3, 5, 7, 11})
        PutInFront(*this, p);
    for (qint32 n = 13; n <= Limit; ++n)
        if (n % 2 != 0 && n % 3 != 0 && n % 5 != 0 && n % 7 != 0 && n % 11 != 0)
            PutInFront(*this, n);
    Dirty = false;
}

namespace {

// The decimal digits of V (with "-" before a negative one), written so that
// they end just before End; gives where they begin. A long sum writes a token
// per operation, so this works in place, and in 64 bits while they suffice.
char16_t *WriteDecimal(TFractionInt V, char16_t *End)
{
    UInt m = Magnitude(V);
    while (m > std::numeric_limits<quint64>::max()) {
        *--End = char16_t(u'0' + int(m % 10));
        m /= 10;
    }
    quint64 small = quint64(m);
    do {
        *--End = char16_t(u'0' + int(small % 10));
        small /= 10;
    } while (small != 0);
    if (V < 0)
        *--End = u'-';
    return End;
}

// Room for the digits and sign of any 128-bit number.
constexpr qsizetype DecimalRoom = 41;

} // namespace

QString FractionIntToStr(TFractionInt V)
{
    char16_t buffer[DecimalRoom];
    char16_t *const end = buffer + DecimalRoom;
    const char16_t *begin = WriteDecimal(V, end);
    return QString(reinterpret_cast<const QChar *>(begin), end - begin);
}

void FractionFromFloat(TFraction &F, Extended X)
{
    if (!std::isfinite(X))
        throw EInvalidOp();
    TFraction r;
    ReadExactDecimal(FloatToStr(X), r.Numerator, r.Denominator);
    F = r;
}

bool IsFractionText(const QString &S)
{
    const TFractionText parts = SplitFractionText(S);
    Extended unused = 0;
    return TryStrToFloat(parts.Numerator, unused) && (!parts.HasBar || TryStrToFloat(parts.Denominator, unused));
}

void StrToFraction(const QString &S, TFraction &F)
{
    if (S.isEmpty())
        return;
    const TFractionText parts = SplitFractionText(S);
    CheckNumberText(parts.Numerator);
    if (parts.HasBar)
        CheckNumberText(parts.Denominator);
    TFraction r;
    ReadExactDecimal(parts.Numerator, r.Numerator, r.Denominator);
    if (parts.HasBar) {
        TFraction d;
        ReadExactDecimal(parts.Denominator, d.Numerator, d.Denominator);
        // (a / b) / (c / d) = (a * d) / (b * c)
        r.Numerator = Mul(r.Numerator, d.Denominator);
        r.Denominator = Mul(r.Denominator, d.Numerator);
    }
    F = r;
}

void FractionToInputString(const TFraction &F, QString &S)
{
    // Written from its end in one buffer.
    const TFraction f = NormalisedSigns(F);
    char16_t buffer[2 * DecimalRoom + 4];
    char16_t *const end = buffer + std::size(buffer);
    char16_t *p = end;
    *--p = u']';
    if (f.Denominator != 1) {
        p = WriteDecimal(f.Denominator, p);
        *--p = u'|';
    }
    p = WriteDecimal(f.Numerator, p);
    if (f.Numerator >= 0)
        *--p = u'+';
    *--p = u'[';
    S = QString(reinterpret_cast<const QChar *>(p), end - p);
}

void FractionToDisplayString(const TFraction &F, quint8 Radix, QString &S)
{
    const TFraction f = NormalisedSigns(F);
    if (!FitsInt64(f.Numerator) || !FitsInt64(f.Denominator))
        throw EInvalidOp();
    QString t = FormatWholeNumber(Radix, qint64(f.Numerator));
    if (f.Denominator != 1)
        t += QStringLiteral(" / ") + FormatWholeNumber(Radix, qint64(f.Denominator));
    S = t;
}

void CancelFraction(TFraction &F)
{
    // Every number divides 0, so 0 / 0 has no lowest terms; any zero
    // denominator is a division by zero.
    if (F.Denominator == 0)
        throw EDivByZero();
    TFraction f = NormalisedSigns(F);
    const UInt g = Gcd(Magnitude(f.Numerator), Magnitude(f.Denominator));
    if (g > 1) {
        // g divides both magnitudes and is at least 2, so the quotients fit.
        const UInt n = Magnitude(f.Numerator) / g;
        const UInt d = Magnitude(f.Denominator) / g;
        f.Numerator = f.Numerator < 0 ? -TFractionInt(n) : TFractionInt(n);
        f.Denominator = TFractionInt(d);
    }
    if (f.Numerator == 0)
        f.Denominator = 1;
    F = f;
}

void ReduceFraction(TFraction &F)
{
    TFraction f = F;
    CancelFraction(f);
    if (!FitsInt64(f.Numerator) || !FitsInt64(f.Denominator))
        throw EInvalidOp();
    F = f;
}

qint64 FractionToInt64(const TFraction &F)
{
    if (F.Denominator == 0)
        throw EDivByZero();
    const TFractionInt whole = F.Numerator / F.Denominator;
    if (!FitsInt64(whole))
        throw EInvalidOp();
    return qint64(whole);
}

Extended FractionToFloat(const TFraction &F)
{
    return FDiv(Extended(F.Numerator), Extended(F.Denominator));
}

namespace {

// Base to a whole power N of any size, exact.
TFractionInt WholePower(TFractionInt base, UInt n)
{
    if (n == 0)
        return 1;
    if (base == 0 || base == 1)
        return base;
    if (base == -1)
        return n % 2 == 0 ? 1 : -1;
    // |base| >= 2: beyond 2^127 long before the exponent reaches 127.
    if (n >= 127)
        throw EInvalidOp();
    TFractionInt r = 1;
    TFractionInt b = base;
    for (;;) {
        if (n & 1)
            r = Mul(r, b);
        n >>= 1;
        if (n == 0)
            return r;
        b = Mul(b, b);
    }
}

} // namespace

void PowerFraction(const TFraction &F, TFraction &R, const TFraction &E)
{
    TFraction f = F;
    TFraction e = E;
    if (e.Denominator == 0)
        throw EZeroDivide();
    CancelFraction(e);
    if (e.Numerator < 0) {
        std::swap(f.Numerator, f.Denominator);
        e.Numerator = Neg(e.Numerator);
    }
    TFraction r;
    if (e.Denominator == 1) {
        const UInt n = UInt(e.Numerator);
        r.Numerator = WholePower(f.Numerator, n);
        r.Denominator = WholePower(f.Denominator, n);
    } else {
        const Extended x = FractionToFloat(e);
        TFraction a, b;
        FractionFromFloat(a, FPower(Extended(f.Numerator), x));
        FractionFromFloat(b, FPower(Extended(f.Denominator), x));
        DivideFractions(a, b, r);
    }
    R = r;
}

void FormatFractionString(const QString &Token, quint8 Radix, QString &S)
{
    TFraction f;
    StrToFraction(Token, f);
    ReduceFraction(f);
    FractionToDisplayString(f, Radix, S);
}
