/*
 * Checks the exact fraction evaluator against values worked out here. Every case goes through
 * Evaluate, which builds a fresh TEvaluation from the live context and the file-level Constants
 * pointer, runs EvaluateFraction, and hands back the error record and the result token, written
 * like "[+1|2]". Expected values come either from literal tables or from 128-bit and 64-bit
 * integer arithmetic done beside the evaluator. A result whose lowest terms leave the signed
 * 64-bit range must end with code 20, never with a rounded value. Constants and FirstCall are
 * shared between tests, so a test that sets the pointer or any variables resets them before it
 * ends.
 */
#include "core/ZlomkovyAnalyzator.h"
#include "core/uConstants.h"
#include "core/uVariableManager.h"
#include "tests/support/EngineState.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace Qt::StringLiterals;

namespace {

// The user constants the analyzer is handed.
const TConstantList *Constants = nullptr;
// The last evaluation's first call, the one that prepares the text, is not
// used up yet.
bool FirstCall = true;

// Value is the evaluator's token, such as "[-1|6]": the sign stands before the numerator, and "|"
// with the denominator follows only when the denominator is not 1.
struct Outcome
{
    TCalculationError Err;
    QString Value;
};

// A new TEvaluation is built for each call, so only FirstCall carries over from one expression to
// the next. It becomes false once the evaluation reports Preprocessed.
Outcome Evaluate(const QString &expr)
{
    Outcome o;
    // Constants stays null unless a test points it at a list of its own.
    TEvaluation evaluation(LiveContext(Constants));
    EvaluateFraction(evaluation, expr, o.Err, o.Value);
    FirstCall = !evaluation.Preprocessed;
    return o;
}

} // namespace

