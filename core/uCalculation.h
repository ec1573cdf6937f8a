#pragma once
// The road of one calculation, free of any window: the typed text goes in,
// the display text (or the filled error record) comes out. The controller
// (KMainProgram::Calculate) runs it and applies the outcome to the windows;
// tests, benchmarks and the self-test window drive calculations through it.
//
// What it reads: the evaluation context the caller hands it (number set,
// fractions, numeral system, modulus, imaginary unit, user constants and
// variables; a "$" name is unknown without constants), and for the display
// the live state's decimals (KProgramState::Current) and the setting of
// scientific notation.
//
// What it changes: the variables of the expression are registered in the
// context's variables (new ones empty); on success the live state's
// LastExpression := Input, Ans := the answer text, AnsValue := the result it
// was written from and JustCalculated := true. A failed calculation changes
// nothing else.
#include "core/uCommon.h"
#include "core/uModes.h"

#include <QString>

struct TCalculationOutcome
{
    // ErrorCode None: success. Otherwise the code with the faulty part of Input
    // (ErrorStart characters before it, ErrorEnd its last position; 0 and 0
    // when unknown).
    TCalculationError Error;
    // The result as the display shows it ("14", "1 234.5", "3 / 4", "1+j2").
    QString DisplayText;
    // The previous answer as stored in Ans: DisplayText, in complex mode
    // enclosed in "(" and ")".
    QString AnswerText;
    // The history line: Input, " = ", AnswerText and, when variables occur,
    // " [" + "name=value;" per variable + "]".
    QString HistoryLine;
    // A variable lacks a value (or has an unreadable one): the variables
    // window should open so that the user can enter it.
    bool VariableValueMissing = false;

    bool Ok() const { return Error.ErrorCode == ErrorCode::None; }
};

// The whole calculation of Input as typed (closing brackets already added by
// the caller when the setting asks for them). Never raises: exceptions that
// escape the engine become code 20 (invalid floating-point operation or
// overflow),
// 25 (integer division by zero) or 29 (anything else), without faulty part.
TCalculationOutcome CalculateExpression(const QString &Input, const TEvaluationContext &Context);

// Every "$" name of Expr must be the identifier of a user constant of the
// context (compared exactly). An unknown one gives code 19 with the name as
// ErrorText and its span in Expr as typed (blanks included).
void CheckConstants(const TEvaluationContext &Context, const QString &Expr, TCalculationError &Err);

// Every variable of Expr except Exempt becomes known to the context's
// variables, with an empty value when it is new.
void RegisterVariables(const TEvaluationContext &Context, const QString &Expr, const QString &Exempt);

// Every variable of Expr except Exempt must have a value that can be read
// (code 15 when empty, 31 when unreadable) and that suits the context's
// number set (code 17); ErrorText is the variable's name (not for 15), no
// faulty part. True when every value passed, and the text may be evaluated.
bool CheckVariableValues(const TEvaluationContext &Context, const QString &Expr, TCalculationError &Err,
                         const QString &Exempt);
// The same from ExpressionNames(Expr).
bool CheckVariableValues(const TEvaluationContext &Context, const QStringList &WalkedNames, TCalculationError &Err,
                         const QString &Exempt);

// The display text of a result R (made plain by CleanResultText) as a
// calculation in Set, with fractions or not, shows it with Decimals
// places in Radix. Raises what the formatting raises (EBaseRangeError for a
// value beyond the range of base 2, 8 or 16).
QString FormatResult(const QString &R, TNumberSet Set, bool Fractions, quint8 Decimals, quint8 Radix,
                     const TImaginaryUnit &Unit);

// The previous answer after a change of numeral system from FromRadix to the
// one of Context (the live state's Decimals are already the new ones):
// written again from the value of the calculation that gave it while Ans is
// still that calculation's answer, else converted from its text. Ans gets
// the new text; where the new system cannot write the answer, Ans is emptied
// and Error holds code 26 (the value stays for a change back).
struct TAnswerInBase
{
    TCalculationError Error;
    QString Display; // what the display shows
};
TAnswerInBase ConvertAnswerBase(quint8 FromRadix, const TEvaluationContext &Context);

// The raw result token made plain: blanks, the first "[" and the first "]"
// removed; an empty text becomes "0".
void CleanResultText(QString &S);

// "name=value;" for each variable of Expr, in the order they occur.
QString GetVariableValuesText(const TEvaluationContext &Context, const QString &Expr);

// The checks that come before handing an expression to the graph,
// derivatives or series-sum window: an empty (blank) Text gives EmptyCode;
// then the real syntax check, the constant check and, outside decimal, the
// conversion of its numbers to decimal (Text is changed in place); with
// CheckVariables every variable but "x" is registered and must have a value
// (VariableValueMissing is then set on its error).
struct THandOverCheck
{
    TCalculationError Error;
    bool VariableValueMissing = false;
    bool Ok() const { return Error.ErrorCode == ErrorCode::None; }
};
THandOverCheck CheckHandOverExpression(const TEvaluationContext &Context, QString &Text, TErrorCode EmptyCode,
                                       bool CheckVariables);

// The text the expression preview is given for the typed Input: "0" for an
// empty input, "???" for one the syntax check of the context's number set
// refuses, otherwise the input without blanks and with its omitted
// multiplication signs written, its numbers read as the evaluator of that
// number set reads them.
QString PreviewText(const TEvaluationContext &Context, const QString &Input);
