#include "core/KomplexnyAnalyzator.h"

#include "core/PrevodySustav.h"
#include "core/uReduction.h"
#include "platform/FloatMath.h"

#include <array>

using namespace ExpressionChars;

namespace {

bool IsLiteralChar(QChar c, QChar unit)
{
    return IsAsciiDigit(c) || c == u',' || c == u'.' || c == u'e' || c == unit;
}

using TComplexText = TReduction<TComplex>;

TComplex ReadComplex(QStringView s, QChar unit)
{
    // A whole number token ("[2]", as a variable's value leaves one in
    // every place it stood) reads at once.
    if (const std::optional<Extended> whole = WholeTokenValue(s))
        return TComplex{*whole, 0, false};
    TComplex z;
    StrToComplex(s.toString(), z, unit);
    return z;
}

// An operand's value: the one kept beside its token, or else the one its
// text reads as.
TComplex OperandValue(const TComplexText::TOperand &operand, QChar unit)
{
    return operand.Value ? *operand.Value : ReadComplex(operand.Text, unit);
}

// A complex token is read again from its text: the text of an exponential
// form does not read back as the value it was written from. Only a value
// in algebraic form with whole parts is written at once (its text then
// reads back as the very value, which is kept beside it).
void SetToken(TTokenResult<TComplex> &result, const TComplex &z, const TEvaluationContext &context)
{
    if (WriteWholeComplexToken(z, result.Text, context.ImaginaryUnit)) {
        result.HasValue = true;
        result.Value = z;
        return;
    }
    QString s;
    ComplexToStr(z, s, context.ImaginaryUnit, context.NumeralSystem);
    result.SetText(s);
}

TPassRules ComplexRules(const TEvaluationContext &context)
{
    TPassRules rules;
    rules.Left = TLeftOperand::ComplexRun;
    rules.Right = TRightOperand::ComplexRun;
    rules.Unit = context.ImaginaryUnit.Char;
    return rules;
}

void ReduceAbs(const TEvaluationContext &context, TComplexText &t)
{
    TPassRules rules = ComplexRules(context);
    rules.Left = TLeftOperand::None;
    static const QStringView abs[] = {u"abs"};
    ReduceWords(t, abs, rules,
                [&context](size_t, const TComplexText::TOperand &, const TComplexText::TOperand &right,
                           TTokenResult<TComplex> &result) {
                    TComplex r;
                    ComplexAbs(OperandValue(right, context.ImaginaryUnit.Char), r);
                    SetToken(result, r, context);
                    return true;
                });
}

// False (with code 20 set) for an exponent that is not a whole non-negative
// real number.
bool ReducePowers(const TEvaluationContext &context, TComplexText &t, TCalculationError &err, QString &value)
{
    const QChar unit = context.ImaginaryUnit.Char;
    TPassRules rules = ComplexRules(context);
    rules.Right = TRightOperand::SignedComplexRun;
    // A "^" inside a token or after the "e" of an exponential form is none.
    const auto isPower = [&t](QChar c, qsizetype i) {
        return c == u'^' && !IsInsideToken(t.Text, i) && !(i > 0 && t.Text.At(i - 1) == u'e');
    };
    return ReduceRightToLeft(t, isPower, rules,
                             [&](QChar, const TComplexText::TOperand &left, const TComplexText::TOperand &right,
                                 TTokenResult<TComplex> &result) {
                                 const QStringView exponent = right.Text;
                                 if (exponent.contains(DecimalSeparator) || exponent.contains(unit)
                                     || exponent.contains(u'-')) {
                                     SetErrorCode(err, ErrorCode::ValueTooHigh);
                                     value.clear();
                                     return false;
                                 }
                                 const Extended e = ReadComplex(exponent, unit).Re;
                                 if (!(e < 65535.5L))
                                     throw ERangeError();
                                 const quint16 n = RangeToUInt16(Round(e));
                                 TComplex r;
                                 ComplexIntPower(OperandValue(left, unit), n, r);
                                 SetToken(result, r, context);
                                 return true;
                             });
}

void ReduceBinary(const TEvaluationContext &context, TComplexText &t, QChar a, QChar b, bool outsideTokens)
{
    TPassRules rules = ComplexRules(context);
    rules.OutsideTokens = outsideTokens;
    ReduceLeftToRight(
        t, [a, b](QChar c) { return c == a || c == b; }, rules,
        [&context](QChar op, const TComplexText::TOperand &left, const TComplexText::TOperand &right,
                   TTokenResult<TComplex> &result) {
            // An empty left operand (a sign that starts the text) reads as 0.
            const TComplex x = OperandValue(left, context.ImaginaryUnit.Char);
            const TComplex y = OperandValue(right, context.ImaginaryUnit.Char);
            TComplex r;
            switch (op.unicode()) {
            case u'*':
                ComplexMul(x, y, r);
                break;
            case u'/':
                ComplexDiv(x, y, r);
                break;
            case u'+':
                ComplexAdd(x, y, r);
                break;
            default:
                ComplexSub(x, y, r);
                break;
            }
            SetToken(result, r, context);
            return true;
        });
}

// Result, when given, receives the result token.
void Evaluate(const TEvaluationContext &context, TComplexText &t, TCalculationError &Err, QString &Value,
              TTokenResult<TComplex> *result)
{
    Err.ErrorCode = ErrorCode::None;
    if (!ReduceBracketsOrFail(
            t, Err, Value,
            [&context](TComplexText &inner, TCalculationError &err, QString &value,
                       TTokenResult<TComplex> *innerResult) { Evaluate(context, inner, err, value, innerResult); }))
        return;

    try {
        ReduceAbs(context, t);
        if (!ReducePowers(context, t, Err, Value))
            return;
        ReduceBinary(context, t, u'*', u'/', false);
        ReduceBinary(context, t, u'+', u'-', true);
    } catch (const EInvalidOp &) {
        SetErrorCode(Err, ErrorCode::DivisionByZero);
    } catch (const EZeroDivide &) {
        SetErrorCode(Err, ErrorCode::DivisionByZero);
    } catch (const EConvertError &) {
        SetErrorCode(Err, ErrorCode::IncorrectNotation);
    }
    Value = t.Text.ToString();
    if (result) {
        result->SetText(Value);
        // A bracket's value goes along with its token when it is known.
        if (const TComplex *known = t.Text.Size() > 0 ? t.ValueAt(0) : nullptr; known && IsSingleToken(Value)) {
            result->HasValue = true;
            result->Value = *known;
        }
    }
}

} // namespace

