#pragma once
// The user constants, written in expressions with a leading "$" ("$pi"):
// the list the calculations take the "$" names from, which the constants
// window shows and edits.
//
// A constants file ("const.dat") holds one constant per line: ID "#"
// description "#" value "#" unit (CR LF line ends, no header).
#include "platform/IOUtils.h"

#include <QList>
#include <QString>

// One constant, one line of a constants file.
struct TConstantLine
{
    QString Id; // with its "$"
    QString Description;
    QString Value; // number text
    QString Unit;
};
// The fields of a line split at "#": missing ones are empty, anything after
// a fourth "#" is dropped, and "." and "," of the value become the current
// decimal separator.
TConstantLine ReadConstantLine(const QString &line);
// The line of a constant: its four fields joined by "#".
QString ConstantLineText(const TConstantLine &constant);
// The constants of a constants file, one per line that is text and begins
// with the "$" of an ID, in file order (ReadConstantLine); other lines are
// left out (Damaged) and blank lines skipped. A missing or unread file gives
// none. What reading came to is returned (and noted for the save routine,
// which then never writes over an unread file and keeps a damaged one).
TFileReading ReadConstantFile(const QString &fileName, QList<TConstantLine> &constants);

class TConstantList
{
public:
    int Count() const { return int(m_constants.size()); }
    const TConstantLine &At(int Index) const { return m_constants.at(Index); }
    // What the calculations read of constant Index: its ID, and its value.
    const QString &Identifier(int Index) const { return m_constants.at(Index).Id; }
    const QString &Value(int Index) const { return m_constants.at(Index).Value; }
    // The last constant whose ID is Id (letter case counts); -1 for none.
    int LastIndexOf(const QString &Id) const;

    void Add(const TConstantLine &Constant);
    void Replace(int Index, const TConstantLine &Constant);
    void Remove(int Index);
    void Clear();

    // The constants of FileName (ReadConstantFile) replace the list; then
    // "$pi" and "$e" are appended, described by PiDescription and
    // EDescription, where no constant has that ID. A file that is missing or
    // cannot be read leaves only those two. What reading came to is
    // returned.
    TFileReading LoadFromFile(const QString &FileName, const QString &PiDescription, const QString &EDescription);
    // One line per constant, replacing the file atomically. Raises
    // EFCreateError when the file cannot be written; it then stays as it
    // was.
    void SaveToFile(const QString &FileName) const;

private:
    QList<TConstantLine> m_constants;
};
