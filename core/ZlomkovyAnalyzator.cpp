#include "core/ZlomkovyAnalyzator.h"

#include "core/Analyzator.h"
#include "core/uReduction.h"
#include "platform/FloatMath.h"

namespace {

// The fraction mode's exact arithmetic: 128-bit parts in lowest terms.
// Intermediate values may use the whole 128-bit range; only the final
// result must fit the 64-bit range of the display.
using TFractionText = TReduction<TFraction>;
using TOperand = TFractionText::TOperand;
using TResult = TTokenResult<TFraction>;

TFraction Whole(TFractionInt x)
{
    return TFraction{x, 1};
}

// An operand in lowest terms: the value kept beside a result token, or its
// text read. A missing operand has no value, and a zero denominator (left by
// a power of 0 to a negative exponent) is a division by zero wherever it is
// read.
TFraction Read(const TOperand &o)
{
    if (o.Value)
        return *o.Value;
    const QString s = o.Text.toString();
    if (s.isEmpty())
        throw EConvertError(QStringLiteral("'' is not a valid floating point value"));
    TFraction f;
    StrToFraction(s, f);
    if (f.Denominator == 0)
        throw EZeroDivide();
    CancelFraction(f);
    return f;
}

// In lowest terms, so that the parts stay as small as the value allows; the
// token then reads back as the value kept beside it. One with a zero
// denominator keeps none: it is refused where it is read.
void SetToken(TResult &result, TFraction f)
{
    if (f.Denominator != 0)
        CancelFraction(f);
    QString s;
    FractionToInputString(f, s);
    result.SetText(s);
    result.HasValue = f.Denominator != 0;
    result.Value = f;
}

// A whole, non-negative operand as a factorial argument: ERangeError
// outside 0..65535.
quint16 FactorialArgument(const TFraction &f)
{
    return RangeToUInt16(FractionToInt64(f));
}

// P% (Sign 0), 1 + P% ("+") or 1 - P% ("-").
TFraction Percent(const TFraction &p, QChar sign)
{
    TFraction f;
    DivideFractions(p, Whole(100), f);
    if (sign == u'+')
        AddFractions(Whole(1), f, f);
    else if (sign == u'-')
        SubtractFractions(Whole(1), f, f);
    return f;
}

TFraction Factorial(quint16 n)
{
    TFraction r = Whole(1);
    for (quint32 i = 2; i <= n; ++i)
        MultiplyFractions(r, Whole(i), r);
    return r;
}

// n! / ((n - k)! k!) without the factorials: C(n - k + i, i) grows with i up
// to the result, so only a result beyond the range overflows.
TFraction Binomial(quint16 n, quint16 k)
{
    if (k > n - k)
        k = quint16(n - k);
    TFraction r = Whole(1);
    for (quint32 i = 1; i <= k; ++i) {
        MultiplyFractions(r, TFraction{TFractionInt(n - k + i), TFractionInt(i)}, r);
        CancelFraction(r);
    }
    return r;
}

// The value of a whole evaluation. Only the outermost one is shown, so only
// it must fit the 64-bit range (EInvalidOp otherwise: no fraction of 64-bit
// parts holds the value, and none is shown in its place); a bracket may hold
// more on the way.
void SetResult(TResult &result, const TOperand &text, bool outermost)
{
    TFraction f = Read(text);
    if (outermost)
        ReduceFraction(f);
    QString t;
    FractionToInputString(f, t);
    result.SetText(t);
    result.HasValue = true;
    result.Value = f;
}

// Every rewrite of a pass goes through the sign clean-up.
TPassRules Rules(TLeftOperand left, bool *signCleanUp)
{
    TPassRules rules;
    rules.Left = left;
    rules.SignCleanUp = signCleanUp;
    return rules;
}

// The passes after the brackets. False (with the code set) for a fault
// that is a code of its own; every other fault is an exception.
bool ReduceOperators(TFractionText &t, TCalculationError &err, bool *signCleanUp)
{
    // "%": b% is b/100, a + b% is a * (1 + b/100), a - b% is a * (1 - b/100).
    ReducePercent(
        t,
        [&t](QChar c, qsizetype i) {
            static const QStringView part = u",.0123456789Ee[]|";
            return part.contains(c) || ((c == u'+' || c == u'-') && IsInsideToken(t.Text, i));
        },
        Rules(TLeftOperand::Token, signCleanUp),
        [](QChar sign, const TOperand &operand, TResult &result) {
            SetToken(result, Percent(Read(operand), sign));
            return true;
        });

    // Powers from the right; the exponent is read first.
    ReduceRightToLeft(
        t, [](QChar c, qsizetype) { return c == u'^'; }, Rules(TLeftOperand::Token, signCleanUp),
        [](QChar, const TOperand &left, const TOperand &right, TResult &result) {
            const TFraction exponent = Read(right);
            TFraction r;
            PowerFraction(Read(left), r, exponent);
            SetToken(result, r);
            return true;
        });

    TPassRules postfix = Rules(TLeftOperand::Token, signCleanUp);
    postfix.Right = TRightOperand::None;
    postfix.First = 1;
    postfix.StopAtLead = true;
    if (!ReduceLeftToRight(
            t, [](QChar c) { return c == u'!'; }, postfix,
            [&err](QChar, const TOperand &left, const TOperand &, TResult &result) {
                const TFraction x = Read(left);
                if (x.Denominator != 1 || x.Numerator < 0) {
                    err.ErrorCode = ErrorCode::FactorialNotWhole;
                    return false;
                }
                SetToken(result, Factorial(FactorialArgument(x)));
                return true;
            }))
        return false;

    static const QStringView nad[] = {u"nad"};
    if (!ReduceWords(t, nad, Rules(TLeftOperand::FromOpenBracket, signCleanUp),
                     [&err](size_t, const TOperand &left, const TOperand &right, TResult &result) {
                         const TFraction n = Read(left);
                         const TFraction k = Read(right);
                         if (n.Denominator != 1 || k.Denominator != 1 || n.Numerator < 0 || k.Numerator < 0) {
                             err.ErrorCode = ErrorCode::OperandNotWhole;
                             err.ErrorText = QStringLiteral("nad");
                             return false;
                         }
                         if (n.Numerator < k.Numerator) {
                             err.ErrorCode = ErrorCode::BinomialKAboveN;
                             return false;
                         }
                         SetToken(result, Binomial(FactorialArgument(n), FactorialArgument(k)));
                         return true;
                     }))
        return false;

    static const QStringView divMod[] = {u"div", u"mod"};
    if (!ReduceWords(t, divMod, Rules(TLeftOperand::FromOpenBracket, signCleanUp),
                     [&err](size_t word, const TOperand &left, const TOperand &right, TResult &result) {
                         const TFraction a = Read(left);
                         const TFraction b = Read(right);
                         if (a.Denominator != 1 || b.Denominator != 1) {
                             err.ErrorCode = ErrorCode::OperandNotWhole;
                             err.ErrorText = divMod[word].toString();
                             return false;
                         }
                         const qint64 x = FractionToInt64(a);
                         const qint64 y = FractionToInt64(b);
                         SetToken(result, Whole(word == 0 ? IDiv(x, y) : IMod(x, y)));
                         return true;
                     }))
        return false;

    TPassRules binary = Rules(TLeftOperand::Token, signCleanUp);
    if (!ReduceLeftToRight(
            t, [](QChar c) { return c == u'*' || c == u'/'; }, binary,
            [&err](QChar op, const TOperand &left, const TOperand &right, TResult &result) {
                const TFraction a = Read(left);
                const TFraction b = Read(right);
                TFraction r;
                if (op == u'*') {
                    MultiplyFractions(a, b, r);
                } else {
                    // Crosswise multiplication would turn x / 0 into the
                    // fraction x / 0 and show it as a result.
                    if (b.Numerator == 0) {
                        SetErrorCode(err, ErrorCode::DivisionByZero);
                        return false;
                    }
                    DivideFractions(a, b, r);
                }
                SetToken(result, r);
                return true;
            }))
        return false;

    if (t.Text.Size() > 0 && t.Text.At(0) == u'-') {
        t.Text.AllToRight();
        t.Text.PushRight(u"[0]", -1);
    }
    binary.First = 1;
    binary.OutsideTokens = true;
    ReduceLeftToRight(
        t, [](QChar c) { return c == u'+' || c == u'-'; }, binary,
        [](QChar op, const TOperand &left, const TOperand &right, TResult &result) {
            // The second operand is read first.
            const TFraction b = Read(right);
            const TFraction a = Read(left);
            TFraction r;
            if (op == u'+')
                AddFractions(a, b, r);
            else
                SubtractFractions(a, b, r);
            SetToken(result, r);
            return true;
        });
    return true;
}

} // namespace