void BracketComplexLiterals(QString &S, QChar Unit)
{
    // Built as a new text: inserting each pair of brackets in place would
    // move the rest of a long text once per literal.
    const QString in = S;
    const qsizetype n = in.size();
    // Each literal brings two brackets; literals may touch ("jj" is two),
    // so there are at most as many as characters.
    QString out(3 * n, Qt::Uninitialized);
    QChar *w = out.data();
    qsizetype i = 0;
    while (i < n) {
        if (!IsLiteralChar(in.at(i), Unit)) {
            *w++ = in.at(i);
            ++i;
            continue;
        }
        qsizetype j = i;
        for (; j < n; ++j) {
            const QChar c = in.at(j);
            const QChar p = j > 0 ? in.at(j - 1) : QChar();
            const bool first = j == i;
            const bool take = IsAsciiDigit(c) || c == u',' || c == u'.' || c == u'e'
                              || (c == Unit && (first || p == u'+' || p == u'-' || IsAsciiDigit(p) || p == u'^'))
                              || (!first && (c == u'+' || c == u'-') && p == u'^')
                              || (!first && c == u'^' && p == u'e');
            if (!take)
                break;
        }
        *w++ = u'[';
        for (qsizetype k = i; k < j; ++k)
            *w++ = in.at(k);
        *w++ = u']';
        i = j;
    }
    out.truncate(w - out.constData());
    // Every run of "[" and then every run of "]" shrinks to one.
    S = WithSingleBrackets(out);
}

