#include "core/Analyzator.h"

#include "core/uCommon.h"
#include "core/uProgramState.h"
#include "core/uReduction.h"
#include "core/uVariableManager.h"
#include "platform/FloatMath.h"
#include "tests/support/EngineState.h"
#include "tests/support/PlainReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

struct Outcome
{
    int code = -1;
    QString value; // the result token
    TCalculationError err;
};

// What the controller does for one calculation: check, then evaluate once
// from the top with a fresh preparation.
Outcome Calculate(const QString &text)
{
    Outcome o;
    CheckRealSyntax(text, o.err, FunctionNames());
    if (o.err.ErrorCode != 0) {
        o.code = o.err.ErrorCode;
        return o;
    }
    TEvaluation evaluation(LiveContext());
    EvaluateReal(evaluation, text, o.err, FunctionNames(), o.value);
    o.code = o.err.ErrorCode;
    return o;
}

class Evaluate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DecimalSeparator = u'.';
        KProgramState::Current()->SetDefaults();
        TVariableManager::Instance()->Clear();
    }
    void TearDown() override
    {
        DecimalSeparator = u'.';
        KProgramState::Current()->SetDefaults();
        TVariableManager::Instance()->Clear();
    }
};

struct Case
{
    const char16_t *text;
    const char16_t *result;
};

void ExpectResults(std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        const Outcome o = Calculate(QString::fromUtf16(c.text));
        EXPECT_EQ(o.code, 0) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(o.value, u'[' + QString::fromUtf16(c.result) + u']') << QString::fromUtf16(c.text).toStdString();
    }
}

struct ErrorCase
{
    const char16_t *text;
    int code;
    const char16_t *errorText;
};

void ExpectCodes(std::initializer_list<ErrorCase> cases)
{
    for (const ErrorCase &c : cases) {
        const Outcome o = Calculate(QString::fromUtf16(c.text));
        EXPECT_EQ(o.code, c.code) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(o.err.ErrorText, QString::fromUtf16(c.errorText)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(o.err.ErrorStart, 0);
        EXPECT_EQ(o.err.ErrorEnd, 0);
    }
}

Extended ResultValue(const QString &text)
{
    const Outcome o = Calculate(text);
    EXPECT_EQ(o.code, 0) << text.toStdString();
    QString v = o.value;
    v.remove(u'[');
    v.remove(u']');
    return StrToFloat(v);
}

} // namespace

TEST_F(Evaluate, PrecedenceAndAssociativity)
{
    ExpectResults({
        {u"2+3*4", u"14"},
        {u"8/2/2", u"2"}, // left to right
        {u"10-2-3", u"5"},
        {u"2^3^2", u"512"},   // right to left
        {u"-2^2", u"-4"},     // the power first, then the sign
        {u"2*3 mod 4", u"6"}, // mod binds tighter than *
        {u"(2+3)*4", u"20"},
        {u"2(3)", u"6"}, // implicit multiplication
        {u"((1+2)*(3+4))", u"21"},
        {u"-(2+3)", u"-5"},
        {u"2*(-3)", u"-6"},
        {u" 2 + 3 ", u"5"},
        {u"1/3", u"0.333333333333333"}, // 15 significant digits
        {u"10^15", u"1E15"},
        {u"1/100000", u"1E-5"},
        {u"1/10000", u"0.0001"},
        {u"1/10^50", u"1E-50"},
        {u"2^3!", u"40320"}, // the power before the factorial
        {u"-3!", u"-6"},
        {u"2*5!", u"240"},
        {u"5 nad 2*2", u"20"},
        {u"2+3 div 2", u"3"},
        {u"7 div 2 mod 2", u"1"}, // div and mod share a level, left to right
        {u"7 mod 4 div 2", u"1"},
        {u"1 or 2 and 3", u"3"}, // and before or
        {u"2 and 3*4", u"8"},    // the logical words before *
        {u"-(-2)", u"2"},
        {u"2^(-1)", u"0.5"},
        {u"(-2)^3", u"-8"},
        {u"(-2)^2", u"4"},
        {u"0^0", u"1"},
        {u"0^0.5", u"0"},
        {u"2^0.5", u"1.4142135623731"},
        {u"sqrt(2)", u"1.4142135623731"}, // the final addition rounds to 15 digits
        {u"2/3", u"0.666666666666667"},
        {u"123456789*1000000000", u"1.23456789E17"},
        {u"999999999999999+1", u"1E15"},
        {u"-1/10000", u"-0.0001"},
        {u"0.001*1", u"0.001"},
        {u"2e-3", u"0.002"},
        {u"1.5e3", u"1500"},
        {u"0.1+0.2", u"0.3"},
        {u"1/3*3", u"0.999999999999999"}, // each step is rounded to its token
        {u"2^0.5*2^0.5", u"2.00000000000001"},
        {u"1234567890123456*1", u"1.23456789012346E15"},
        {u"2-(-3)", u"5"},
        {u"-(-(-2))", u"-2"},
        {u"((2))", u"2"},
        {u"(2)(3)", u"6"},
        {u"3!2", u"12"},
        {u"(1+1)2", u"4"},
        {u"5%2", u"0.1"},
    });
}

