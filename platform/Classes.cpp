/*
 * Implements TStringList, a list of lines held in m_lines together with a stamp. Each change
 * through these methods calls Changed, which takes a fresh number from one process-wide atomic
 * counter. SetText, SetUtf8Text and LoadLinesFromFile all split lines with ForEachLine, so they
 * agree on CR, LF and CRLF. LoadFromFile throws when reading fails, while LoadLinesFromFile
 * filters lines, counts the rejected ones and reports through NoteFileReading. SaveToFile builds
 * the bytes with TextFileBytes and hands them to TryWriteFileAtomically.
 */
#include "platform/Classes.h"

#include "platform/IOUtils.h"

#include <QFile>

#include <algorithm>
#include <atomic>

namespace {

// Marked noreturn so callers can index straight after their bounds check; the message carries the
// offending index.
[[noreturn]] void IndexError(int index)
{
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Shared by IndexOf and IndexOfName, so both look-ups ignore letter case in the same way.
bool SameText(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// 0 is every new list's stamp, while it is empty.
std::atomic<quint64> LastStamp{0};

} // namespace

// The stamp moves with the lines. The source is then emptied and restamped, so it no longer shares
// a stamp with lines it does not hold.
TStringList::TStringList(TStringList &&other) noexcept : m_lines(std::move(other.m_lines)), m_stamp(other.m_stamp)
{
    other.m_lines.clear();
    other.Changed();
}

TStringList &TStringList::operator=(TStringList &&other) noexcept
{
    // Without this guard a self-move would clear the list's own lines.
    if (this != &other) {
        m_lines = std::move(other.m_lines);
        m_stamp = other.m_stamp;
        other.m_lines.clear();
        other.Changed();
    }
    return *this;
}

void TStringList::Changed()
{
    // Pre-increment hands out 1 first, so 0 stays the stamp of new empty lists; the atomic keeps
    // lists on different threads from drawing the same number.
    m_stamp = ++LastStamp;
}

const QString &TStringList::Strings(int index) const
{
    if (index < 0 || index >= m_lines.size())
        IndexError(index);
    return m_lines.at(index);
}

void TStringList::SetStrings(int index, const QString &s)
{
    if (index < 0 || index >= m_lines.size())
        IndexError(index);
    m_lines[index] = s;
    Changed();
}

QString &TStringList::operator[](int index)
{
    if (index < 0 || index >= m_lines.size())
        IndexError(index);
    // Stamped before returning because the caller may write through the reference; even a plain
    // read through this operator counts as a change.
    Changed();
    return m_lines[index];
}

int TStringList::Add(const QString &s)
{
    m_lines.append(s);
    Changed();
    // The new line's index, e.g. 2 for a list that held two lines.
    return int(m_lines.size()) - 1;
}

void TStringList::Insert(int index, const QString &s)
{
    // Unlike the other checks, index == size is allowed and appends; with 3 lines, Insert(3, s)
    // puts s last.
    if (index < 0 || index > m_lines.size())
        IndexError(index);
    m_lines.insert(index, s);
    Changed();
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= m_lines.size())
        IndexError(index);
    m_lines.removeAt(index);
    Changed();
}

int TStringList::IndexOf(const QString &s) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (SameText(m_lines.at(i), s))
            return i;
    return -1;
}

int TStringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        // A line without "=" has no name and never matches; a line "=x" has an empty name and
        // matches an empty Name.
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && SameText(QStringView(line).left(eq), name))
            return i;
    }
    return -1;
}

