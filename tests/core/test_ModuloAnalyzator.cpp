/*
 * Tests the modulo evaluator and its syntax checker against hand-worked residues, error codes and
 * error spans. The fixture puts the shared program state into the modulo number set. Evaluate
 * builds a fresh context for each call from the file-level Modulus, so a test can change the
 * modulus between calls. Check runs only the checker, with the function-name list. Modulus and
 * FirstCall are file-wide, and TearDown puts both the program state and Modulus back.
 */
#include "core/ModuloAnalyzator.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"

#include "tests/support/EngineState.h"

#include <gtest/gtest.h>

#include <numeric>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace Qt::StringLiterals;

namespace {

// The modulus the analyzer is handed.
quint16 Modulus = 5;
// The last evaluation's first call, the one that prepares the text, is not
// used up yet.
bool FirstCall = true;

// SetUp makes 7 the modulus, so the expected residues in cases that never set Modulus are taken
// mod 7. TearDown resets the program state and restores 5, so a later test starts from the file's
// initial value.
class ModuloAnalyzer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KProgramState::Current()->NumberSet = NumberSet::Modulo;
        Modulus = 7;
    }
    void TearDown() override
    {
        KProgramState::Current()->SetDefaults();
        Modulus = 5;
    }
};

// The error record and the result text from one evaluation. On error the tests expect Value to be
// empty.
struct Outcome
{
    TCalculationError Err;
    QString Value;
};

Outcome Evaluate(const QString &expr)
{
    Outcome o;
    TEvaluationContext context = LiveContext();
    context.Modulus = Modulus;
    TEvaluation evaluation(context);
    EvaluateModulo(evaluation, expr, o.Err, o.Value);
    // FirstCall turns false once an evaluation reports that it preprocessed its text;
    // EvaluatesResidues checks this after its last case.
    FirstCall = !evaluation.Preprocessed;
    return o;
}

// Only the error record matters here; nothing is evaluated.
TCalculationError Check(const QString &expr)
{
    TCalculationError e;
    CheckModuloSyntax(expr, e, FunctionNames());
    return e;
}

} // namespace