TEST_F(Evaluate, PercentFactorialAndIntegerOperators)
{
    ExpectResults({
        {u"50+10%", u"55"},
        {u"50-10%", u"45"},
        {u"200*10%", u"20"},
        {u"10%", u"0.1"},
        {u"-10%", u"-0.1"},
        {u"3!", u"6"},
        {u"0!", u"1"},
        {u"1!", u"1"},
        {u"40!", u"8.15915283247898E47"},
        {u"3!+2", u"8"},
        {u"5 nad 2", u"10"},
        {u"5 nad 0", u"1"},
        {u"7 div 2", u"3"},
        {u"-7 div 2", u"-3"},
        {u"-7 mod 2", u"-1"},
        {u"7 mod -2", u"1"}, // the remainder takes the sign of the dividend
        {u"6 and 3", u"2"},
        {u"6 or 3", u"7"},
        {u"6 xor 3", u"5"},
        {u"6 xor 3 or 1", u"5"}, // xor before or
        {u"(-1) and 5", u"5"},   // two's complement
        {u"100-200%", u"-100"},
        {u"10%*50", u"5"},
        {u"(50+10)%", u"0.6"},
        {u"2*(50+10%)", u"110"},
        {u"50+10%+1", u"56"},
        {u"(3!)!", u"720"},
        {u"0 nad 0", u"1"},
        {u"10 nad 10", u"1"},
        {u"7 div -2", u"-3"},
        {u"-7 div -2", u"3"},
        {u"7 mod 2", u"1"},
        {u"5 xor 5", u"0"},
        {u"12 and 10 or 1", u"9"},
        {u"(0-1) xor 0", u"-1"},
    });
    EXPECT_NEAR(double(ResultValue(QStringLiteral("2^10%"))), std::pow(2.0, 0.1), 1e-14);
    // 41! and 2.5! come from the Gamma approximation, close to the true values.
    EXPECT_NEAR(double(ResultValue(QStringLiteral("41!")) / 3.3452526613163807e49L), 1.0, 1e-6);
    EXPECT_NEAR(double(ResultValue(QStringLiteral("2.5!"))), 3.3233509704478426, 1e-4);
    EXPECT_NEAR(double(ResultValue(QStringLiteral("1754!")) / 1.97926189010501e4930L), 1.0, 1e-6);
}

TEST_F(Evaluate, FunctionsTakeTheTokenAfterTheirName)
{
    ExpectResults({
        {u"sin30", u"0.5"},
        {u"sin(30)", u"0.5"},
        {u"sin(30)^2", u"0.25"},
        {u"2sin30", u"1"},
        {u"sqrt(16)+sqr(3)", u"13"},
        {u"abs(-2)*sign(-3)", u"-2"},
        {u"exp(-50)", u"0"}, // a function result below 5E-18 is 0
        {u"ln(exp(2))", u"2"},
        {u"arcsinh(0)", u"0"},
        {u"sin(30)cos(60)", u"0.25"},
        {u"sin30+cos60", u"1"},
        {u"sin(-30)", u"-0.5"},
        {u"-sin(30)", u"-0.5"},
        {u"sqrt(sqrt(16))", u"2"},
        {u"2^sqrt(4)", u"4"},
        {u"sqrt(4)!", u"2"},
        {u"abs(0-5)%", u"0.05"},
    });
}

TEST_F(Evaluate, ErrorCodes)
{
    ExpectCodes({
        {u"(-3)!", 24, u""},
        {u"2 nad 5", 28, u""},
        {u"5.5 nad 2", 27, u"nad"},
        {u"(-1) nad 0", 27, u"nad"},
        {u"7.5 mod 2", 27, u"mod"},
        {u"7 div 2.5", 27, u"div"},
        {u"1.5 and 1", 27, u"and"},
        {u"10^5000", 20, u""},
        {u"(-8)^(1/3)", 21, u""},
        {u"1/0", 25, u""},
        {u"0/0", 25, u""},
        {u"exp(20000)", 23, u"exp"},
        {u"arcsin(2)", 22, u"2"},
        {u"70000 nad 2", 20, u""}, // a factorial argument beyond 65535
        {u"arctgh(1)+1", 1, u""},  // an infinite function result cannot be read on
        {u"x+1", 1, u""},          // an unknown name is no number
        {u"3!^2", 1, u""},         // the power comes first and cannot read "3!"
        {u"5 nad -1", 27, u"nad"},
        {u"1.5 div 2", 27, u"div"},
        {u"1 or 2.5", 27, u"or"},
        {u"2^20000", 20, u""},
        {u"10^4000*10^4000", 20, u""},
        {u"(-2)^0.5", 21, u""},
        {u"1/(1-1)", 25, u""},
        {u"(0-1)!", 24, u""},
        {u"1755!", 20, u""}, // the first factorial beyond the 80-bit range
        {u"1e30!", 20, u""},
        {u"0^(0-1)", 25, u""}, // 1 / 0^1
        {u"0^(-2)", 25, u""},
        {u"2*0^(-3)+1", 25, u""},
        {u"3!%", 1, u""}, // the percent comes first and has no number before it
        {u"2+5!%", 1, u""},
        {u"x nad 2", 1, u""}, // an operator word's operand that is no number
        {u"xor 4", 1, u""},
    });
    const Outcome o = Calculate(QStringLiteral("arcsin(2)"));
    EXPECT_EQ(o.err.ErrorName, QStringLiteral("arcsin"));
}

