/*
 * Tests the fraction library: the prime list, reading text into fractions, reducing to signed
 * 64-bit lowest terms, writing tokens and grouped display text in a radix, arithmetic that leaves
 * results unreduced, and powers. The helpers wrap the library's out-parameter calls so they return
 * values. Text prints every digit of both TFractionInt parts, so results that are not reduced, or
 * are beyond 64 bits, stay visible in the expectations. Failures are checked by exception type:
 * EInvalidOp for values out of range, EConvertError for text that is no number, and EDivByZero for
 * a zero denominator.
 */
#include "core/Zlomky.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Builds the pair as given, with no reduction or sign move, so the tests can feed unnormalised
// input.
TFraction F(TFractionInt n, TFractionInt d)
{
    return TFraction{n, d};
}

// "n/d" with the exact digits of both parts, as written.
QString Text(const TFraction &f)
{
    return FractionIntToStr(f.Numerator) + u'/' + FractionIntToStr(f.Denominator);
}

TFraction Reduced(TFraction f)
{
    // ReduceFraction both cancels and refuses parts outside the signed 64-bit range, as the
    // reduction tests show.
    ReduceFraction(f);
    return f;
}

TFraction Read(const QString &s)
{
    TFraction f;
    // StrToFraction may throw, so Read propagates its exceptions to EXPECT_THROW.
    StrToFraction(s, f);
    return f;
}

QString InputString(const TFraction &f)
{
    QString s;
    FractionToInputString(f, s);
    return s;
}

// CancelFraction does not enforce the 64-bit range. This lets a result like 2^126 be compared in
// full.
QString Power(const TFraction &f, const TFraction &e)
{
    TFraction r;
    PowerFraction(f, r, e);
    CancelFraction(r);
    return Text(r);
}

// Values are collected in the order the list links them from Head.
std::vector<qint32> Chain(const TPrvocisla &list)
{
    std::vector<qint32> values;
    for (const TPrvocislaNode *p = list.Head; p; p = p->Next)
        values.push_back(p->Value);
    return values;
}

// 2^64 does not fit any 64-bit part but fits TFractionInt. It is used to build values just inside
// and outside each range.
constexpr TFractionInt Two64 = TFractionInt(1) << 64;

} // namespace

TEST(Primes, GenerateUpTo97GivesThe25PrimesLargestFirst)
{
    TPrvocisla primes;
    // A new list is Dirty until Generate fills it.
    EXPECT_TRUE(primes.Dirty);
    primes.Generate(97);
    EXPECT_FALSE(primes.Dirty);
    const std::vector<qint32> expected = {97, 89, 83, 79, 73, 71, 67, 61, 59, 53, 47, 43, 41,
                                          37, 31, 29, 23, 19, 17, 13, 11, 7,  5,  3,  2};
    EXPECT_EQ(Chain(primes), expected);
}

TEST(Primes, LargerLimitsAlsoHoldProductsOfLargerPrimes)
{
    TPrvocisla primes;
    primes.Generate(997);
    const std::vector<qint32> chain = Chain(primes);
    EXPECT_EQ(chain.front(), 997);
    EXPECT_EQ(chain.back(), 2);
    // The chain for 997 holds 169 (13^2) but not 121 (11^2).
    EXPECT_NE(std::find(chain.begin(), chain.end(), 169), chain.end());
    EXPECT_EQ(std::find(chain.begin(), chain.end(), 121), chain.end());
}

TEST(Fractions, DisplayOfReducedTokens)
{
    struct Case
    {
        const char16_t *token;
        int radix;
        const char16_t *text;
    };
    // clang-format off
    const Case cases[] = {
        {u"[+6|8]", 10, u"3 / 4"},   {u"[-6|-8]", 10, u"3 / 4"}, {u"[6|-8]", 10, u"-3 / 4"},
        {u"[0.125]", 10, u"1 / 8"},  {u"[2.5]", 10, u"5 / 2"},   {u"[3]", 10, u"3"},
        {u"[+0|8]", 10, u"0"},       {u"[-1|2]", 10, u"-1 / 2"}, {u"[+1234567|2]", 10, u"1 234 567 / 2"},
        {u"[+5|2]", 2, u"101 / 10"}, {u"[+255|16]", 16, u"FF / 10"}, {u"[-0.75]", 10, u"-3 / 4"},
        // A common factor above the small primes cancels as well.
        {u"[+1009|2018]", 10, u"1 / 2"}, {u"[+1009|3027]", 10, u"1 / 3"},
        {u"[-1234567|2]", 8, u"-4 553 207 / 2"}, {u"[+6|-8]", 2, u"-11 / 100"},
        // Every digit of the 64-bit range shows, in every base.
        {u"[+9223372036854775807]", 10, u"9 223 372 036 854 775 807"},
        {u"[-9223372036854775808|3]", 10, u"-9 223 372 036 854 775 808 / 3"},
        {u"[+1|9223372036854775807]", 16, u"1 / 7F FF FF FF FF FF FF FF"},
        {u"[-9223372036854775808]", 2,
         u"-1000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"},
        {u"[1.5E3]", 10, u"1 500"},  {u"[2e-3]", 10, u"1 / 500"},
        {u"[0.333333333333333]", 10, u"333 333 333 333 333 / 1 000 000 000 000 000"},
        {u"[+62976075.0675727]", 10, u"629 760 750 675 727 / 10 000 000"},
        {u"[1E-18]", 10, u"1 / 1 000 000 000 000 000 000"},
    };
    // clang-format on
    for (const Case &c : cases) {
        QString s;
        FormatFractionString(QString::fromUtf16(c.token), quint8(c.radix), s);
        EXPECT_EQ(s, QString::fromUtf16(c.text)) << QString::fromUtf16(c.token).toStdString();
    }
}

