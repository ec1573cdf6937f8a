#include "core/uCalculation.h"

#include "core/Analyzator.h"
#include "core/KomplexneCisla.h"
#include "core/KomplexnyAnalyzator.h"
#include "core/ModuloAnalyzator.h"
#include "core/PrevodySustav.h"
#include "core/ZlomkovyAnalyzator.h"
#include "core/Zlomky.h"
#include "core/uConstants.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "platform/Classes.h"

#include <unordered_set>

using namespace ExpressionChars;

namespace {

QString WithoutBlanks(const QString &S)
{
    QString r = S;
    r.remove(u' ');
    return r;
}

// A letter, where names begin; a "$" name has its own check before.
bool HoldsLetter(const QString &S)
{
    for (const QChar c : S)
        if (IsAsciiLetter(c))
            return true;
    return false;
}

void RegisterNames(const TEvaluationContext &context, const TStringList &names)
{
    TVariableManager *vars = context.Variables;
    if (!vars)
        return;
    // A known name keeps its value, an unknown one is added without one.
    for (int i = 0; i < names.Count(); ++i)
        vars->SetValue(names[i].toLower(), QString());
}

// "name=value;" for each of the collected names.
QString VariableValuesText(const TEvaluationContext &context, const TStringList &names)
{
    QString text;
    const TVariableManager *vars = context.Variables;
    // Piece by piece into the one text: thousands of names would otherwise
    // each build a text of their own first.
    for (int i = 0; i < names.Count(); ++i) {
        const QString &name = names[i];
        text.append(name);
        text.append(u'=');
        if (vars)
            text.append(vars->GetValue(name));
        text.append(u';');
    }
    return text;
}

} // namespace

void CheckConstants(const TEvaluationContext &Context, const QString &Expr, TCalculationError &Err)
{
    Err.ErrorCode = ErrorCode::None;
    Err.ErrorStart = 0;
    Err.ErrorEnd = 0;
    if (!Expr.contains(u'$'))
        return;
    // A blank left beside an operator word ends the name ('$c mod 2').
    const QString s = CompactBlanks(Context, Expr);
    qsizetype blanks = 0; // before position i, for the positions without blanks
    qsizetype i = 0;
    while (i < s.size()) {
        if (s.at(i) != u'$') {
            blanks += s.at(i) == u' ';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < s.size() && s.at(j) != u' ' && !IsConstantNameEnd(s.at(j)))
            ++j;
        const QString name = s.mid(i, j - i);
        bool known = false;
        if (const TConstantList *constants = Context.Constants) {
            for (int k = 0; k < constants->Count() && !known; ++k)
                known = constants->Identifier(k) == name;
        }
        if (!known) {
            Err.ErrorCode = ErrorCode::UnknownConstant;
            Err.ErrorText = name;
            // The span of this very occurrence (an earlier "$name2" may hold
            // the same letters), mapped back to the text as typed.
            Err.ErrorStart = qint32(i - blanks);
            Err.ErrorEnd = qint32(j - blanks);
            AdjustErrorPositions(Expr, Err);
            return;
        }
        // Resume at the stop character itself: when it is the "$" of the
        // next name, that name is checked too.
        i = j;
    }
}

void RegisterVariables(const TEvaluationContext &Context, const QString &Expr, const QString &Exempt)
{
    TStringList names;
    CollectVariables(Context, Expr, names, Exempt);
    RegisterNames(Context, names);
}

bool CheckVariableValues(const TEvaluationContext &Context, const QString &Expr, TCalculationError &Err,
                         const QString &Exempt)
{
    return CheckVariableValues(Context, ExpressionNames(Context, Expr), Err, Exempt);
}