TEST_F(Evaluate, OperatorFaultsCloseTheGateUntilTheNextCheck)
{
    TCalculationError err;
    QString value = QStringLiteral("kept");
    CheckRealSyntax(QStringLiteral("(-3)!"), err, FunctionNames());
    TEvaluation evaluation(LiveContext());
    EvaluateReal(evaluation, QStringLiteral("(-3)!"), err, FunctionNames(), value);
    EXPECT_EQ(err.ErrorCode, 24);
    EXPECT_FALSE(evaluation.ExpressionValid);
    // A further evaluation within the same one touches nothing.
    TCalculationError untouched;
    untouched.ErrorCode = TErrorCode(7);
    QString v = QStringLiteral("old");
    evaluation.Preprocessed = false;
    EvaluateReal(evaluation, QStringLiteral("1+1"), untouched, FunctionNames(), v);
    EXPECT_EQ(untouched.ErrorCode, 7);
    EXPECT_EQ(v, QStringLiteral("old"));
    // The next calculation, checked anew, starts with its own open gate.
    EXPECT_EQ(Calculate(QStringLiteral("1+1")).value, QStringLiteral("[2]"));
}

TEST_F(Evaluate, FaultsPassedToTheCallerAsExceptions)
{
    EXPECT_THROW(Calculate(QStringLiteral("7 mod 0")), EDivByZero);
    EXPECT_THROW(Calculate(QStringLiteral("1e30 div 1")), EInvalidOp);
    EXPECT_THROW(Calculate(QStringLiteral("1800 nad 2")), EOverflow); // 1800! is beyond the 80-bit range
}

TEST_F(Evaluate, LongTextsAreCalculatedWhole)
{
    // An input may hold 65535 characters; bracketed, its numbers take
    // twice as many and more. Texts the plain reading takes, and texts only
    // the passes take (a factorial, a percent, a variable).
    TVariableManager::Instance()->SetValue(QStringLiteral("x"), QStringLiteral("2"));
    const struct
    {
        const char16_t *first, *term;
        int terms;
        const char16_t *result;
    } cases[] = {
        {u"1", u"+1", 32767, u"32768"},  {u"1", u"+1", 16383, u"16384"},     {u"3!", u"+1", 32766, u"32772"},
        {u"1", u"-1", 32767, u"-32766"}, {u"50%", u"+1", 21844, u"21844.5"}, {u"x", u"+x", 21844, u"43690"},
        {u"1", u"*1.5/1.5", 8191, u"1"}, {u"2", u"^1", 21844, u"2"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.first) + QString::fromUtf16(c.term).repeated(c.terms);
        ASSERT_LE(text.size(), 65535);
        const Outcome o = Calculate(text);
        EXPECT_EQ(o.code, 0) << text.size() << " characters of " << QString::fromUtf16(c.term).toStdString();
        EXPECT_EQ(o.value, u'[' + QString::fromUtf16(c.result) + u']')
            << text.size() << " characters of " << QString::fromUtf16(c.term).toStdString();
    }
}

TEST_F(Evaluate, LogicalFaultLetsTheLaterPassesRun)
{
    const Outcome o = Calculate(QStringLiteral("1.5 xor 2 + 3"));
    EXPECT_EQ(o.code, 27);
    EXPECT_EQ(o.err.ErrorText, QStringLiteral("xor"));
    EXPECT_EQ(o.value, QStringLiteral("[1.5]xor[5]"));
}

TEST_F(Evaluate, NoInputHangs)
{
    const QString texts[] = {
        QStringLiteral("()"), // an empty pair never reduces
        QStringLiteral("2*()"),
        QStringLiteral("(2+3"),  // an unclosed pair
        QStringLiteral("sine5"), // a name not followed by its argument token
        QStringLiteral("sinx5+sin5"),
    };
    for (const QString &t : texts) {
        TCalculationError err;
        QString value = QStringLiteral("kept");
        TEvaluation evaluation(LiveContext());
        EvaluateReal(evaluation, t, err, FunctionNames(), value);
        EXPECT_EQ(err.ErrorCode, 1) << t.toStdString();
    }
    // A variable without a value becomes "()".
    TVariableManager::Instance()->SetValue(QStringLiteral("x"), QString());
    EXPECT_EQ(Calculate(QStringLiteral("x+1")).code, 1);
    // A sign after an operator word is read with its operand.
    ExpectResults({{u"5 nad +3", u"10"},
                   {u"7 div +2", u"3"},
                   {u"5 mod +3", u"2"},
                   {u"6 xor +3", u"5"},
                   {u"6 and -3", u"4"},
                   {u"-6 and 3", u"-2"}});
}

TEST_F(Evaluate, VariablesAndTheDecimalSeparator)
{
    TVariableManager::Instance()->SetValue(QStringLiteral("x"), QStringLiteral("5"));
    TVariableManager::Instance()->SetValue(QStringLiteral("xy"), QStringLiteral("-2"));
    ExpectResults({{u"2x+xy", u"8"}, {u"x^2", u"25"}, {u"xy^2", u"4"}});
    DecimalSeparator = u',';
    ExpectResults({{u"2,5*2", u"5"}, {u"1,5+1", u"2,5"}});
}

