/*
 * Converts complex numbers between the bracketed token text of expressions and the TComplex
 * record, writes them for display and does their arithmetic. StrToComplex reads either the
 * algebraic form (3+4j) or the exponential form (a modulus, then "e^" and an angle in degrees) and
 * records which one in ExpForm. ComplexLayout writes either form back through a formatter that the
 * caller passes in; ComplexToStr uses it for tokens and ComplexToStrDecimals for display.
 * WriteWholeComplexToken and WholeTokenValue handle whole-number tokens without float formatting.
 * The binary operations keep ExpForm only when both operands have it.
 */
#include "core/KomplexneCisla.h"

#include "core/PrevodySustav.h"
#include "platform/FloatMath.h"

#include <cmath>

namespace {

constexpr Extended Pi80 = 3.141592653589793238462643383279502884L;
constexpr Extended DegreesPerRadian = 180.0L / Pi80;

// The number pattern of expression tokens: at most 16 decimals, no grouping.
const QString TokenPattern = QStringLiteral("0.################");

// Removes only the first occurrence, so one call strips exactly one bracket of a token.
void DeleteFirst(QString &s, QChar c)
{
    const qsizetype p = s.indexOf(c);
    if (p >= 0)
        s.remove(p, 1);
}

// Angle of Z in degrees, in (-180, 180]; R is its modulus.
Extended AngleInDegrees(const TComplex &z, Extended r)
{
    // Rounding of the modulus may put the ratio a hair outside [-1, 1].
    auto ratio = [r](Extended part) {
        Extended q = FDiv(part, r);
        return q > 1 ? Extended(1) : (q < -1 ? Extended(-1) : q);
    };
    // Picks the quadrant by signs. For -1-1j: r is about 1.414, acos(-0.707) is 135, and the
    // lower-half branch gives -135. The negative real axis takes the acos branch and gives 180.
    // The positive real axis and zero fall through to 0.
    if (z.Re > 0 && z.Im > 0)
        return FMul(std::asin(ratio(z.Im)), DegreesPerRadian);
    if (z.Re < 0 && z.Im >= 0)
        return FMul(std::acos(ratio(z.Re)), DegreesPerRadian);
    if (z.Im < 0 && z.Re != 0)
        return -FMul(std::acos(ratio(z.Re)), DegreesPerRadian);
    if (z.Re == 0 && z.Im > 0)
        return 90;
    if (z.Re == 0 && z.Im < 0)
        return -90;
    return 0;
}

} // namespace

QString ImaginaryUnitPrefix(const TImaginaryUnit &Unit)
{
    // With First the unit precedes the coefficient (j5); otherwise it follows it (5j).
    return Unit.First ? QString(Unit.Char) : QString();
}

QString ImaginaryUnitSuffix(const TImaginaryUnit &Unit)
{
    return Unit.First ? QString() : QString(Unit.Char);
}

void StrToComplex(const QString &S, TComplex &Z, QChar Unit)
{
    QString t = S;
    t.remove(u' ');
    DeleteFirst(t, u'[');
    DeleteFirst(t, u']');

    TComplex z;
    // The modulus is the text before "e^" and the angle the text after it; an empty modulus counts
    // as 1.
    const qsizetype e = t.indexOf(u"e^");
    if (e >= 0) {
        QString angle = t.mid(e + 2);
        const QString modulus = t.left(e);
        DeleteFirst(angle, Unit);
        // A bare unit angle, as in "e^j", means 1 degree, and "e^-j" means -1.
        if (angle.isEmpty() || angle == u"+")
            angle = QStringLiteral("1");
        else if (angle == u"-")
            angle = QStringLiteral("-1");
        const Extended r = modulus.isEmpty() ? Extended(1) : StrToFloat(modulus);
        const Extended phi = FDiv(FMul(StrToFloat(angle), Pi80), 180);
        z.Re = FMul(FCos(phi), r);
        z.Im = FMul(FSin(phi), r);
        z.ExpForm = true;
    } else {
        if (t.contains(Unit)) {
            // The added leading sign makes the backward search always stop at a sign. For "3+4j"
            // the text becomes "+3+4j", the search stops at index 3, the imaginary text is "+4"
            // and the real text is "+3". For "4j" the search ends at 0 and the real part is empty.
            if (!t.startsWith(u'+') && !t.startsWith(u'-'))
                t.prepend(u'+');
            // The imaginary part: from the last sign on.
            qsizetype sign = t.size() - 1;
            while (sign > 0 && t.at(sign) != u'+' && t.at(sign) != u'-')
                --sign;
            QString imag = t.mid(sign);
            t.truncate(sign);
            DeleteFirst(imag, Unit);
            if (imag == u"+")
                imag = QStringLiteral("1");
            else if (imag == u"-")
                imag = QStringLiteral("-1");
            z.Im = StrToFloat(imag);
        }
        // An empty real part, as in "4j", reads as 0.
        z.Re = t.isEmpty() ? Extended(0) : StrToFloat(t);
        z.ExpForm = false;
    }
    Z = z;
}

