#include "core/PrevodySustav.h"

#include "core/uCommon.h"
#include "platform/FloatMath.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace ExpressionChars;

namespace {

// A number in another base keeps at most this many characters per part.
constexpr int MaxPartLength = 255;

// The largest magnitude of a whole number in another base, and 2^63 as a
// long double (the first magnitude beyond it, exactly held).
constexpr quint64 Int64Max = quint64(std::numeric_limits<qint64>::max());
constexpr Extended TwoTo63 = 9223372036854775808.0L;

// The fixed pattern of a decimal text: at most 16 fractional digits.
const QString FractionPattern = QStringLiteral("0.################");

void DeleteBlanks(QString &s)
{
    s.remove(QChar(u' '));
}

bool IsRadixDigit(quint8 radix, QChar c)
{
    int v;
    if (c >= u'0' && c <= u'9')
        v = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c.unicode() - u'A' + 10;
    else
        return false;
    return v < radix;
}

QChar UpperAscii(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

// Splits a number text at its first decimal separator; further separators
// are dropped from the fractional part.
void SplitAtSeparator(const QString &s, QString &intPart, QString &fracPart)
{
    const qsizetype p = s.indexOf(DecimalSeparator);
    if (p < 0) {
        intPart = s;
        fracPart.clear();
        return;
    }
    intPart = s.left(p);
    fracPart = s.mid(p + 1);
    fracPart.remove(DecimalSeparator);
}

void CheckPartLength(const QString &part)
{
    if (part.size() > MaxPartLength)
        throw ERangeError();
}

bool HasExponent(const QString &s)
{
    return s.contains(u'e') || s.contains(u'E');
}

bool IsHexLetter(QChar c)
{
    return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Digits 0..9 (also those a base lacks) and the letters of base 16.
bool HasDigit(QStringView s)
{
    for (QChar c : s)
        if (IsAsciiDigit(c) || IsHexLetter(c))
            return true;
    return false;
}

// The decimal digits of a whole part, as a magnitude of at most Limit;
// Number names the whole text in the error.
quint64 WholeMagnitude(const QString &digits, quint64 limit, const QString &number)
{
    if (digits.isEmpty())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
    quint64 m = 0;
    for (QChar c : digits) {
        if (!IsAsciiDigit(c))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
        const quint64 d = c.unicode() - u'0';
        if (m > (limit - d) / 10)
            throw EBaseRangeError(number);
        m = m * 10 + d;
    }
    return m;
}

// The fraction digits of F (0 <= F < 1) in the pattern, from its separator
// on ("" when none are left); Carry is set where F rounds to 1.
QString FractionDigits(const QString &pattern, Extended f, bool &carry)
{
    const QString t = FormatFloat(pattern, f);
    const qsizetype sep = t.indexOf(DecimalSeparator);
    carry = sep < 0 && t == u"1";
    return sep < 0 ? QString() : t.mid(sep);
}

// Group size of the display text per base.
int GroupSize(quint8 radix)
{
    switch (radix) {
    case 2:
        return 4;
    case 16:
        return 2;
    default:
        return 3;
    }
}

QString GroupDigits(const QString &t, quint8 radix)
{
    const qsizetype size = GroupSize(radix);
    const qsizetype sep = t.indexOf(DecimalSeparator);
    const qsizetype intEnd = sep < 0 ? t.size() : sep;
    const qsizetype intStart = intEnd > 0 && t.at(0) == u'-' ? 1 : 0;
    const qsizetype whole = intEnd - intStart;
    const qsizetype fraction = sep < 0 ? 0 : t.size() - sep - 1;
    // Written into a text of its final length: one blank between groups.
    const qsizetype length = intStart + whole + (whole > 0 ? (whole - 1) / size : 0)
                             + (sep < 0 ? 0 : 1 + fraction + (fraction > 0 ? (fraction - 1) / size : 0));
    QString out(length, Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(t.constData());
    char16_t *w = reinterpret_cast<char16_t *>(out.data());
    if (intStart > 0)
        *w++ = u'-';
    for (qsizetype i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % size == 0)
            *w++ = u' ';
        *w++ = in[intStart + i];
    }
    if (sep >= 0) {
        *w++ = DecimalSeparator.unicode();
        for (qsizetype i = 0; i < fraction; ++i) {
            if (i > 0 && i % size == 0)
                *w++ = u' ';
            *w++ = in[sep + 1 + i];
        }
    }
    return out;
}

} // namespace

int DigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return 0;
}

QChar DigitChar(quint8 d)
{
    if (d <= 9)
        return QChar(u'0' + d);
    if (d <= 15)
        return QChar(u'A' + d - 10);
    return QChar(u'#');
}

void ReplaceAt(QString &s, qsizetype pos, qsizetype count, const QString &text)
{
    // Positions of an expression of at most 65535 characters.
    RangeCheck(pos, 0, 65534);
    RangeToUInt16(count);
    s.replace(pos, count, text);
}

QString BaseToDecimal(quint8 radix, const QString &s)
{
    QString intPart, fracPart;
    SplitAtSeparator(s, intPart, fracPart);
    CheckPartLength(intPart);
    CheckPartLength(fracPart);
    // The whole part as a 64-bit number: a long double would hold it, but
    // its decimal text (18 significant digits) would not.
    quint64 whole = 0;
    for (QChar c : intPart) {
        const quint64 d = quint64(DigitValue(UpperAscii(c)));
        if (whole > (Int64Max - d) / radix)
            throw EBaseRangeError(s);
        whole = whole * radix + d;
    }
    const Extended base = radix;
    Extended fraction = 0;
    for (int i = 0; i < fracPart.size(); ++i)
        fraction += DigitValue(UpperAscii(fracPart.at(i))) * std::pow(base, -Extended(i + 1));
    bool carry = false;
    const QString fractionText = fraction == 0 ? QString() : FractionDigits(FractionPattern, fraction, carry);
    if (carry && whole++ == Int64Max)
        throw EBaseRangeError(s);
    return IntToStr(qint64(whole)) + fractionText;
}

QString DecimalToBase(quint8 radix, const QString &s, quint8 maxFracDigits)
{
    if (radix < 2 || radix > 16)
        throw ERangeError();
    QString t = s;
    if (HasExponent(t)) {
        const Extended v = StrToFloat(t);
        t = FormatFloat(FractionPattern, v);
        if (HasExponent(t)) {
            // Too large for the fixed pattern: the whole part must still fit
            // the 64-bit integer it is converted through.
            if (!(std::fabs(v) < TwoTo63))
                throw EBaseRangeError(s);
            const qint64 whole = Trunc(v);
            const QString frac = FormatFloat(FractionPattern, std::fabs(v - whole));
            const qsizetype sep = frac.indexOf(DecimalSeparator);
            t = IntToStr(whole);
            if (v < 0 && whole == 0)
                t.prepend(u'-');
            if (sep >= 0)
                t += frac.mid(sep);
        }
    }
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    QString intPart, fracPart;
    SplitAtSeparator(t, intPart, fracPart);
    CheckPartLength(intPart);
    CheckPartLength(fracPart);

    // A negative whole part may reach -2^63.
    quint64 whole = WholeMagnitude(intPart, negative ? Int64Max + 1 : Int64Max, s);
    QString result;
    do {
        result.prepend(DigitChar(quint8(whole % radix)));
        whole /= radix;
    } while (whole != 0);

    if (!fracPart.isEmpty()) {
        Extended f = StrToFloat(QStringLiteral("0") + DecimalSeparator + fracPart);
        if (!(f >= 0 && f < 1))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
        if (f != 0) {
            result += DecimalSeparator;
            for (int k = 0; k < maxFracDigits && f != 0; ++k) {
                f *= radix;
                const Extended digit = std::trunc(f);
                result += DigitChar(quint8(digit));
                f -= digit;
            }
        }
    }
    if (negative)
        result.prepend(u'-');
    return result;
}

bool IsNumberInBase(quint8 radix, QChar extra, const QString &s)
{
    if (s.isEmpty())
        return false;
    int extras = 0;
    for (QChar c : s) {
        if (IsRadixDigit(radix, c) || c == DecimalSeparator)
            continue;
        if (extra != QChar(0) && c == extra) {
            ++extras;
            continue;
        }
        return false;
    }
    return extras <= 1;
}

namespace {

// Every Open + word + Close, the word in any letter case, becomes
// NewOpen + the word as written + NewClose.
void ReplaceWordMarks(QString &s, QChar open, QChar close, QChar newOpen, QChar newClose)
{
    for (QStringView word : OperatorWords) {
        const QString marked = open + word.toString() + close;
        for (qsizetype p = s.indexOf(marked, 0, Qt::CaseInsensitive); p >= 0;
             p = s.indexOf(marked, p, Qt::CaseInsensitive)) {
            s[p] = newOpen;
            s[p + marked.size() - 1] = newClose;
        }
    }
}

} // namespace

void BracketOperatorWords(QString &s)
{
    ReplaceWordMarks(s, u' ', u' ', u'[', u']');
}

void UnbracketOperatorWords(QString &s)
{
    ReplaceWordMarks(s, u'[', u']', u' ', u' ');
}

namespace {

// ------------------------------------------------ reading a text in a base

enum class TElementKind {
    Number,
    Name,
    Other
};

struct TElement
{
    TElementKind Kind;
    qsizetype Start; // in the text read
    qsizetype End;   // one past its last character
};

// How an expression (without blanks, its operator words in brackets) reads
// in one numeral system: which runs are numbers and which are names.
//
// A number may hold every decimal digit, a digit the base lacks being a
// fault of the number rather than the start of a name, and in base 16 the
// letters "a" to "f"; the decimal separator and Extra too, and in decimal
// the exponent the evaluators read ("2.5e-3"). A run of letters and digits
// that begins with a letter is a name, unless all of it is digits of base 16
// or Extra ("ff", "e1", "j101"): a function or an operator word never holds
// a number, and "abs" stays "abs" where "a" and "b" are digits. A function
// name followed by digits alone is that function and its argument, as the
// evaluators read it ("sin30", "sinff" in base 16). Inside a number, the
// letters that stand right before a letter the base lacks begin a name:
// "2abs(3)" is 2 times abs(3), and "2ax" 2 times ax, in base 16.
class TBaseReading
{
public:
    TBaseReading(quint8 radix, QChar extra, TNumberSet numberSet)
        : m_radix(radix), m_extra(extra), m_numberSet(numberSet)
    {}