TEST_F(Evaluate, PreparedExpressionEvaluatedPerValue)
{
    QString prepared = QStringLiteral("x^2*sin(x)+1/x");
    PrepareExpression(LiveContext(), prepared, QStringLiteral("x"));
    EXPECT_EQ(prepared, QStringLiteral("[x]^[2]*sin([x])+[1]/[x]+[0]"));
    KProgramState::Current()->AngleMode = AngleMode::Radians;
    for (const char16_t *x : {u"2", u"-1.5", u"0.25"}) {
        QString text = prepared;
        ReplaceWholeWord(text, QStringLiteral("x"), QString::fromUtf16(x));
        TEvaluation evaluation(LiveContext());
        evaluation.Preprocessed = true;
        TCalculationError err;
        QString value;
        EvaluateReal(evaluation, text, err, FunctionNames(), value);
        ASSERT_EQ(err.ErrorCode, 0);
        value.remove(u'[');
        value.remove(u']');
        const double v = QString::fromUtf16(x).toDouble();
        EXPECT_NEAR(StrToFloat(value), v * v * std::sin(v) + 1 / v, 1e-12) << v;
    }
    // "n" inside "sin" stays, the whole word receives the value, "2n" gets
    // its multiplication sign.
    QString series = QStringLiteral("2n+sin(n)");
    PrepareExpression(LiveContext(), series, QStringLiteral("n"));
    EXPECT_EQ(series, QStringLiteral("[2]*[n]+sin([n])+[0]"));
    ReplaceWholeWord(series, QStringLiteral("n"), QStringLiteral("3"));
    EXPECT_EQ(series, QStringLiteral("[2]*[3]+sin([3])+[0]"));
}

TEST_F(Evaluate, PointOfAPreparedExpression)
{
    QString prepared = QStringLiteral("1/x+x^2");
    PrepareExpression(LiveContext(), prepared, QStringLiteral("x"));
    const struct
    {
        Extended x;
        quint8 code;
        Extended y;
    } cases[] = {
        {2, 0, 4.5L},
        {-0.5L, 0, -1.75L},
        {0, 25, 0},
        {4, 0, 16.25L},
    };
    // A division by zero leaves the gate closed; the next point still counts.
    for (const auto &c : cases) {
        Extended y = -99;
        EXPECT_EQ(EvaluatePreparedAt(LiveContext(), prepared, QStringLiteral("x"), c.x, y), c.code) << double(c.x);
        if (c.code == 0) {
            EXPECT_NEAR(double(y), double(c.y), 1e-12) << double(c.x);
        }
    }
    QString root = QStringLiteral("sqrt(x)");
    PrepareExpression(LiveContext(), root, QStringLiteral("x"));
    Extended y;
    EXPECT_EQ(EvaluatePreparedAt(LiveContext(), root, QStringLiteral("x"), -1, y), 22);
    // The value token follows the decimal separator.
    DecimalSeparator = u',';
    QString half = QStringLiteral("x*2");
    PrepareExpression(LiveContext(), half, QStringLiteral("x"));
    EXPECT_EQ(EvaluatePreparedAt(LiveContext(), half, QStringLiteral("x"), 0.25L, y), 0);
    EXPECT_EQ(double(y), 0.5);
    DecimalSeparator = u'.';
}

TEST_F(Evaluate, PreparedPointAgreesWithTheTypedCalculation)
{
    // The graph and the series evaluate what the calculation road would give
    // with the variable holding the point's value.
    // clang-format off
    const struct { const char16_t *expr; Extended x; } cases[] = {
        {u"5 mod x", 3},  {u"x div 2", 7},   {u"x mod 2", 9},     {u"(x) or 4", 3},   {u"x xor 1", 6},
        {u"x and 1", 5},  {u"x nad 2", 7},   {u"2x mod 3", 7},    {u"x MOD 4", 7},  {u"n mod 2", 5},
        {u"x^2+1", -1.5L}, {u"2x+sin(x)", 0.5L}, {u"1 234+x", 1},
    };
    // clang-format on
    for (const auto &c : cases) {
        const QString expr = QString::fromUtf16(c.expr);
        const QString name = expr.startsWith(u'n') ? QStringLiteral("n") : QStringLiteral("x");
        SCOPED_TRACE(expr.toStdString());
        TVariableManager::Instance()->Clear();
        TVariableManager::Instance()->SetValue(name, FloatToStr(c.x));
        TCalculationError err;
        QString expected;
        CheckRealSyntax(expr, err, FunctionNames());
        ASSERT_EQ(err.ErrorCode, 0);
        TEvaluation evaluation(LiveContext());
        EvaluateReal(evaluation, expr, err, FunctionNames(), expected);
        ASSERT_EQ(err.ErrorCode, 0);
        expected.remove(u'[');
        expected.remove(u']');

        TVariableManager::Instance()->Clear();
        QString prepared = expr;
        PrepareExpression(LiveContext(), prepared, name);
        Extended y = 0;
        ASSERT_EQ(EvaluatePreparedAt(LiveContext(), prepared, name, c.x, y), 0) << prepared.toStdString();
        EXPECT_EQ(FloatToStr(y), FloatToStr(StrToFloat(expected))) << prepared.toStdString();
    }
    TVariableManager::Instance()->Clear();
}