TEST(Fractions, NumbersReadExactlyFromTheirText)
{
    struct Case
    {
        const char16_t *text, *value;
    };
    // clang-format off
    const Case cases[] = {
        {u"0.1", u"1/10"},          {u"9.48", u"237/25"},       {u"-0.75", u"-3/4"},
        {u"[+3|4]", u"3/4"},        {u"[ -1 | 2 ]", u"-1/2"},   {u"[+5]", u"5/1"},
        {u"1.5E3", u"1500/1"},      {u"1e-5", u"1/100000"},     {u"0e99999", u"0/1"},
        {u"2.5|0.5", u"5/1"},       {u"007.50", u"15/2"},
        {u"0.50000000000000000000000000000000000000000000000", u"1/2"},
        {u"1e38", u"100000000000000000000000000000000000000/1"},
        {u"[170141183460469231731687303715884105727]", u"170141183460469231731687303715884105727/1"},
    };
    // clang-format on
    for (const Case &c : cases) {
        // Reading does not reduce, so CancelFraction brings "9.48" (948/100) to 237/25 before
        // comparison. The largest accepted value is 2^127-1.
        TFraction f = Read(QString::fromUtf16(c.text));
        CancelFraction(f);
        EXPECT_EQ(Text(f), QString::fromUtf16(c.value)) << QString::fromUtf16(c.text).toStdString();
    }
    // Beyond the exact range: a value too high, not a text that is no number.
    for (const char16_t *text : {u"1e39", u"1e-300", u"[170141183460469231731687303715884105728]",
                                 u"1234567890123456789012345678901234567891"})
        EXPECT_THROW(Read(QString::fromUtf16(text)), EInvalidOp) << QString::fromUtf16(text).toStdString();
    for (const char16_t *text : {u"[1|x]", u"[]", u"1.2.3", u"2e", u"INF", u"1e5000"})
        EXPECT_THROW(Read(QString::fromUtf16(text)), EConvertError) << QString::fromUtf16(text).toStdString();
    // "1e300|7" is accepted here as fraction text, even though reading 1e300 exceeds the range
    // that "1e39" already does.
    EXPECT_TRUE(IsFractionText(u"1e300|7"_s));
    EXPECT_FALSE(IsFractionText(u"1|x"_s));

    TFraction f{7, 9};
    // Empty text leaves the target untouched, so 7/9 remains.
    StrToFraction(u""_s, f);
    EXPECT_EQ(Text(f), u"7/9");
}