QString ComplexLayout(const TComplex &Z, const std::function<QString(Extended)> &Format, const TImaginaryUnit &Unit)
{
    QString s;
    if (!Z.ExpForm) {
        s = Format(Z.Re);
        if (Z.Im != 0) {
            s += Z.Im < 0 ? u'-' : u'+';
            s += ImaginaryUnitPrefix(Unit);
            const Extended magnitude = std::fabs(Z.Im);
            // A coefficient of 1 is left out, so 3-1j is written "3-j".
            if (magnitude != 1)
                s += Format(magnitude);
            s += ImaginaryUnitSuffix(Unit);
        }
        return s;
    }
    const Extended r = FSqrt(FAdd(FMul(Z.Re, Z.Re), FMul(Z.Im, Z.Im)));
    const Extended phi = AngleInDegrees(Z, r);
    s = Format(r);
    // An angle of 0 writes the modulus alone, with no "e^" part.
    if (phi != 0) {
        s += phi < 0 ? QStringLiteral("e^-") : QStringLiteral("e^");
        s += ImaginaryUnitPrefix(Unit);
        s += Format(std::fabs(phi));
        s += ImaginaryUnitSuffix(Unit);
    }
    return s;
}

void ComplexToStr(const TComplex &Z, QString &S, const TImaginaryUnit &Unit, TNumeralSystem System)
{
    // Outside decimal a whole part keeps every digit the display shows.
    S = u'['
        + ComplexLayout(
            Z,
            [System](Extended x) {
                return KeepsWholeDigits(x, System) ? IntToStr(qint64(x)) : FormatFloat(TokenPattern, x);
            },
            Unit)
        + u']';
}

namespace {

// Below this a whole number is written by the token pattern as its plain
// digits, and read back exactly.
constexpr Extended WholeTokenLimit = 1e15L;

bool IsPlainWhole(Extended x)
{
    // Below 1e15 the conversion to qint64 is exact. Negative zero is excluded, so it goes through
    // the general formatter.
    return std::fabs(x) < WholeTokenLimit && x == std::trunc(x) && !(x == 0 && std::signbit(x));
}

void AppendDigits(QVarLengthArray<char16_t, 64> &text, qint64 v)
{
    char16_t digits[20];
    qsizetype n = 0;
    // Negating in unsigned arithmetic avoids overflow for the most negative qint64.
    quint64 m = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    // Digits are collected least significant first and appended in reverse; the do-while writes
    // "0" for zero.
    do {
        digits[n++] = char16_t(u'0' + int(m % 10));
        m /= 10;
    } while (m != 0);
    if (v < 0)
        text.append(u'-');
    while (n > 0)
        text.append(digits[--n]);
}

} // namespace

bool WriteWholeComplexToken(const TComplex &Z, QVarLengthArray<char16_t, 64> &Text, const TImaginaryUnit &Unit)
{
    // On false, Text is left untouched and the caller must use the general formatting.
    if (Z.ExpForm || !IsPlainWhole(Z.Re) || !IsPlainWhole(Z.Im))
        return false;
    Text.clear();
    Text.append(u'[');
    AppendDigits(Text, qint64(Z.Re));
    if (Z.Im != 0) {
        Text.append(Z.Im < 0 ? u'-' : u'+');
        if (Unit.First)
            Text.append(Unit.Char.unicode());
        const qint64 magnitude = qint64(std::fabs(Z.Im));
        if (magnitude != 1)
            AppendDigits(Text, magnitude);
        if (!Unit.First)
            Text.append(Unit.Char.unicode());
    }
    Text.append(u']');
    return true;
}

