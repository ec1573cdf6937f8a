/*
 * Tests the complex-number routines: reading texts into TComplex values, writing values as
 * bracketed tokens, arithmetic and its faults, and a fast path for whole-number tokens that is
 * checked against the general writer and reader. Unit and System are file-scope settings that the
 * Read and Token helpers pass on. The fixture resets both, together with DecimalSeparator, before
 * and after every test, so a test that switches to the unit-after placing or to hexadecimal does
 * not leak into the next one. Angles in exponential forms are degrees, and the expected parts are
 * computed through Deg.
 */
#include "core/KomplexneCisla.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

#include <cmath>

namespace {

// Degrees-to-radians factor. For example, 30*Deg passed to std::cos gives the real part of
// "5e^j30", 5*cos(30°) ≈ 4.330.
constexpr long double Deg = 3.141592653589793238462643383279502884L / 180;

// The imaginary unit and the numeral system the numbers are read and
// written with.
TImaginaryUnit Unit;
TNumeralSystem System = NumeralSystem::Decimal;

// Every test starts and ends with the unit written first as "j".
class ComplexNumbers : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        // With the unit written first as "j", Token(3,4) yields "[3+j4]". UseUnitAfter's {'i',
        // false} yields "[3+4i]" instead.
        Unit = TImaginaryUnit{u'j', true};
        System = NumeralSystem::Decimal;
        DecimalSeparator = u'.';
    }
    static void UseUnitAfter() { Unit = TImaginaryUnit{u'i', false}; }
};

// Only the unit character is passed, not its placing, yet "3+j4" and "3+4j" must both read the
// same. The empty text is expected to leave 0+j0.
TComplex Read(const QString &s)
{
    TComplex z;
    StrToComplex(s, z, Unit.Char);
    return z;
}

// Writes with whatever the globals Unit and System hold at the moment of the call, so a test must
// change them before calling.
QString Token(long double re, long double im, bool exp = false)
{
    QString s;
    ComplexToStr(TComplex{re, im, exp}, s, Unit, System);
    return s;
}

} // namespace