void BracketComplexTokens(const TEvaluationContext &Context, QString &S)
{
    BracketComplexLiterals(S, Context.ImaginaryUnit.Char);
    InsertImplicitMultiplication(Context, S, TCharSet(u",.0123456789^e"),
                                 TCharSet::Digits() + TCharSet::Letters() - TCharSet(u"E"));
}

void ExtractComplexOperands(const QString &S, qsizetype Pos, QString &Left, QString &Right, QChar Unit)
{
    OperandTexts(S, Pos, TLeftOperand::ComplexRun, TRightOperand::ComplexRun, Unit, Left, Right);
}

bool ComplexNotInsideToken(qsizetype Pos, const QString &S)
{
    return !IsInsideToken(S, Pos);
}

void ComplexReplaceFirst(QString &S, const QString &Old, const QString &New)
{
    ReplaceFirst(S, Old, New);
}

void EvaluateComplex(TEvaluation &Evaluation, const QString &Expr, TCalculationError &Err, QString &Value)
{
    const TEvaluationContext &context = Evaluation.Context;
    QString t = Expr;
    if (!Evaluation.Preprocessed) {
        t.remove(u' ');
        t += QStringLiteral("+0");
        SubstituteVariables(context, t);
        SubstituteConstants(context, t);
        BracketComplexTokens(context, t);
        LowerAsciiInPlace(t);
        Evaluation.Preprocessed = true;
    }
    TComplexText text;
    text.Assign(t);
    Evaluate(context, text, Err, Value, nullptr);
}

namespace {

// The character sets the pair rules of the complex syntax check ask about,
// looked up once per character: a long text is not searched set by set.
enum TComplexSyntaxClass : quint8 {
    ComplexAllowed = 1,           // "$()*+,-./0123456789^" and the letters
    ComplexInfix = 2,             // "*+-/^"
    ComplexOperator = 4,          // "!%*+-/^"
    ComplexNotAfterSeparator = 8, // "!%()*+-/^"
    ComplexNotAfterOpen = 16,     // "!%*/^"
    ComplexNotAfterDollar = 32,   // "!%*+-/^$"
};

const std::array<quint8, 128> ComplexSyntaxClasses = [] {
    std::array<quint8, 128> t{};
    for (char16_t u = 0; u < 128; ++u) {
        const QChar c(u);
        t[u] = quint8((IsCharIn(c, u"$()*+,-./0123456789^") || IsAsciiLetter(c) ? ComplexAllowed : 0)
                      | (IsCharIn(c, u"*+-/^") ? ComplexInfix : 0) | (IsCharIn(c, u"!%*+-/^") ? ComplexOperator : 0)
                      | (IsCharIn(c, u"!%()*+-/^") ? ComplexNotAfterSeparator : 0)
                      | (IsCharIn(c, u"!%*/^") ? ComplexNotAfterOpen : 0)
                      | (IsCharIn(c, u"!%*+-/^$") ? ComplexNotAfterDollar : 0));
    }
    return t;
}();

inline quint8 ComplexSyntaxClassOf(QChar c)
{
    return c.unicode() < 128 ? ComplexSyntaxClasses[c.unicode()] : 0;
}

} // namespace