std::optional<Extended> WholeTokenValue(QStringView S)
{
    const qsizetype n = S.size();
    // Accepts only "[" followed by 1 to 15 decimal digits and "]", so the value stays below 1e15.
    // "[42]" gives 42, while "[-4]" and "[4j]" give nullopt.
    if (n < 3 || n > 17 || S.front() != u'[' || S.back() != u']')
        return std::nullopt;
    qint64 v = 0;
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const char16_t c = S.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return Extended(v);
}

void ComplexToStrDecimals(const TComplex &Z, quint8 Decimals, QString &S, const TImaginaryUnit &Unit)
{
    // For example, Decimals 3 gives "0.###", which writes at most three decimals.
    const QString pattern = Decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(Decimals, u'#');
    S = ComplexLayout(
        Z, [&pattern](Extended x) { return FormatFloat(pattern, x); }, Unit);
}

namespace {

// Both parts through Op; the exponential form only when both had it.
TComplex PartWise(const TComplex &a, const TComplex &b, Extended (*op)(Extended, Extended))
{
    TComplex r;
    r.Re = op(a.Re, b.Re);
    r.Im = op(a.Im, b.Im);
    r.ExpForm = a.ExpForm && b.ExpForm;
    return r;
}

} // namespace

void ComplexAdd(const TComplex &A, const TComplex &B, TComplex &C)
{
    C = PartWise(A, B, FAdd);
}

void ComplexSub(const TComplex &A, const TComplex &B, TComplex &C)
{
    C = PartWise(A, B, FSub);
}

void ComplexMul(const TComplex &A, const TComplex &B, TComplex &C)
{
    TComplex r;
    r.Re = FSub(FMul(A.Re, B.Re), FMul(A.Im, B.Im));
    r.Im = FAdd(FMul(A.Re, B.Im), FMul(A.Im, B.Re));
    r.ExpForm = A.ExpForm && B.ExpForm;
    C = r;
}

void ComplexDiv(const TComplex &A, const TComplex &B, TComplex &C)
{
    // No test of the divisor: 0 + 0j makes both quotients 0/0, an invalid
    // operation that the analyzer reports as a division by zero.
    TComplex r;
    // D is |B| squared, and the numerators are A times the conjugate of B. For (1+2j)/(3+4j):
    // d=25, Re=11/25, Im=2/25.
    const Extended d = FAdd(FMul(B.Im, B.Im), FMul(B.Re, B.Re));
    r.Re = FDiv(FAdd(FMul(A.Re, B.Re), FMul(A.Im, B.Im)), d);
    r.Im = FDiv(FSub(FMul(A.Im, B.Re), FMul(A.Re, B.Im)), d);
    r.ExpForm = A.ExpForm && B.ExpForm;
    C = r;
}

void ComplexIntPower(const TComplex &Z, quint16 N, TComplex &C)
{
    TComplex r;
    // N of 0 gives 1 whatever Z is, so 0^0 is 1 as well.
    if (N == 0) {
        r.Re = 1;
        r.Im = 0;
    } else {
        r = Z;
        // Uses N-1 successive multiplications. Passing r as both operand and result works because
        // ComplexMul computes into a local before assigning.
        for (quint32 i = 1; i < N; ++i)
            ComplexMul(r, Z, r);
    }
    // The result's form follows Z alone, unlike the binary operations.
    r.ExpForm = Z.ExpForm;
    C = r;
}

void ComplexAbs(const TComplex &Z, TComplex &C)
{
    TComplex r;
    // The modulus is stored as a real number, so ExpForm is cleared.
    r.Re = FSqrt(FAdd(FMul(Z.Im, Z.Im), FMul(Z.Re, Z.Re)));
    r.Im = 0;
    r.ExpForm = false;
    C = r;
}