    std::vector<TElement> Elements(QStringView w) const
    {
        std::vector<TElement> out;
        const qsizetype n = w.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = w.at(i);
            TElement e{TElementKind::Other, i, i + 1};
            if (c == u'$') {
                // A user constant: its name as the constant check reads it.
                e.Kind = TElementKind::Name;
                while (e.End < n && !IsConstantNameEnd(w.at(e.End)) && w.at(e.End) != u'[' && w.at(e.End) != u']')
                    ++e.End;
            } else if (c == u'[') {
                // An operator word kept apart from its neighbours.
                const qsizetype close = w.indexOf(u']', i + 1);
                e.End = close < 0 ? n : close + 1;
            } else if (IsAsciiLetter(c)) {
                qsizetype runEnd = i;
                while (runEnd < n && (IsAsciiLetter(w.at(runEnd)) || IsAsciiDigit(w.at(runEnd))))
                    ++runEnd;
                const QStringView run = w.mid(i, runEnd - i);
                if (AllNumberCharacters(run)) {
                    e.Kind = TElementKind::Number;
                    e.End = NumberEnd(w, i);
                } else {
                    e.Kind = TElementKind::Name;
                    const qsizetype function = FunctionWithArgument(run);
                    e.End = function > 0 ? i + function : runEnd;
                }
            } else if (IsNumberCharacter(c)) {
                e.Kind = TElementKind::Number;
                e.End = NumberEnd(w, i);
            }
            out.push_back(e);
            i = e.End;
        }
        return out;
    }