// Worked examples: "1/3+1/6" is 2/6+1/6 = 3/6, shown in lowest terms as "[+1|2]". "2+(1/3)%" takes
// 1/300 of the left operand 2, giving 2+1/150 = 301/150. "2^3^2" groups to the right, so it is 2^9
// = 512. "-2^2" applies the power before the sign, giving -4. "2*3 mod 4" gives 6 because mod
// binds tighter than "*": 3 mod 4 is 3.
TEST(FractionAnalyzer, EvaluatesExactly)
{
    struct Case
    {
        const char16_t *expr, *token;
    };
    // clang-format off
    const Case cases[] = {
        {u"1/3+1/6", u"[+1|2]"},  {u"2/4", u"[+1|2]"},       {u"0.5+1/4", u"[+3|4]"},
        {u"(1/3)^2", u"[+1|9]"},  {u"2^3^2", u"[+512]"},     {u"4^(1/2)", u"[+2]"},
        {u"10%", u"[+1|10]"},     {u"50+10%", u"[+55]"},     {u"50-10%", u"[+45]"},
        {u"2+(1/3)%", u"[+301|150]"}, {u"5!", u"[+120]"},    {u"0!", u"[+1]"},
        {u"5 nad 2", u"[+10]"},   {u"7 div 2", u"[+3]"},     {u"7 mod 2", u"[+1]"},
        {u"2*3 mod 4", u"[+6]"},  {u"-1/2", u"[-1|2]"},      {u"-2^2", u"[-4]"},
        {u"1/3-1/2", u"[-1|6]"},  {u"5-(-3)", u"[+8]"},      {u"2(1/3)", u"[+2|3]"},
        {u"(2/3)/(4/9)", u"[+3|2]"}, {u"2^(-2)", u"[+1|4]"}, {u"0/5", u"[+0]"},
        {u"1 / 3 * 3", u"[+1]"},  {u"0.1+0.2", u"[+3|10]"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const Outcome o = Evaluate(QString::fromUtf16(c.expr));
        EXPECT_EQ(o.Err.ErrorCode, 0) << QString::fromUtf16(c.expr).toStdString();
        EXPECT_EQ(o.Value, QString::fromUtf16(c.token)) << QString::fromUtf16(c.expr).toStdString();
    }
    // After the loop, the last evaluation reported that its text went through the preparing step.
    EXPECT_FALSE(FirstCall);
}

// With x = 1/3 and $h = 0.5: x^2+$h = 1/9+1/2 = 2/18+9/18 = 11/18. The value stays exact and does
// not become a rounded decimal.
TEST(FractionAnalyzer, VariablesAndConstantsStayExact)
{
    TVariableManager::Instance()->SetValue(u"x"_s, u"1/3"_s);
    TConstantList constants;
    constants.Add({u"$h"_s, {}, u"0.5"_s, {}});
    Constants = &constants;
    EXPECT_EQ(Evaluate(u"2x"_s).Value, u"[+2|3]");
    EXPECT_EQ(Evaluate(u"x^2+$h"_s).Value, u"[+11|18]");
    // Clearing the shared pointer and the variables keeps this test's names out of every later
    // test.
    Constants = nullptr;
    TVariableManager::Instance()->Clear();
}

// The code 27 cases carry the operator word ("nad", "mod", "div") in ErrorText. Every other case
// here leaves ErrorText empty.
TEST(FractionAnalyzer, ErrorCodes)
{
    struct Case
    {
        const char16_t *expr;
        int code;
        const char16_t *text;
    };
    // clang-format off
    const Case cases[] = {
        {u"2.5!", 24, u""},     {u"(-1)!", 24, u""},    {u"2 nad 5", 28, u""},
        {u"5.5 nad 2", 27, u"nad"}, {u"(-1) nad 0", 27, u"nad"}, {u"7.5 mod 2", 27, u"mod"},
        {u"7 div 0.5", 27, u"div"}, {u"(1/0)!", 25, u""},  {u"6 and 3", 1, u""},
        {u"SIN(30)", 1, u""},
        // A zero divisor is refused where it is met, never shown as "1 / 0".
        {u"1/0", 25, u""},      {u"0/0", 25, u""},      {u"(1-1)/(2-2)", 25, u""},
        {u"1/(1/0)", 25, u""},  {u"0^(-1)", 25, u""},   {u"0^(-1)*0", 25, u""},
        {u"7 div 0", 25, u""},  {u"7 mod 0", 25, u""},  {u"99999999999999999999 div 2", 20, u""},
        {u"70000!", 20, u""},
    };
    // clang-format on
    for (const Case &c : cases) {
        const Outcome o = Evaluate(QString::fromUtf16(c.expr));
        EXPECT_EQ(o.Err.ErrorCode, c.code) << QString::fromUtf16(c.expr).toStdString();
        EXPECT_EQ(o.Err.ErrorText, QString::fromUtf16(c.text)) << QString::fromUtf16(c.expr).toStdString();
        // The fraction evaluator never marks a span: start and end stay 0 for every case in the
        // table.
        EXPECT_EQ(o.Err.ErrorStart, 0);
        EXPECT_EQ(o.Err.ErrorEnd, 0);
    }
    // Beyond every exact range: a value too high, never an escaped overflow.
    for (const char16_t *expr : {u"2000!", u"34!/33!", u"9^9^9", u"(10^20)^2", u"2^0.5^(-9999)"}) {
        // "34!/33!" fails even though its result, 34, would fit. 34! is about 2.95e38, which is
        // past what the intermediate parts hold. "(10^20)^2" is 10^40.
        const Outcome o = Evaluate(QString::fromUtf16(expr));
        EXPECT_EQ(o.Err.ErrorCode, 20) << QString::fromUtf16(expr).toStdString();
    }
}

// Example: 9.48 is 237/25, and 237^4/25^4 is 3154956561/390625; times 5, this cancels to
// 3154956561/78125. "(0.1^19)*10^19" passes even though 10^19 alone is above the 64-bit maximum.
TEST(FractionAnalyzer, ExactWithinThe64BitRange)
{
    // Results that the reduced 64-bit parts hold are exact however the
    // decimals and powers combine; only a result outside the range is a
    // value too high.
    struct Case
    {
        const char16_t *expr, *token;
    };
    // clang-format off
    const Case cases[] = {
        {u"9.48^4*5", u"[+3154956561|78125]"},
        {u"2.63^4*7", u"[+33490453927|100000000]"},
        {u"8.28^6*3", u"[+236017022658147|244140625]"},
        {u"(-2.5)^3", u"[-125|8]"},           {u"(-2/3)^(-3)", u"[-27|8]"},
        {u"-1.25^2", u"[-25|16]"},            {u"0.1^18", u"[+1|1000000000000000000]"},
        {u"1009/2018", u"[+1|2]"},            {u"25!/24!", u"[+25]"},
        {u"20!", u"[+2432902008176640000]"},  {u"60 nad 30", u"[+118264581564861424]"},
        {u"9223372036854775807", u"[+9223372036854775807]"},
        {u"-9223372036854775807-1", u"[-9223372036854775808]"},
        {u"10^30/10^29", u"[+10]"},           {u"(2^100)/(2^99)", u"[+2]"},
        {u"1/9223372036854775807", u"[+1|9223372036854775807]"},
        {u"0.5^62*4", u"[+1|1152921504606846976]"},
        {u"(0.1^19)*10^19", u"[+1]"},         // a bracket may hold more on the way
    };
    // clang-format on
    for (const Case &c : cases) {
        const Outcome o = Evaluate(QString::fromUtf16(c.expr));
        EXPECT_EQ(o.Err.ErrorCode, 0) << QString::fromUtf16(c.expr).toStdString();
        EXPECT_EQ(o.Value, QString::fromUtf16(c.token)) << QString::fromUtf16(c.expr).toStdString();
    }
    // 'a.bc^n*k' across its range, against the exact value kept here: each
    // one shows its lowest terms, or is too high where they leave the 64-bit
    // range.
    for (int abc = 101; abc <= 999; abc += 7)
        for (int n = 1; n <= 9; n += 2)
            for (int k : {3, 5, 7}) {
                // num = k*abc^n and den = 100^n hold exactly in 128 bits. The largest case,
                // 7*999^9, is about 7e27, and 100^9 is 1e18.
                unsigned __int128 num = unsigned(k), den = 1;
                for (int i = 0; i < n; ++i) {
                    num *= unsigned(abc);
                    den *= 100;
                }
                // Euclid's algorithm: when b reaches 0, a holds the greatest common divisor of num
                // and den.
                unsigned __int128 a = num, b = den;
                while (b != 0) {
                    const unsigned __int128 t = a % b;
                    a = b;
                    b = t;
                }
                num /= a;
                den /= a;
                // A result is expected only when both reduced parts are at most the qint64
                // maximum. Otherwise code 20 is expected.
                const unsigned __int128 limit = std::numeric_limits<qint64>::max();
                // abc is written with two decimals, so 101 becomes "1.01". With n = 3 and k = 5,
                // the text is "1.01^3*5".
                const QString expr =
                    QString::number(abc / 100.0, 'f', 2) + u'^' + QString::number(n) + u'*' + QString::number(k);
                const Outcome o = Evaluate(expr);
                if (num <= limit && den <= limit) {
                    EXPECT_EQ(o.Err.ErrorCode, 0) << expr.toStdString();
                    EXPECT_EQ(o.Value, u"[+"_s + QString::number(quint64(num))
                                           + (den == 1 ? u"]"_s : u'|' + QString::number(quint64(den)) + u']'))
                        << expr.toStdString();
                } else {
                    EXPECT_EQ(o.Err.ErrorCode, 20) << expr.toStdString();
                }
            }
    // Every partial sum of 1/3, 1/7 and of the harmonic series up to 40
    // terms, against sums kept with 64-bit integers here.
    for (const qint64 d : {3, 7, 0}) {
        QString expr;
        qint64 num = 0, den = 1;
        for (qint64 k = 1; k <= 40; ++k) {
            const qint64 termDen = d == 0 ? k : d;
            expr += (k > 1 ? u"+1/"_s : u"1/"_s) + QString::number(termDen);
            // a/b + 1/t = (a*t + b)/(b*t). Reducing after every step keeps num and den within 64
            // bits across the 40 terms.
            num = num * termDen + den;
            den *= termDen;
            const qint64 g = std::gcd(num, den);
            num /= g;
            den /= g;
            const Outcome o = Evaluate(expr);
            EXPECT_EQ(o.Err.ErrorCode, 0) << expr.toStdString();
            EXPECT_EQ(o.Value,
                      u"[+"_s + QString::number(num) + (den == 1 ? u"]"_s : u'|' + QString::number(den) + u']'))
                << expr.toStdString();
        }
    }
    // Each value is just past the range. 2^63 is one above the maximum. 21! is about 5.1e19.
    // 3037000500^2 = 9223372037000250000 exceeds 9223372036854775807.
    for (const char16_t *expr : {u"9223372036854775808", u"-9223372036854775809", u"1/9223372036854775808", u"21!",
                                 u"2^63", u"-2^63-1", u"3037000500^2"}) {
        const Outcome o = Evaluate(QString::fromUtf16(expr));
        EXPECT_EQ(o.Err.ErrorCode, 20) << QString::fromUtf16(expr).toStdString();
    }
}

TEST(FractionAnalyzer, ValuesNoFractionOf64BitPartsHoldsAreTooHigh)
{
    // However small or modest the value, a result whose lowest terms leave
    // the 64-bit range is never shown rounded as if it were exact (a tiny
    // one as 0): it is too high for the fraction display, as '2^64/3' is.
    TVariableManager *vars = TVariableManager::Instance();
    // In a-x*w1, a = -838/10^23, so the exact result needs a denominator far beyond 64 bits. The
    // result is too high even though its value is close to 9.4e-5.
    vars->SetValue(u"a"_s, u"-8.38e-21"_s);
    vars->SetValue(u"x"_s, u"1951"_s);
    vars->SetValue(u"w1"_s, u"-4.83e-8"_s);
    for (const char16_t *expr :
         {u"0.1^19", u"1e-19", u"-1E-50", u"1e-20+1", u"175284.232^3", u"2^64/3", u"13.83^6*9", u"17.03^6*4", u"a-x*w1",
          u"(13.83^6*9)*2", u"-17.03^6*4", u"1.23456789^30", u"2^200/2^199"}) {
        const Outcome o = Evaluate(QString::fromUtf16(expr));
        EXPECT_EQ(o.Err.ErrorCode, 20) << QString::fromUtf16(expr).toStdString();
        // As with the other codes, the too-high error marks no span.
        EXPECT_EQ(o.Err.ErrorEnd, 0) << QString::fromUtf16(expr).toStdString();
    }
    vars->Clear();

    // Sums of a tiny and a large term, and of two tiny ones, against the
    // exact sum kept here: exact where it fits, too high where not.
    quint32 seed = 12345;
    // A linear congruential generator with a fixed seed, so the 300 sums are the same on every
    // run.
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < 300; ++i) {
        // tinyDigits is 100..999, written as d.dd; with tinyExponent, 125 and 12 give "1.25e-12".
        const int tinyDigits = int(next(900)) + 100; // d.dd
        const int tinyExponent = int(next(16)) + 12; // e-12 .. e-27
        // large runs from 1 up to about 1e8, written below with 0 to 3 decimals.
        const qint64 large = qint64(next(1000000)) * (next(2) ? 1 : 100) + 1;
        const int largeDecimals = int(next(4));
        const bool bothTiny = next(4) == 0;
        const QString tiny = QString::number(tinyDigits / 100) + u'.'
                             + QString::number(tinyDigits % 100).rightJustified(2, u'0') + u"e-"_s
                             + QString::number(tinyExponent);
        QString other;
        TFractionInt otherNum, otherDen;
        // In about one round in four, the other term is the same tiny text, so the sum is twice
        // the tiny value.
        if (bothTiny) {
            other = tiny;
            otherNum = tinyDigits;
            otherDen = TFractionInt(100);
            for (int k = 0; k < tinyExponent; ++k)
                otherDen *= 10;
        } else {
            otherNum = large;
            otherDen = 1;
            for (int k = 0; k < largeDecimals; ++k)
                otherDen *= 10;
            // The decimal point goes in by splitting the integer. 12305 with 2 decimals becomes
            // "123" + "." + "05"; rightJustified keeps the zero.
            other = QString::number(large / qint64(otherDen)) + (largeDecimals ? u"."_s : QString())
                    + (largeDecimals ? QString::number(large % qint64(otherDen)).rightJustified(largeDecimals, u'0')
                                     : QString());
        }
        // d.dd e-x equals digits/(100*10^x); for example, 1.25e-12 = 125/10^14.
        TFractionInt tinyDen = 100;
        for (int k = 0; k < tinyExponent; ++k)
            tinyDen *= 10;
        // tiny + other, exactly: both denominators are powers of ten.
        const TFractionInt den = qMax(tinyDen, otherDen);
        const TFractionInt num = tinyDigits * (den / tinyDen) + otherNum * (den / otherDen);
        TFraction exact{num, den};
        // Lowest terms decide the expectation: the limit test and the expected token both use the
        // cancelled value.
        CancelFraction(exact);
        const QString expr = tiny + u'+' + other;
        const Outcome o = Evaluate(expr);
        const TFractionInt limit = std::numeric_limits<qint64>::max();
        if (exact.Numerator <= limit && exact.Denominator <= limit) {
            EXPECT_EQ(o.Err.ErrorCode, 0) << expr.toStdString();
            QString token;
            // The expected token comes from the library's own token writer. It is checked
            // separately against the plain rule in the fraction tests.
            FractionToInputString(exact, token);
            EXPECT_EQ(o.Value, token) << expr.toStdString();
        } else {
            EXPECT_EQ(o.Err.ErrorCode, 20) << expr.toStdString();
        }
    }
}

