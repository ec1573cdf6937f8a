#include "core/ModuloAnalyzator.h"

#include "core/uReduction.h"
#include "platform/FloatMath.h"

#include <QHash>

#include <algorithm>

using namespace ExpressionChars;

namespace {

using TModuloText = TReduction<quint16>;

quint16 Read(const TModuloText::TOperand &operand)
{
    return operand.Value ? *operand.Value : ModuloTokenToWord(operand.Text.toString());
}

void SetResidue(TTokenResult<quint16> &result, quint16 r)
{
    // A long text repeats the few residues below the modulus: each token's
    // text is made once (per thread, as evaluations may run in a worker).
    thread_local QHash<quint16, QString> tokens;
    auto token = tokens.constFind(r);
    if (token == tokens.cend())
        token = tokens.insert(r, u'[' + IntToStr(r) + u']');
    result.SetText(*token);
    result.HasValue = true;
    result.Value = r;
}

// The residue of an operation.
quint16 Apply(QChar op, quint16 a, quint16 b, quint16 modulus)
{
    switch (op.unicode()) {
    case u'*':
        // The product is formed exactly (up to 65535 * 65535).
        return ReduceModulo(Extended(quint32(a) * quint32(b)), modulus);
    case u'/':
        return ModuloDivide(a, b, modulus);
    case u'+':
        return ReduceModulo(Extended(a) + Extended(b), modulus);
    default:
        return ReduceModulo(Extended(a) - Extended(b), modulus);
    }
}

// One level of operators, left to right, each from the second character on,
// with the tokens beside it.
void ReduceLevel(TModuloText &m, QChar a, QChar b, quint16 modulus)
{
    TPassRules rules;
    rules.First = 1;
    rules.Left = TLeftOperand::Token;
    ReduceLeftToRight(
        m, [a, b](QChar c) { return c == a || c == b; }, rules,
        [modulus](QChar op, const TModuloText::TOperand &left, const TModuloText::TOperand &right,
                  TTokenResult<quint16> &result) {
            const quint16 x = Read(left);
            SetResidue(result, Apply(op, x, Read(right), modulus));
            return true;
        });
}

// "*" and "/", then "+" and "-".
void ReduceOperators(TModuloText &m, quint16 modulus)
{
    ReduceLevel(m, u'*', u'/', modulus);
    if (m.Text.Size() > 0 && m.Text.At(0) == u'-') {
        m.Text.AllToRight();
        const quint16 zero = 0;
        m.PushRight(u"[0]", &zero);
    }
    ReduceLevel(m, u'+', u'-', modulus);
}

// The evaluation of a prepared text; the brackets' contents are evaluated
// the same way, each without brackets of its own.
// Value receives the residue in decimal, Result (when given) its token.
void Evaluate(quint16 modulus, TModuloText &m, TCalculationError &Err, QString &Value, TTokenResult<quint16> *result)
{
    Err.ErrorCode = ErrorCode::None;
    Err.ErrorStart = 0;
    Err.ErrorEnd = 0;
    if (!ReduceBracketsOrFail(
            m, Err, Value,
            [modulus](TModuloText &inner, TCalculationError &err, QString &value, TTokenResult<quint16> *innerResult) {
                Evaluate(modulus, inner, err, value, innerResult);
            }))
        return;

    // A number is read wherever an operator meets it and, standing alone,
    // at the end: its faults are the same codes in either place.
    quint16 residue = 0;
    try {
        ReduceOperators(m, modulus);
        const quint16 *known = m.Text.Size() > 0 ? m.ValueAt(0) : nullptr;
        const bool whole = known && IsSingleToken(m.Text.ToString());
        residue = ReduceModulo(whole ? *known : ModuloTokenToWord(m.Text.ToString()), modulus);
    } catch (const EConvertError &) {
        SetErrorCode(Err, ErrorCode::IncorrectNotation);
        Value.clear();
        return;
    } catch (const ERangeError &) {
        // An operand beyond the 16-bit residues.
        SetErrorCode(Err, ErrorCode::ValueTooHigh);
        Value.clear();
        return;
    } catch (const EInvalidOp &) {
        SetErrorCode(Err, ErrorCode::DivisionByZero);
        Value.clear();
        return;
    } catch (const EZeroDivide &) {
        SetErrorCode(Err, ErrorCode::DivisionByZero);
        Value.clear();
        return;
    }
    Value = IntToStr(residue);
    if (result)
        SetResidue(*result, residue);
}

} // namespace