bool CheckVariableValues(const TEvaluationContext &Context, const QStringList &WalkedNames, TCalculationError &Err,
                         const QString &Exempt)
{
    Err.ErrorCode = ErrorCode::None;
    Err.ErrorStart = 0;
    Err.ErrorEnd = 0;
    const TNumberSet numberSet = Context.NumberSet;
    const QChar unit = Context.ImaginaryUnit.Char;
    auto fail = [&](TErrorCode code, const QString &text) {
        Err.ErrorCode = code;
        Err.ErrorText = text;
    };
    // Every name is checked, as CollectVariables walks them: stopping at the
    // last letter but "e" would let a variable "e" after a function name
    // ('ln(e)') reach the evaluator unchecked. A name met before is settled:
    // its value and the number set stay as they are.
    std::unordered_set<QString, TTextHash> settled;
    settled.reserve(size_t(WalkedNames.size()));
    // False when the check failed.
    auto check = [&](const QString &name) {
        if (settled.count(name) != 0)
            return true;
        if (name != Exempt && IsVariableName(Context, name)) {
            QString value = Context.Variables ? Context.Variables->GetValue(name) : QString();
            if (value.isEmpty()) {
                fail(ErrorCode::VariableWithoutValue, QString());
                return false;
            }
            const bool asFraction = value.contains(u'/');
            if (asFraction)
                value.replace(u'/', u'|');
            try {
                if (asFraction) {
                    // Only whether it reads: its size is the evaluation's to judge.
                    if (!IsFractionText(value))
                        throw EConvertError(value);
                } else {
                    TComplex z;
                    StrToComplex(value, z, unit);
                }
            } catch (const Exception &) {
                fail(ErrorCode::VariableUnreadable, name);
                return false;
            }
            try {
                if (numberSet == NumberSet::Real) {
                    if (!IsFractionText(value))
                        throw EConvertError(value);
                } else if (numberSet == NumberSet::Complex) {
                    TComplex z;
                    StrToComplex(value, z, unit);
                }
            } catch (const Exception &) {
                fail(ErrorCode::VariableNotInSet, name);
                return false;
            }
        }
        settled.insert(name);
        return true;
    };
    for (const QString &name : WalkedNames) {
        // "logy" is checked for its base y; the walk then deletes that "y"
        // alone, and meets what is left of the name ("log") next.
        if (name.compare(QStringLiteral("logy"), Qt::CaseInsensitive) == 0) {
            if (!check(name.right(1)) || !check(name.left(3)))
                return false;
        } else if (!check(name)) {
            return false;
        }
    }
    return true;
}

void CleanResultText(QString &S)
{
    S.remove(u' ');
    ReplaceFirst(S, QStringLiteral("["), QString());
    ReplaceFirst(S, QStringLiteral("]"), QString());
    if (S.isEmpty())
        S = QStringLiteral("0");
}

QString GetVariableValuesText(const TEvaluationContext &Context, const QString &Expr)
{
    TStringList names;
    CollectVariables(Context, Expr, names, QString());
    return VariableValuesText(Context, names);
}

namespace {

void CheckSyntax(const TEvaluationContext &Context, const QString &Expr, TCalculationError &Err,
                 const TStringList &Names)
{
    switch (Context.NumberSet) {
    case NumberSet::Complex:
        CheckComplexSyntax(Context, Expr, Err, Names);
        break;
    case NumberSet::Modulo:
        CheckModuloSyntax(Expr, Err, Names);
        break;
    default:
        CheckRealSyntax(Expr, Err, Names);
        break;
    }
}

} // namespace

QString FormatResult(const QString &R, TNumberSet Set, bool Fractions, quint8 Decimals, quint8 Radix,
                     const TImaginaryUnit &Unit)
{
    const bool scientific = KProgramSettings::Instance()->ScientificNotation;
    QString display;
    switch (Set) {
    case NumberSet::Complex: {
        TComplex z;
        StrToComplex(R, z, Unit.Char);
        ComplexToDisplayString(z, Decimals, Radix, display, scientific, Unit);
        break;
    }
    case NumberSet::Modulo:
        display = FormatNumber(Decimals, Radix, false, StrToFloat(R));
        break;
    default:
        if (Fractions)
            FormatFractionString(R, Radix, display);
        else
            display = FormatNumber(Decimals, Radix, scientific, StrToFloat(R));
        break;
    }
    return display;
}