// These texts go straight to the fraction evaluator without a syntax check, and each still ends
// with a code. Empty brackets give 9, an unclosed bracket gives 11, and a missing operand gives 1.
TEST(FractionAnalyzer, FaultsTheCheckerLetThroughEndWithACode)
{
    EXPECT_EQ(Evaluate(u"()"_s).Err.ErrorCode, 9);
    EXPECT_EQ(Evaluate(u"2*(3+())"_s).Err.ErrorCode, 9);
    EXPECT_EQ(Evaluate(u"(2"_s).Err.ErrorCode, 11);
    EXPECT_EQ(Evaluate(u"%"_s).Err.ErrorCode, 1);
    EXPECT_EQ(Evaluate(u"*2"_s).Err.ErrorCode, 1);
}

// The sums are 1/2*120 = 60, 1/3*46 = 46/3, and (2/15)*60 = 8.
TEST(FractionAnalyzer, LongExpressionsStayExact)
{
    // Sums of many fractions: the parts must neither leave the 64-bit range
    // nor lose digits on the way.
    struct Case
    {
        const char16_t *term;
        int count;
        const char16_t *token;
    };
    const Case cases[] = {
        {u"1/2", 120, u"[+60]"},
        {u"1/3", 46, u"[+46|3]"},
        {u"1/7", 100, u"[+100|7]"},
        {u"(1/3-1/5)", 60, u"[+8]"},
    };
    for (const Case &c : cases) {
        QString expr = QString::fromUtf16(c.term);
        for (int i = 1; i < c.count; ++i)
            expr += u" + "_s + QString::fromUtf16(c.term);
        // Stops the case if the text is not longer than 255 characters. "1/3" written 46 times
        // with " + " between is 3 + 45*6 = 273 characters long.
        ASSERT_GT(expr.size(), 255);
        const Outcome o = Evaluate(expr);
        EXPECT_EQ(o.Err.ErrorCode, 0) << QString::fromUtf16(c.term).toStdString();
        EXPECT_EQ(o.Value, QString::fromUtf16(c.token)) << QString::fromUtf16(c.term).toStdString();
    }
}

