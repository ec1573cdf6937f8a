#pragma once
// Exact fractions of the fraction mode and the list of small primes used, in
// an instance of its own, to step the modulus of modulo arithmetic from prime
// to prime.
//
// Fraction token: "[" + sign + numerator + "|" + denominator + "]", the sign
// "+" for a numerator of 0 or more, "|" and the denominator left out when it
// is 1: "[+3|4]", "[-1|2]", "[+5]". The parts are written as exact integers.
#include "platform/FloatMath.h"
#include "platform/SysUtils.h"

#include <QString>

struct TPrvocislaNode
{
    qint32 Value = 0;
    TPrvocislaNode *Next = nullptr;
};

// Candidate divisors, largest first: 2, 3, 5, 7, 11 and every number up to
// the limit that none of them divides (exactly the primes below 169).
class TPrvocisla
{
public:
    TPrvocisla() = default;
    TPrvocisla(const TPrvocisla &) = delete;
    TPrvocisla &operator=(const TPrvocisla &) = delete;
    virtual ~TPrvocisla();

    // Meant for a fresh list; a second call replaces the chain.
    void Generate(quint16 Limit);

    TPrvocislaNode *Head = nullptr;
    bool Dirty = true; // until Generate has run
};

// The parts of a fraction are exact integers. Intermediate results of an
// evaluation may use the whole 128-bit range; a result that is shown must
// fit the signed 64-bit range once reduced.
using TFractionInt = __int128;

struct TFraction
{
    TFractionInt Numerator = 0;
    TFractionInt Denominator = 1; // may be negative; output moves the sign up
};

// The decimal digits of a part, with "-" for a negative one.
QString FractionIntToStr(TFractionInt V);

// X as its general float text (15 significant digits) reads, over 1: the
// value a real number token of X carries. Raises EInvalidOp for an infinity
// or not-a-number.
void FractionFromFloat(TFraction &F, Extended X);
// "[n|d]", "[+n]", "n" (blanks and brackets ignored), each part a decimal
// number with optional exponent, read exactly ('0.1' is 1 / 10). An empty S
// leaves F as it is. Raises EConvertError for a part that is not a number
// and EInvalidOp for one whose exact value leaves the 128-bit range.
void StrToFraction(const QString &S, TFraction &F);
// True when StrToFraction would read S (the range aside).
bool IsFractionText(const QString &S);
// The token.
void FractionToInputString(const TFraction &F, QString &S);
// "3 / 4", "-1 / 2", "3": the exact digits in the radix with its digit
// groups. Raises EInvalidOp for a part beyond the signed 64-bit range.
void FractionToDisplayString(const TFraction &F, quint8 Radix, QString &S);
// Divides both parts by their greatest common divisor and puts the sign on
// the numerator. Raises EDivByZero for a zero denominator.
void CancelFraction(TFraction &F);
// To lowest terms (CancelFraction); raises EInvalidOp when a part of the
// result does not fit the signed 64-bit range.
void ReduceFraction(TFraction &F);
// The whole part of F as a 64-bit integer: EInvalidOp beyond that range.
qint64 FractionToInt64(const TFraction &F);
// The value as an 80-bit number (nearest).
Extended FractionToFloat(const TFraction &F);

// The arithmetic of the parts: checked 128-bit integers (EInvalidOp beyond
// their range).
namespace FractionParts {
inline TFractionInt Add(TFractionInt a, TFractionInt b)
{
    return CheckedAdd<EInvalidOp>(a, b);
}
inline TFractionInt Sub(TFractionInt a, TFractionInt b)
{
    return CheckedSub<EInvalidOp>(a, b);
}
inline TFractionInt Mul(TFractionInt a, TFractionInt b)
{
    return CheckedMul<EInvalidOp>(a, b);
}
} // namespace FractionParts

// No reduction inside the operations.
inline void AddFractions(const TFraction &A, const TFraction &B, TFraction &R)
{
    using namespace FractionParts;
    R = TFraction{Add(Mul(A.Numerator, B.Denominator), Mul(B.Numerator, A.Denominator)),
                  Mul(A.Denominator, B.Denominator)};
}
inline void SubtractFractions(const TFraction &A, const TFraction &B, TFraction &R)
{
    using namespace FractionParts;
    R = TFraction{Sub(Mul(A.Numerator, B.Denominator), Mul(B.Numerator, A.Denominator)),
                  Mul(A.Denominator, B.Denominator)};
}
inline void MultiplyFractions(const TFraction &A, const TFraction &B, TFraction &R)
{
    using namespace FractionParts;
    R = TFraction{Mul(A.Numerator, B.Numerator), Mul(A.Denominator, B.Denominator)};
}
inline void DivideFractions(const TFraction &A, const TFraction &B, TFraction &R)
{
    using namespace FractionParts;
    R = TFraction{Mul(A.Numerator, B.Denominator), Mul(A.Denominator, B.Numerator)};
}
// F to the power E. A whole E is exact (a negative one swaps the parts
// first; a result beyond the 128-bit range raises EInvalidOp); any other E
// raises each part to E as a plain number with the platform's power routine,
// each result read as FractionFromFloat does.
void PowerFraction(const TFraction &F, TFraction &R, const TFraction &E);

// The display text of a result token: read exactly, to lowest terms,
// written. Raises EInvalidOp when no fraction of 64-bit parts holds the
// value (its lowest terms leave the range): a value that small or that
// precise is never shown rounded as if it were exact. EConvertError for a
// text that is no fraction.
void FormatFractionString(const QString &Token, quint8 Radix, QString &S);
