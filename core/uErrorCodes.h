#pragma once
// The codes of every fault a check or an evaluation reports, by name. The
// number of a code is what the language file keys its message with (section
// "ErrorMessages", key "err" + the number), so each keeps its number.
#include <QString>
#include <QtGlobal>

namespace ErrorCode {
// clang-format off
enum TErrorCode : quint8 {
    None = 0,
    IncorrectNotation = 1,        // a number or operand that cannot be read
    StartsWithOperator = 2,       // "*2"
    EndsWithOperator = 3,         // "2*"
    EndsWithDecimalPoint = 4,     // "2."
    OperatorAfterOperator = 5,    // "2+*3", "3!!"
    NoNumeralAfterPoint = 6,      // "2.+3"
    NoOperandAfterOperator = 7,   // "(2+)"
    NoOperandBeforeOperator = 8,  // "(*2)"
    EmptyBrackets = 9,            // "2+()"
    UnmatchedClosingBracket = 10, // "1+2)"
    UnclosedBracket = 11,         // "(1+2"
    FunctionLacksArgument = 12,   // "sin+1"
    OperatorNotInSet = 13,        // "!" among complex numbers, "^" among residues
    RealFunctionOnly = 14,        // "sin(1)" among complex numbers
    VariableWithoutValue = 15,    // a variable the expression needs has none
    IllegalCharacter = 16,        // also a digit the numeral system lacks
    VariableNotInSet = 17,        // a complex value among real numbers
    UnspecifiedConstant = 18,     // a "$" without a name
    UnknownConstant = 19,         // a "$" name that is no constant
    ValueTooHigh = 20,            // also an exponent that is no whole number among complex numbers
    RootOfNegative = 21,          // "(-8)^(1/3)"
    InvalidArgument = 22,         // "ln(0)"
    ArgumentTooHigh = 23,         // "exp(20000)"
    FactorialNotWhole = 24,       // "(-3)!"
    DivisionByZero = 25,          // also an invalid operation of + - * / and a divisor without inverse
    NotConverted = 26,            // a number another numeral system cannot write
    OperandNotWhole = 27,         // "7.5 mod 2"
    BinomialKAboveN = 28,         // "2 nad 5"
    UnknownError = 29,            // whatever else escaped a calculation
    NoNumeralBeforePoint = 30,    // "(.5)"
    VariableUnreadable = 31,      // a variable's value is no number
    ComplexNotation = 32,         // "3jj"
    NoFunction = 33,              // an empty text handed to the graph or the derivatives
    NoExpression = 34,            // an empty text handed to the series
};
// clang-format on
} // namespace ErrorCode
using TErrorCode = ErrorCode::TErrorCode;

// The language file's section of the error messages, and the key of a
// code's message in it.
inline const QString ErrorMessagesSection = QStringLiteral("ErrorMessages");
inline QString ErrorMessageKey(TErrorCode Code)
{
    return QStringLiteral("err") + QString::number(int(Code));
}