    // The position in Number (an element of that kind) of its first digit
    // that the base lacks, -1 for none.
    qsizetype ForeignDigit(QStringView number) const
    {
        for (qsizetype k = 0; k < number.size(); ++k) {
            const QChar c = number.at(k);
            if ((IsAsciiDigit(c) || IsHexLetter(c)) && !IsRadixDigit(m_radix, c)
                && !(m_radix != 16 && (c == u'e' || c == u'E')))
                return k;
        }
        return -1;
    }

    // Number directly followed by Name reads as that number and that name.
    bool ReadsApart(const QString &number, QStringView name) const
    {
        const QString both = number + name.toString();
        const std::vector<TElement> e = Elements(both);
        return e.size() == 2 && e[0].Kind == TElementKind::Number && e[0].End == number.size()
               && e[1].Kind == TElementKind::Name && e[1].End == both.size();
    }

private:
    bool IsNumberCharacter(QChar c) const
    {
        return IsAsciiDigit(c) || c == DecimalSeparator || (m_extra != QChar(0) && c == m_extra)
               || (m_radix == 16 && IsHexLetter(c));
    }

    bool AllNumberCharacters(QStringView run) const
    {
        for (QChar c : run)
            if (!IsNumberCharacter(c))
                return false;
        return true;
    }