TEST_F(ComplexNumbers, ReadsAlgebraicForms)
{
    struct Case
    {
        const char16_t *text;
        long double re, im;
    };
    // clang-format off
    const Case cases[] = {
        {u"3+j4", 3, 4},      {u"3+4j", 3, 4},     {u"[3+j4]", 3, 4}, {u"3 + j 4", 3, 4},
        {u"j", 0, 1},         {u"-j", 0, -1},      {u"5", 5, 0},      {u"[-3]", -3, 0},
        {u"j2.5", 0, 2.5},    {u"2.5j", 0, 2.5},   {u"-2-j", -2, -1}, {u"+3-4j", 3, -4},
        {u"", 0, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        const TComplex z = Read(QString::fromUtf16(c.text));
        EXPECT_EQ(z.Re, c.re) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(z.Im, c.im) << QString::fromUtf16(c.text).toStdString();
        // Every algebraic input, including a bare real and the empty text, must come back with
        // ExpForm false.
        EXPECT_FALSE(z.ExpForm);
    }
}

TEST_F(ComplexNumbers, ReadsExponentialFormsInDegrees)
{
    struct Case
    {
        const char16_t *text;
        long double r, phi;
    };
    // A missing modulus counts as 1 and a missing angle as 1 degree ("e^j" gives 1, 1). "5e^30"
    // without any unit is still read as exponential with an angle of 30.
    const Case cases[] = {
        {u"5e^j30", 5, 30}, {u"5e^-j30", 5, -30}, {u"5e^-30j", 5, -30}, {u"5e^30", 5, 30},      {u"e^j", 1, 1},
        {u"2e^j", 2, 1},    {u"2e^+j", 2, 1},     {u"e^j90", 1, 90},    {u"[1e^j180]", 1, 180},
    };
    for (const Case &c : cases) {
        const TComplex z = Read(QString::fromUtf16(c.text));
        EXPECT_NEAR(double(z.Re), double(c.r * std::cos(c.phi * Deg)), 1e-15)
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_NEAR(double(z.Im), double(c.r * std::sin(c.phi * Deg)), 1e-15)
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_TRUE(z.ExpForm);
    }
}

// "1,5" fails because Reset set the separator to ".". "3+4i" fails because Read passes "j".
// "-e^j30" shows that a minus before the exponential form is not accepted.
TEST_F(ComplexNumbers, UnreadableNumberPartsRaiseConversionErrors)
{
    // The exponent's sign is taken for the sign of the imaginary part.
    for (const char16_t *text : {u"2+j1e-5", u"3+x", u"1,5", u"e^jx", u"3+4i", u"-e^j30"})
        EXPECT_THROW(Read(QString::fromUtf16(text)), EConvertError) << QString::fromUtf16(text).toStdString();
}

TEST_F(ComplexNumbers, WritesTokens)
{
    // An imaginary magnitude of 1 drops its digit ("[3+j]"). A zero imaginary part is left out,
    // but a zero real part is kept ("[0+j2]").
    EXPECT_EQ(Token(3, 4), u"[3+j4]");
    EXPECT_EQ(Token(3, 1), u"[3+j]");
    EXPECT_EQ(Token(3, -1), u"[3-j]");
    EXPECT_EQ(Token(0, 2), u"[0+j2]");
    EXPECT_EQ(Token(-2, 0), u"[-2]");
    EXPECT_EQ(Token(0, 0), u"[0]");
    EXPECT_EQ(Token(1.0L / 3, -2.5), u"[0.3333333333333333-j2.5]");
    // A part as small as 1e-17 is written as "0", not in exponent notation.
    EXPECT_EQ(Token(1e-17L, 0), u"[0]");
    // Exponential form: modulus and angle in (-180, 180].
    EXPECT_EQ(Token(0, 2, true), u"[2e^j90]");
    // Negative angles are written after "e^-j" rather than as 270. The value -1 lands on 180, the
    // closed end of the range.
    EXPECT_EQ(Token(0, -2, true), u"[2e^-j90]");
    EXPECT_EQ(Token(-1, 0, true), u"[1e^j180]");
    // With an angle of 0, the exponential form collapses to the plain real token, "[0]" or "[4]".
    EXPECT_EQ(Token(0, 0, true), u"[0]");
    EXPECT_EQ(Token(4, 0, true), u"[4]");
    // Worked: (1,1) has modulus √2 ≈ 1.4142135623730951 and angle 45. (-1,-1) lies in the third
    // quadrant, giving -135.
    EXPECT_EQ(Token(1, 1, true), u"[1.4142135623730951e^j45]");
    EXPECT_EQ(Token(-1, -1, true), u"[1.4142135623730951e^-j135]");
    EXPECT_EQ(Token(-1, 1, true), u"[1.4142135623730951e^j135]");
    EXPECT_EQ(Token(1, -1, true), u"[1.4142135623730951e^-j45]");

    // Outside decimal a whole part keeps every digit.
    EXPECT_EQ(Token(4611686018427387905.0L, 0), u"[4.61168601842739E18]");
    // In decimal the same value is cut to 15 significant digits with an exponent. Under the
    // hexadecimal setting, all 19 digits appear. System is put back at once because Reset runs
    // only at teardown.
    System = NumeralSystem::Hexadecimal;
    EXPECT_EQ(Token(4611686018427387905.0L, -1152921504606846977.0L), u"[4611686018427387905-j1152921504606846977]");
    System = NumeralSystem::Decimal;

    // After the switch, the unit "i" follows the magnitude. The exponential case feeds the parts
    // of 5e^-j30 and expects "e^-30i".
    UseUnitAfter();
    EXPECT_EQ(Token(3, 4), u"[3+4i]");
    EXPECT_EQ(Token(3, -1), u"[3-i]");
    EXPECT_EQ(Token(5 * std::cos(30 * Deg), -5 * std::sin(30 * Deg), true), u"[5e^-30i]");
}

TEST_F(ComplexNumbers, TokensReadBackInBothFormsAndSeparators)
{
    // DecimalSeparator is global, so writer and reader see the same one in each round. {-3,4,true}
    // has an inexact angle (≈126.87°), hence the tolerance.
    for (QChar sep : {QChar(u'.'), QChar(u',')}) {
        DecimalSeparator = sep;
        for (const TComplex &z : {TComplex{2.5L, -0.125L, false}, TComplex{-3, 4, true}, TComplex{0, -1, false}}) {
            QString s;
            ComplexToStr(z, s, Unit, System);
            const TComplex back = Read(s);
            EXPECT_NEAR(double(back.Re), double(z.Re), 1e-15) << s.toStdString();
            EXPECT_NEAR(double(back.Im), double(z.Im), 1e-15) << s.toStdString();
            // A token written in exponential form must read back as exponential, and an algebraic
            // one as algebraic.
            EXPECT_EQ(back.ExpForm, z.ExpForm) << s.toStdString();
        }
    }
}

TEST_F(ComplexNumbers, WritesWithChosenDecimals)
{
    QString s;
    // No brackets here. With 2 decimals, 1.23456 becomes "1.23", and an imaginary 1 still drops
    // its digit.
    ComplexToStrDecimals(TComplex{1, 1, false}, 2, s, Unit);
    EXPECT_EQ(s, u"1+j");
    ComplexToStrDecimals(TComplex{1.23456L, 0, false}, 2, s, Unit);
    EXPECT_EQ(s, u"1.23");
    // With 0 decimals, 1.5 rounds to 2 and 2.25 to 2, giving "2-j2".
    ComplexToStrDecimals(TComplex{1.5L, -2.25L, false}, 0, s, Unit);
    EXPECT_EQ(s, u"2-j2");
}

TEST_F(ComplexNumbers, Arithmetic)
{
    // Worked: (1+2j)(3-4j) = 3-4j+6j+8 = 11+2j. (1+2j)/(3-4j) = (1+2j)(3+4j)/25 = (-5+10j)/25 =
    // -0.2+0.4j. |3-4j| = 5 comes back as a real part.
    const TComplex a{1, 2, false}, b{3, -4, false};
    TComplex c;
    ComplexAdd(a, b, c);
    EXPECT_EQ(c.Re, 4);
    EXPECT_EQ(c.Im, -2);
    ComplexSub(a, b, c);
    EXPECT_EQ(c.Re, -2);
    EXPECT_EQ(c.Im, 6);
    ComplexMul(a, b, c);
    EXPECT_EQ(c.Re, 11);
    EXPECT_EQ(c.Im, 2);
    ComplexDiv(a, b, c);
    EXPECT_NEAR(double(c.Re), -0.2, 1e-18);
    EXPECT_NEAR(double(c.Im), 0.4, 1e-18);
    ComplexAbs(b, c);
    EXPECT_EQ(c.Re, 5);
    EXPECT_EQ(c.Im, 0);

    // j² = -1. 0⁰ is taken as 1 and keeps the base's ExpForm. (1+j)⁸ = (2j)⁴ = 16.
    ComplexIntPower(TComplex{0, 1, false}, 2, c);
    EXPECT_EQ(c.Re, -1);
    EXPECT_EQ(c.Im, 0);
    ComplexIntPower(TComplex{0, 0, true}, 0, c);
    EXPECT_EQ(c.Re, 1);
    EXPECT_EQ(c.Im, 0);
    EXPECT_TRUE(c.ExpForm);
    ComplexIntPower(TComplex{1, 1, false}, 8, c);
    EXPECT_EQ(c.Re, 16);
    EXPECT_EQ(c.Im, 0);
}

TEST_F(ComplexNumbers, ExponentialFormSurvivesOnlyWhenBothOperandsHaveIt)
{
    // As tested: a sum of exponential and algebraic operands is algebraic, a product of two
    // exponentials stays exponential, and the absolute value is algebraic even for an exponential
    // operand.
    const TComplex e{1, 1, true}, alg{1, 1, false};
    TComplex c;
    ComplexAdd(e, alg, c);
    EXPECT_FALSE(c.ExpForm);
    ComplexMul(e, e, c);
    EXPECT_TRUE(c.ExpForm);
    ComplexDiv(alg, e, c);
    EXPECT_FALSE(c.ExpForm);
    ComplexAbs(e, c);
    EXPECT_FALSE(c.ExpForm);
}

TEST_F(ComplexNumbers, ArithmeticFaultsRaise)
{
    TComplex c;
    // Division by zero, 0/0 included, must raise EInvalidOp instead of producing an infinity or
    // NaN.
    EXPECT_THROW(ComplexDiv(TComplex{1, 1, false}, TComplex{0, 0, false}, c), EInvalidOp);
    EXPECT_THROW(ComplexDiv(TComplex{0, 0, false}, TComplex{0, 0, false}, c), EInvalidOp);
    // Squaring 1e3000 gives 1e6000, the same size as 10^6000. Both must raise EOverflow.
    const TComplex big{1e3000L, 0, false};
    EXPECT_THROW(ComplexMul(big, big, c), EOverflow);
    EXPECT_THROW(ComplexIntPower(TComplex{10, 0, false}, 6000, c), EOverflow);
}

// The token written at once for whole parts against ComplexToStr's general
// formatting, and against what StrToComplex reads back; and the reading of
// a token of digits against StrToComplex. Random values of every size up to
// the limit and beyond it, both unit placings and separators.
TEST_F(ComplexNumbers, WholeTokensMatchTheGeneralWriterAndReader)
{
    // A fixed seed and a linear congruential step make every run draw the same values. The shift
    // drops the low bits, which repeat with short periods in such a generator.
    quint64 seed = 99;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 11;
    };
    // Draws edge-case shapes: zero, ±1, negative zero, integers up to 15 digits, values from
    // 1e15-2 to 1e15+1 around the limit, non-whole halves, and small integers.
    auto part = [&]() -> long double {
        switch (next() % 8) {
        case 0:
            return 0;
        case 1:
            return next() % 2 ? 1 : -1;
        case 2:
            return -0.0L;
        case 3:
            return (long double)(next() % 1000000000000000ull) * (next() % 2 ? 1 : -1);
        case 4:
            return 1e15L - (long double)(next() % 3) + (next() % 2 ? 0 : 1);
        case 5:
            return (long double)(next() % 100000) + 0.5L;
        default:
            return (long double)(next() % 1000) * (next() % 2 ? 1 : -1);
        }
    };
    int written = 0;
    for (int k = 0; k < 40000; ++k) {
        // The second half uses the unit-after placing. One draw in three uses "," as the
        // separator, and one in ten is flagged exponential.
        if (k == 20000)
            UseUnitAfter();
        DecimalSeparator = k % 3 == 0 ? u',' : u'.';
        const TComplex z{part(), part(), next() % 10 == 0};
        QVarLengthArray<char16_t, 64> text;
        // Values the fast writer declines are skipped. The count check below requires it to handle
        // at least a quarter of the 40000 draws.
        if (!WriteWholeComplexToken(z, text, Unit))
            continue;
        ++written;
        const QString token(reinterpret_cast<const QChar *>(text.constData()), text.size());
        QString general;
        ComplexToStr(z, general, Unit, System);
        ASSERT_EQ(token, general) << double(z.Re) << " " << double(z.Im);
        const TComplex back = Read(token);
        // Comparing signbit catches negative zero, which == alone would treat as equal to 0.
        EXPECT_TRUE(back.Re == z.Re && std::signbit(back.Re) == std::signbit(z.Re) && back.Im == z.Im
                    && std::signbit(back.Im) == std::signbit(z.Im) && !back.ExpForm)
            << token.toStdString();
    }
    EXPECT_GT(written, 10000);

    for (int k = 0; k < 20000; ++k) {
        QString digits;
        // Lengths run from 1 to 18. Beyond 15 digits WholeTokenValue must refuse; up to 15 it must
        // agree exactly with StrToComplex.
        const int length = 1 + int(next() % 18);
        for (int d = 0; d < length; ++d)
            digits += QChar(u'0' + int(next() % 10));
        const QString token = u'[' + digits + u']';
        const std::optional<long double> quick = WholeTokenValue(token);
        if (length > 15) {
            EXPECT_FALSE(quick.has_value()) << token.toStdString();
            continue;
        }
        ASSERT_TRUE(quick.has_value()) << token.toStdString();
        const TComplex read = Read(token);
        EXPECT_TRUE(*quick == read.Re && read.Im == 0 && !read.ExpForm) << token.toStdString();
    }
    // Anything but bare digits directly inside brackets must be refused: empty brackets, a missing
    // bracket, a sign, separator, exponent, unit or blank.
    for (const char16_t *other : {u"[]", u"2", u"[2", u"[-2]", u"[2.5]", u"[2e3]", u"[j2]", u"[+2]", u"[ 2]"})
        EXPECT_FALSE(WholeTokenValue(QStringView(other)).has_value()) << QString::fromUtf16(other).toStdString();
}