TEST_F(ModuloAnalyzer, EvaluatesResidues)
{
    // Each case is an expression and its residue mod 7. For example, 3-5 = -2 gives 5, and 1/3
    // gives 5 because 3*5 = 15 = 2*7+1. 50000*50000 gives 1 because 50000 leaves 6 and 36 leaves
    // 1, so products far above 16 bits still reduce.
    struct Case
    {
        const char16_t *expr, *value;
    };
    // clang-format off
    const Case cases[] = {
        {u"3+5", u"1"},  {u"3-5", u"5"},        {u"-3", u"4"},          {u"-(-3)", u"3"},
        {u"10", u"3"},   {u"+3", u"3"},         {u"3/5", u"2"},         {u"1/3", u"5"},
        {u"2(3)", u"6"}, {u"(2)(3)+1", u"0"},   {u"50000*50000", u"1"}, {u"65535*65535-2", u"6"},
        {u"2*3+4*5", u"5"}, {u"8/2/2", u"2"},   {u"1 + 2 * 3", u"0"},   {u"((6))", u"6"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const QString expr = QString::fromUtf16(c.expr);
        // The checker must accept the text first, so a later failure points at the evaluator and
        // not at the syntax.
        ASSERT_EQ(Check(expr).ErrorCode, 0) << expr.toStdString();
        const Outcome o = Evaluate(expr);
        EXPECT_EQ(o.Err.ErrorCode, 0) << expr.toStdString();
        EXPECT_EQ(o.Value, QString::fromUtf16(c.value)) << expr.toStdString();
    }
    EXPECT_FALSE(FirstCall);
}

TEST_F(ModuloAnalyzer, VariablesAndOperatorWordsAsNames)
{
    // Outside the real numbers "mod" is an ordinary name.
    TVariableManager::Instance()->SetValue(u"n"_s, u"4"_s);
    TVariableManager::Instance()->SetValue(u"mod"_s, u"3"_s);
    // n*n = 16 leaves 2. "5mod" is 5 times the variable, 15, which leaves 1. (n-mod)/2 = 1/2 gives
    // 4 since 2*4 = 8 leaves 1.
    EXPECT_EQ(Evaluate(u"n*n"_s).Value, u"2");
    EXPECT_EQ(Evaluate(u"5mod"_s).Value, u"1");
    EXPECT_EQ(Evaluate(u"(n-mod)/2"_s).Value, u"4");
    // The variable manager is a shared instance, so the names are cleared to keep them from
    // reaching later tests.
    TVariableManager::Instance()->Clear();
}

TEST_F(ModuloAnalyzer, DivisionWithoutInverseIsADivisionByZero)
{
    // The fields are the modulus, the text, the expected code and the expected value. Mod 6, 5/2
    // fails because gcd(2,6) = 2, while 1/5 gives 5 since 25 leaves 1. Mod 1 every value is 0, yet
    // 1/1 still fails. Modulus 0 fails even without a division.
    struct Case
    {
        int m;
        const char16_t *expr;
        int code;
        const char16_t *value;
    };
    // clang-format off
    const Case cases[] = {
        {7, u"4/0", 25, u""},  {7, u"4/7", 25, u""},  {7, u"2*(1/0)+1", 25, u""},
        {7, u"4/1", 0, u"4"},  {7, u"4/6", 0, u"3"},
        {6, u"5/2", 25, u""},  {6, u"5/3", 25, u""},  {6, u"5/5", 0, u"1"}, {6, u"1/5", 0, u"5"},
        {6, u"5/1", 0, u"5"},
        {1, u"3+4", 0, u"0"},  {1, u"1/1", 25, u""},
        {0, u"1+1", 25, u""},  {0, u"3", 25, u""},
    };
    // clang-format on
    for (const Case &c : cases) {
        Modulus = quint16(c.m);
        const Outcome o = Evaluate(QString::fromUtf16(c.expr));
        EXPECT_EQ(o.Err.ErrorCode, c.code) << c.m << " " << QString::fromUtf16(c.expr).toStdString();
        // Division failures carry no span: start and end stay 0.
        EXPECT_EQ(o.Err.ErrorStart, 0);
        EXPECT_EQ(o.Err.ErrorEnd, 0);
        if (c.code == 0) {
            EXPECT_EQ(o.Value, QString::fromUtf16(c.value)) << QString::fromUtf16(c.expr).toStdString();
        }
    }
}

// Every quotient against the definition: q * B = A modulo m for each divisor
// with an inverse (1 and m - 1 included), code 25 for each without one.
TEST_F(ModuloAnalyzer, EveryQuotientMeetsTheDefinition)
{
    for (const int m : {7, 12}) {
        Modulus = quint16(m);
        for (int b = 0; b < m; ++b) {
            // A divisor has an inverse only when it is nonzero and coprime with m. Mod 12, only 1,
            // 5, 7 and 11 qualify.
            const bool invertible = b != 0 && std::gcd(b, m) == 1;
            for (int a = 0; a < m; ++a) {
                const QString expr = QString::number(a) + u'/' + QString::number(b);
                SCOPED_TRACE(testing::Message() << "mod " << m << ": " << expr.toStdString());
                const Outcome o = Evaluate(expr);
                if (!invertible) {
                    EXPECT_EQ(o.Err.ErrorCode, 25);
                    continue;
                }
                ASSERT_EQ(o.Err.ErrorCode, 0);
                bool read = false;
                const int q = o.Value.toInt(&read);
                ASSERT_TRUE(read) << o.Value.toStdString();
                EXPECT_GE(q, 0);
                EXPECT_LT(q, m);
                // For example, mod 7 the quotient 3/5 is 2, and 2*5 % 7 = 3.
                EXPECT_EQ(q * b % m, a);
            }
        }
    }
}

TEST_F(ModuloAnalyzer, RoutinesReduceAndDivide)
{
    Modulus = 5;
    // Negatives map into 0..m-1: -3 + 5 = 2.
    EXPECT_EQ(ReduceModulo(-3, Modulus), 2);
    EXPECT_EQ(ReduceModulo(7, Modulus), 2);
    EXPECT_EQ(ReduceModulo(0, Modulus), 0);
    // -7.9 gives 3, which matches dropping the fraction to -7 and then -7 + 10 = 3.
    EXPECT_EQ(ReduceModulo(-7.9L, Modulus), 3);
    // 4*2 = 8 leaves 3 mod 5. Below, 10 reduces to 0 mod 5, which has no inverse.
    EXPECT_EQ(ModuloDivide(3, 4, Modulus), 2);
    try {
        ModuloDivide(3, 10, Modulus);
        FAIL() << "no inverse of 0";
    } catch (const EDivByZero &e) {
        EXPECT_EQ(e.Message(), u"Division by zero");
    }
    Modulus = 0;
    EXPECT_THROW(ReduceModulo(3, Modulus), EDivByZero);

    // Tokens are "[n]" with an optional leading "+". Values up to 65535 are read; larger ones
    // raise ERangeError and non-digits raise EConvertError.
    EXPECT_EQ(ModuloTokenToWord(u"[65535]"_s), 65535);
    EXPECT_EQ(ModuloTokenToWord(u"+[3]"_s), 3);
    EXPECT_THROW(ModuloTokenToWord(u"[65536]"_s), ERangeError);
    EXPECT_THROW(ModuloTokenToWord(u"[99999999999999999999]"_s), ERangeError);
    EXPECT_THROW(ModuloTokenToWord(u"[x]"_s), EConvertError);
    EXPECT_THROW(ModuloTokenToWord(u"[1x]"_s), EConvertError);

    QString s = u"[1]+[1]+[1]"_s;
    // Only the first occurrence is replaced; the trailing "[1]" stays.
    ModuloReplaceFirst(s, u"[1]+[1]"_s, u"[2]"_s);
    EXPECT_EQ(s, u"[2]+[1]");
}

TEST_F(ModuloAnalyzer, FaultsTheCheckerLetThroughEndWithACode)
{
    const struct
    {
        const char16_t *expr;
        int code;
    } cases[] = {
        {u"()", 9},
        {u"2*(()+1)", 9},
        {u"(2", 11},
        {u"2*x", 1},
        {u"(x)", 1}, // an unreadable operand standing alone
        // operands beyond the 16-bit residues, however many digits
        {u"70000+1", 20},
        {u"1+65536", 20},
        {u"2*70000", 20},
        {u"(70000)", 20},
        {u"(99999999999)", 20},
        {u"99999999999999999999999+1", 20},
    };
    // Cases that the evaluator rejects end with no span end and an empty value. Operands above
    // 65535 give 20 however long they are.
    for (const auto &c : cases) {
        const Outcome o = Evaluate(QString::fromUtf16(c.expr));
        EXPECT_EQ(o.Err.ErrorCode, c.code) << QString::fromUtf16(c.expr).toStdString();
        EXPECT_EQ(o.Err.ErrorEnd, 0) << QString::fromUtf16(c.expr).toStdString();
        EXPECT_TRUE(o.Value.isEmpty()) << QString::fromUtf16(c.expr).toStdString();
    }
}

TEST_F(ModuloAnalyzer, LongExpressionsAreCheckedAndEvaluated)
{
    QString expr = u"1"_s;
    for (int i = 1; i < 300; ++i)
        expr += u" + 1"_s;
    EXPECT_EQ(Check(expr).ErrorCode, 0);
    const Outcome o = Evaluate(expr);
    EXPECT_EQ(o.Err.ErrorCode, 0);
    // 300 ones sum to 300, and 300 - 42*7 = 6.
    EXPECT_EQ(o.Value, QString::number(300 % 7));
    const TCalculationError e = Check(expr + u" + 2^2"_s);
    EXPECT_EQ(e.ErrorCode, 13);
    // The appended text is " + 2^2"; the caret sits at offset expr.size()+4, so its span ends at
    // expr.size()+5.
    EXPECT_EQ(e.ErrorEnd, expr.size() + 5);
}

TEST_F(ModuloAnalyzer, CheckerCodesAndSpans)
{
    struct Case
    {
        const char16_t *expr;
        // A span covers start up to end, excluding end. For example, "2*cos" marks 2..5 over cos.
        // Accepted texts give code 0 with 0..0.
        int code, start, end;
    };
    // clang-format off
    const Case cases[] = {
        {u"2^3", 13, 1, 2},    {u"3!", 13, 1, 2},    {u"5%", 13, 1, 2},      {u"2.5", 16, 1, 2},
        {u"2,5", 16, 1, 2},    {u"$pi", 16, 0, 1},   {u"abs(3)", 14, 0, 3},  {u"2*cos", 14, 2, 5},
        {u"*3", 2, 0, 1},      {u"/3", 2, 0, 1},     {u"3-", 3, 1, 2},       {u"2*-3", 5, 2, 3},
        {u"(2+)", 7, 3, 4},    {u"(*3)", 8, 1, 2},   {u"()", 9, 0, 2},       {u"2+()", 9, 2, 4},
        {u"(1+2", 11, 0, 1},   {u"1+2)", 10, 3, 4},  {u" (1 +2", 11, 1, 2},  {u"(abs 1", 14, 1, 4},
        {u" 2 ^3", 13, 3, 4},  {u"2*(-3)", 0, 0, 0}, {u"5 mod 3", 0, 0, 0},  {u"", 0, 0, 0},
        {u"-3+x", 0, 0, 0},    {u"FF*a", 0, 0, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        const TCalculationError e = Check(QString::fromUtf16(c.expr));
        EXPECT_EQ(e.ErrorCode, c.code) << QString::fromUtf16(c.expr).toStdString();
        EXPECT_EQ(e.ErrorStart, c.start) << QString::fromUtf16(c.expr).toStdString();
        EXPECT_EQ(e.ErrorEnd, c.end) << QString::fromUtf16(c.expr).toStdString();
        EXPECT_TRUE(e.ErrorText.isEmpty());
    }
}

// The same bracket many times over (a variable's value wherever it stood)
// against the rule itself: each pair evaluated on its own and its residue
// written in its place, then the operators. Random texts of a few short
// contents, each used many times, some of them division by zero, under
// moduli prime and not.
TEST_F(ModuloAnalyzer, RepeatedBracketsGiveWhatEachEvaluatedAloneGives)
{
    // "5/0" fails under every modulus, and mod 6 "6/3" and "3/2" fail too, since 3 and 2 share a
    // factor with 6.
    const QStringList contents = {"3", "2+5", "4*6-1", "6/3", "1-6", "5/0", "0", "3/2", "2*2*2"};
    quint32 seed = 31;
    // A fixed linear congruential generator seeded with 31, so each run builds the same texts.
    auto random = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    for (int round = 0; round < 1500; ++round) {
        Modulus = quint16(QList<int>{7, 5, 6, 11, 251}.at(random(5)));
        // pool limits the picks to the first 3, 6 or 9 contents, so the same bracket recurs often.
        const int pool = 1 + random(3);
        QString text;
        QString flat;
        int failing = -1; // the code of the last failing bracket, which is met first
        // The last 50 rounds use up to 600 brackets, to exercise long texts.
        const int count = 1 + random(round < 1450 ? 12 : 600);
        for (int k = 0; k < count; ++k) {
            if (k > 0) {
                const QChar op = QStringLiteral("+-*/").at(random(4));
                text += op;
                flat += op;
            }
            const QString &inner = contents.at(random(pool * 3));
            text += u'(' + inner + u')';
            const Outcome alone = Evaluate(inner);
            if (alone.Err.ErrorCode != 0) {
                failing = alone.Err.ErrorCode;
                // Any digit would do here, since after a failure only the error code is compared.
                flat += u'0';
            } else {
                flat += alone.Value;
            }
        }
        const Outcome whole = Evaluate(text);
        if (failing >= 0) {
            EXPECT_EQ(whole.Err.ErrorCode, failing) << text.toStdString();
            continue;
        }
        // The residues joined by the same operators must give the same code and value. A division
        // in the flat text may itself lack an inverse, so the codes are compared as well.
        const Outcome expected = Evaluate(flat);
        EXPECT_EQ(whole.Err.ErrorCode, expected.Err.ErrorCode) << text.toStdString();
        EXPECT_EQ(whole.Value, expected.Value) << text.toStdString();
    }
}