// The one reading of ReplaceWholeWord against the rewrites with a clean-up
// after each: texts with signs that go, values that make one go, words
// that are not whole, and random texts of the characters that matter.
TEST_F(Evaluate, ReplaceWholeWordReadsInOnePassAsTheRewritesDo)
{
    const auto byRewrites = [](QString s, QString word, QString value) {
        LowerAsciiInPlace(s);
        LowerAsciiInPlace(word);
        if (value.contains(u'+'))
            value.remove(0, 1);
        ReplaceWholeWordByRewrites(s, word, value);
        LowerAsciiInPlace(s);
        return s;
    };
    struct TCase
    {
        const char16_t *Text, *Word, *Value;
    };
    const TCase cases[] = {
        {u"sin([x])+[x]*+[0]", u"x", u"-0.35"},
        {u"+x", u"x", u"1"},
        {u"x+x", u"x", u"*"},
        {u"x+[1]", u"x", u"mod"},
        {u"mo x+1", u"x", u"d"},
        {u"di+v+x", u"x", u"2"},
        {u"xx+x", u"x", u"-"},
        {u"x+", u"x", u""},
        {u"ax+xa+x1", u"x", u"[#]"},
        {u"#+#", u"#", u"x"},
        {u"n+x", u"X", u"ad"},
        {u"[x]nad[x]", u"x", u"1E+5"},
    };
    for (const TCase &c : cases) {
        QString s = QString::fromUtf16(c.Text);
        ReplaceWholeWord(s, QString::fromUtf16(c.Word), QString::fromUtf16(c.Value));
        EXPECT_EQ(s, byRewrites(QString::fromUtf16(c.Text), QString::fromUtf16(c.Word), QString::fromUtf16(c.Value)))
            << QString::fromUtf16(c.Text).toStdString();
    }
    const QString alphabet = QStringLiteral("x+-*/[]1admoinvX");
    const QString values[] = {QStringLiteral("-0.5"), QStringLiteral("+"), QStringLiteral("d"), QStringLiteral("*"),
                              QStringLiteral("")};
    quint32 seed = 12345;
    const auto next = [&seed](quint32 below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (quint32 i = 0, n = next(12); i < n; ++i)
            text += alphabet.at(next(quint32(alphabet.size())));
        const QString &value = values[next(std::size(values))];
        QString s = text;
        ReplaceWholeWord(s, QStringLiteral("x"), value);
        ASSERT_EQ(s, byRewrites(text, QStringLiteral("x"), value))
            << text.toStdString() << " / " << value.toStdString();
    }
}

namespace {

// The rewrite word by word as the evaluator has always done it: the whole
// text rewritten in place and tidied after every occurrence.
QString CaseOfAscii(QString s, bool upper)
{
    for (QChar &c : s)
        if (c.unicode() < 128)
            c = upper ? c.toUpper() : c.toLower();
    return s;
}

bool IsLatinLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QString ReplaceWholeWordPlainly(QString s, const QString &word, const QString &value)
{
    s = CaseOfAscii(s, false);
    const QString w = CaseOfAscii(word, false);
    QString v = value;
    if (v.contains(u'+'))
        v.remove(0, 1);
    if (w.isEmpty())
        return s;
    const QString hidden = CaseOfAscii(w, true);
    qsizetype from = 0;
    for (qsizetype p = s.indexOf(w); p >= 0; p = s.indexOf(w, from)) {
        const qsizetype after = p + w.size();
        const QChar before = p > 0 ? s.at(p - 1) : QChar();
        const QChar next = after < s.size() ? s.at(after) : QChar();
        const bool whole = !IsLatinLetter(before) && !(IsLatinLetter(next) || (next >= u'0' && next <= u'9'));
        const QString &put = whole ? v : hidden;
        s.replace(p, w.size(), put);
        from = p + put.size();
        CleanUpSigns(s, &from);
    }
    return CaseOfAscii(s, false);
}

} // namespace

// Texts made of the characters the tidying and the word rules look at,
// words and values among them: the rewrite (which tidies only where
// something changed) gives the plain rewrite's text, character for
// character.
TEST_F(Evaluate, ReplaceWholeWordGivesThePlainRewrite)
{
    const QString alphabet = QStringLiteral("nadivmo+-*/[]1.eE#x+N");
    const QString words[] = {QStringLiteral("n"), QStringLiteral("d"), QStringLiteral("ad"), QStringLiteral("iv"),
                             QStringLiteral("x"), QStringLiteral("#"), QStringLiteral("n1"), QStringLiteral("mod"),
                             QStringLiteral("+"), QStringLiteral("N")};
    const QString values[] = {QStringLiteral("5"),    QStringLiteral("-12"),  QStringLiteral("[#]"),
                              QStringLiteral("+7"),   QStringLiteral(""),     QStringLiteral("1.5E-5"),
                              QStringLiteral("ab"),   QStringLiteral("+"),    QStringLiteral("x"),
                              QStringLiteral("nad+"), QStringLiteral("+iv+"), QStringLiteral("0,25")};
    // The chains the tidying leaves for the next rewrite, and a long text.
    QStringList texts = {QStringLiteral("nad+iv+iv+n+mod+iv+n"), QStringLiteral("+++n++n--+n"),
                         QStringLiteral("n+d+nad+d"), QStringLiteral("+n"), QStringLiteral("")};
    std::mt19937 random(20261212);
    for (int k = 0; k < 3000; ++k) {
        QString t;
        const int length = int(random() % 24);
        for (int i = 0; i < length; ++i)
            t += alphabet.at(qsizetype(random() % alphabet.size()));
        texts << t;
    }
    QString lengthy;
    while (lengthy.size() < 4000)
        lengthy += texts.at(qsizetype(random() % texts.size()));
    texts << lengthy;
    for (const QString &text : std::as_const(texts))
        for (const QString &word : words)
            for (const QString &value : values) {
                const QString plain = ReplaceWholeWordPlainly(text, word, value);
                QString rewritten = text;
                ReplaceWholeWord(rewritten, word, value);
                ASSERT_EQ(rewritten, plain) << qPrintable(text + u' ' + word + u' ' + value);
            }
}