    qsizetype NumberEnd(QStringView w, qsizetype i) const
    {
        const qsizetype n = w.size();
        const auto isE = [](QChar c) { return c == u'e' || c == u'E'; };
        qsizetype e = i;
        if (m_radix == 10) {
            // As the evaluators bracket a literal: an "e" and a sign right
            // after it belong to the number.
            while (e < n) {
                const QChar c = w.at(e);
                const bool sign = (c == u'+' || c == u'-') && e > i && isE(w.at(e - 1));
                if (!IsNumberCharacter(c) && !isE(c) && !sign)
                    break;
                ++e;
            }
            return e;
        }
        while (e < n && IsNumberCharacter(w.at(e)))
            ++e;
        if (m_radix != 16 && e < n && isE(w.at(e))) {
            // Where "e" is no digit, an "e" with digits after it (a sign
            // between) is the exponent mark the evaluators read.
            qsizetype d = e + 1;
            if (d < n && (w.at(d) == u'+' || w.at(d) == u'-'))
                ++d;
            if (d < n && IsAsciiDigit(w.at(d))) {
                e = d;
                while (e < n && IsNumberCharacter(w.at(e)))
                    ++e;
                return e;
            }
        }
        if (e < n && IsAsciiLetter(w.at(e))) {
            while (e > i + 1 && IsAsciiLetter(w.at(e - 1)))
                --e;
        }
        return e;
    }

    // The length of the longest function name (or, in real mode, operator
    // word) that Run begins with when nothing but digits follow it; 0 for
    // none.
    qsizetype FunctionWithArgument(QStringView run) const
    {
        qsizetype best = 0;
        const auto take = [&](QStringView name) {
            if (name.size() > best && name.size() < run.size()
                && run.left(name.size()).compare(name, Qt::CaseInsensitive) == 0
                && AllNumberCharacters(run.mid(name.size())))
                best = name.size();
        };
        const TStringList &names = FunctionNames();
        for (int k = 0; k < names.Count(); ++k)
            take(names.Strings(k));
        // The evaluators take "5or3" as an operator between two numbers
        // where the set is real; elsewhere "or3" is a name.
        if (m_numberSet == NumberSet::Real)
            for (QStringView word : OperatorWords)
                take(word);
        return best;
    }

