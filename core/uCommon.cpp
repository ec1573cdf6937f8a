#include "core/uCommon.h"

#include "core/uConstants.h"
#include "core/uReduction.h"
#include "core/uVariableManager.h"
#include "platform/FloatMath.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

using namespace ExpressionChars;

// ---------------------------------------------------------- character sets

TCharSet::TCharSet(const char16_t *Chars)
{
    for (; Chars && *Chars; ++Chars)
        if (*Chars < 256)
            m_bits.set(*Chars);
}

TCharSet::TCharSet(QStringView Chars)
{
    for (QChar c : Chars)
        if (c.unicode() < 256)
            m_bits.set(c.unicode());
}

TCharSet TCharSet::Digits()
{
    return TCharSet(u"0123456789");
}

TCharSet TCharSet::Letters()
{
    return TCharSet(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

TCharSet TCharSet::operator+(const TCharSet &Other) const
{
    TCharSet r = *this;
    r.m_bits |= Other.m_bits;
    return r;
}

TCharSet TCharSet::operator-(const TCharSet &Other) const
{
    TCharSet r = *this;
    r.m_bits &= ~Other.m_bits;
    return r;
}

TCharSet &TCharSet::operator+=(const TCharSet &Other)
{
    m_bits |= Other.m_bits;
    return *this;
}

TCharSet &TCharSet::operator-=(const TCharSet &Other)
{
    m_bits &= ~Other.m_bits;
    return *this;
}

// ------------------------------------------------------------ local helpers

namespace {

bool IsE(QChar c)
{
    return c == u'E' || c == u'e';
}

// A character after which an "e" is the exponent mark of a number.
bool IsNumberPart(QChar c)
{
    return c == u',' || c == u'.' || IsAsciiDigit(c) || IsE(c);
}

bool AllDigits(const QString &s)
{
    for (QChar c : s)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

// Deletes the blanks (character 32) only.
QString WithoutBlanks(QString s)
{
    s.remove(QChar(u' '));
    return s;
}

// A character that joins the word before or after it into one name.
bool IsWordCharacter(QChar c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'$';
}

bool IsOperatorWord(QStringView letters)
{
    for (QStringView word : OperatorWords)
        if (letters.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The table of function names; see FunctionNames for why the order matters.
// clang-format off
const char16_t *const FunctionNameTable[38] = {
    u"arccoth", u"arccotgh", u"arccotg", u"arccot", u"arctanh", u"arctgh", u"arctan", u"arctg",
    u"coth",    u"cotgh",    u"cotan",   u"cotg",   u"tanh",    u"tgh",    u"tan",    u"tg",
    u"arcsinh", u"arcsin",   u"arccosh", u"arccos", u"sinh",    u"cosh",   u"sin",    u"cos",
    u"abs",     u"sign",     u"logy",    u"log",    u"ln",      u"sqrt",   u"sqr",    u"deg",
    u"dms",     u"rnd",      u"gamma",   u"sec",    u"csc",     u"exp",
};
// clang-format on

TStringList &FunctionNameStorage()
{
    static TStringList names;
    return names;
}

std::once_flag FunctionNamesBuilt;

} // namespace

// ------------------------------------------------------- shared name lists

void BuildFunctionNameList()
{
    // Worker threads may be the first to ask for the list; it is filled
    // exactly once and never changes afterwards, so readers need no lock.
    std::call_once(FunctionNamesBuilt, [] {
        TStringList &names = FunctionNameStorage();
        for (const char16_t *name : FunctionNameTable)
            names.Add(QString::fromUtf16(name));
    });
}

const TStringList &FunctionNames()
{
    BuildFunctionNameList();
    return FunctionNameStorage();
}

void LowerAsciiInPlace(QString &S)
{
    const char16_t *d = reinterpret_cast<const char16_t *>(S.constData());
    const qsizetype n = S.size();
    // Most texts hold no capital: blocks of 16 are looked through without a
    // branch per character, which the compiler turns into vector code.
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        unsigned capitals = 0;
        for (int k = 0; k < 16; ++k)
            capitals |= unsigned(char16_t(d[i + k] - u'A') < 26);
        if (capitals)
            break;
    }
    while (i < n && !(d[i] >= u'A' && d[i] <= u'Z'))
        ++i;
    if (i == n)
        return;
    for (QChar *w = S.data() + i, *end = S.data() + S.size(); w != end; ++w)
        if (*w >= u'A' && *w <= u'Z')
            *w = QChar(w->unicode() + 32);
}

// ----------------------------------------------------------- preprocessing

quint32 LetterMask(QStringView s)
{
    quint32 mask = 0;
    for (QChar c : s)
        if (c >= u'a' && c <= u'z')
            mask |= 1u << (c.unicode() - u'a');
    return mask;
}

bool MayOccur(QStringView word, quint32 letters)
{
    for (QChar c : word)
        if (c >= u'a' && c <= u'z' && !(letters & (1u << (c.unicode() - u'a'))))
            return false;
    return true;
}

void AdjustErrorPositions(const QString &Typed, TCalculationError &Err)
{
    if (Err.ErrorStart == 0 && Err.ErrorEnd == 0)
        return; // no faulty part is known
    // The blanks before the non-blank character that has Count non-blank
    // characters before it (or, for the end, before the Count-th one).
    const auto blanksBefore = [&Typed](qsizetype nonBlanks) {
        qsizetype passed = 0, blanks = 0;
        for (qsizetype i = 0; i < Typed.size() && passed < nonBlanks; ++i) {
            if (Typed.at(i) == u' ')
                ++blanks;
            else
                ++passed;
        }
        return qint32(blanks);
    };
    const qint32 startShift = blanksBefore(qsizetype(Err.ErrorStart) + 1);
    const qint32 endShift = blanksBefore(Err.ErrorEnd);
    Err.ErrorStart += startShift;
    Err.ErrorEnd += endShift;
}

void CheckBrackets(QStringView Stripped, const QString &Typed, TCalculationError &Err)
{
    qsizetype depth = 0;
    qsizetype unmatchedClose = -1;
    qsizetype lastTopOpen = -1;
    for (qsizetype i = 0; i < Stripped.size(); ++i) {
        const QChar c = Stripped.at(i);
        if (c == u'(') {
            ++depth;
            if (depth == 1)
                lastTopOpen = i;
        } else if (c == u')') {
            --depth;
            if (depth < 0 && unmatchedClose < 0)
                unmatchedClose = i;
        }
    }
    qsizetype at;
    if (unmatchedClose >= 0) {
        Err.ErrorCode = ErrorCode::UnmatchedClosingBracket;
        at = unmatchedClose;
    } else if (depth > 0) {
        Err.ErrorCode = ErrorCode::UnclosedBracket;
        at = lastTopOpen;
    } else {
        return;
    }
    Err.ErrorStart = qint32(at);
    Err.ErrorEnd = qint32(at + 1);
    AdjustErrorPositions(Typed, Err);
}

TSyntaxText::TSyntaxText(const QString &Typed, TCalculationError &Err, bool LowerCase)
    : m_typed(Typed), m_err(Err), m_text(Typed)
{
    Err.ErrorCode = ErrorCode::None;
    Err.ErrorEnd = 0;
    m_text.remove(u' ');
    if (LowerCase)
        LowerAsciiInPlace(m_text);
}

QChar TSyntaxText::At(qsizetype I) const
{
    return I >= 0 && I < m_text.size() ? m_text.at(I) : QChar();
}

void TSyntaxText::Fail(TErrorCode Code, qsizetype Start, qsizetype End) const
{
    m_err.ErrorCode = Code;
    m_err.ErrorStart = qint32(Start);
    m_err.ErrorEnd = qint32(End);
    AdjustErrorPositions(m_typed, m_err);
}

bool TSyntaxText::FailsAtEnds(QStringView CannotStart, QStringView CannotEnd, QChar Separator) const
{
    const qsizetype last = Size() - 1;
    if (IsCharIn(At(0), CannotStart))
        Fail(ErrorCode::StartsWithOperator, 0, 1);
    else if (IsCharIn(At(last), CannotEnd))
        Fail(ErrorCode::EndsWithOperator, last, last + 1);
    else if (!Separator.isNull() && At(last) == Separator)
        Fail(ErrorCode::EndsWithDecimalPoint, last, last + 1);
    else
        return false;
    return true;
}

qsizetype TSyntaxText::IndexOf(QStringView Sub, qsizetype From) const
{
    return m_text.indexOf(Sub, From);
}

bool IsOperatorWordAt(const TEvaluationContext &Context, const QString &Run, const TCharSet &WordSet)
{
    if (Context.NumberSet != NumberSet::Real)
        return false;
    for (QStringView word : OperatorWords) {
        // Names typed in capitals are the same operator once the evaluator
        // lower-cases the text.
        if (!Run.startsWith(word, Qt::CaseInsensitive))
            continue;
        if (Run.size() == word.size())
            return true;
        return WordSet.Contains(Run.at(word.size()));
    }
    return false;
}

void InsertImplicitMultiplication(const TEvaluationContext &Context, QString &S, const TCharSet &WordSet,
                                  const TCharSet &RunSet)
{
    // The signs go into a new text as the scan passes, so that many of them
    // cost no more than one; a text that needs none is not copied.
    const QString W = S;
    const qsizetype n = W.size();
    QString out;
    qsizetype copied = 0; // characters of W already in Out
    auto insertBefore = [&](qsizetype i) {
        if (out.isEmpty())
            out.reserve(n + n / 4);
        out.append(QStringView(W).mid(copied, i - copied));
        out.append(u'*');
        copied = i;
    };
    qsizetype i = 1;
    while (i < n) {
        const QChar before = W.at(i - 1);
        const QChar c = W.at(i);
        if (before == u'!' || before == u'%' || before == u')' || before == u']') {
            if (c == u'(' || c == u'[') {
                insertBefore(i);
            } else if (RunSet.Contains(c) || c == u'$') {
                qsizetype end = i;
                while (end < n && RunSet.Contains(W.at(end)))
                    ++end;
                if (!IsOperatorWordAt(Context, W.mid(i, end - i), WordSet))
                    insertBefore(i);
                // The next pair looked at is the character after the run and
                // its successor.
                i = end + 1;
                continue;
            }
        }
        ++i;
    }
    if (copied == 0)
        return;
    out.append(QStringView(W).mid(copied));
    S = out;
}

void NextToken(const QString &S, QString &Token)
{
    Token.clear();
    qsizetype start = -1;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (c == u'$') {
            start = i;
            break;
        }
        if (IsAsciiLetter(c)) {
            if (IsE(c) && i > 0 && IsNumberPart(S.at(i - 1)))
                continue; // the exponent mark of a number
            start = i;
            break;
        }
    }
    if (start < 0)
        return;
    qsizetype end = start;
    if (S.at(end) == u'$')
        ++end;
    while (end < S.size() && (IsAsciiLetter(S.at(end)) || IsAsciiDigit(S.at(end))))
        ++end;
    Token = S.mid(start, end - start);
}

bool IsVariableName(const TEvaluationContext &Context, const QString &Token)
{
    if (Token.isEmpty())
        return false;
    const QString t = LowerCase(Token);
    const TStringList &names = FunctionNames();
    bool ascii = true;
    for (const QChar c : t)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        // The function names are fixed lower-case letters: an ASCII token
        // is one of them, or one followed by digits, exactly when the token
        // or the token without its final digits is among them. A text with
        // thousands of distinct names asks this for each; a search of the
        // few names in order costs less than hashing the token.
        static const QStringList known = [&names] {
            QStringList sorted;
            for (int k = 0; k < names.Count(); ++k)
                sorted.append(names.Strings(k));
            std::sort(sorted.begin(), sorted.end());
            return sorted;
        }();
        auto isKnown = [](QStringView name) {
            const auto at = std::lower_bound(known.cbegin(), known.cend(), name,
                                             [](const QString &a, QStringView b) { return QStringView(a) < b; });
            return at != known.cend() && QStringView(*at) == name;
        };
        if (isKnown(t))
            return false;
        qsizetype base = t.size();
        while (base > 0 && IsAsciiDigit(t.at(base - 1)))
            --base;
        if (base < t.size() && isKnown(QStringView(t).left(base)))
            return false;
    } else {
        if (names.IndexOf(t) >= 0)
            return false;
        // A function applied to a number written straight after it ("sin30",
        // "ln2") is evaluated as such, so it must not be asked for as a
        // variable.
        for (int k = 0; k < names.Count(); ++k) {
            const QString &name = names.Strings(k);
            if (t.size() > name.size() && t.startsWith(name) && AllDigits(t.mid(name.size())))
                return false;
        }
    }
    if (t.startsWith(u'$'))
        return false;
    if (Context.NumberSet == NumberSet::Complex) {
        if (t == QStringLiteral("e"))
            return false;
        if (t.at(0) == Context.ImaginaryUnit.Char.toLower() && AllDigits(t.mid(1)))
            return false;
    }
    static const TCharSet afterOperatorWord(u"+,-.0123456789Ee");
    if (IsOperatorWordAt(Context, t, afterOperatorWord))
        return false;
    return true;
}

// ------------------------------------------------------------- name walk

int TNameWalk::TPositions::NextFrom(int From) const
{
    if (From < 0)
        From = 0;
    int w = From >> 6;
    if (w >= m_words.size())
        return -1;
    quint64 bits = m_words[w] & (~quint64(0) << (From & 63));
    while (bits == 0) {
        if (++w >= m_words.size())
            return -1;
        bits = m_words[w];
    }
    return (w << 6) + std::countr_zero(bits);
}

int TNameWalk::TPositions::First() const
{
    while (m_low < m_words.size() && m_words[m_low] == 0)
        ++m_low;
    return m_low < m_words.size() ? (m_low << 6) + std::countr_zero(m_words[m_low]) : -1;
}

TNameWalk::TNameWalk(const QString &Text) : m_text(Text)
{
    // Without an exponent mark every name is taken where it stands, whole:
    // nothing before it can hold an occurrence of it (the names before it
    // are gone, and only an exponent mark could start one), and taking it
    // leaves the rest as it was. The walk then just goes along the text.
    for (qsizetype i = 1; i < Text.size(); ++i)
        if (IsE(Text.at(i)) && IsNumberPart(Text.at(i - 1))) {
            Build();
            return;
        }
    m_straight = true;
    m_cursor = StraightStartFrom(0);
}

int TNameWalk::StraightStartFrom(int From) const
{
    for (int i = From; i < int(m_text.size()); ++i)
        if (m_text.at(i) == u'$' || IsAsciiLetter(m_text.at(i)))
            return i;
    return -1;
}

int TNameWalk::StraightLength() const
{
    int i = m_cursor;
    if (m_text.at(i) == u'$')
        ++i;
    while (i < int(m_text.size()) && (IsAsciiLetter(m_text.at(i)) || IsAsciiDigit(m_text.at(i))))
        ++i;
    return i - m_cursor;
}

QString TNameWalk::StraightText() const
{
    QString t;
    t.reserve(m_text.size());
    int from = 0;
    for (const auto &[start, length] : m_gone) {
        t += QStringView(m_text).mid(from, start - from);
        from = start + length;
    }
    t += QStringView(m_text).mid(from);
    return t;
}

void TNameWalk::Build()
{
    const int n = int(m_text.size());
    m_starts.Resize(n);
    m_es.Resize(n);
    m_next.resize(n);
    m_prev.resize(n);
    for (int i = 0; i < n; ++i) {
        m_next[i] = i + 1 < n ? i + 1 : -1;
        m_prev[i] = i - 1;
    }
    m_head = n > 0 ? 0 : -1;
    for (int i = 0; i < n; ++i) {
        const QChar c = m_text.at(i);
        if (IsE(c))
            m_es.Insert(i);
        if (IsStart(i))
            m_starts.Insert(i);
    }
}

// NextToken's rule for where a name begins: a "$", or a letter other than
// an "e" that marks the exponent of the number before it.
bool TNameWalk::IsStart(int I) const
{
    const QChar c = m_text.at(I);
    if (c == u'$')
        return true;
    if (!IsAsciiLetter(c))
        return false;
    return !(IsE(c) && m_prev[I] >= 0 && IsNumberPart(m_text.at(m_prev[I])));
}

void TNameWalk::Refresh(int I)
{
    if (I < 0)
        return;
    if (IsStart(I))
        m_starts.Insert(I);
    else
        m_starts.Erase(I);
}

QString TNameWalk::Next() const
{
    if (m_straight) {
        if (m_cursor < 0)
            return QString();
        // A text that uses a few names many times gives the same ones again
        // and again: they are shared, not copied each time.
        const QStringView name = QStringView(m_text).mid(m_cursor, StraightLength());
        for (const QString &recent : m_recent)
            if (recent == name)
                return recent;
        constexpr qsizetype Kept = 16;
        if (m_recent.size() == Kept)
            m_recent.removeFirst();
        m_recent.append(name.toString());
        return m_recent.back();
    }
    const int start = m_starts.First();
    if (start < 0)
        return QString();
    // Mostly the token still stands in one piece in the text, and is cut
    // out of it at once.
    int i = start;
    int last = start;
    qsizetype length = 0;
    if (m_text.at(i) == u'$') {
        ++length;
        i = m_next[i];
    }
    for (; i >= 0 && (IsAsciiLetter(m_text.at(i)) || IsAsciiDigit(m_text.at(i))); i = m_next[i]) {
        ++length;
        last = i;
    }
    if (last - start + 1 == length)
        return m_text.mid(start, length);
    QString token;
    token.reserve(length);
    for (i = start; token.size() < length; i = m_next[i])
        token += m_text.at(i);
    return token;
}

bool TNameWalk::MatchesAt(int I, const QString &Sub) const
{
    for (const QChar c : Sub) {
        if (I < 0 || m_text.at(I) != c)
            return false;
        I = m_next[I];
    }
    return true;
}

void TNameWalk::Unlink(int I)
{
    const QChar c = m_text.at(I);
    if (IsE(c))
        m_es.Erase(I);
    m_starts.Erase(I);
    if (m_prev[I] >= 0)
        m_next[m_prev[I]] = m_next[I];
    else
        m_head = m_next[I];
    if (m_next[I] >= 0)
        m_prev[m_next[I]] = m_prev[I];
}

bool TNameWalk::DeleteFirst(const QString &Sub)
{
    if (Sub.isEmpty())
        return false;
    if (m_straight) {
        if (m_cursor >= 0) {
            const int length = StraightLength();
            if (QStringView(m_text).mid(m_cursor, length) == Sub) {
                m_gone.push_back({m_cursor, length});
                m_cursor = StraightStartFrom(m_cursor + length);
                return true;
            }
        }
        // Anything but the name itself: the walk goes on in full, on what
        // is left of the text.
        m_text = StraightText();
        m_straight = false;
        m_gone.clear();
        Build();
    }
    // Before the first name the text holds no "$" and no letter but
    // exponent marks, so an occurrence of a name that starts there can only
    // start at an "e". Anything else is looked for from the start.
    const QChar first = Sub.at(0);
    const int firstStart = m_starts.First();
    int found = -1;
    if (firstStart >= 0 && (first == u'$' || IsAsciiLetter(first))) {
        if (IsE(first))
            for (int e = m_es.First(); e >= 0 && e < firstStart; e = m_es.NextFrom(e + 1))
                if (MatchesAt(e, Sub)) {
                    found = e;
                    break;
                }
        for (int i = firstStart; found < 0 && i >= 0; i = m_next[i])
            if (MatchesAt(i, Sub))
                found = i;
    } else {
        for (int i = m_head; found < 0 && i >= 0; i = m_next[i])
            if (MatchesAt(i, Sub))
                found = i;
    }
    if (found < 0)
        return false;
    int i = found;
    for (qsizetype k = 0; k < Sub.size(); ++k) {
        const int next = m_next[i];
        Unlink(i);
        i = next;
    }
    // Only the character after the gap has a new neighbour before it.
    Refresh(i);
    return true;
}

QString TNameWalk::Text() const
{
    if (m_straight)
        return StraightText();
    QString t;
    for (int i = m_head; i >= 0; i = m_next[i])
        t += m_text.at(i);
    return t;
}

QStringList TNameWalk::DistinctNames(const QString &Text)
{
    TNameWalk walk(Text);
    QStringList names;
    if (walk.m_straight) {
        // Along the text the names are its runs in order: no walk needed,
        // and each run is hashed as a view, not copied.
        std::unordered_set<QStringView, TTextHash> seen;
        QStringView previous;
        for (int i = walk.m_cursor; i >= 0;) {
            walk.m_cursor = i;
            const int length = walk.StraightLength();
            const QStringView name = QStringView(walk.m_text).mid(i, length);
            if (name != previous && seen.insert(name).second)
                names.append(name.toString());
            previous = name;
            i = walk.StraightStartFrom(i + length);
        }
        return names;
    }
    QSet<QString> seen;
    QString previous;
    for (QString name = walk.Next(); !name.isEmpty(); name = walk.Next()) {
        if (name != previous) {
            const qsizetype before = seen.size();
            seen.insert(name);
            if (seen.size() != before)
                names.append(name);
            previous = name;
        }
        walk.DeleteFirst(name);
    }
    return names;
}

// ------------------------------------------------------ variable values

namespace {

// The text being rewritten by the variable substitution, as a chain of
// pieces: runs of letters and digits, and the characters between them.
// A name can only be whole at the end of a run (a letter or digit after it
// makes it part of a longer name), so each pass looks only at the runs that
// end with its name; an index from name to those runs spares the passes a
// walk through the whole text.
// The variable names of a text and their replacements, looked up once or
// more for each name of a long text.
using TNameSet = std::unordered_set<QString, TTextHash>;
using TReplacements = std::unordered_map<QString, QString, TTextHash>;

class TSubstitution
{
public:
    TSubstitution(const QString &Text, const TNameSet &Names)
    {
        m_names.reserve(Names.size());
        for (const QString &name : Names) {
            m_names.insert(name);
            m_lengths.insert(int(name.size()));
        }
        // Views into the names of the set, which stays as it is.
        for (const QString &name : m_names)
            m_byView.emplace(QStringView(name), &name);
        m_pieces.reserve(Text.size() + 1);
        m_sources.append(Text);
        Chain chain;
        AppendPieces(chain, 0, 0, int(Text.size()), QChar());
        m_head = chain.first;
        m_length = Text.size();
    }

    // One pass for a variable name: every whole occurrence becomes
    // Replacement, which later passes see like the rest of the text.
    // False when the text held no place of the name to look at (and the
    // pass changed nothing).
    bool Pass(const QString &Name, const QString &Replacement)
    {
        const QList<int> runs = m_index.take(Name);
        if (runs.isEmpty())
            return false;
        // The pieces only point into their texts: the replacement is kept
        // once, not copied into every place it goes.
        const int source = int(m_sources.size());
        m_sources.append(Replacement);
        const int replacementLength = int(Replacement.size());
        for (const int id : runs) {
            if (m_pieces[id].dead || !IsWholeAtEnd(m_pieces[id], Name))
                continue;
            // Copies: new pieces may move the list.
            const Piece old = m_pieces[id];
            m_pieces[id].dead = true;
            // What stood before the name stays as a run of its own, then come
            // the replacement's pieces.
            const int k = old.length - int(Name.size());
            Chain chain;
            if (k > 0)
                Push(chain, NewPiece(old.source, old.from, k, true, old.before));
            const QStringView oldText = View(old);
            AppendPieces(chain, source, 0, replacementLength, k > 0 ? oldText.at(k - 1) : old.before);
            if (chain.first < 0) {
                // An empty replacement: the name goes, its neighbours meet.
                if (old.prev >= 0)
                    m_pieces[old.prev].next = old.next;
                else
                    m_head = old.next;
                if (old.next >= 0)
                    m_pieces[old.next].prev = old.prev;
            } else {
                if (old.prev >= 0)
                    m_pieces[old.prev].next = chain.first;
                else
                    m_head = chain.first;
                m_pieces[chain.first].prev = old.prev;
                m_pieces[chain.last].next = old.next;
                if (old.next >= 0)
                    m_pieces[old.next].prev = chain.last;
            }
            m_length += replacementLength - qsizetype(Name.size());
        }
        return true;
    }

    QString Text() const
    {
        QString t;
        t.reserve(m_length);
        for (int i = m_head; i >= 0; i = m_pieces[i].next)
            t += View(m_pieces[i]);
        return t;
    }

private:
    struct Piece
    {
        int source = 0; // the text it is a span of
        int from = 0;
        int length = 0;
        bool run = false;
        bool dead = false;
        QChar before; // the character before a run (NUL at the start)
        int next = -1;
        int prev = -1;
    };

    struct Chain
    {
        int first = -1;
        int last = -1;
    };

    static bool IsRunChar(QChar c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

    QStringView View(const Piece &p) const { return QStringView(m_sources[p.source]).mid(p.from, p.length); }

    int NewPiece(int source, int from, int length, bool run, QChar before)
    {
        Piece p;
        p.source = source;
        p.from = from;
        p.length = length;
        p.run = run;
        p.before = before;
        m_pieces.append(p);
        const int id = int(m_pieces.size()) - 1;
        if (run)
            Index(id);
        return id;
    }

    void Push(Chain &chain, int id)
    {
        if (chain.last >= 0) {
            m_pieces[chain.last].next = id;
            m_pieces[id].prev = chain.last;
        } else {
            chain.first = id;
        }
        chain.last = id;
    }

    // The pieces of a span of a source text at the end of Chain; Before is
    // the character that stands before the span.
    void AppendPieces(Chain &chain, int source, int from, int length, QChar before)
    {
        const QStringView text = QStringView(m_sources[source]).mid(from, length);
        qsizetype i = 0;
        const qsizetype n = text.size();
        while (i < n) {
            const bool run = IsRunChar(text.at(i));
            qsizetype j = i + 1;
            while (j < n && IsRunChar(text.at(j)) == run)
                ++j;
            Push(chain, NewPiece(source, from + int(i), int(j - i), run, before));
            before = text.at(j - 1);
            i = j;
        }
    }

    // Files a run under every name it ends with.
    void Index(int id)
    {
        const QStringView text = View(m_pieces[id]);
        for (const int length : m_lengths) {
            if (length > text.size())
                break;
            if (!IsAsciiLetter(text.at(text.size() - length)))
                continue;
            const auto name = m_byView.find(text.right(length));
            if (name != m_byView.end())
                m_index[*name->second].append(id);
        }
    }

    // The substitution's test for a whole name, at the end of a run: not
    // after "$" or a letter other than "e"; a name beginning with "e" not
    // after a character that belongs to a number (it would be an exponent).
    // And the search from the start of the run, which goes on after each
    // occurrence it finds, must reach this one.
    bool IsWholeAtEnd(const Piece &run, const QString &name) const
    {
        const QStringView text = View(run);
        const qsizetype k = text.size() - name.size();
        const QChar before = k > 0 ? text.at(k - 1) : run.before;
        if (before == u'$' || (IsAsciiLetter(before) && !IsE(before)))
            return false;
        if (IsE(name.at(0)) && !before.isNull() && IsNumberPart(before))
            return false;
        qsizetype at = text.indexOf(name);
        while (at >= 0 && at < k)
            at = text.indexOf(name, at + name.size());
        return at == k;
    }

    QList<Piece> m_pieces;
    QList<QString> m_sources;
    int m_head = -1;
    qsizetype m_length = 0;
    TNameSet m_names;
    std::unordered_map<QStringView, const QString *, TTextHash> m_byView;
    std::set<int> m_lengths;
    QHash<QString, QList<int>> m_index;
};

// The passes at once, where each can only replace whole runs: when every
// run of letters and digits that ends with a name is that name, and no run
// of a replacement ends with one, no pass leaves a run that ends with a name
// behind it (neither a rest before the name nor a run of its replacement),
// so each pass replaces the runs equal to its name, whatever the others
// do. One scan then gives the text all the passes give. False (S as it was)
// when the text or a replacement does not allow it.
bool SubstituteWholeRuns(QString &S, const TNameSet &Names, const TReplacements &Replacements)
{
    // Each name with its replacement, found by one look-up per run.
    struct TNamed
    {
        const QString *Name;
        const QString *Replacement;
    };
    std::unordered_map<QStringView, TNamed, TTextHash> byView;
    std::set<qsizetype> lengths;
    for (const QString &name : Names) {
        const auto replacement = Replacements.find(name);
        byView.emplace(QStringView(name),
                       TNamed{&name, replacement != Replacements.cend() ? &replacement->second : nullptr});
        lengths.insert(name.size());
    }
    const QString none;
    const auto isRunChar = [](QChar c) { return IsAsciiLetter(c) || IsAsciiDigit(c); };
    // The name a run equals; nullptr when it ends with none; false when it
    // ends with one without being it.
    const auto nameOf = [&](QStringView run, const TNamed *&name) {
        name = nullptr;
        for (const qsizetype length : lengths) {
            if (length > run.size())
                break;
            if (!IsAsciiLetter(run.at(run.size() - length)))
                continue;
            const auto found = byView.find(run.right(length));
            if (found == byView.end())
                continue;
            if (length != run.size())
                return false;
            name = &found->second;
        }
        return true;
    };
    for (const auto &[name, replacement] : Replacements)
        for (qsizetype i = 0; i < replacement.size();) {
            qsizetype j = i;
            while (j < replacement.size() && isRunChar(replacement.at(j)))
                ++j;
            const TNamed *name = nullptr;
            if (j > i && (!nameOf(QStringView(replacement).mid(i, j - i), name) || name))
                return false;
            i = qMax(j, i + 1);
        }
    QString out;
    out.reserve(S.size());
    QStringView lastRun;
    const TNamed *lastName = nullptr;
    for (qsizetype i = 0; i < S.size();) {
        if (!isRunChar(S.at(i))) {
            out += S.at(i++);
            continue;
        }
        qsizetype j = i + 1;
        while (j < S.size() && isRunChar(S.at(j)))
            ++j;
        const QStringView run = QStringView(S).mid(i, j - i);
        const TNamed *name = lastName;
        if (lastRun.isNull() || run != lastRun) {
            if (!nameOf(run, name))
                return false;
            lastRun = run;
            lastName = name;
        }
        // The test of TSubstitution::IsWholeAtEnd for a run that is the name.
        const QChar before = i > 0 ? S.at(i - 1) : QChar();
        const bool whole = name && !(before == u'$' || (IsAsciiLetter(before) && !IsE(before)))
                           && !(IsE(name->Name->at(0)) && !before.isNull() && IsNumberPart(before));
        if (whole)
            out += name->Replacement ? *name->Replacement : none;
        else
            out += run;
        i = j;
    }
    S = out;
    return true;
}

} // namespace

QString CompactBlanks(const TEvaluationContext &Context, const QString &S)
{
    if (!S.contains(u' '))
        return S;
    const bool words = Context.NumberSet == NumberSet::Real;
    const qsizetype n = S.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        if (S.at(i) != u' ') {
            out += S.at(i++);
            continue;
        }
        qsizetype next = i;
        while (next < n && S.at(next) == u' ')
            ++next;
        if (words && !out.isEmpty() && next < n && IsWordCharacter(out.back()) && IsWordCharacter(S.at(next))) {
            qsizetype before = out.size();
            while (before > 0 && IsAsciiLetter(out.at(before - 1)))
                --before;
            qsizetype after = next;
            while (after < n && IsAsciiLetter(S.at(after)))
                ++after;
            const QStringView left = QStringView(out).mid(before);
            const QStringView right = QStringView(S).mid(next, after - next);
            const bool insideWord =
                !left.isEmpty() && !right.isEmpty() && IsOperatorWord(left.toString() + right.toString());
            if (!insideWord && (IsOperatorWord(left) || IsOperatorWord(right)))
                out += u' ';
        }
        i = next;
    }
    return out;
}

void SubstituteVariables(const TEvaluationContext &Context, QString &S)
{
    const TVariableManager *variables = Context.Variables;
    if (!variables || variables->Count() == 0)
        return;
    LowerAsciiInPlace(S);
    // Made large enough at once: thousands of names would otherwise hash
    // each again every time the tables grow.
    const QStringList distinct = TNameWalk::DistinctNames(S);
    TNameSet names;
    names.reserve(size_t(distinct.size()));
    for (const QString &name : distinct)
        if (IsVariableName(Context, name))
            names.insert(name);
    if (names.empty())
        return;
    TReplacements replacements;
    replacements.reserve(names.size());
    for (const QString &name : names)
        replacements.emplace(name,
                             LowerCase(QLatin1Char('(') + WithoutBlanks(variables->GetValue(name)) + QLatin1Char(')')));
    if (SubstituteWholeRuns(S, names, replacements))
        return;
    // The names in the order the passes take them: each pass takes the
    // first name of what is left of the text and then deletes it there.
    TNameWalk rest(S);
    // Each name with the number of passes in a row that take it.
    QList<std::pair<QString, int>> passes;
    for (QString name = rest.Next(); !name.isEmpty(); name = rest.Next()) {
        if (!passes.isEmpty() && passes.back().first == name)
            ++passes.back().second;
        else if (names.count(name) != 0)
            passes.append({name, 1});
        rest.DeleteFirst(name);
    }
    TSubstitution text(S, names);
    for (const auto &[name, repeats] : passes) {
        // A pass that finds no place of the name changes nothing, and so
        // neither does the same pass again.
        for (int k = 0; k < repeats && text.Pass(name, replacements[name]); ++k) {}
    }
    S = text.Text();
}

QStringList ExpressionNames(const TEvaluationContext &Context, const QString &Expr)
{
    return TNameWalk::DistinctNames(CompactBlanks(Context, Expr));
}

void CollectVariables(const TEvaluationContext &Context, const QString &Expr, TStringList &Names, const QString &Except)
{
    CollectVariables(Context, ExpressionNames(Context, Expr), Names, Except);
}

void CollectVariables(const TEvaluationContext &Context, const QStringList &WalkedNames, TStringList &Names,
                      const QString &Except)
{
    Names.Clear();
    std::unordered_set<QString, TTextHash> added; // case-folded
    added.reserve(size_t(WalkedNames.size()));
    for (const QString &token : WalkedNames) {
        QString name = token;
        // The base of "logy" is the user variable y, also when the argument
        // is written straight after it ("logy8").
        const QString lower = LowerCase(token);
        if (lower.startsWith(QStringLiteral("logy")) && AllDigits(lower.mid(4)))
            name = QStringLiteral("y");
        if (name != Except && IsVariableName(Context, name)) {
            if (added.insert(name.toCaseFolded()).second)
                Names.Add(name);
        }
    }
}

void SubstituteConstants(const TEvaluationContext &Context, QString &S)
{
    LowerAsciiInPlace(S);
    const TConstantList *constants = Context.Constants;
    if (!S.contains(u'$') || !constants)
        return;
    // The first constant of each name, in list order.
    QHash<QString, int> byName;
    for (int k = 0; k < constants->Count(); ++k) {
        const QString id = LowerCase(constants->Identifier(k));
        if (!byName.contains(id))
            byName.insert(id, k);
    }
    const QString in = S;
    const qsizetype n = in.size();
    QString out;
    out.reserve(in.size());
    qsizetype i = 0;
    // A "$" in the last place is never a name; everything after a "$" up to
    // the next end character is.
    while (i < n) {
        if (i == n - 1 || in.at(i) != u'$') {
            out += in.at(i);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && in.at(end) != u' ' && !IsConstantNameEnd(in.at(end)))
            ++end;
        const QString name = in.mid(i, end - i);
        const auto k = byName.constFind(name);
        if (k != byName.cend()) {
            // The value joins a lower-cased text: an exponent written "1E30"
            // must read as the evaluators read a typed one.
            out += QLatin1Char('(') + LowerCase(constants->Value(*k)) + QLatin1Char(')');
        } else {
            out += name;
        }
        i = end;
    }
    S = out;
}

void BracketNumbers(QString &S)
{
    QString in = S;
    LowerAsciiInPlace(in);
    const qsizetype n = in.size();
    const QChar *d = in.constData();
    // Each literal brings two brackets, and literals stand apart.
    QString out(n + n + 2, Qt::Uninitialized);
    QChar *w = out.data();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = d[i];
        if (!(IsAsciiDigit(c) || c == u'.' || c == u',')) {
            *w++ = c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n) {
            const QChar e = d[end];
            if (IsAsciiDigit(e) || e == u'.' || e == u',' || IsE(e))
                ++end;
            else if ((e == u'+' || e == u'-') && IsE(d[end - 1]))
                ++end;
            else
                break;
        }
        *w++ = u'[';
        for (qsizetype k = i; k < end; ++k)
            *w++ = d[k];
        *w++ = u']';
        i = end;
    }
    out.truncate(w - out.constData());
    // A number that was already a token keeps one pair of brackets.
    S = in.contains(u'[') || in.contains(u']') ? WithSingleBrackets(out) : out;
}

QString WithSingleBrackets(const QString &S)
{
    // Deleting the first "[[" (then "]]") one character at a time until none
    // is left shrinks every run to one; deleting a "[" never joins two "]".
    auto collapse = [](const QString &t, QChar c) {
        QString r(t.size(), Qt::Uninitialized);
        QChar *w = r.data();
        const QChar *d = t.constData();
        for (qsizetype k = 0; k < t.size(); ++k)
            if (!(d[k] == c && k > 0 && d[k - 1] == c))
                *w++ = d[k];
        r.truncate(w - r.constData());
        return r;
    };
    return collapse(collapse(S, u'['), u']');
}

void ExtractAdjacentTokens(const QString &S, qsizetype Pos, QString &Left, QString &Right)
{
    OperandTexts(S, Pos, TLeftOperand::Token, TRightOperand::ToCloseBracket, QChar(), Left, Right);
}

// -------------------------------------------------------- string routines

void ReplaceAll(QString &S, const QString &Old, const QString &New)
{
    if (Old.isEmpty())
        return;
    const bool newHoldsOld = New.contains(Old);
    qsizetype p = S.indexOf(Old);
    while (p >= 0) {
        S.replace(p, Old.size(), New);
        if (newHoldsOld) {
            // Searching from the start again would find the inserted text
            // forever; go on after it instead.
            p = S.indexOf(Old, p + New.size());
        } else {
            // Nothing before p matched, so a new first occurrence can only
            // start where it overlaps the inserted text.
            p = S.indexOf(Old, qMax<qsizetype>(0, p - Old.size() + 1));
        }
    }
}

void ReplaceFirst(QString &S, const QString &Old, const QString &New)
{
    if (Old.isEmpty())
        return;
    const qsizetype p = S.indexOf(Old);
    if (p >= 0)
        S.replace(p, Old.size(), New);
}

void DeleteAll(QString &S, const QString &Sub)
{
    if (Sub.isEmpty())
        return;
    for (qsizetype p = S.indexOf(Sub); p >= 0; p = S.indexOf(Sub, qMax<qsizetype>(0, p - Sub.size() + 1)))
        S.remove(p, Sub.size());
}

qsizetype FindFirstOf(const TCharSet &Chars, QStringView S)
{
    for (qsizetype i = 0; i < S.size(); ++i)
        if (Chars.Contains(S.at(i)))
            return i;
    return -1;
}

void MoveMinusBeforeProduct(QString &S)
{
    for (qsizetype p = S.indexOf(u"*-"); p >= 0; p = S.indexOf(u"*-")) {
        S.remove(p + 1, 1);
        qsizetype depth = 0;
        qsizetype k = p - 1;
        for (; k >= 0; --k) {
            const QChar c = S.at(k);
            if (c == u')') {
                ++depth;
            } else if (c == u'(') {
                if (depth == 0)
                    break;
                --depth;
            } else if ((c == u'+' || c == u'-') && depth == 0) {
                break;
            }
        }
        S.insert(k + 1, u'-');
    }
}

void NormalizeSigns(QString &S)
{
    MoveMinusBeforeProduct(S);
    ReplaceAll(S, QStringLiteral("+-"), QStringLiteral("-"));
    ReplaceAll(S, QStringLiteral("--"), QStringLiteral("+"));
    ReplaceAll(S, QStringLiteral("++"), QStringLiteral("+"));
    if (S.startsWith(u'+'))
        S.remove(0, 1);
}

void RemoveRedundantParentheses(QString &S)
{
    const TCharSet operators(u"+-*/^");
    qsizetype i = 0;
    while (i < S.size()) {
        if (S.at(i) != u'(') {
            ++i;
            continue;
        }
        qsizetype depth = 0;
        qsizetype partner = -1;
        for (qsizetype k = i; k < S.size(); ++k) {
            if (S.at(k) == u'(')
                ++depth;
            else if (S.at(k) == u')' && --depth == 0) {
                partner = k;
                break;
            }
        }
        if (partner < 0) {
            ++i; // an unclosed bracket is left as it is
            continue;
        }
        const bool holdsOperator = FindFirstOf(operators, QStringView(S).mid(i + 1, partner - i - 1)) >= 0;
        if (!holdsOperator || (i == 0 && partner == S.size() - 1)) {
            S.remove(partner, 1);
            S.remove(i, 1);
        } else {
            ++i;
        }
    }
}

void DeleteElementAtCursor(QString &S, int &Pos)
{
    if (S.isEmpty())
        return;
    Pos = qBound(0, Pos, int(S.size()));
    // The element that touches the caret from the left, from the delimiter
    // before it to the one at or after it.
    qsizetype start = Pos;
    while (start > 0 && !IsElementDelimiter(S.at(start - 1)))
        --start;
    qsizetype end = qMax(Pos - 1, 0);
    while (end < S.size() && !IsElementDelimiter(S.at(end)))
        ++end;
    if (end > start)
        S.remove(start, end - start);
    Pos = int(start);
}

void NormalizeDecimalSeparators(QString &S)
{
    if (DecimalSeparator != u'.')
        S.replace(QChar(u'.'), DecimalSeparator);
    if (DecimalSeparator != u',')
        S.replace(QChar(u','), DecimalSeparator);
}

// ---------------------------------------------------------------- numbers

Extended Factorial(quint16 N)
{
    Extended result = 1;
    for (unsigned i = 2; i <= N; ++i)
        result = FMul(result, Extended(i)); // beyond 1754! the 80-bit range overflows
    return result;
}

bool HasFractionalPart(Extended X)
{
    return X - std::trunc(X) != 0;
}

void MapKeyboardChar(QChar &Key, bool PlusIsDigit)
{
    switch (Key.unicode()) {
    case u'&':
        Key = QChar(u'*');
        break;
    case u'+':
        if (PlusIsDigit)
            Key = QChar(u'1');
        break;
    case u',':
    case u'.':
        Key = DecimalSeparator;
        break;
    case u'š':
        Key = QChar(u'3');
        break;
    case u'ť':
        Key = QChar(u'5');
        break;
    case u'ž':
        Key = QChar(u'6');
        break;
    case u'§':
        Key = QChar(u'!');
        break;
    case u'ľ':
        Key = QChar(u'2');
        break;
    case u'á':
        Key = QChar(u'8');
        break;
    case u'ä':
        Key = QChar(u'(');
        break;
    case u'č':
        Key = QChar(u'4');
        break;
    case u'é':
        Key = QChar(u'0');
        break;
    case u'ě':
        Key = QChar(u'2');
        break;
    case u'í':
        Key = QChar(u'9');
        break;
    case u'ň':
        Key = QChar(u')');
        break;
    case u'ř':
        Key = QChar(u'5');
        break;
    case u'ú':
        Key = QChar(u'/');
        break;
    case u'ý':
        Key = QChar(u'7');
        break;
    default:
        break;
    }
}

// ------------------------------------------------------ shared evaluation

void SetErrorCode(TCalculationError &Err, TErrorCode Code)
{
    Err.ErrorCode = Code;
    Err.ErrorStart = 0;
    Err.ErrorEnd = 0;
}

// The fraction evaluator's checked arithmetic overflows where the real one
// reports an invalid operation, so both are a value too high; the modulo
// analyzer's own "Division by zero" counts as an integer division by zero.
void ClassifyCurrentException(TCalculationError &Err)
{
    TErrorCode code;
    try {
        throw;
    } catch (const EInvalidOp &) {
        code = ErrorCode::ValueTooHigh;
    } catch (const EOverflow &) {
        code = ErrorCode::ValueTooHigh;
    } catch (const EDivByZero &) {
        code = ErrorCode::DivisionByZero;
    } catch (const EBaseRangeError &) {
        code = ErrorCode::NotConverted;
    } catch (const Exception &e) {
        code = e.Message() == QStringLiteral("Division by zero") ? ErrorCode::DivisionByZero : ErrorCode::UnknownError;
    } catch (...) {
        code = ErrorCode::UnknownError;
    }
    Err = TCalculationError();
    Err.ErrorCode = code;
}