bool ExpressionHasNoFunction(const QString &Expr, const TStringList &Names)
{
    const QString s = Expr + u'+';
    // A long text holds few of the letters: most names need no search.
    const quint32 letters = LetterMask(s);
    for (int n = 0; n < Names.Count(); ++n)
        if (MayOccur(Names[n], letters) && s.contains(Names[n]))
            return false;
    return true;
}

bool FractionNotInsideToken(qsizetype Pos, const QString &S)
{
    return !IsInsideToken(S, Pos);
}

namespace {

// One evaluation of a prepared text: Value receives the result token, and
// Result, when given, the token with its value. The brackets' contents are
// evaluated the same way, each without brackets of its own. Only the
// outermost result is shown, so only it must fit the 64-bit range; a
// bracket may hold more on the way.
void EvaluatePrepared(TFractionText &t, TCalculationError &Err, QString &Value, TResult *result, bool outermost)
{
    Err.ErrorCode = ErrorCode::None;
    if (!ReduceBracketsOrFail(t, Err, Value,
                              [](TFractionText &inner, TCalculationError &err, QString &value, TResult *innerResult) {
                                  EvaluatePrepared(inner, err, value, innerResult, false);
                              }))
        return;

    bool signCleanUp = NeedsSignCleanUp(t.Text);
    try {
        if (!ReduceOperators(t, Err, &signCleanUp))
            return;
        t.Text.AllToRight();
        TResult r;
        SetResult(r, t.Operand(0, t.Text.Size()), outermost);
        Value = r.View().toString();
        if (result)
            *result = r;
    } catch (const EConvertError &) {
        SetErrorCode(Err, ErrorCode::IncorrectNotation);
        Value = t.Text.ToString();
    } catch (const EInvalidOp &) {
        SetErrorCode(Err, ErrorCode::ValueTooHigh);
        Value = t.Text.ToString();
    } catch (const ERangeError &) {
        SetErrorCode(Err, ErrorCode::ValueTooHigh);
    } catch (const EIntOverflow &) {
        SetErrorCode(Err, ErrorCode::ValueTooHigh);
    } catch (const EOverflow &) {
        SetErrorCode(Err, ErrorCode::ValueTooHigh);
    } catch (const EZeroDivide &) {
        SetErrorCode(Err, ErrorCode::DivisionByZero);
    } catch (const EDivByZero &) {
        SetErrorCode(Err, ErrorCode::DivisionByZero);
    }
}

} // namespace

void EvaluateFraction(TEvaluation &Evaluation, const QString &Expr, TCalculationError &Err, QString &Value)
{
    const TEvaluationContext &context = Evaluation.Context;
    QString s = Expr;
    if (!Evaluation.Preprocessed) {
        s = CompactBlanks(context, s);
        s += QStringLiteral("+0");
        SubstituteVariables(context, s);
        SubstituteConstants(context, s);
        BracketRealTokens(context, s);
        s.remove(u' ');
        LowerAsciiInPlace(s);
        Evaluation.Preprocessed = true;
    }
    TFractionText t;
    t.Assign(s);
    EvaluatePrepared(t, Err, Value, nullptr, true);
}
