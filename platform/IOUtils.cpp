#include "platform/IOUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

void (*WriteFileAtomicallyHook)(const QString &TemporaryName) = nullptr;

namespace {

// The file a chain of symbolic links ends at (the name itself when it is
// no link); a link that points nowhere ends at the name it points to, so
// that writing creates that file as writing through the link would.
QByteArray FollowLinks(QByteArray path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target)
            return path;
        QByteArray next(target, n);
        if (!next.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            next.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
        }
        path = next;
    }
    return path;
}

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// A new file beside Target that nobody else has, or -1 with errno set.
int CreateTemporary(const QByteArray &target, QByteArray &name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The target's name and a suffix, unless that would pass the longest
    // name a folder entry may have.
    const qsizetype nameLength = target.size() - target.lastIndexOf('/') - 1;
    const QByteArray prefix = nameLength + 7 > NAME_MAX ? FolderOf(target) + "/.save." : target + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The old bytes of a damaged file are kept whatever their size; only a
// file that grew absurdly since it was read is not copied.
constexpr qint64 MaxBackupSize = 256 * 1024 * 1024;

QMutex &NotesMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, TFileReading> &Notes()
{
    static QHash<QString, TFileReading> notes;
    return notes;
}

// One file under one name, however it was written.
QString NoteKey(const QString &fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

bool NameTaken(const QString &fileName)
{
    struct stat st;
    return ::lstat(QFile::encodeName(fileName).constData(), &st) == 0;
}

void SyncFolder(const QByteArray &folder)
{
    // Not every file system can sync a folder; the file is in place by
    // then either way, so a refusal changes nothing.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool ReadFileAtMost(QFile &File, qint64 Limit, QByteArray &Bytes)
{
    Bytes.clear();
    // A read sets aside all it asks for: first what the file says it holds
    // and one byte more (which tells a file that grew), then pieces.
    const qint64 known = File.size() - File.pos();
    qint64 piece = known > 0 ? known + 1 : 64 * 1024;
    while (Bytes.size() <= Limit) {
        const QByteArray read = File.read(qMin(piece, Limit + 1 - Bytes.size()));
        if (read.isEmpty())
            break;
        Bytes += read;
        piece = 64 * 1024;
    }
    return File.error() == QFileDevice::NoError;
}

TFileReading ReadFileBytes(const QString &FileName, qint64 Limit, QByteArray &Bytes)
{
    Bytes.clear();
    TFileReading reading;
    const auto unread = [&](int code) {
        Bytes.clear();
        reading.State = TFileReading::Unread;
        reading.ErrorCode = code;
        return reading;
    };
    const QByteArray name = QFile::encodeName(FileName);
    struct stat st;
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0) {
        if (name.isEmpty() || errno == ENOENT || errno == ENOTDIR)
            return reading;
        return unread(errno);
    }
    if (S_ISDIR(st.st_mode))
        return unread(EISDIR);
    if (S_ISREG(st.st_mode) && st.st_size > Limit)
        return unread(EFBIG);
    // Not blocking: a pipe in place of the file must not stop the program.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return unread(errno);
    // One byte more than allowed tells a file that grew (or a device).
    const qint64 expected = S_ISREG(st.st_mode) ? st.st_size + 1 : 64 * 1024;
    Bytes.reserve(qMin(expected, Limit + 1));
    char piece[64 * 1024];
    while (Bytes.size() <= Limit) {
        const ssize_t n = ::read(fd, piece, size_t(qMin<qint64>(sizeof piece, Limit + 1 - Bytes.size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return unread(code);
        }
        if (n == 0)
            break;
        Bytes.append(piece, n);
    }
    ::close(fd);
    if (Bytes.size() > Limit)
        return unread(EFBIG);
    reading.State = TFileReading::Whole;
    return reading;
}

bool IsTextLine(QByteArrayView Line)
{
    for (const char c : Line)
        if (uchar(c) < 0x20 && c != '\t')
            return false;
    return Line.isValidUtf8();
}

void NoteFileReading(const QString &FileName, const TFileReading &Reading)
{
    const QString key = NoteKey(FileName);
    QMutexLocker lock(&NotesMutex());
    if (Reading.ReadWhole())
        Notes().remove(key);
    else
        Notes().insert(key, Reading);
}

TFileReading NotedFileReading(const QString &FileName)
{
    const QString key = NoteKey(FileName);
    QMutexLocker lock(&NotesMutex());
    const auto it = Notes().constFind(key);
    if (it != Notes().cend())
        return *it;
    TFileReading whole;
    whole.State = TFileReading::Whole;
    return whole;
}

QString BackupFileName(const QString &FileName)
{
    const QString first = FileName + QStringLiteral(".bak");
    if (!NameTaken(first))
        return first;
    for (int i = 1; i < 1000; ++i) {
        const QString next = FileName + QStringLiteral(".%1.bak").arg(i);
        if (!NameTaken(next))
            return next;
    }
    return first;
}

bool TryWriteFileAtomically(const QString &FileName, const QByteArray &Bytes, QString &Error, int *Code)
{
    Error.clear();
    if (Code)
        *Code = 0;
    const auto fail = [&Error, Code](int code) {
        Error = qt_error_string(code);
        if (Code)
            *Code = code;
        return false;
    };
    // What the user's file held must outlive this write.
    const TFileReading noted = NotedFileReading(FileName);
    if (noted.State == TFileReading::Unread)
        return fail(noted.ErrorCode != 0 ? noted.ErrorCode : EACCES);
    if (noted.State == TFileReading::Damaged) {
        QByteArray old;
        const TFileReading now = ReadFileBytes(FileName, MaxBackupSize, old);
        if (now.State == TFileReading::Unread)
            return fail(now.ErrorCode);
        if (now.State == TFileReading::Whole && !TryWriteFileAtomically(BackupFileName(FileName), old, Error, Code))
            return false;
    }

    const QByteArray target = FollowLinks(QFile::encodeName(FileName));
    if (target.isEmpty())
        return fail(ENOENT);

    struct stat old;
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    // A file its owner made read-only is not replaced (a rename could).
    if (existed && ::access(target.constData(), W_OK) != 0)
        return fail(errno);

    QByteArray temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0)
        return fail(errno);
    const auto discard = [&](int code) {
        ::unlink(temporary.constData());
        return fail(code);
    };
    if ((existed && ::fchmod(fd, old.st_mode & 07777) != 0) || !WriteAll(fd, Bytes) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return discard(code);
    }
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0)
        return discard(errno);
    if (WriteFileAtomicallyHook)
        WriteFileAtomicallyHook(QFile::decodeName(temporary));
    if (::rename(temporary.constData(), target.constData()) != 0)
        return discard(errno);
    SyncFolder(FolderOf(target));
    if (noted.State == TFileReading::Damaged)
        NoteFileReading(FileName, TFileReading{TFileReading::Whole});
    return true;
}