TEST_F(Evaluate, ReplaceWholeWordAndItsHelpers)
{
    QString s = QStringLiteral("[x]*max");
    ReplaceWholeWord(s, QStringLiteral("X"), QStringLiteral("4"));
    EXPECT_EQ(s, QStringLiteral("[4]*max"));
    s = QStringLiteral("2x+x1");
    ReplaceWholeWord(s, QStringLiteral("x"), QStringLiteral("+7"));
    EXPECT_EQ(s, QStringLiteral("27+x1"));
    s = QStringLiteral("x+x");
    ReplaceWholeWord(s, QStringLiteral("x"), QStringLiteral("(x)"));
    EXPECT_EQ(s, QStringLiteral("(x)+(x)"));
    s = QStringLiteral("#1+#");
    ReplaceWholeWord(s, QStringLiteral("#"), QStringLiteral("5"));
    EXPECT_EQ(s, QStringLiteral("#1+5"));

    s = QStringLiteral("[2]*+[3]/+[1]-+[4]++[5]nad+[1]");
    CollapseSigns(s);
    EXPECT_EQ(s, QStringLiteral("[2]*[3]/[1]-[4]+[5]nad[1]"));
    // A run of signs after one of them vanishes, any other run keeps one.
    s = QStringLiteral("+++[1]++[2]-++[3]div+++[4]");
    CollapseSigns(s);
    EXPECT_EQ(s, QStringLiteral("+[1]+[2]-[3]div[4]"));
    s = QStringLiteral("[1]+[2]+[1]+[2]");
    ReplaceOccurrence(s, QStringLiteral("[1]+[2]"), QStringLiteral("+[3]"), true);
    EXPECT_EQ(s, QStringLiteral("[1]+[2]+[3]"));
    ReplaceOccurrence(s, QStringLiteral("[9]"), QStringLiteral("[0]"), false);
    EXPECT_EQ(s, QStringLiteral("[1]+[2]+[3]")); // nothing to replace

    EXPECT_EQ(LastPos(QStringLiteral("^"), QStringLiteral("[2]^[3]^[2]")), 7);
    EXPECT_EQ(LastPos(QStringLiteral("^"), QStringLiteral("[2]")), -1);
    EXPECT_FALSE(NotInsideToken(1, QStringLiteral("[-3]-[2]")));
    EXPECT_TRUE(NotInsideToken(4, QStringLiteral("[-3]-[2]")));
    EXPECT_TRUE(NotInsideToken(20, QStringLiteral("[-3]")));

    QString left, right;
    ExtractOperands(QStringLiteral("[1]+[2]^[3]^[4]"), QStringLiteral("^"), left, true, right);
    EXPECT_EQ(left, QStringLiteral("[3]"));
    EXPECT_EQ(right, QStringLiteral("[4]"));
    ExtractOperands(QStringLiteral("12nad[5]"), QStringLiteral("nad"), left, false, right);
    EXPECT_EQ(left, QStringLiteral("12"));
    EXPECT_EQ(right, QStringLiteral("[5]"));
}

TEST_F(Evaluate, NumberTokens)
{
    TNumeralSystem system = NumeralSystem::Decimal;
    EXPECT_EQ(NumberToToken(-3, system), QStringLiteral("[-3]"));
    EXPECT_EQ(NumberToToken(1e15L, system), QStringLiteral("[1E15]"));
    EXPECT_EQ(FunctionResultToToken(1.0L / 3, system), QStringLiteral("[0.33333333333333333]"));
    EXPECT_EQ(FunctionResultToToken(4e-18L, system), QStringLiteral("[0]"));
    EXPECT_EQ(FunctionResultToToken(-4e-18L, system), QStringLiteral("[0]"));
    EXPECT_EQ(NumberToToken(0.0001L, system), QStringLiteral("[0.0001]"));
    EXPECT_EQ(NumberToToken(-0.00001L, system), QStringLiteral("[-1E-5]"));
    EXPECT_EQ(NumberToToken(999999999999999.0L, system), QStringLiteral("[999999999999999]"));
    EXPECT_EQ(NumberToToken(1.5e-20L, system), QStringLiteral("[1.5E-20]"));
    EXPECT_EQ(NumberToToken(2.0L / 3, system), QStringLiteral("[0.666666666666667]"));
    EXPECT_EQ(FunctionResultToToken(-2.5L, system), QStringLiteral("[-2.5]"));
    EXPECT_EQ(FunctionResultToToken(1e18L, system), QStringLiteral("[1E18]"));
    EXPECT_EQ(FunctionResultToToken(123456789012345678.0L, system), QStringLiteral("[123456789012345678]"));
    EXPECT_EQ(NumberToToken(9007199254740993.0L, system), QStringLiteral("[9.00719925474099E15]"));
    // Outside decimal a whole number keeps every digit, up to the 64-bit range.
    system = NumeralSystem::Hexadecimal;
    EXPECT_EQ(NumberToToken(9007199254740993.0L, system), QStringLiteral("[9007199254740993]"));
    EXPECT_EQ(NumberToToken(-9223372036854775807.0L, system), QStringLiteral("[-9223372036854775807]"));
    EXPECT_EQ(FunctionResultToToken(4611686018427387905.0L, system), QStringLiteral("[4611686018427387905]"));
    EXPECT_EQ(NumberToToken(9223372036854775808.0L, system), QStringLiteral("[9.22337203685478E18]"));
    EXPECT_EQ(NumberToToken(1e15L + 0.5L, system), QStringLiteral("[1E15]"));
}