TEST(FractionAnalyzer, FunctionNamesAreFoundAsTyped)
{
    // Function names are found as typed: "cos" inside "cost" counts, while upper-case "SIN" does
    // not. The word "nad" is no function.
    EXPECT_FALSE(ExpressionHasNoFunction(u"sin(30)"_s, FunctionNames()));
    EXPECT_FALSE(ExpressionHasNoFunction(u"2*cost"_s, FunctionNames()));
    EXPECT_FALSE(ExpressionHasNoFunction(u"2+sqrt"_s, FunctionNames()));
    EXPECT_TRUE(ExpressionHasNoFunction(u"SIN(30)"_s, FunctionNames()));
    EXPECT_TRUE(ExpressionHasNoFunction(u"1/3 + 5 nad 2"_s, FunctionNames()));

    // Position 1 in "[+3|4]" lies inside the token. Position 6 in "[+3|4]+[1]" is the "+" between
    // tokens, and 19 lies past the end of "[1]"; neither of those is inside.
    EXPECT_FALSE(FractionNotInsideToken(1, u"[+3|4]"_s));
    EXPECT_TRUE(FractionNotInsideToken(6, u"[+3|4]+[1]"_s));
    EXPECT_TRUE(FractionNotInsideToken(19, u"[1]"_s));
}