void CheckComplexSyntax(const TEvaluationContext &Context, const QString &Expr, TCalculationError &Err,
                        const TStringList &Names)
{
    const TSyntaxText s(Expr, Err, false);
    const qsizetype len = s.Size();
    if (len == 0)
        return;
    const QChar u = Context.ImaginaryUnit.Char;
    const QChar d = DecimalSeparator;

    // An exponential angle may not stand in brackets.
    if (s.IndexOf(u"e^") >= 0) {
        for (const QString &head : {QStringLiteral("e^"), QStringLiteral("e^+"), QStringLiteral("e^-")}) {
            const QString pattern = head + u + u'(';
            const qsizetype p = s.IndexOf(pattern);
            if (p >= 0)
                return s.Fail(ErrorCode::ComplexNotation, p, p + pattern.size());
        }
    }

    const QChar *text = s.Text().data();
    for (qsizetype i = 0; i < len; ++i) {
        const QChar c = text[i];
        if (c == u'!' || c == u'%')
            return s.Fail(ErrorCode::OperatorNotInSet, i, i + 1);
        if (!(ComplexSyntaxClassOf(c) & ComplexAllowed))
            return s.Fail(ErrorCode::IllegalCharacter, i, i + 1);
    }
    if (s.FailsAtEnds(u"!%*/^", u"*+-/^", d))
        return;

    for (qsizetype i = 1; i < len; ++i) {
        const QChar c = text[i];
        const QChar p = text[i - 1];
        const quint8 now = ComplexSyntaxClassOf(c);
        const quint8 before = ComplexSyntaxClassOf(p);
        if ((now & ComplexInfix) && (before & ComplexOperator) && !(p == u'^' && (c == u'+' || c == u'-')))
            return s.Fail(ErrorCode::OperatorAfterOperator, i, i + 1);
        if ((c == u'e' || c == u) && (p == u'e' || p == u))
            return s.Fail(ErrorCode::ComplexNotation, i, i + 1);
        if (p == d && (now & ComplexNotAfterSeparator))
            return s.Fail(ErrorCode::NoNumeralAfterPoint, i, i + 1);
        if ((before & ComplexInfix) && c == u')')
            return s.Fail(ErrorCode::NoOperandAfterOperator, i, i + 1);
        if (p == u'(' && (now & ComplexNotAfterOpen))
            return s.Fail(ErrorCode::NoOperandBeforeOperator, i, i + 1);
        if (p == u'$' && ((now & ComplexNotAfterDollar) || c == d))
            return s.Fail(ErrorCode::UnspecifiedConstant, i - 1, i);
        if ((p == u'(' || p == u')') && c == d)
            return s.Fail(ErrorCode::NoNumeralBeforePoint, i, i + 1);
    }
    if (s.At(len - 1) == u'$')
        return s.Fail(ErrorCode::UnspecifiedConstant, len - 1, len);
    const qsizetype empty = s.IndexOf(u"()");
    if (empty >= 0)
        return s.Fail(ErrorCode::EmptyBrackets, empty, empty + 2);

    // A bracket fault keeps the span CheckBrackets mapped already, unless a
    // function fault below replaces it.
    CheckBrackets(s.Text(), Expr, Err);

    QString names = LowerCase(s.Text()) + u'+';
    // A long text holds few of the letters: most names need no search.
    const quint32 letters = LetterMask(names);
    for (int n = 0; n < Names.Count(); ++n) {
        const QString &name = Names[n];
        if (!MayOccur(name, letters))
            continue;
        if (name != u"abs") {
            const qsizetype p = names.indexOf(name);
            if (p >= 0)
                return s.Fail(ErrorCode::RealFunctionOnly, p, p + name.size());
            continue;
        }
        for (qsizetype p = names.indexOf(name); p >= 0; p = names.indexOf(name, p + 3)) {
            if (IsCharIn(names.at(p + 3), u"!%)*+-/^")) {
                Err.ErrorText = name;
                return s.Fail(ErrorCode::FunctionLacksArgument, p, p + 3);
            }
            // Out of the search, every other character keeping its place.
            for (qsizetype k = p; k < p + 3; ++k)
                names[k] = QChar(1);
        }
    }
}

void ComplexToDisplayString(const TComplex &Z, quint8 Decimals, quint8 Radix, QString &S, bool Scientific,
                            const TImaginaryUnit &Unit)
{
    S = ComplexLayout(
        Z, [&](Extended x) { return FormatNumber(Decimals, Radix, Scientific, x); }, Unit);
}
