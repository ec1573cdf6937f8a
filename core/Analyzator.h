#pragma once
// The real-number engine: the syntax checker, the evaluator and its function
// library. The evaluator works on text: after a one-time preprocessing every
// number is a token "[x]", and each step computes one operation and writes
// its result back as a new token, until one token is left. Every
// intermediate result is therefore rounded to the precision of its token
// text, which is part of the results the calculator shows.
#include "core/uCommon.h"
#include "platform/SysUtils.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

// ------------------------------------------------------------ syntax check

// Reports the first fault of a typed expression with its span in the typed
// text (blanks included). ErrorCode None means the text may be evaluated.
// Names is the function-name list. True when the check reached its end: the
// text holds more than blanks, and no fault or only a bracket fault was
// found (the caller decides by ErrorCode).
bool CheckRealSyntax(const QString &expr, TCalculationError &err, const TStringList &names);

// --------------------------------------------------------------- evaluator

// Evaluates Expr (prepared first unless Evaluation says it is); on success
// Value receives the result token and ErrorCode is None. Nothing at all
// while the evaluation's gate is closed. Some faults are passed on as
// exceptions (EConvertError, EDivByZero, EInvalidOp, EOverflow): see the
// evaluator's documentation in Analyzator.cpp.
void EvaluateReal(TEvaluation &evaluation, const QString &expr, TCalculationError &err, const TStringList &names,
                  QString &value);
// What EvaluateReal does with a text that is not plain arithmetic: the
// passes over its preprocessed text.
void EvaluateRealByPasses(TEvaluation &evaluation, const QString &expr, TCalculationError &err,
                          const TStringList &names, QString &value);
// Plain arithmetic (numbers, "+", "-", "*", "/", "^", brackets, the
// functions of Names but logy, blanks and a leading minus) evaluated in one
// reading of the typed text, with the very result token the passes give;
// false, Value untouched, for any other text and for any operation that
// fails, whose fault the passes then report. With Prepared, Expr is a text
// the passes find preprocessed, numbers as tokens.
bool EvaluatePlainArithmetic(const TEvaluationContext &context, const QString &expr, const TStringList &names,
                             QString &value, bool prepared = false);

// The number tokens and the multiplication signs that the typed text leaves
// out, as the real and the fraction evaluator write them before they
// compute: BracketNumbers (which lower-cases the text), then
// InsertImplicitMultiplication.
void BracketRealTokens(const TEvaluationContext &context, QString &s);

// One-time preparation of an expression whose variable Name receives a value
// later, evaluation by evaluation: afterwards the variable stands as the
// token "[name]", for ReplaceWholeWord(s, name, value text).
void PrepareExpression(const TEvaluationContext &context, QString &s, const QString &name);
// One point of a prepared expression (the graph's samples, the series'
// terms): the token of Name receives X (in the current decimal separator)
// and the text is evaluated on its own. Returns None with the value in Y,
// or the error code; an exception that escapes the evaluator becomes its
// code (ClassifyCurrentException), so one bad point never ends the caller's
// loop.
TErrorCode EvaluatePreparedAt(const TEvaluationContext &context, const QString &prepared, const QString &name,
                              Extended x, Extended &y);
// The same, with the error record of a failed point in Err (its texts for
// the message; no faulty part, since positions in the prepared text mean
// nothing to the user).
TErrorCode EvaluatePreparedAt(const TEvaluationContext &context, const QString &prepared, const QString &name,
                              Extended x, Extended &y, TCalculationError &err);
// Puts Value in place of every whole-word occurrence of Word (letter case
// ignored; the text is lower-cased).
void ReplaceWholeWord(QString &s, const QString &word, const QString &value);
// What ReplaceWholeWord does with a text it cannot read in one pass: each
// occurrence of W (lower case, S lower-cased) rewritten in turn with the sign
// clean-up after each; V without its "+", words not whole hidden in upper
// case (the caller lower-cases S afterwards). The clean-ups look only where
// a rewrite or a deleted sign changed the text (TTidiedText).
void ReplaceWholeWordByRewrites(QString &s, const QString &w, const QString &v);
// Replaces the first (or last) occurrence of Old by New, then tidies the
// signs (CollapseSigns) and removes a leading "+". Nothing happens when Old
// does not occur.
void ReplaceOccurrence(QString &s, const QString &oldText, const QString &newText, bool fromEnd);

// "[" + X in the general float format (15 significant digits) + "]"; while
// the numeral system is not decimal, a whole number that needs more digits
// keeps them all (KeepsWholeDigits, core/PrevodySustav.h).
QString NumberToToken(Extended x, TNumeralSystem system);
// "[" + X with at most 17 decimals and no exponent + "]"; the general
// format for magnitudes of 1E18 and above, infinities and NaN.
QString FunctionResultToToken(Extended x, TNumeralSystem system);
// Start of the last occurrence of Sub in S, -1 when none.
qsizetype LastPos(const QString &sub, const QString &s);
// The operand texts around the first (or last) occurrence of Op: Left from
// the nearest "[" before it, Right through the next "]" after it.
void ExtractOperands(const QString &s, const QString &op, QString &left, bool fromEnd, QString &right);
// R := A op B for "+", "-", "*", "/" and "!" (A!); arithmetic faults become
// codes 20, 24 and 25 (and close the evaluation's gate, where the evaluator
// meets them).
void ApplyOperator(Extended &r, QChar op, TCalculationError &err, Extended a, Extended b);
// Deletes the "+" of "/+", "*+", "++", "-+", "nad+", "div+", "mod+".
void CollapseSigns(QString &s);
// False when position Pos lies inside a number token.
bool NotInsideToken(qsizetype pos, const QString &s);

// -------------------------------------------------------- function library

// R := the function Name of X, in the angle unit of the context (the base of
// logy is its variable y); invalid operations and divisions by zero are
// code 22 (ErrorText the argument, ErrorName the function), overflows code
// 23 (ErrorText the function).
void ApplyFunction(const TEvaluationContext &context, const QString &name, Extended &r, TCalculationError &err,
                   Extended x);
// Between the angle unit Mode and radians.
Extended AngleToRadians(Extended x, TAngleMode mode);
Extended RadiansToAngle(Extended x, TAngleMode mode);
// Sexagesimal degrees written D.MMSS <-> decimal degrees.
Extended DmsToDegrees(Extended x);
Extended DegreesToDms(Extended x);
// Stirling-type approximation of the Gamma function.
Extended Gamma(Extended x);
// Base^Exponent: whole exponents by repeated squaring, others through
// exp(Exponent * ln Base). Raises EInvalidOp, EZeroDivide or EOverflow.
Extended Power(Extended base, Extended exponent);
