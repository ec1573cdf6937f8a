#pragma once
// A string list with the semantics the program relies on: unsorted,
// duplicates allowed, a line's name is the text before its first "=",
// name and line look-ups ignore letter case (first match wins), assigning an
// empty value deletes the line. Files are UTF-8; loading accepts CR, LF and
// CRLF line ends, saving writes CRLF and replaces the file atomically. A
// byte that is not valid UTF-8 is kept and written back as it was
// (DecodeUtf8Lossless), so one stray byte changes no other character.
// Loading drops a byte-order mark; saving writes one only before a first
// line that begins with a byte-order mark of its own, so that a file saved
// and loaded again has the same lines.
#include "platform/IOUtils.h"
#include "platform/SysUtils.h"

#include <QString>
#include <QStringList>

#include <functional>

class TStringList
{
public:
    TStringList() = default;
    virtual ~TStringList() = default;
    // A copy carries the stamp with the lines; a list moved from is changed.
    TStringList(const TStringList &other) = default;
    TStringList &operator=(const TStringList &other) = default;
    TStringList(TStringList &&other) noexcept;
    TStringList &operator=(TStringList &&other) noexcept;

    int Count() const { return int(m_lines.size()); }
    const QString &Strings(int index) const; // ERangeError-like EStringListError on a bad index
    void SetStrings(int index, const QString &s);
    QString &operator[](int index); // counts as a change
    const QString &operator[](int index) const { return Strings(index); }

    int Add(const QString &s);
    void Insert(int index, const QString &s);
    void Delete(int index);
    void Clear()
    {
        m_lines.clear();
        Changed();
    }
    void Assign(const TStringList &other)
    {
        m_lines = other.m_lines;
        m_stamp = other.m_stamp;
    }
    void AddStrings(const TStringList &other)
    {
        m_lines += other.m_lines;
        Changed();
    }

    // Index of the first line equal to S ignoring letter case, -1 for none.
    int IndexOf(const QString &s) const;
    // Index of the first line whose name equals Name ignoring letter case.
    int IndexOfName(const QString &name) const;
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString &name) const;
    // Replaces the value of the first line named Name, appends "Name=Value"
    // when there is none; an empty Value deletes that line.
    void SetValues(const QString &name, const QString &value);

    // Lines joined with CRLF after every line; SetText splits at CR, LF, CRLF.
    QString Text() const;
    void SetText(const QString &text);
    // The lines of a UTF-8 file's bytes, as SetText(DecodeUtf8Lossless(bytes))
    // gives them, each line decoded on its own; a byte-order mark at the
    // start is dropped.
    void SetUtf8Text(QByteArrayView bytes);

    // Raise EFOpenError / EFCreateError when the file cannot be read / written
    // (the error's Code is the system's reason); a file above MaxSize bytes
    // is refused with EFileTooLarge, the list left as it was.
    void LoadFromFile(const QString &fileName, qint64 maxSize = MaxTextFileSize);
    void SaveToFile(const QString &fileName) const;
    // The lines of one of the user's files: those that are text (IsTextLine)
    // and that Usable accepts (every text line when Usable is empty) replace
    // the list; blank lines hold nothing and are skipped. The other lines
    // are left out and counted (Damaged); a missing or unread file leaves
    // the list as it was. Raises nothing: what reading came to is returned
    // and noted for the save routine (NoteFileReading), so that what the
    // file held outlives the next save.
    TFileReading LoadLinesFromFile(const QString &fileName, const std::function<bool(const QString &)> &usable = {},
                                   qint64 maxSize = MaxTextFileSize);

    const QStringList &Lines() const { return m_lines; }
    // Counts as a change.
    QStringList &Lines()
    {
        Changed();
        return m_lines;
    }

    // Lists with the same stamp hold the same lines: every change, and every
    // write access, gives the list a stamp no list had before. An index kept
    // beside a list is still right while the stamp it was made at is the
    // list's.
    quint64 Stamp() const { return m_stamp; }

private:
    void Changed();

    QStringList m_lines;
    quint64 m_stamp = 0; // the empty list's
};

// Raised for an index outside the list ("List index out of bounds (%d)").
class EStringListError : public Exception
{
    using Exception::Exception;
};