QString TStringList::Names(int index) const
{
    const QString &line = Strings(index);
    const qsizetype eq = line.indexOf(u'=');
    // For "a=b=c" the name is "a" and ValueFromIndex gives "b=c".
    return eq < 0 ? QString() : line.left(eq);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString &line = Strings(index);
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString TStringList::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValues(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    // Stamped before anything is known, so clearing an absent name still gives the list a new
    // stamp.
    Changed();
    if (value.isEmpty()) {
        if (i >= 0)
            m_lines.removeAt(i);
        return;
    }
    if (i < 0)
        m_lines.append(name + u'=' + value);
    else
        m_lines[i] = name + u'=' + value;
}

QString TStringList::Text() const
{
    QString out;
    for (const QString &line : m_lines) {
        out += line;
        // The last line also gets CRLF; an empty list gives empty text.
        out += QStringLiteral("\r\n");
    }
    return out;
}

namespace {

// Calls line(start, length) for every line of a text of n characters:
// lines end at CR, LF or CRLF, and a last line without an end counts too.
template <typename Char, typename Line>
void ForEachLine(const Char *text, qsizetype n, Line line)
{
    // Trace for "a\r\nb": CR at 1 gives line (0,1), the LF is skipped, start becomes 3; the loop
    // ends with start 3 < 4, so "b" is given as (3,1). "a\r\r" gives "a" and an empty line.
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Char c = text[i];
        if (c != Char('\r') && c != Char('\n'))
            continue;
        line(start, i - start);
        if (c == Char('\r') && i + 1 < n && text[i + 1] == Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        line(start, n - start);
}

} // namespace

void TStringList::SetText(const QString &text)
{
    m_lines.clear();
    Changed();
    // Sized once for the usual line ends: a file of millions of lines would
    // otherwise grow the list (and copy it) time after time.
    m_lines.reserve(text.count(u'\n') + 1);
    ForEachLine(text.constData(), text.size(),
                [&](qsizetype start, qsizetype length) { m_lines.append(text.mid(start, length)); });
}

void TStringList::SetUtf8Text(QByteArrayView bytes)
{
    // CR and LF never occur inside a UTF-8 sequence, so the lines are the
    // same whether the whole text or each line is decoded, and a large file
    // is never held as a whole decoded text beside its lines.
    m_lines.clear();
    Changed();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    m_lines.reserve(bytes.count('\n') + 1);
    ForEachLine(bytes.data(), bytes.size(), [&](qsizetype start, qsizetype length) {
        m_lines.append(DecodeUtf8Lossless(bytes.sliced(start, length)));
    });
}

TFileReading TStringList::LoadLinesFromFile(const QString &fileName, const std::function<bool(const QString &)> &usable,
                                            qint64 maxSize)
{
    QByteArray bytes;
    TFileReading reading = ReadFileBytes(fileName, maxSize, bytes);
    // Any other state leaves m_lines untouched; the reading is still noted below.
    if (reading.State == TFileReading::Whole) {
        QByteArrayView text(bytes);
        if (text.startsWith("\xEF\xBB\xBF"))
            text = text.sliced(3);
        QStringList lines;
        lines.reserve(text.count('\n') + 1);
        ForEachLine(text.data(), text.size(), [&](qsizetype start, qsizetype length) {
            const QByteArrayView line = text.sliced(start, length);
            // An empty line also passes all_of, so empty and blank lines are dropped without
            // counting as damaged.
            if (std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; }))
                return;
            if (IsTextLine(line)) {
                // Not QString::fromUtf8, which drops a byte-order mark that
                // starts the line: only the file's first one is no character.
                QString decoded = DecodeUtf8Lossless(line);
                if (!usable || usable(decoded)) {
                    lines.append(std::move(decoded));
                    return;
                }
            }
            // Reached for a line that is not text or that usable refused.
            ++reading.DamagedLines;
        });
        // The list is replaced only after the whole file was scanned, and stamped afterwards.
        m_lines = std::move(lines);
        Changed();
        if (reading.DamagedLines > 0)
            reading.State = TFileReading::Damaged;
    }
    NoteFileReading(fileName, reading);
    return reading;
}

void TStringList::LoadFromFile(const QString &fileName, qint64 maxSize)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    QByteArray bytes;
    if (!ReadFileAtMost(f, maxSize, bytes))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    // Refused before SetUtf8Text, so the list keeps its lines; the message reports the larger of
    // the file's size and the bytes read.
    if (bytes.size() > maxSize)
        throw EFileTooLarge(QStringLiteral("File \"%1\" is too large (%2 bytes, at most %3).")
                                .arg(fileName)
                                .arg(qMax(f.size(), qint64(bytes.size())))
                                .arg(maxSize));
    SetUtf8Text(bytes);
}

void TStringList::SaveToFile(const QString &fileName) const
{
    QString reason;
    int code = 0;
    // code receives the system's reason and travels with the exception.
    if (!TryWriteFileAtomically(fileName, TextFileBytes(m_lines), reason, &code))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason), code);
}
