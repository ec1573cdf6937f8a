#pragma once
// Checking and evaluating expressions of modulo arithmetic: residues modulo
// the context's modulus, "*" and "/" then "+" and "-", division through the
// modular inverse. No functions, powers, factorials or percentages.
#include "core/uCommon.h"

#include <QString>

// Sets Err only on a fault (code and span in Expr as typed). Names is
// FunctionNames(); every function is refused.
void CheckModuloSyntax(const QString &Expr, TCalculationError &Err, const TStringList &Names);
// Value receives the residue in decimal without brackets (e.g. "3"); use it
// only when Err.ErrorCode is None. Codes 1 (an unreadable operand), 9, 11, 20
// (an operand above 65535) and 25 (a division by a number without inverse,
// a modulus of 0) carry no span.
void EvaluateModulo(TEvaluation &Evaluation, const QString &Expr, TCalculationError &Err, QString &Value);

// The modulo evaluator's number tokens and the multiplication signs that the
// typed text leaves out: BracketNumbers (which lower-cases the text), then
// InsertImplicitMultiplication.
void BracketModuloTokens(const TEvaluationContext &Context, QString &S);

// "[n]" read as a whole number; ERangeError outside 0..65535 (digits of any
// length), EConvertError for text that is no whole number.
quint16 ModuloTokenToWord(const QString &S);
// X truncated and reduced into 0..Modulus-1 (EDivByZero for a modulus of 0).
quint16 ReduceModulo(Extended X, quint16 Modulus);
// A / B modulo Modulus; raises EDivByZero "Division by zero" when B has no
// inverse (B is 0 modulo Modulus, or shares a factor with it).
quint16 ModuloDivide(quint16 A, quint16 B, quint16 Modulus);
void ModuloReplaceFirst(QString &S, const QString &Old, const QString &New);