namespace {

// Random plain arithmetic as a user types it: numbers from one digit to
// more than a token holds, zeros, numbers too large or too small to stay
// finite after a few products, a leading minus, nested brackets, blanks,
// and divisions by zero; now and then a form the plain reading refuses.
class PlainArithmeticWriter
{
public:
    // With a variable name, the name stands for some of the numbers.
    explicit PlainArithmeticWriter(unsigned seed, const QString &variable = QString())
        : m_random(seed), m_variable(variable)
    {}

    QString Expression() { return Sum(0); }

private:
    std::mt19937 m_random;
    const QString m_variable;

    int Below(int n) { return int(m_random() % unsigned(n)); }

    QString Digits(int count)
    {
        QString d;
        for (int i = 0; i < count; ++i)
            d += QChar(u'0' + Below(10));
        return d;
    }

    QString Number()
    {
        if (!m_variable.isEmpty() && Below(3) == 0)
            return Below(4) == 0 ? QStringLiteral("2") + m_variable : m_variable;
        switch (Below(8)) {
        case 0:
            return QStringLiteral("0");
        case 1:
            return Digits(1 + Below(22)); // beyond the 15 digits of a token
        case 2:
            return Digits(1 + Below(3)) + u'.' + Digits(1 + Below(20));
        case 3:
            return QStringLiteral("0.") + QString(Below(25), u'0') + Digits(1 + Below(4));
        case 4:
            return QStringLiteral("9") + QString(200 + Below(300), u'9'); // towards the end of the range
        default:
            return Digits(1 + Below(5)) + (Below(2) ? u'.' + Digits(1 + Below(3)) : QString());
        }
    }

    QString Blank() { return Below(6) == 0 ? QStringLiteral(" ") : QString(); }

    QString Argument(int depth)
    {
        if (depth < 4 && Below(4) == 0)
            return u'(' + Sum(depth + 1) + u')';
        return Number();
    }

    // Now and then a function of a bracket or of a number, and a power.
    QString Operand(int depth)
    {
        static const QStringList names = [] {
            QStringList all;
            for (int i = 0; i < FunctionNames().Count(); ++i)
                all << FunctionNames()[i];
            all << QStringLiteral("SIN") << QStringLiteral("Ln");
            return all;
        }();
        QString operand = Below(6) == 0 ? names[Below(int(names.size()))] + Blank() + Argument(depth) : Argument(depth);
        if (Below(8) == 0)
            operand += Blank() + u'^' + Blank() + Operand(depth + 1);
        return operand;
    }

    QString Sum(int depth)
    {
        QString s = Below(5) == 0 ? QStringLiteral("-") : QString();
        const int terms = 1 + Below(depth == 0 ? 6 : 3);
        for (int i = 0; i < terms; ++i) {
            if (i > 0)
                s += Blank() + QChar(u"+-*/"[Below(4)]) + Blank();
            s += Operand(depth);
        }
        // A form of the passes alone: an implicit product, a factorial, a
        // double sign, numbers written apart, a variable.
        if (Below(40) == 0)
            s += QStringList{QStringLiteral("(2)"), QStringLiteral("!"), QStringLiteral("--1"), QStringLiteral(" 5"),
                             QStringLiteral("*x")}[Below(5)];
        return s;
    }
};

// Counts the texts the plain reading takes and the faults of the passes,
// and holds the two to the same token, and the reading to refusing every
// text the passes find a fault in.
struct PlainComparison
{
    int Read = 0;
    int Faults = 0;

    void Compare(const QString &text, bool prepared)
    {
        const TBothReadings r = ReadBothWays(LiveContext(), text, prepared);
        if (r.PassesCode != 0) {
            ++Faults;
            EXPECT_FALSE(r.Plain) << text.toStdString() << " gives code " << r.PassesCode;
        } else if (r.Plain) {
            ++Read;
            EXPECT_EQ(r.PlainToken, r.PassesToken) << text.toStdString();
        }
    }
};

} // namespace

