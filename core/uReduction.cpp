/*
 * Provides the text buffers and character helpers used while an expression is reduced.
 * TReductionText is a gap buffer of UTF-16 characters with a parallel array of slot numbers: the
 * first character of each pushed piece carries its slot and every other character holds -1. Its
 * arrays are recycled through a per-thread pool. The free functions measure operands around an
 * operator, where tokens are written as "[...]". Others remove a "+" that follows a sign, "*", "/"
 * or the letters and, div or mod, along with one leading "+". They work on a gap buffer, on a
 * QString, or incrementally on TTidiedText, a linked list of cells that rechecks only the
 * characters near its latest edits. CensusOf records in one pass which characters occur and
 * whether such a clean-up is needed.
 */
#include "core/uReduction.h"

#include "core/uCommon.h"

#include <cstring>
#include <utility>

using namespace ExpressionChars;

namespace {

// Buffers of finished evaluations, for the next ones: an evaluation of a
// short expression then allocates nothing.
struct TBuffers
{
    // Chars and Slots belong to one TReductionText and share one Capacity.
    char16_t *Chars = nullptr;
    qint32 *Slots = nullptr;
    qsizetype Capacity = 0;
};

struct TBufferPool
{
    std::vector<TBuffers> Free;
    ~TBufferPool()
    {
        for (const TBuffers &b : Free) {
            delete[] b.Chars;
            delete[] b.Slots;
        }
    }
};

// Being thread_local, each thread reuses only its own buffers; the pool's destructor frees
// whatever is left when the thread ends.
thread_local TBufferPool Pool;

// A few are kept, up to the size the longest expression needs: freeing
// and allocating the large ones for every calculation would map their pages
// anew each time.
constexpr size_t KeptBuffers = 8;
// 1 << 18 is 262144 characters; any larger buffer is freed instead of pooled.
constexpr qsizetype LargestKeptBuffer = 1 << 18;

} // namespace

TReductionText::TReductionText()
{
    // A reused buffer starts empty: setting m_gapEnd to the capacity makes the whole array the
    // gap.
    if (!Pool.Free.empty()) {
        const TBuffers b = Pool.Free.back();
        Pool.Free.pop_back();
        m_chars = b.Chars;
        m_slots = b.Slots;
        m_capacity = b.Capacity;
        m_gapEnd = m_capacity;
    }
}

TReductionText::~TReductionText()
{
    // A buffer is pooled only when something was allocated, its capacity is at most
    // LargestKeptBuffer, and fewer than eight buffers are waiting; otherwise both arrays are
    // deleted.
    if (m_capacity > 0 && m_capacity <= LargestKeptBuffer && Pool.Free.size() < KeptBuffers) {
        Pool.Free.push_back({m_chars, m_slots, m_capacity});
        return;
    }
    delete[] m_chars;
    delete[] m_slots;
}