TEST(Fractions, Reduction)
{
    struct Case
    {
        TFraction in;
        const char16_t *out;
    };
    // The sign moves to the numerator and zero becomes 0/1. 2^64/4 = 2^62 fits. -2^64/2 = -2^63 is
    // exactly the 64-bit minimum. The shared factor 2^64 cancels out of 3*2^64/(7*2^64).
    const Case cases[] = {
        {F(25, 100), u"1/4"},
        {F(-5, -30), u"1/6"},
        {F(5, -30), u"-1/6"},
        {F(0, 8), u"0/1"},
        {F(1009, 2018), u"1/2"},
        {F(Two64, 4), u"4611686018427387904/1"},
        {F(-Two64, 2), u"-9223372036854775808/1"},
        {F(Two64 * 3, Two64 * 7), u"3/7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text(Reduced(c.in)), QString::fromUtf16(c.out)) << Text(c.in).toStdString();
}

TEST(Fractions, ReductionFaults)
{
    // 0 / 0 would have no lowest terms: every zero denominator is refused.
    EXPECT_THROW(Reduced(F(0, 0)), EDivByZero);
    EXPECT_THROW(Reduced(F(5, 0)), EDivByZero);
    // Just outside the signed 64-bit range, in either part.
    EXPECT_THROW(Reduced(F(Two64, 2)), EInvalidOp);
    EXPECT_THROW(Reduced(F(1, Two64 / 2)), EInvalidOp);
    EXPECT_THROW(Reduced(F(-Two64 / 2, -1)), EInvalidOp);
    QString s;
    EXPECT_THROW(FormatFractionString(u"[+1|0]"_s, 10, s), EDivByZero);
    EXPECT_THROW(FormatFractionString(u"[abc]"_s, 10, s), EConvertError);
    EXPECT_THROW(FormatFractionString(u"[1e30]"_s, 10, s), EInvalidOp);
    // No fraction of 64-bit parts holds these values, however small or close
    // to one: none is shown rounded in their place (a tiny one as 0).
    for (const char16_t *token :
         {u"[1e30]", u"[+9223372036854775808]", u"[-9223372036854775809.5]", u"[+1|1E-30]", u"[1E-19]", u"[-1E-50]",
          u"[1.65415563428571E-9]", u"[0.00000000000000000049]", u"[0.00000000000000000151]",
          u"[-123456789012345.6789012345]", u"[+10518615725728796965889|1953125]", u"[1.00000000000000000001]"})
        EXPECT_THROW(FormatFractionString(QString::fromUtf16(token), 10, s), EInvalidOp)
            << QString::fromUtf16(token).toStdString();
}

TEST(Fractions, Tokens)
{
    // The sign goes on the numerator, with "+" before a non-negative one; "|den" is left out when
    // the denominator is 1. 0/5 is not reduced, so it prints as "[+0|5]".
    EXPECT_EQ(InputString(F(3, 1)), u"[+3]");
    EXPECT_EQ(InputString(F(-3, 4)), u"[-3|4]");
    EXPECT_EQ(InputString(F(3, -4)), u"[-3|4]");
    EXPECT_EQ(InputString(F(-3, -4)), u"[+3|4]");
    EXPECT_EQ(InputString(F(0, 5)), u"[+0|5]");
    // Parts beyond 64 bits are written in full, and reading the token back gives the same parts.
    EXPECT_EQ(InputString(F(Two64 * 5, 3)), u"[+92233720368547758080|3]");
    EXPECT_EQ(Text(Read(InputString(F(-Two64 * 5, 3)))), u"-92233720368547758080/3");
}

TEST(Fractions, OperationsDoNotReduce)
{
    TFraction r;
    // The cross products are not cancelled: 1/3+1/6 = (6+3)/18 = 9/18, and 2/3 divided by 4/5 =
    // 10/12.
    AddFractions(F(1, 3), F(1, 6), r);
    EXPECT_EQ(Text(r), u"9/18");
    SubtractFractions(F(1, 2), F(1, 3), r);
    EXPECT_EQ(Text(r), u"1/6");
    MultiplyFractions(F(2, 3), F(3, 4), r);
    EXPECT_EQ(Text(r), u"6/12");
    DivideFractions(F(2, 3), F(4, 5), r);
    EXPECT_EQ(Text(r), u"10/12");
    FractionFromFloat(r, 2.5L);
    EXPECT_EQ(Text(r), u"5/2");
    // A float is taken through its 15-digit text, so 1/3 becomes 333333333333333/10^15.
    FractionFromFloat(r, 1.0L / 3);
    EXPECT_EQ(Text(r), u"333333333333333/1000000000000000");
    EXPECT_THROW(FractionFromFloat(r, std::numeric_limits<Extended>::infinity()), EInvalidOp);
    // Beyond 128 bits the operation refuses instead of wrapping.
    EXPECT_THROW(MultiplyFractions(F(Two64, 1), F(Two64, 1), r), EInvalidOp);
    EXPECT_THROW(AddFractions(F(TFractionInt(1) << 126, 1), F(TFractionInt(1) << 126, 1), r), EInvalidOp);
}

TEST(Fractions, Powers)
{
    struct Case
    {
        TFraction base, exponent;
        const char16_t *value;
    };
    // clang-format off
    const Case cases[] = {
        {F(2, 3), F(-2, 1), u"9/4"},         {F(-2, 3), F(3, 1), u"-8/27"},
        {F(4, 9), F(1, 2), u"2/3"},          {F(5, 7), F(0, 1), u"1/1"},
        {F(0, 1), F(0, 1), u"1/1"},          {F(237, 25), F(4, 1), u"3154956561/390625"},
        {F(2, 1), F(126, 1), u"85070591730234615865843651857942052864/1"},
        {F(-1, 1), F(Two64 * 1000, 1), u"1/1"}, {F(-1, 1), F(Two64 + 1, 1), u"-1/1"},
        {F(1, 1), F(-Two64, 1), u"1/1"},     {F(0, 1), F(Two64, 1), u"0/1"},
        // A broken exponent is a plain number: each part goes through the
        // power routine and reads as its 15-digit text.
        {F(2, 1), F(1, 2), u"14142135623731/10000000000000"},
        {F(8, 1), F(1, 3), u"2/1"},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(Power(c.base, c.exponent), QString::fromUtf16(c.value))
            << Text(c.base).toStdString() << " ^ " << Text(c.exponent).toStdString();
    TFraction r;
    // A negative base with a broken exponent throws. So do 10^6000, the denominator 2^127 of
    // (1/2)^127, and 3^(2^64).
    EXPECT_THROW(PowerFraction(F(-8, 1), r, F(1, 3)), EInvalidOp);
    EXPECT_THROW(PowerFraction(F(10, 1), r, F(6000, 1)), EInvalidOp);
    EXPECT_THROW(PowerFraction(F(1, 2), r, F(127, 1)), EInvalidOp);
    EXPECT_THROW(PowerFraction(F(3, 1), r, F(Two64, 1)), EInvalidOp);
    // 0 to a negative power leaves a zero denominator for the reader to refuse.
    PowerFraction(F(0, 1), r, F(-1, 1));
    EXPECT_EQ(Text(r), u"1/0");
}

// The token writer against the rule it follows, written the plain way: the
// sign on the numerator, "+" before a numerator that is not negative, "|"
// and the denominator only when it is not 1; every digit of 128-bit parts.
TEST(FractionTokens, WriterMatchesThePlainRule)
{
    // Negating through unsigned 128 bits gives the magnitude of every value, including the most
    // negative one. The do-while writes "0" for zero.
    auto digits = [](TFractionInt v) {
        unsigned __int128 m = v < 0 ? (unsigned __int128)0 - (unsigned __int128)v : (unsigned __int128)v;
        std::string s;
        do {
            s.insert(s.begin(), char('0' + int(m % 10)));
            m /= 10;
        } while (m != 0);
        return (v < 0 ? "-" : "") + s;
    };
    // Only the signs move: F(-max, max) stays "-max|max", and F(5, 0) stays "[+5|0]".
    auto plain = [&digits](TFraction f) {
        if (f.Denominator < 0) {
            f.Numerator = -f.Numerator;
            f.Denominator = -f.Denominator;
        }
        std::string t = (f.Numerator >= 0 ? "+" : "") + digits(f.Numerator);
        if (f.Denominator != 1)
            t += '|' + digits(f.Denominator);
        return QString::fromStdString('[' + t + ']');
    };
    const TFractionInt max = std::numeric_limits<TFractionInt>::max();
    quint64 seed = 4242;
    // A 64-bit linear congruential generator with a fixed seed, so all 20000 cases repeat on every
    // run.
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed;
    };
    auto randomPart = [&] {
        // Every size of part, from one digit to the whole 128 bits.
        const int bits = int(next() % 127);
        // bits runs 0..126, and the mask keeps that many low bits: bits = 0 yields 0, and 126
        // yields values up to 2^126-1.
        TFractionInt v = (TFractionInt(next()) << 64 | TFractionInt(next())) & ((TFractionInt(1) << bits) - 1);
        return next() % 2 ? -v : v;
    };
    // Fixed edge cases: zero, ±1, negative denominators, a zero denominator and the TFractionInt
    // maximum.
    std::vector<TFraction> cases = {F(0, 1),   F(1, 1), F(-1, 1),  F(0, 5),      F(3, -4),
                                    F(-3, -4), F(5, 0), F(max, 1), F(-max, max), F(max, -1)};
    // Every third case has denominator 1, which exercises the short form without "|".
    for (int k = 0; k < 20000; ++k)
        cases.push_back(F(randomPart(), k % 3 == 0 ? 1 : randomPart()));
    for (const TFraction &f : cases) {
        EXPECT_EQ(InputString(f), plain(f)) << digits(f.Numerator) << '/' << digits(f.Denominator);
        // FractionIntToStr must write the same digits and sign as the plain digit loop for every
        // numerator.
        EXPECT_EQ(FractionIntToStr(f.Numerator), QString::fromStdString(digits(f.Numerator)));
    }
}