    quint8 m_radix;
    QChar m_extra;
    TNumberSet m_numberSet;
};

bool IsOperatorWord(QStringView name)
{
    for (QStringView word : OperatorWords)
        if (name.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Both readings see the same names and numbers in the same order (what
// stands between them is copied as it is, with a "*" now and then).
bool SameReading(const std::vector<TElement> &a, QStringView textA, const std::vector<TElement> &b, QStringView textB)
{
    const auto next = [](const std::vector<TElement> &e, size_t k) {
        while (k < e.size() && e[k].Kind == TElementKind::Other)
            ++k;
        return k;
    };
    size_t i = next(a, 0), j = next(b, 0);
    for (; i < a.size() && j < b.size(); i = next(a, i + 1), j = next(b, j + 1)) {
        if (a[i].Kind != b[j].Kind)
            return false;
        if (a[i].Kind == TElementKind::Name
            && textA.mid(a[i].Start, a[i].End - a[i].Start) != textB.mid(b[j].Start, b[j].End - b[j].Start))
            return false;
    }
    return i == a.size() && j == b.size();
}

// A number element of the expression written in the new base; a text with
// no digit (a lone imaginary unit or separator) or with Extra twice is no
// number to convert and stays.
QString ConvertNumber(quint8 fromRadix, quint8 toRadix, QChar extra, QStringView number)
{
    QString digits = number.toString();
    const bool hasExtra = extra != QChar(0) && digits.contains(extra);
    if (hasExtra) {
        if (digits.count(extra) > 1)
            return digits;
        digits.remove(extra);
    }
    if (!HasDigit(digits))
        return number.toString();
    // A decimal number in exponent form is converted by its value; bases 2
    // and 8 have no exponent form to read.
    const bool exponent = fromRadix != 16 && HasExponent(digits);
    if (exponent && fromRadix != 10)
        throw EConvertError(digits);
    const QString converted =
        exponent ? DecimalToBase(toRadix, digits, 16) : DecimalToBase(toRadix, BaseToDecimal(fromRadix, digits), 16);
    // Written as typed, without a "0" before a leading separator: after a
    // name it would join the name ("x.5" must not become "x0.5").
    QString written = converted;
    if (digits.startsWith(DecimalSeparator)) {
        if (written.startsWith(u'0') && written.size() > 1)
            written.remove(0, 1);
        else if (written == u"0")
            written.prepend(DecimalSeparator);
    }
    if (!hasExtra)
        return written;
    return number.startsWith(extra) ? extra + written : written + extra;
}

// The scan of a result text: number runs are rewritten in place with the
// display grouping of the new base, names are passed over whole, and so is
// the character that ends a run.
void ConvertResultRuns(quint8 fromRadix, quint8 toRadix, QChar extra, QString &s, quint8 decimals)
{
    const QString w = s;
    const auto inDigitSet = [&](QChar c) {
        return IsRadixDigit(fromRadix, c) || c == DecimalSeparator || (extra != QChar(0) && c == extra);
    };
    const auto inNameSet = [&](QChar c) { return (IsAsciiLetter(c) || IsAsciiDigit(c)) && !inDigitSet(c); };

    qint64 offset = 0;
    qsizetype i = 0;
    const qsizetype n = w.size();
    while (i < n) {
        qsizetype start = i;
        const QChar c = w.at(i);
        qsizetype runEnd = i; // one past the run
        if (inDigitSet(c)) {
            while (runEnd < n && inDigitSet(w.at(runEnd)))
                ++runEnd;
        } else if (inNameSet(c)) {
            while (runEnd < n && (inNameSet(w.at(runEnd)) || inDigitSet(w.at(runEnd))))
                ++runEnd;
        } else {
            ++i;
            continue;
        }
        const QString run = w.mid(start, runEnd - start);
        i = runEnd + 1;

        if (!IsNumberInBase(fromRadix, extra, run))
            continue;
        QString num = run;
        if (extra != QChar(0)) {
            if (run.startsWith(extra))
                ++start;
            num.remove(extra);
        }
        // A lone imaginary unit or separator holds no digit to convert.
        if (!HasDigit(num))
            continue;
        const QString out = FormatNumber(decimals, toRadix, false, StrToFloat(BaseToDecimal(fromRadix, num)));
        ReplaceAt(s, start + offset, num.size(), out);
        offset += out.size() - num.size();
    }
}

void ClearError(TCalculationError &err)
{
    err.ErrorCode = ErrorCode::None;
    err.ErrorStart = 0;
    err.ErrorEnd = 0;
}

void SetConversionFailure(TCalculationError &err)
{
    err.ErrorCode = ErrorCode::NotConverted;
    err.ErrorStart = 0;
    err.ErrorEnd = 0;
}

// The display digits of a value outside decimal whose whole part the fixed
// pattern would cut: a whole number, or one from 1E18 on, where that
// pattern gives way to the 15 digits of the exponent form.
QString WholeDigitsText(const QString &pattern, Extended x)
{
    if (!(x >= -TwoTo63 && x < TwoTo63))
        throw EBaseRangeError(FloatToStr(x));
    qint64 whole = Trunc(x);
    QString fraction;
    if (x != whole) {
        bool carry = false;
        fraction = FractionDigits(pattern, std::fabs(x - Extended(whole)), carry);
        if (carry && whole == std::numeric_limits<qint64>::max())
            throw EBaseRangeError(FloatToStr(x));
        if (carry)
            whole += x < 0 ? -1 : 1;
    }
    return IntToStr(whole) + fraction;
}

} // namespace

void ConvertExpressionBase(quint8 fromRadix, quint8 toRadix, QChar extra, QString &s, TCalculationError &err,
                           TNumberSet numberSet)
{
    ClearError(err);
    if (fromRadix == toRadix)
        return;
    try {
        // Blanks go, but those of an operator word become its brackets: the
        // text keeps its length and its blanks' places, so that a position
        // in it is mapped back to the typed text.
        QString bracketed = s;
        BracketOperatorWords(bracketed);
        QString w = bracketed;
        DeleteBlanks(w);
        const TBaseReading from(fromRadix, extra, numberSet), to(toRadix, extra, numberSet);
        const std::vector<TElement> elements = from.Elements(w);
        const auto textOf = [&w](const TElement &e) { return QStringView(w).mid(e.Start, e.End - e.Start); };
        QString out;
        out.reserve(w.size() + w.size() / 2);
        for (size_t k = 0; k < elements.size(); ++k) {
            const TElement &e = elements[k];
            const QStringView text = textOf(e);
            if (e.Kind != TElementKind::Number) {
                out += text;
                continue;
            }
            const qsizetype foreign = from.ForeignDigit(text);
            if (foreign >= 0) {
                // As any character the checkers refuse: the illegal one selected.
                err.ErrorCode = ErrorCode::IllegalCharacter;
                err.ErrorStart = qint32(e.Start + foreign);
                err.ErrorEnd = err.ErrorStart + 1;
                AdjustErrorPositions(bracketed, err);
                return;
            }
            // Positions of an expression of at most 65535 characters.
            RangeCheck(out.size(), 0, 65534);
            const QString number = ConvertNumber(fromRadix, toRadix, extra, text);
            out += number;
            // A name right after a number multiplies it; where the new base
            // would read the two as one ("76exp(1)" in base 16 is 118 times
            // exp(1), and "118exp" a number "118e" in decimal) the sign is
            // written.
            if (k + 1 < elements.size() && elements[k + 1].Kind == TElementKind::Name
                && !IsOperatorWord(textOf(elements[k + 1])) && !to.ReadsApart(number, textOf(elements[k + 1])))
                out += u'*';
        }
        // A name the new base would read as a number ("ab" in base 16), or a
        // number and the name after it read as one: the text would mean
        // another thing there.
        if (!SameReading(elements, w, to.Elements(out), out))
            throw EConvertError(s);
        UnbracketOperatorWords(out);
        s = out;
    } catch (...) {
        // Whatever went wrong, the caller gets the one code of a failed
        // conversion and no exception.
        SetConversionFailure(err);
    }
}

void ConvertResultBase(quint8 fromRadix, quint8 toRadix, QChar extra, QString &s, TCalculationError &err,
                       quint8 decimals)
{
    ClearError(err);
    try {
        DeleteBlanks(s);
        ConvertResultRuns(fromRadix, toRadix, extra, s, decimals);
    } catch (...) {
        SetConversionFailure(err);
    }
}

QString FormatNumber(quint8 decimals, quint8 radix, bool scientific, Extended x)
{
    // The pattern of the last number of decimals, which seldom changes.
    thread_local int patternDecimals = -1;
    thread_local QString pattern;
    if (patternDecimals != decimals) {
        pattern = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'#');
        patternDecimals = decimals;
    }
    if (radix != 10 && std::isfinite(x) && (x == std::trunc(x) || std::fabs(x) >= 1e18L))
        return GroupDigits(DecimalToBase(radix, WholeDigitsText(pattern, x), decimals), radix);
    QString t = FormatFloat(pattern, x);
    if (x != 0 && radix != 16) {
        Extended shown = 0;
        const bool readsAsZero = TryStrToFloat(t, shown) && shown == 0;
        if (scientific || readsAsZero)
            t = FormatFloat(QStringLiteral("0.################E-0"), x);
    }
    if (radix != 10)
        t = DecimalToBase(radix, t, decimals);
    if (radix != 16 && (t.contains(u'E') || t.contains(u'e')))
        return t;
    return GroupDigits(t, radix);
}

bool IsWholeInt64(Extended x)
{
    return x >= -TwoTo63 && x < TwoTo63 && x == std::trunc(x);
}

QString FormatWholeNumber(quint8 radix, qint64 x)
{
    if (radix < 2 || radix > 16)
        throw ERangeError();
    // The magnitude as unsigned, so that the lowest value has one as well.
    quint64 m = x < 0 ? quint64(0) - quint64(x) : quint64(x);
    QString digits;
    do {
        digits.prepend(DigitChar(quint8(m % radix)));
        m /= radix;
    } while (m != 0);
    if (x < 0)
        digits.prepend(u'-');
    return GroupDigits(digits, radix);
}

quint8 DigitCountForBase(quint8 fromRadix, quint8 toRadix, quint8 digits)
{
    const Extended places = std::log10(Extended(fromRadix)) * digits / std::log10(Extended(toRadix));
    return RangeToUInt8(Round(places));
}