// The plain reading answers exactly what the passes answer, digit for digit,
// and leaves every text with a fault to them.
TEST_F(Evaluate, PlainArithmeticGivesThePassesResults)
{
    // Outside decimal the tokens keep every digit of a whole number.
    const std::tuple<QChar, quint8, quint8> settings[] = {{u'.', 0, 2}, {u',', 1, 2}, {u'.', 2, 2}, {u'.', 0, 3}};
    for (const auto &[separator, angles, system] : settings) {
        DecimalSeparator = separator;
        KProgramState::Current()->AngleMode = TAngleMode(angles);
        KProgramState::Current()->NumeralSystem = TNumeralSystem(system);
        PlainArithmeticWriter writer(separator.unicode() + angles + system);
        PlainComparison both;
        for (int i = 0; i < 20000 && !HasFailure(); ++i) {
            QString text = writer.Expression();
            text.replace(u'.', separator);
            TCalculationError err;
            CheckRealSyntax(text, err, FunctionNames());
            if (err.ErrorCode == 0)
                both.Compare(text, false);
        }
        // Most texts are read, and faults are met.
        EXPECT_GT(both.Read, 9000);
        EXPECT_GT(both.Faults, 100);
    }
}

// The same for the prepared texts of the graph and the series, point by
// point.
TEST_F(Evaluate, PlainReadingOfPreparedTextsGivesThePassesResults)
{
    const QString name = QStringLiteral("n");
    const Extended points[] = {2, -0.5L, 0, 1e-30L, 3.75L, -7, 123456.789L, -1.0L / 3};
    PlainArithmeticWriter writer(7, name);
    PlainComparison both;
    for (int i = 0; i < 3000 && !HasFailure(); ++i) {
        QString prepared = writer.Expression();
        TCalculationError err;
        CheckRealSyntax(prepared, err, FunctionNames());
        if (err.ErrorCode != 0)
            continue;
        PrepareExpression(LiveContext(), prepared, name);
        for (const Extended x : points) {
            // What EvaluatePreparedAt evaluates at X.
            QString text = prepared;
            ReplaceWholeWord(text, name, FloatToStr(x));
            both.Compare(text, true);
        }
    }
    EXPECT_GT(both.Read, 10000);
    EXPECT_GT(both.Faults, 100);
    // A prepared text of one token stays as it stands, and digits outside a
    // token are no number there.
    QString value;
    EXPECT_FALSE(
        EvaluatePlainArithmetic(LiveContext(), QStringLiteral("[1.23456789012345678]"), FunctionNames(), value, true));
    EXPECT_FALSE(EvaluatePlainArithmetic(LiveContext(), QStringLiteral("[322]-0.5+[0]"), FunctionNames(), value, true));
    EXPECT_TRUE(
        EvaluatePlainArithmetic(LiveContext(), QStringLiteral("[322]-[0.5]+[0]"), FunctionNames(), value, true));
    EXPECT_EQ(value, QStringLiteral("[321.5]"));
}

TEST_F(Evaluate, PlainArithmeticReadsOnlyWhatItKnows)
{
    struct PlainCase
    {
        const char16_t *text;
        const char16_t *token; // nullptr: refused
    };
    // clang-format off
    const PlainCase cases[] = {
        {u"1/3*3", u"[0.999999999999999]"},        // each operation rounded to its token
        {u"-1.23456789012345678+1", u"[-0.23456789012346]"}, // the leading minus rounds
        {u"(1.23456789012345678)", u"[1.23456789012346]"}, // the end's "+0" rounds
        {u"0-0", u"[0]"},
        {u" 2 * ( -3 ) ", u"[-6]"},
        {u"2^3^2", u"[512]"},                      // powers right to left
        {u"-2^2", u"[-4]"},                        // the power before the minus
        {u"sin30*2", u"[1]"},                      // a function takes the number after it
        {u"SQRT(2)", u"[1.4142135623731]"},
        {u"2^sqr(2)^0.5", u"[4]"},                 // a function before any power
        {u"(sin(45))", u"[0.707106781186548]"},    // only the end rounds the function's token
        {u"2^-1", nullptr},
        {u"ln(0)", nullptr},
        {u"logy(8)", nullptr},
        {u"2sin(30)", nullptr},
        {u"sinx", nullptr},
        {u"5!", nullptr},
        {u"1/0", nullptr},
        {u"2(3)", nullptr},
        {u"(2)(3)", nullptr},
        {u"1 2", nullptr},       // the blank joins the digits
        {u"2*-3", nullptr},
        {u"--3", nullptr},
        {u"+3", nullptr},
        {u"1e5", nullptr},
        {u"x+1", nullptr},
        {u"1,5", nullptr},       // not the separator
        {u"1.2.3", nullptr},
        {u"(1+2", nullptr},
        {u"", nullptr},
    };
    // clang-format on
    for (const PlainCase &c : cases) {
        QString value = QStringLiteral("untouched");
        const bool read = EvaluatePlainArithmetic(LiveContext(), QString::fromUtf16(c.text), FunctionNames(), value);
        EXPECT_EQ(read, c.token != nullptr) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(value, c.token ? QString::fromUtf16(c.token) : QStringLiteral("untouched"))
            << QString::fromUtf16(c.text).toStdString();
    }
    QString value;
    const QString deep = QString(300, u'(') + u'1' + QString(300, u')');
    EXPECT_FALSE(EvaluatePlainArithmetic(LiveContext(), deep, FunctionNames(), value));
    const QString tower = QStringLiteral("1^").repeated(10000) + u'1';
    EXPECT_FALSE(EvaluatePlainArithmetic(LiveContext(), tower, FunctionNames(), value));
}
