#pragma once
// Complex numbers of the complex number set: the value, its reading from the
// algebraic ("3+j4", "3+4i") and exponential ("5e^j30", angle in degrees)
// forms, its writing as an expression token and as text, and its arithmetic.
// Arithmetic faults raise the platform's exceptions (EOverflow, EInvalidOp);
// unreadable number parts raise EConvertError. Nothing here catches.
#include "core/uModes.h"
#include "platform/SysUtils.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <functional>
#include <optional>

struct TComplex
{
    Extended Re = 0;
    Extended Im = 0;
    // Only decides how the value is written: modulus and angle instead of
    // real and imaginary part.
    bool ExpForm = false;
};

// How the imaginary unit is written, as the complex number format setting
// chooses: its character ("j" or "i"), used in reading and in writing, and
// whether it stands before the imaginary magnitude (3+j4) or after it
// (3+4i).
struct TImaginaryUnit
{
    QChar Char = u'j';
    bool First = true;
};

// The unit's character where it stands before the magnitude, and where it
// stands after it; "" in the other place.
QString ImaginaryUnitPrefix(const TImaginaryUnit &Unit);
QString ImaginaryUnitSuffix(const TImaginaryUnit &Unit);

// Blanks and one pair of "[" "]" are ignored; Unit is the imaginary unit's
// character. Raises EConvertError when a number part cannot be read.
void StrToComplex(const QString &S, TComplex &Z, QChar Unit);
// The expression token: "[" + text + "]", at most 16 decimals per number;
// outside decimal (System) a whole number keeps every digit
// (KeepsWholeDigits, core/PrevodySustav.h).
void ComplexToStr(const TComplex &Z, QString &S, const TImaginaryUnit &Unit, TNumeralSystem System);
// ComplexToStr's token for a value in algebraic form whose parts are whole
// numbers below 10^15 in magnitude (neither of them -0), written into Text
// without the general float formatting; the token reads back as exactly Z.
// False, with Text untouched, for any other value.
bool WriteWholeComplexToken(const TComplex &Z, QVarLengthArray<char16_t, 64> &Text, const TImaginaryUnit &Unit);
// The value StrToComplex reads from a token of 1 to 15 decimal digits in
// brackets ("[2]": real, algebraic, no imaginary part); none for any other
// text.
std::optional<Extended> WholeTokenValue(QStringView S);
// Display text without brackets with at most Decimals decimals per number.
void ComplexToStrDecimals(const TComplex &Z, quint8 Decimals, QString &S, const TImaginaryUnit &Unit);

// The shared layout of every complex text, each number written by Format:
// algebraic "re+jim" / "re+imi" (the magnitude 1 left out, a zero imaginary
// part left out) or exponential: the modulus, "e^" and the angle in degrees
// in (-180, 180] ("5e^-j30", "5e^-30i"); a zero angle writes the modulus only.
QString ComplexLayout(const TComplex &Z, const std::function<QString(Extended)> &Format, const TImaginaryUnit &Unit);

void ComplexAdd(const TComplex &A, const TComplex &B, TComplex &C);
void ComplexSub(const TComplex &A, const TComplex &B, TComplex &C);
void ComplexMul(const TComplex &A, const TComplex &B, TComplex &C);
// A divisor of 0 + 0j raises EInvalidOp (0/0).
void ComplexDiv(const TComplex &A, const TComplex &B, TComplex &C);
void ComplexIntPower(const TComplex &Z, quint16 N, TComplex &C);
// The modulus as a real value (ExpForm cleared).
void ComplexAbs(const TComplex &Z, TComplex &C);