void TReductionText::Assign(QStringView text)
{
    // Resetting the gap first empties the text, so a growth in MakeRoom copies none of the old
    // contents.
    m_gapStart = 0;
    m_gapEnd = m_capacity;
    MakeRoom(text.size());
    // The text goes to the right end, after the gap. With capacity 100, "2+3" fills cells 97..99,
    // Left is empty and Right holds everything.
    m_gapEnd = m_capacity - text.size();
    if (!text.isEmpty())
        std::memcpy(m_chars + m_gapEnd, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    // Assigned text carries no slots, so every one of its cells gets -1.
    for (qsizetype i = m_gapEnd; i < m_capacity; ++i)
        m_slots[i] = -1;
}

QString TReductionText::ToString() const
{
    QString s;
    s.reserve(Size());
    s.append(Left());
    s.append(Right());
    return s;
}

void TReductionText::MoveBlock(qsizetype from, qsizetype to, qsizetype n)
{
    // memmove is used because source and destination overlap when the gap is shorter than n.
    if (n <= 0 || from == to)
        return;
    std::memmove(m_chars + to, m_chars + from, size_t(n) * sizeof(char16_t));
    std::memmove(m_slots + to, m_slots + from, size_t(n) * sizeof(qint32));
}

// Moves the first n characters of Right to the end of Left. For example, with the gap at 3..7 and
// n=2, cells 7 and 8 go to 3 and 4, and the gap becomes 5..9.
void TReductionText::MoveToLeft(qsizetype n)
{
    MoveBlock(m_gapEnd, m_gapStart, n);
    m_gapStart += n;
    m_gapEnd += n;
}

// Moves the last n characters of Left to the front of Right.
void TReductionText::MoveToRight(qsizetype n)
{
    MoveBlock(m_gapStart - n, m_gapEnd - n, n);
    m_gapStart -= n;
    m_gapEnd -= n;
}

void TReductionText::MakeRoom(qsizetype extra)
{
    // The arrays grow only when the gap is smaller than extra.
    if (m_gapEnd - m_gapStart >= extra)
        return;
    const qsizetype right = RightSize();
    // The capacity at least doubles. For example, starting from nothing with 3 characters to add,
    // it becomes max(0, 0+0+3+64) = 67.
    const qsizetype capacity = qMax<qsizetype>(2 * m_capacity, m_gapStart + right + extra + 64);
    char16_t *chars = new char16_t[size_t(capacity)];
    qint32 *slotBuffer = new qint32[size_t(capacity)];
    // The first growth has no buffer to copy from, and memcpy may not be
    // handed a null pointer even for no bytes.
    if (m_chars) {
        std::memcpy(chars, m_chars, size_t(m_gapStart) * sizeof(char16_t));
        std::memcpy(slotBuffer, m_slots, size_t(m_gapStart) * sizeof(qint32));
        // Left is copied to the start of the new arrays and Right to their end, so the new gap
        // lies between them.
        std::memcpy(chars + capacity - right, m_chars + m_gapEnd, size_t(right) * sizeof(char16_t));
        std::memcpy(slotBuffer + capacity - right, m_slots + m_gapEnd, size_t(right) * sizeof(qint32));
    }
    delete[] m_chars;
    delete[] m_slots;
    m_chars = chars;
    m_slots = slotBuffer;
    m_capacity = capacity;
    m_gapEnd = capacity - right;
}

void TReductionText::PushLeft(QStringView text, qint32 slot)
{
    // Appends text at the end of Left. Its first character takes slot and the others -1, so a slot
    // marks where a piece begins.
    MakeRoom(text.size());
    if (!text.isEmpty())
        std::memcpy(m_chars + m_gapStart, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    for (qsizetype i = 0; i < text.size(); ++i)
        m_slots[m_gapStart + i] = i == 0 ? slot : -1;
    m_gapStart += text.size();
}

// Puts text at the front of Right, with the same slot marking as PushLeft.
void TReductionText::PushRight(QStringView text, qint32 slot)
{
    MakeRoom(text.size());
    m_gapEnd -= text.size();
    if (!text.isEmpty())
        std::memcpy(m_chars + m_gapEnd, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    for (qsizetype i = 0; i < text.size(); ++i)
        m_slots[m_gapEnd + i] = i == 0 ? slot : -1;
}

// True only for a "[...]" with no other bracket inside. For example, "[12]" and "[]" qualify,
// while "[1][2]" does not.
bool IsSingleToken(QStringView s)
{
    if (s.size() < 2 || s.front() != u'[' || s.back() != u']')
        return false;
    for (qsizetype i = 1; i + 1 < s.size(); ++i)
        if (s.at(i) == u'[' || s.at(i) == u']')
            return false;
    return true;
}

// Drops the first "[" and the first "]" wherever they stand; a missing one gives -1, which no
// index matches. For example, "[3]+[4]" becomes "3+[4]".
QString WithoutFirstBrackets(QStringView s)
{
    const qsizetype open = s.indexOf(u'[');
    const qsizetype close = s.indexOf(u']');
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i)
        if (i != open && i != close)
            r += s.at(i);
    return r;
}

namespace {

// A character of an unbracketed number: a digit, ",", ".", "e", the imaginary unit, or "^"
// directly after "e".
bool IsComplexRunChar(const TReductionText &text, qsizetype k, QChar unit)
{
    const QChar c = text.At(k);
    if (IsAsciiDigit(c) || c == u',' || c == u'.' || c == u'e' || c == unit)
        return true;
    return c == u'^' && k > 0 && text.At(k - 1) == u'e';
}

// The last "[" before End, or 0.
qsizetype OpenBracketBefore(const TReductionText &text, qsizetype end)
{
    // Searches only Left, up to end, so end is expected to lie within Left.
    const qsizetype open = LastIndexOfChar(text.Left().left(end), u'[');
    return open < 0 ? 0 : open;
}

} // namespace

qsizetype LeftOperandLength(const TReductionText &text, qsizetype op, TLeftOperand rule, QChar unit)
{
    // An operator at position 0 has no left operand.
    if (op <= 0)
        return 0;
    switch (rule) {
    case TLeftOperand::None:
        return 0;
    case TLeftOperand::FromOpenBracket:
        // Takes everything from the last "[" before op, or from the text start, up to op. For
        // example, in "5+[3]*" with op 5, the "[" at 2 gives length 3, which is "[3]".
        return op - OpenBracketBefore(text, op);
    case TLeftOperand::Token:
        // Counts only a token that ends right before op. For example, in "[12]!" with op 4 the
        // result is 4, while "12!" gives 0.
        if (text.At(op - 1) != u']')
            return 0;
        return op - OpenBracketBefore(text, op - 1);
    case TLeftOperand::ComplexRun:
        if (text.At(op - 1) == u']')
            return op - OpenBracketBefore(text, op - 1);
        // Otherwise the loop walks left over run characters. For example, in "3+2.5*" with op 5,
        // it passes "5", "." and "2" and stops at "+", giving 5-1-1 = 3, which is "2.5".
        qsizetype k = op - 1;
        while (k >= 0 && IsComplexRunChar(text, k, unit))
            --k;
        return op - 1 - k;
    }
    return 0;
}

qsizetype RightOperandLength(const TReductionText &text, qsizetype end, TRightOperand rule, QChar unit)
{
    // An end at or past the text's end has no right operand.
    const qsizetype size = text.Size();
    if (end >= size)
        return 0;
    if (rule == TRightOperand::None)
        return 0;
    // end is turned into an index within Right, so it must lie at or after LeftSize.
    const QStringView right = text.Right().mid(end - text.LeftSize());
    if (rule == TRightOperand::SignedComplexRun) {
        // One leading sign is counted, followed by an unsigned run; for example, "-2.5" gives 1+3
        // = 4.
        if (right.front() == u'+' || right.front() == u'-')
            return 1 + RightOperandLength(text, end + 1, TRightOperand::ComplexRun, unit);
        rule = TRightOperand::ComplexRun;
    }
    // Every other case reaches through the first "]" after end, or to the text's end when there is
    // none; for example, "[3]+1" measured from 0 gives 3.
    if (rule == TRightOperand::ComplexRun && right.front() != u'[') {
        qsizetype k = end;
        while (k < size && IsComplexRunChar(text, k, unit))
            ++k;
        return k - end;
    }
    const qsizetype close = IndexOfChar(right, u']');
    return close < 0 ? right.size() : close + 1;
}

// Copies s into a gap buffer with the gap at pos, so the operator is the first character of Right.
// The left operand is cut from the end of Left, and the right operand starts one past the
// operator. For example, "2.5*3" at pos 3 with the run rules gives "2.5" and "3".
void OperandTexts(const QString &s, qsizetype pos, TLeftOperand left, TRightOperand right, QChar unit,
                  QString &leftText, QString &rightText)
{
    leftText.clear();
    rightText.clear();
    // pos may equal s.size(); anything beyond that leaves both texts empty.
    if (pos < 0 || pos > s.size())
        return;
    TReductionText t;
    t.Assign(s);
    t.MoveToLeft(pos);
    leftText = t.Left().right(LeftOperandLength(t, pos, left, unit)).toString();
    rightText = t.Right().mid(1, RightOperandLength(t, pos + 1, right, unit)).toString();
}

namespace {

// CollapseSigns's rule: the "+" at I goes, given the three characters before
// it (P3 P2 P1, NUL before the start).
bool PlusGoes(QChar c, QChar p3, QChar p2, QChar p1, qsizetype i)
{
    // A "+" at position 0 never goes by this rule; each caller removes a leading one separately.
    if (i == 0 || c != u'+')
        return false;
    // For example, the "+" goes in "2*+3" and in "2-+3".
    if (p1 == u'/' || p1 == u'*' || p1 == u'+' || p1 == u'-')
        return true;
    // The three-letter words need three characters before the "+", so i below 3 rules them out.
    if (i < 3)
        return false;
    return (p3 == u'n' && p2 == u'a' && p1 == u'd') || (p3 == u'd' && p2 == u'i' && p1 == u'v')
           || (p3 == u'm' && p2 == u'o' && p1 == u'd');
}

} // namespace

namespace {

// The character at I of the whole text, NUL before its start.
QChar Before(const TReductionText &text, qsizetype i)
{
    return i >= 0 ? text.At(i) : QChar();
}

bool PlusGoesAt(const TReductionText &text, qsizetype i)
{
    return PlusGoes(u'+', Before(text, i - 3), Before(text, i - 2), Before(text, i - 1), i);
}

} // namespace

TTextCensus CensusOf(const TReductionText &text)
{
    TTextCensus census;
    // A leading "+" alone already calls for a clean-up.
    census.SignCleanUp = text.Size() > 0 && text.At(0) == u'+';
    // Only a sign needs the characters before it, which are then looked up.
    char16_t previous = 0;
    qsizetype i = 0;
    for (const QStringView part : {text.Left(), text.Right()}) {
        const QChar *d = part.data();
        const qsizetype n = part.size();
        for (qsizetype k = 0; k < n; ++k, ++i) {
            const char16_t u = d[k].unicode();
            // Lowercase letters set bit u-'a' of Letters, so "c" sets bit 2. Unsigned wraparound
            // makes every code below "a" fail this test.
            if (char16_t(u - u'a') < 26) {
                census.Letters |= 1u << (u - u'a');
            } else if (char16_t(u - 32) < 64) {
                census.Characters |= quint64(1) << (u - 32);
                if (u == u'-' || u == u'+') {
                    // Records the pairs "--" and "-+" wherever they occur.
                    if (previous == u'-') {
                        census.MinusMinus = census.MinusMinus || u == u'-';
                        census.MinusPlus = census.MinusPlus || u == u'+';
                    }
                    // Once SignCleanUp is set, later "+" signs skip the lookup.
                    if (u == u'+' && !census.SignCleanUp && PlusGoesAt(text, i))
                        census.SignCleanUp = true;
                }
            }
            // previous carries over from Left into Right, so a pair split by the gap is still
            // seen.
            previous = u;
        }
    }
    return census;
}

// Gives the same answer as CensusOf's SignCleanUp without the rest of the census, stopping at the
// first "+" that goes.
bool NeedsSignCleanUp(const TReductionText &text)
{
    if (text.Size() > 0 && text.At(0) == u'+')
        return true;
    qsizetype i = 0;
    for (const QStringView part : {text.Left(), text.Right()}) {
        const QChar *d = part.data();
        const qsizetype n = part.size();
        for (qsizetype k = 0; k < n; ++k, ++i)
            if (d[k] == u'+' && PlusGoesAt(text, i))
                return true;
    }
    return false;
}

void CleanUpSigns(TReductionText &text)
{
    // Moving everything into Right lets one view cover the whole text.
    text.AllToRight();
    const QStringView right = text.Right();
    QChar p3, p2, p1;
    // The callback judges each character against p3, p2 and p1, then shifts in the character just
    // judged, whether or not it goes.
    text.DropFromRight([&](qsizetype j) {
        const QChar c = right.at(j);
        const bool goes = PlusGoes(c, p3, p2, p1, j);
        p3 = p2;
        p2 = p1;
        p1 = c;
        return goes;
    });
    // PlusGoes never drops position 0, so a leading "+" is removed here; only one is removed.
    if (text.RightSize() > 0 && text.Right().front() == u'+')
        text.DropRight(1);
}

// Compacts in place with a write index, while p1..p3 follow the original characters. For example,
// "2*++3" becomes "2*3", and a cursor at 4 moves to 2.
void DeleteGoingPluses(QString &s, qsizetype *cursor)
{
    QChar p3, p2, p1;
    qsizetype w = 0;
    const qsizetype n = s.size();
    const qsizetype mark = cursor ? *cursor : 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        const bool goes = PlusGoes(c, p3, p2, p1, i);
        p3 = p2;
        p2 = p1;
        p1 = c;
        if (goes) {
            // Only deleted characters before the original cursor position shift it.
            if (cursor && i < mark)
                --*cursor;
            continue;
        }
        s[w++] = c;
    }
    s.truncate(w);
}

bool PlusGoesAt(QStringView s, qsizetype i)
{
    const auto before = [&](qsizetype j) { return j >= 0 ? s.at(j) : QChar(); };
    return PlusGoes(s.at(i), before(i - 3), before(i - 2), before(i - 1), i);
}

void CleanUpSigns(QString &s, qsizetype *cursor)
{
    DeleteGoingPluses(s, cursor);
    // For example, "++2" keeps its first "+" in the pass, leaving "+2", and this step then gives
    // "2".
    if (s.startsWith(u'+')) {
        s.remove(0, 1);
        if (cursor && *cursor > 0)
            --*cursor;
    }
}

// Creates one cell per character, linked through Prev and Next. Cells are only ever appended, so a
// cell index stays valid across deletions and can serve as a cursor.
TTidiedText::TTidiedText(const QString &text)
{
    const qsizetype n = text.size();
    // The 16 spare cells leave room for characters added by Replace before the vector reallocates.
    m_cells.reserve(size_t(n) + 16);
    for (qsizetype i = 0; i < n; ++i)
        m_cells.push_back(TCell{text.at(i).unicode(), false, false, i - 1, i + 1 < n ? i + 1 : End});
    m_head = n > 0 ? 0 : End;
    m_size = n;
    // The first clean-up goes over the whole text.
    m_watched.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        m_watched.push_back(i);
}

// Matches word cell by cell along the links, so deleted cells are skipped. It returns the cell
// where the match starts, or End; an empty word gives from.
qsizetype TTidiedText::Find(const QString &word, qsizetype from) const
{
    if (word.isEmpty())
        return from;
    for (qsizetype at = from; at != End; at = m_cells[size_t(at)].Next) {
        qsizetype c = at;
        qsizetype k = 0;
        while (k < word.size() && c != End && m_cells[size_t(c)].C == word.at(k).unicode()) {
            ++k;
            c = m_cells[size_t(c)].Next;
        }
        if (k == word.size())
            return at;
    }
    return End;
}

QChar TTidiedText::Before(qsizetype at) const
{
    // Before and After give NUL beyond either end of the text.
    const qsizetype p = at == End ? End : m_cells[size_t(at)].Prev;
    return p == End ? QChar() : QChar(m_cells[size_t(p)].C);
}

QChar TTidiedText::After(qsizetype at, qsizetype length) const
{
    for (qsizetype k = 0; k < length && at != End; ++k)
        at = m_cells[size_t(at)].Next;
    return at == End ? QChar() : QChar(m_cells[size_t(at)].C);
}

qsizetype TTidiedText::Left(qsizetype cell) const
{
    return cell == End ? End : m_cells[size_t(cell)].Prev;
}

// Marks the cell Gone and moves m_head on when the first cell goes; the cell keeps its own Prev
// and Next.
void TTidiedText::Unlink(qsizetype cell)
{
    TCell &c = m_cells[size_t(cell)];
    if (c.Prev != End)
        m_cells[size_t(c.Prev)].Next = c.Next;
    else
        m_head = c.Next;
    if (c.Next != End)
        m_cells[size_t(c.Next)].Prev = c.Prev;
    c.Gone = true;
    --m_size;
}

// Watches a cell and the two after it, because each of the three judges its "+" on characters that
// may now have changed.
void TTidiedText::Watch(qsizetype cell)
{
    for (int k = 0; k < 3 && cell != End; ++k, cell = m_cells[size_t(cell)].Next)
        m_watched.push_back(cell);
}

// Unlinks length cells starting at at and links text in as new cells in their place, then returns
// the first cell after the replaced ones. at must be a live cell with at least length cells from
// it.
qsizetype TTidiedText::Replace(qsizetype at, qsizetype length, const QString &text)
{
    const qsizetype before = m_cells[size_t(at)].Prev;
    qsizetype after = at;
    for (qsizetype k = 0; k < length; ++k) {
        const qsizetype next = m_cells[size_t(after)].Next;
        Unlink(after);
        after = next;
    }
    qsizetype previous = before;
    for (const QChar c : text) {
        const qsizetype cell = qsizetype(m_cells.size());
        m_cells.push_back(TCell{c.unicode(), false, false, previous, after});
        if (previous != End)
            m_cells[size_t(previous)].Next = cell;
        else
            m_head = cell;
        previous = cell;
        m_watched.push_back(cell);
        ++m_size;
    }
    if (after != End)
        m_cells[size_t(after)].Prev = previous;
    // The characters after it see new ones before them.
    Watch(after);
    return after;
}

qsizetype TTidiedText::CleanUpSigns(qsizetype cursor)
{
    // Where the rule depends on the position: the first three characters.
    Watch(m_head);
    // Every "+" is judged on the text as it was before this clean-up, then
    // the going ones are deleted together (DeleteGoingPluses).
    std::vector<qsizetype> going;
    // Cells may be listed more than once; the Goes flag keeps a "+" from being collected twice.
    for (const qsizetype cell : m_watched) {
        TCell &c = m_cells[size_t(cell)];
        if (c.Gone || c.Goes || c.C != u'+')
            continue;
        const qsizetype q1 = c.Prev;
        const qsizetype q2 = Left(q1);
        const qsizetype q3 = Left(q2);
        const auto at = [this](qsizetype q) { return q == End ? QChar() : QChar(m_cells[size_t(q)].C); };
        // The position counts only up to 3.
        const qsizetype position = q1 == End ? 0 : q2 == End ? 1 : q3 == End ? 2 : 3;
        if (PlusGoes(u'+', at(q3), at(q2), at(q1), position)) {
            c.Goes = true;
            going.push_back(cell);
        }
    }
    // The list is cleared before the unlinks, so next time it holds only what this call adds
    // below.
    m_watched.clear();
    for (const qsizetype cell : going)
        Unlink(cell);
    // A leading "+" goes too, one of them.
    if (m_head != End && m_cells[size_t(m_head)].C == u'+') {
        // The leading "+" is added to going so that the cell after it is watched as well.
        going.push_back(m_head);
        Unlink(m_head);
    }
    // Deleted characters keep their links to what followed them, and the
    // characters that now follow a deletion are looked at next time.
    const auto survivor = [this](qsizetype cell) {
        while (cell != End && m_cells[size_t(cell)].Gone)
            cell = m_cells[size_t(cell)].Next;
        return cell;
    };
    for (const qsizetype cell : going)
        Watch(survivor(cell));
    // A deleted cursor cell moves to the first surviving cell after it, or to End.
    return survivor(cursor);
}

// Follows the links from m_head, so deleted cells never appear.
QString TTidiedText::Text() const
{
    QString out;
    out.reserve(m_size);
    for (qsizetype c = m_head; c != End; c = m_cells[size_t(c)].Next)
        out += QChar(m_cells[size_t(c)].C);
    return out;
}

// Scans back from i: a "[" before any "]" means i is inside a token. i itself counts, so for
// "[12]+3" i=2 is inside and i=4 is not.
bool IsInsideToken(QStringView s, qsizetype i)
{
    if (i >= s.size())
        return false;
    for (qsizetype k = i; k >= 0; --k) {
        if (s.at(k) == u']')
            return false;
        if (s.at(k) == u'[')
            return true;
    }
    return false;
}

// Runs the same scan on a gap buffer, reading across the gap through At.
bool IsInsideToken(const TReductionText &text, qsizetype i)
{
    if (i >= text.Size())
        return false;
    for (qsizetype k = i; k >= 0; --k) {
        const QChar c = text.At(k);
        if (c == u']')
            return false;
        if (c == u'[')
            return true;
    }
    return false;
}