TAnswerInBase ConvertAnswerBase(quint8 FromRadix, const TEvaluationContext &Context)
{
    TAnswerInBase out;
    KProgramState *state = KProgramState::Current();
    KProgramState::TAnswerValue &value = state->AnsValue;
    const quint8 radix = Context.Radix();
    if (!value.Result.isEmpty() && state->Ans == value.ShownAs) {
        try {
            out.Display = FormatResult(value.Result, value.NumberSet, value.Fractions, state->Decimals, radix,
                                       Context.ImaginaryUnit);
            state->Ans = value.NumberSet == NumberSet::Complex ? u'(' + out.Display + u')' : out.Display;
            value.ShownAs = state->Ans;
            return out;
        } catch (const EBaseRangeError &) {
            // Too large for the new system: no answer to show or insert there,
            // while its value stays for the way back.
            state->Ans.clear();
            value.ShownAs.clear();
            SetErrorCode(out.Error, ErrorCode::NotConverted);
            return out;
        } catch (const Exception &) {
            // A result the formatting no longer reads (another decimal
            // separator since) is converted from its text below.
        }
    }
    // An answer set otherwise (a series, the form switch of a complex one)
    // is converted from its text.
    QString a = state->Ans;
    ConvertResultBase(FromRadix, radix, Context.ExtraDigit(), a, out.Error, state->Decimals);
    if (out.Error.ErrorCode != ErrorCode::None)
        a.clear();
    state->Ans = a;
    out.Display = a;
    return out;
}

TCalculationOutcome CalculateExpression(const QString &Input, const TEvaluationContext &Context)
{
    TCalculationOutcome out;
    TCalculationError &err = out.Error;
    KProgramState *state = KProgramState::Current();
    QString expr = Input;
    try {
        const TStringList &names = FunctionNames();
        CheckSyntax(Context, expr, err, names);
        if (err.ErrorCode == ErrorCode::None)
            CheckConstants(Context, expr, err);
        const quint8 radix = Context.Radix();
        if (err.ErrorCode == ErrorCode::None && Context.NumeralSystem != NumeralSystem::Decimal)
            ConvertExpressionBase(radix, 10, Context.ExtraDigit(), expr, err, Context.NumberSet);
        if (err.ErrorCode != ErrorCode::None)
            return out;

        // Names (variables, functions) begin with a letter; most expressions
        // hold none, and need no search for them.
        const bool hasNames = HoldsLetter(expr);
        // The variables of the text, registered now and listed with their
        // values in the history line: collected once.
        TStringList variables;
        if (hasNames) {
            const QStringList walked = ExpressionNames(Context, expr);
            CollectVariables(Context, walked, variables, QString());
            RegisterNames(Context, variables);
            CheckVariableValues(Context, walked, err, QString());
            if (err.ErrorCode != ErrorCode::None) {
                out.VariableValueMissing = true;
                return out;
            }
        }

        QString r;
        TEvaluation evaluation(Context);
        switch (Context.NumberSet) {
        case NumberSet::Complex:
            EvaluateComplex(evaluation, expr, err, r);
            break;
        case NumberSet::Modulo:
            EvaluateModulo(evaluation, expr, err, r);
            break;
        default:
            if (Context.Fractions && (!hasNames || ExpressionHasNoFunction(expr, names)))
                EvaluateFraction(evaluation, expr, err, r);
            else
                EvaluateReal(evaluation, expr, err, names, r);
            break;
        }
        if (err.ErrorCode != ErrorCode::None)
            return out;

        CleanResultText(r);
        const QString display =
            FormatResult(r, Context.NumberSet, Context.Fractions, state->Decimals, radix, Context.ImaginaryUnit);

        out.DisplayText = display;
        out.AnswerText = Context.NumberSet == NumberSet::Complex ? u'(' + display + u')' : display;
        // The variables of the converted text: in base 16 "ff" is a number,
        // not a variable, although the typed text reads like a name.
        const QString values = hasNames ? VariableValuesText(Context, variables) : QString();
        out.HistoryLine.reserve(Input.size() + 3 + out.AnswerText.size());
        out.HistoryLine += Input;
        out.HistoryLine += QStringLiteral(" = ");
        out.HistoryLine += out.AnswerText;
        if (!values.isEmpty())
            out.HistoryLine += QStringLiteral(" [") + values + u']';

        state->LastExpression = Input;
        state->Ans = out.AnswerText;
        state->AnsValue = {r, Context.NumberSet, Context.Fractions, out.AnswerText};
        state->JustCalculated = true;
    } catch (...) {
        ClassifyCurrentException(err);
    }
    if (!out.Ok()) {
        out.DisplayText.clear();
        out.AnswerText.clear();
        out.HistoryLine.clear();
    }
    return out;
}

