#pragma once
// Numeral systems of the calculator (bases 2, 8, 10 and 16) and the display
// text of a real result. Every decimal text uses the run-time decimal
// separator as the only separator between integer and fractional digits.
#include "core/uCommon.h"
#include "core/uModes.h"
#include "platform/SysUtils.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <cmath>

// "0".."9" are 0..9, "A".."F" 10..15; any other character 0.
int DigitValue(QChar c);
// 0..15 back to "0".."9", "A".."F"; any other value "#".
QChar DigitChar(quint8 d);
// Deletes Count characters at Pos and inserts Text there; ERangeError for a
// position or count beyond those of a 65535-character text.
void ReplaceAt(QString &s, qsizetype pos, qsizetype count, const QString &text);

// A number written in Radix (either letter case) as a decimal text: its
// whole part with every digit, at most 16 fractional digits. Raises
// EBaseRangeError for a whole part beyond the signed 64-bit range,
// ERangeError for a part longer than 255 characters.
QString BaseToDecimal(quint8 radix, const QString &s);
// A decimal text (scientific notation allowed) written in Radix with at
// most MaxFracDigits fractional digits. Raises EConvertError for text that
// is no number, EBaseRangeError for one whose integer part exceeds the
// signed 64-bit range, ERangeError for a part longer than 255 characters.
QString DecimalToBase(quint8 radix, const QString &s, quint8 maxFracDigits);
// Every character a digit of Radix, the decimal separator or Extra (Extra
// at most once; QChar(0) for none); false for an empty text.
bool IsNumberInBase(quint8 radix, QChar extra, const QString &s);

// Rewrites every number of an expression from one base into another; names
// (functions, operator words, variables, "$" constants) stay as they are.
// The operator words are names only among real numbers (NumberSet).
// A digit the old base lacks is code 16 with its span in S as given
// (blanks counted); a number the new base cannot write, or a text that would
// read otherwise in the new base (a variable "ab" becoming a number in base
// 16), is code 26 without a span. S is changed only on success; never
// raises.
void ConvertExpressionBase(quint8 fromRadix, quint8 toRadix, QChar extra, QString &s, TCalculationError &err,
                           TNumberSet numberSet);
// Rewrites a result text into another base with the display grouping of
// that base. Every failure is code 26 without a span; never raises.
void ConvertResultBase(quint8 fromRadix, quint8 toRadix, QChar extra, QString &s, TCalculationError &err,
                       quint8 decimals);

// " div " <-> "[div]" and so on for the six operator words.
void BracketOperatorWords(QString &s);
void UnbracketOperatorWords(QString &s);

// The display text of a real value: Decimals places, exponent form when
// asked for or when the value would show as zero (not in base 16), the
// digits in Radix, grouped with blanks (4/3/3/2 digits in base 2/8/10/16).
// Outside decimal the whole part keeps every digit, and a value beyond the
// signed 64-bit range raises EBaseRangeError.
QString FormatNumber(quint8 decimals, quint8 radix, bool scientific, Extended x);

// X is a whole number within the signed 64-bit range, as every number
// written in base 2, 8 or 16 is.
bool IsWholeInt64(Extended x);
// A whole number that the texts carrying values between the evaluators'
// steps (15 or 18 significant digits) would cut, while the numeral system
// is not decimal: there the display shows every digit, so those texts must
// keep them all. Asked for every token an evaluation writes: the numeral
// system is looked at first.
inline bool KeepsWholeDigits(Extended x, TNumeralSystem system)
{
    // Below 1E15 every whole number has at most 15 digits, which all those
    // texts keep.
    return system != NumeralSystem::Decimal && std::fabs(x) >= 1e15L && IsWholeInt64(x);
}

// A whole number with all its digits in Radix and the same digit groups
// (FormatNumber writes values from 1E18 on in exponent form).
QString FormatWholeNumber(quint8 radix, qint64 x);

// The number of places in ToRadix that is worth Digits places in FromRadix.
quint8 DigitCountForBase(quint8 fromRadix, quint8 toRadix, quint8 digits);
