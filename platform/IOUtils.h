#pragma once
// The one way the program writes a file. The bytes go to a new file beside
// the target, every write is checked, the new file is synced to the disk
// and only then renamed over the target, and the folder is synced after
// the rename. So the target holds either its old contents or all of the
// new ones, also after a full disk, a kill or a power cut, and a failure
// leaves no temporary file behind (only a kill between the sync and the
// rename can leave one).
//
// The routine also keeps what the user's files hold when they could not be
// read whole (see NoteFileReading): a file that could not be read at all is
// never replaced, and a damaged one is kept as name.bak before it is first
// replaced.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFile;

// False, with the system's reason in Error ("No space left on device") and
// its code (errno) in Code, when FileName could not be replaced; it is then
// as it was. A symbolic link is followed: its target is replaced and the
// link stays. An existing file that may not be written is not replaced; it
// keeps its permission bits; a new one gets those the umask allows. A file
// noted unread is refused with the code the reading failed with; before a
// file noted damaged is replaced, its old bytes go to BackupFileName (a
// failure there fails the whole write), and the file counts as whole after.
bool TryWriteFileAtomically(const QString &FileName, const QByteArray &Bytes, QString &Error, int *Code = nullptr);

// What reading one of the program's files came to.
struct TFileReading
{
    enum TState {
        Missing,
        Whole,
        // Read, but lines that were no text or lacked what the format needs
        // were left out.
        Damaged,
        // Not read at all: no permission, a folder in its place, far too large.
        Unread
    };
    TState State = Missing;
    int DamagedLines = 0; // Damaged: the lines left out
    int ErrorCode = 0;    // Unread: errno; EISDIR for a folder, EFBIG above the size limit
    bool ReadWhole() const { return State == Missing || State == Whole; }
    bool operator==(const TFileReading &) const = default;
};

// The bytes of FileName when it is a file of at most Limit bytes (Whole);
// Missing when there is nothing of that name; otherwise Unread with the
// reason and Bytes empty.
TFileReading ReadFileBytes(const QString &FileName, qint64 Limit, QByteArray &Bytes);

// One line of a text file (without its line end) is text: valid UTF-8
// without control characters other than the tab. Binary bytes, and text in
// another encoding, are not.
bool IsTextLine(QByteArrayView Line);

// The readers of the program's files note what each reading came to, and
// the last note of a file counts; TryWriteFileAtomically acts on it. Notes
// of files read whole are dropped, so only the few files that need care are
// kept.
void NoteFileReading(const QString &FileName, const TFileReading &Reading);
TFileReading NotedFileReading(const QString &FileName);
// Where the old bytes of a damaged file go: FileName + ".bak", or, when that
// exists already (an earlier copy), the first free of name.1.bak, name.2.bak, ...
QString BackupFileName(const QString &FileName);

// The rest of an open File, read in pieces, so that a small file costs no
// more than its size: at most Limit + 1 bytes, so that a file (or a pipe or
// device, whose size the system does not tell) above the limit shows as
// Bytes longer than Limit. False when reading fails.
bool ReadFileAtMost(QFile &File, qint64 Limit, QByteArray &Bytes);

// For tests: called with the temporary file's name once it is written and
// synced, just before it replaces the target.
extern void (*WriteFileAtomicallyHook)(const QString &TemporaryName);