THandOverCheck CheckHandOverExpression(const TEvaluationContext &Context, QString &Text, TErrorCode EmptyCode,
                                       bool CheckVariables)
{
    THandOverCheck out;
    TCalculationError &err = out.Error;
    if (Trim(Text).isEmpty()) {
        err.ErrorCode = EmptyCode;
        return out;
    }
    try {
        const TStringList &names = FunctionNames();
        CheckRealSyntax(Text, err, names);
        if (err.ErrorCode == ErrorCode::None)
            CheckConstants(Context, Text, err);
        if (err.ErrorCode == ErrorCode::None && Context.NumeralSystem != NumeralSystem::Decimal)
            ConvertExpressionBase(Context.Radix(), 10, QChar(u'\0'), Text, err, Context.NumberSet);
        if (err.ErrorCode == ErrorCode::None && CheckVariables) {
            RegisterVariables(Context, Text, QStringLiteral("x"));
            CheckVariableValues(Context, Text, err, QStringLiteral("x"));
            out.VariableValueMissing = err.ErrorCode != ErrorCode::None;
        }
    } catch (...) {
        ClassifyCurrentException(err);
    }
    return out;
}

namespace {

// Prepared, the typed text with brackets and multiplication signs put in and
// its letters lower-cased (by the real and modulo preparations), given the
// letters back as Typed has them. An inserted sign never stands where the
// typed text goes on with the same character, so the walk pairs them up.
QString WithLettersAsTyped(const QString &Prepared, const QString &Typed)
{
    QString out = Prepared;
    qsizetype j = 0;
    for (qsizetype i = 0; i < out.size() && j < Typed.size(); ++i) {
        const QChar typed = Typed.at(j);
        if (out.at(i) == typed) {
            ++j;
        } else if (typed.unicode() < 128 && out.at(i) == typed.toLower()) {
            out[i] = typed;
            ++j;
        }
    }
    return out;
}

} // namespace

QString PreviewText(const TEvaluationContext &Context, const QString &Input)
{
    if (Input.isEmpty())
        return QStringLiteral("0");
    // The text is checked, and its numbers and the signs left out are read,
    // as the calculator does in the number set of the context: "e" is a
    // complex literal only among complex numbers, elsewhere e^(x) is a power
    // of e.
    const QString typed = WithoutBlanks(Input);
    QString t = typed;
    try {
        TCalculationError err;
        CheckSyntax(Context, typed, err, FunctionNames());
        if (err.ErrorCode != ErrorCode::None)
            return QStringLiteral("???");
        switch (Context.NumberSet) {
        case NumberSet::Complex:
            BracketComplexTokens(Context, t);
            break;
        case NumberSet::Modulo:
            BracketModuloTokens(Context, t);
            break;
        default:
            BracketRealTokens(Context, t);
            break;
        }
    } catch (...) {
        return QStringLiteral("???");
    }
    t = WithLettersAsTyped(t, typed);
    t.remove(u'[');
    t.remove(u']');
    return t;
}