quint16 ModuloTokenToWord(const QString &S)
{
    QString t = S;
    const qsizetype open = t.indexOf(u'[');
    if (open >= 0)
        t.remove(open, 1);
    const qsizetype close = t.indexOf(u']');
    if (close >= 0)
        t.remove(close, 1);
    qint64 v = 0;
    if (!TryStrToInt64(t, v)) {
        // Digits beyond even the 64-bit range are a number too high, not
        // text that is no number.
        const QStringView digits = QStringView(t).mid(t.startsWith(u'+') ? 1 : 0);
        if (!digits.isEmpty() && std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
            throw ERangeError();
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
    }
    return RangeToUInt16(v);
}

quint16 ReduceModulo(Extended X, quint16 Modulus)
{
    qint64 r = IMod(Trunc(X), qint64(Modulus));
    if (r < 0)
        r += Modulus;
    return quint16(r);
}

quint16 ModuloDivide(quint16 A, quint16 B, quint16 Modulus)
{
    const quint32 m = Modulus;
    if (m == 0 || B % m == 0)
        throw EDivByZero();
    quint32 inverse = 0;
    for (quint32 k = 1; k < m; ++k)
        if ((quint32(B) * k) % m == 1) {
            inverse = k;
            break;
        }
    // Without an inverse no residue q has q * B = A, so there is no quotient.
    if (inverse == 0)
        throw EDivByZero();
    return ReduceModulo(Extended(quint64(A) * inverse), Modulus);
}

void ModuloReplaceFirst(QString &S, const QString &Old, const QString &New)
{
    ReplaceFirst(S, Old, New);
}

void BracketModuloTokens(const TEvaluationContext &Context, QString &S)
{
    BracketNumbers(S);
    InsertImplicitMultiplication(Context, S, TCharSet::Digits(),
                                 TCharSet::Digits() + TCharSet::Letters() - TCharSet(u"E"));
}

void EvaluateModulo(TEvaluation &Evaluation, const QString &Expr, TCalculationError &Err, QString &Value)
{
    const TEvaluationContext &context = Evaluation.Context;
    QString t = Expr;
    t.remove(u' ');
    if (!Evaluation.Preprocessed) {
        t += QStringLiteral("+0");
        SubstituteVariables(context, t);
        SubstituteConstants(context, t);
        BracketModuloTokens(context, t);
        Evaluation.Preprocessed = true;
    }
    // A divisor without inverse and a modulus of 0 are a division by zero
    // wherever they are met.
    try {
        TModuloText m;
        m.Assign(t);
        Evaluate(context.Modulus, m, Err, Value, nullptr);
    } catch (const EDivByZero &) {
        SetErrorCode(Err, ErrorCode::DivisionByZero);
        Value.clear();
    }
}

void CheckModuloSyntax(const QString &Expr, TCalculationError &Err, const TStringList &Names)
{
    const TSyntaxText s(Expr, Err, false);
    const qsizetype len = s.Size();
    if (len == 0)
        return;

    for (qsizetype i = 0; i < len; ++i) {
        const QChar c = s.At(i);
        if (IsCharIn(c, u"!%^"))
            return s.Fail(ErrorCode::OperatorNotInSet, i, i + 1);
        if (!IsCharIn(c, u"()*+-/") && !IsAsciiDigit(c) && !IsAsciiLetter(c))
            return s.Fail(ErrorCode::IllegalCharacter, i, i + 1);
    }
    if (s.FailsAtEnds(u"*/", u"*+-/", QChar()))
        return;
    for (qsizetype i = 1; i < len; ++i) {
        const QChar c = s.At(i);
        const QChar p = s.At(i - 1);
        if (IsCharIn(c, u"*+-/") && IsCharIn(p, u"*+-/"))
            return s.Fail(ErrorCode::OperatorAfterOperator, i, i + 1);
        if (IsCharIn(p, u"*+-/") && c == u')')
            return s.Fail(ErrorCode::NoOperandAfterOperator, i, i + 1);
        if (p == u'(' && IsCharIn(c, u"*/"))
            return s.Fail(ErrorCode::NoOperandBeforeOperator, i, i + 1);
    }
    const qsizetype empty = s.IndexOf(u"()");
    if (empty >= 0)
        return s.Fail(ErrorCode::EmptyBrackets, empty, empty + 2);

    // A bracket fault keeps the span CheckBrackets mapped already, unless a
    // function below replaces it.
    CheckBrackets(s.Text(), Expr, Err);

    const QString lower = LowerCase(s.Text());
    // A long text holds few of the letters: most names need no search.
    const quint32 letters = LetterMask(lower);
    for (int n = 0; n < Names.Count(); ++n) {
        if (!MayOccur(Names[n], letters))
            continue;
        const qsizetype p = lower.indexOf(Names[n]);
        if (p >= 0)
            return s.Fail(ErrorCode::RealFunctionOnly, p, p + Names[n].size());
    }
}
