/*
 * Tests the file layer of the program. TryWriteFileAtomically replaces a whole file or leaves it
 * as it was, ReadFileBytes reports how reading a file ended, and IsTextLine decides which lines
 * count as text. A file noted as damaged gets a copy kept beside it before it is rewritten. The
 * helpers in the anonymous namespace stat, read, write and list files directly, so the
 * expectations do not depend on the code under test. The full-disk test runs on a small file
 * system, and the kill test reruns itself in a child process that the write hook kills.
 */
#include "platform/IOUtils.h"

#include "platform/Classes.h"
#include "platform/IniFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileReadingPrint.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/UnprivilegedFileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lists every entry, hidden ones included, sorted by name and without . and .., so a stray
// temporary file left in the folder shows up in a comparison.
QStringList Entries(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t Mode(const QString &Path)
{
    struct stat st;
    // Masking with 07777 keeps only the permission bits and drops the file-type bits; the result
    // is 0 when stat fails.
    return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QByteArray Read(const QString &Path)
{
    QFile f(Path);
    // Gives an empty array when the file cannot be opened, the same as for an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// As text, so that a failure shows a readable difference.
std::string Text(const QString &Path)
{
    return Read(Path).toStdString();
}

bool Write(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    // True only when every byte was written and flushed; Truncate drops any longer old contents.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size() && f.flush();
}

// Text of a given size made of numbered lines, as a settings file is.
QByteArray Lines(qsizetype Size, char Tag)
{
    QByteArray text;
    // Each line is "KeyN=" plus 20 Tag bytes plus CRLF, so the Key0 line is 27 bytes. The last
    // line is cut mid-way when truncate brings the text to exactly Size.
    for (int i = 0; text.size() < Size; ++i)
        text += "Key" + QByteArray::number(i) + '=' + QByteArray(20, Tag) + "\r\n";
    text.truncate(Size);
    return text;
}

} // namespace

TEST(WriteFileAtomically, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    TempProgramDir dir;
    QString error;
    ASSERT_TRUE(TryWriteFileAtomically(dir.file("new.txt"), "first", error)) << error.toStdString();
    EXPECT_EQ(dir.read("new.txt"), "first");
    EXPECT_EQ(
        Mode(dir.file("new.txt")), 0666 & ~[] {
            // The umask can only be read by setting it, so the lambda sets 0, keeps the old mask
            // and restores it. A new file gets 0666 less the mask, so umask 022 gives 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            return mask;
        }());

    ::chmod(QFile::encodeName(dir.file("new.txt")).constData(), 0640);
    // The new contents differ in size from the old five bytes, and the mode set by chmod must
    // survive the replacement.
    ASSERT_TRUE(TryWriteFileAtomically(dir.file("new.txt"), QByteArray(100000, 'x'), error));
    EXPECT_EQ(dir.read("new.txt"), QByteArray(100000, 'x'));
    EXPECT_EQ(Mode(dir.file("new.txt")), mode_t(0640));
    // Empty contents still leave an existing file of length zero.
    ASSERT_TRUE(TryWriteFileAtomically(dir.file("new.txt"), QByteArray(), error));
    EXPECT_EQ(QFileInfo(dir.file("new.txt")).size(), 0);

    // Through a link the target is replaced, and the link stays a link;
    // a link to nothing yet creates its target.
    dir.write("target.txt", "old");
    ASSERT_TRUE(QFile::link(dir.file("target.txt"), dir.file("link.txt")));
    // The link target is relative, so it resolves inside dir, and later.txt appears there.
    ASSERT_TRUE(QFile::link(QStringLiteral("later.txt"), dir.file("dangling.txt")));
    ASSERT_TRUE(TryWriteFileAtomically(dir.file("link.txt"), "through the link", error));
    ASSERT_TRUE(TryWriteFileAtomically(dir.file("dangling.txt"), "made", error));
    EXPECT_TRUE(QFileInfo(dir.file("link.txt")).isSymLink());
    EXPECT_EQ(dir.read("target.txt"), "through the link");
    EXPECT_EQ(dir.read("later.txt"), "made");
    // Both links are still present and no temporary file remains.
    EXPECT_EQ(Entries(dir.path()), QStringList({"dangling.txt", "later.txt", "link.txt", "new.txt", "target.txt"}));

    // A name as long as a folder entry may be still gets a temporary file.
    const QString longest = dir.file(QString(255, u'n'));
    // The test passes only if a temporary file can be made even though the target's name already
    // takes the full 255 bytes.
    ASSERT_TRUE(TryWriteFileAtomically(longest, "long", error)) << error.toStdString();
    EXPECT_EQ(Read(longest), "long");
}

TEST(WriteFileAtomically, AFailureLeavesEverythingAsItWas)
{
    TempProgramDir dir;
    QDir().mkpath(dir.file("folder"));
    dir.write("folder/inside.txt", "kept");
    const struct
    {
        const char *Name;
    } cases[] = {{"folder"}, {"missing/file.txt"}, {""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QString error;
        // The empty case passes an empty QString rather than a path built inside dir.
        const QString name = *c.Name ? dir.file(c.Name) : QString();
        EXPECT_FALSE(TryWriteFileAtomically(name, "new", error));
        EXPECT_FALSE(error.isEmpty());
        // After each failure the folder holds only what it held before, so no temporary file stays
        // behind.
        EXPECT_EQ(Entries(dir.path()), QStringList{"folder"});
        EXPECT_EQ(Entries(dir.file("folder")), QStringList{"inside.txt"});
    }
    EXPECT_EQ(dir.read("folder/inside.txt"), "kept");

    // The callers' own failures carry the reason.
    try {
        TStringList lines;
        lines.Add("x=1");
        // Saving a list over a folder must throw EFCreateError. Its message starts with the file
        // name and ends with the system text for EISDIR.
        lines.SaveToFile(dir.file("folder"));
        ADD_FAILURE() << "a list was written over a folder";
    } catch (const EFCreateError &e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot create file \"" + dir.file("folder") + "\". "));
        EXPECT_TRUE(e.Message().endsWith(QString::fromLocal8Bit(strerror(EISDIR)))) << e.what();
    }
}

// Every save of the program on a full disk: a 64-page file system filled to
// nothing or one page free. A save that does not fit fails and leaves the
// old file byte for byte; one that fits is written.
TEST(WriteFileAtomically, AFullDiskLeavesTheOldFiles)
{
    RUN_ON_SMALL_FILESYSTEM(256);
    const QString folder = QDir::tempPath() + u'/';
    // With one 4096-byte page free, 89 new bytes fit but 7463 need two pages, which makes the
    // cases in the table below.
    const QByteArray oldSettings = Lines(7463, 'o');
    const QByteArray oldHistory = "1+1 = 2\r\n2*3 = 6\r\n";
    const QByteArray oldState = "[ProgramState]\r\nNumberSet=1\r\n";
    ASSERT_TRUE(Write(folder + "settings.ini", "[Settings]\r\n" + oldSettings));
    ASSERT_TRUE(Write(folder + "history.dat", oldHistory));
    ASSERT_TRUE(Write(folder + "programState.ini", oldState));
    const QByteArray settingsBefore = Read(folder + "settings.ini");

    // Fill the rest.
    {
        QFile filler(folder + "filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        // Whole pages are written unbuffered until a write falls short, so full is the size of
        // every page that fitted.
        while (filler.write(page) == page.size()) {}
    }
    const qint64 full = QFileInfo(folder + "filler").size();
    const QStringList files = Entries(folder);

    const struct
    {
        qint64 FreePages;
        qsizetype Size; // of the new contents
        bool Fits;
    } cases[] = {
        {0, 89, false},
        {1, 7463, false},
        {1, 89, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.FreePages << " pages free, " << c.Size << " bytes");
        // Shrinking the filler frees exactly FreePages pages for this case; one page frees 4096
        // bytes.
        ASSERT_TRUE(QFile::resize(folder + "filler", full - c.FreePages * 4096));
        const QByteArray now = Lines(c.Size, 'n');

        QString error;
        EXPECT_EQ(TryWriteFileAtomically(folder + "settings.ini", now, error), c.Fits);
        EXPECT_EQ(Text(folder + "settings.ini"), (c.Fits ? now : settingsBefore).toStdString());
        EXPECT_EQ(error.isEmpty(), c.Fits) << error.toStdString();
        if (c.Fits) {
            // Puts the old contents back so that the next case starts from the same file.
            ASSERT_TRUE(Write(folder + "settings.ini", settingsBefore));
            continue;
        }
        // A full disk is reported by the system text for ENOSPC alone.
        EXPECT_EQ(error, QString::fromLocal8Bit(strerror(ENOSPC)));

        TStringList lines;
        lines.SetText(QString::fromLatin1(now));
        // The same contents go through each caller in turn: a list save, a single ini write and a
        // group ini write. Each must throw its own exception type.
        EXPECT_THROW(lines.SaveToFile(folder + "history.dat"), EFCreateError);
        EXPECT_THROW(TIniFile(folder + "programState.ini").WriteString("ProgramState", "Big", QString::fromLatin1(now)),
                     EIniFileException);
        EXPECT_THROW(WriteIniAtomically(folder + "settings.ini",
                                        [&](TIniFile &ini) {
                                            ini.WriteString("Settings", "A", "1");
                                            ini.WriteString("Memory", "Data", QString::fromLatin1(now));
                                        }),
                     EIniFileException);

        EXPECT_EQ(Text(folder + "settings.ini"), settingsBefore.toStdString());
        EXPECT_EQ(Text(folder + "history.dat"), oldHistory.toStdString());
        EXPECT_EQ(Text(folder + "programState.ini"), oldState.toStdString());
        // No failed save leaves a temporary file in the folder.
        EXPECT_EQ(Entries(folder), files);
    }
}

// A kill after the new contents are written and synced, before they take
// the file's place: the file keeps its old contents. (The temporary file
// stays behind, whole; nothing can remove it.)
TEST(WriteFileAtomically, AKillBeforeTheRenameLeavesTheOldFile)
{
    // Parent and child build the same bytes, so the parent can compare the temporary file with
    // them.
    static const QByteArray Now = Lines(50000, 'n');
    if (ChildRole() == QLatin1String("killed-while-saving")) {
        // In the child, the hook prints the temporary path and flushes it so that the text
        // survives the kill. It then kills the process before the rename.
        WriteFileAtomicallyHook = [](const QString &Temporary) {
            std::printf("temporary=%s\n", qPrintable(Temporary));
            std::fflush(stdout);
            ::raise(SIGKILL);
        };
        QString error;
        // The child learns the target from the environment that the parent set.
        TryWriteFileAtomically(qEnvironmentVariable("TANDOREL_TEST_TARGET"), Now, error);
        // This line is reached only if the hook was never called.
        ADD_FAILURE() << "the save went past its hook";
        return;
    }
    if (const QString whyNot = WhyNoChildProcess(); !whyNot.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();
    TempProgramDir dir;
    const QByteArray old = Lines(3000, 'o');
    dir.write("settings.ini", old);
    QProcessEnvironment env;
    env.insert(QLatin1String(ChildRoleVariable), QStringLiteral("killed-while-saving"));
    env.insert(QStringLiteral("TANDOREL_TEST_TARGET"), dir.file("settings.ini"));
    const TChildRun run = RunCurrentTestInChild({}, env);
    ASSERT_TRUE(run.Started);
    EXPECT_TRUE(run.Crashed) << run.Output.toStdString();
    EXPECT_EQ(dir.read("settings.ini").toStdString(), old.toStdString());

    const qsizetype at = run.Output.indexOf("temporary=");
    ASSERT_GE(at, 0) << run.Output.toStdString();
    // 10 is the length of "temporary="; the path runs from there to the end of that line.
    const QString temporary = QString::fromLocal8Bit(run.Output.mid(at + 10, run.Output.indexOf('\n', at) - at - 10));
    // dir.path() ends in a slash, hence the one added here.
    EXPECT_EQ(QFileInfo(temporary).absolutePath() + u'/', dir.path());
    EXPECT_EQ(Read(temporary), Now);
    // Only the target and the whole temporary file remain.
    EXPECT_EQ(Entries(dir.path()), QStringList({"settings.ini", QFileInfo(temporary).fileName()}));
}

TEST(FileReading, TellsWhatReadingAFileCameTo)
{
    TempProgramDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    dir.write("ten.txt", "0123456789");
    dir.write("secret.txt", "mine");
    ::chmod(QFile::encodeName(dir.file("secret.txt")).constData(), 0200);
    QDir().mkpath(dir.file("folder.txt"));
    // A missing file and a path below a regular file both give the default TFileReading. Every
    // failure leaves the bytes empty, not "before". A 10-byte file with limit 9 is Unread with
    // EFBIG.
    const struct
    {
        const char *Name;
        qint64 Limit;
        TFileReading Reading;
        QByteArray Bytes;
    } cases[] = {
        {"ten.txt", 10, {TFileReading::Whole}, "0123456789"},
        {"ten.txt", 9, {TFileReading::Unread, 0, EFBIG}, ""},
        {"missing.txt", 10, {}, ""},
        {"ten.txt/below", 10, {}, ""},
        {"folder.txt", 10, {TFileReading::Unread, 0, EISDIR}, ""},
        {"secret.txt", 10, {TFileReading::Unread, 0, EACCES}, ""},
    };
    for (const auto &c : cases) {
        QByteArray bytes = "before";
        // Each read runs under its own UnprivilegedFileAccess, scoped to one case.
        const UnprivilegedFileAccess asAUser;
        EXPECT_EQ(ReadFileBytes(dir.file(c.Name), c.Limit, bytes), c.Reading) << c.Name << " " << c.Limit;
        EXPECT_EQ(bytes, c.Bytes) << c.Name;
    }
    // A device without a size is read no further than the limit.
    QByteArray bytes;
    // /dev/zero reports no size, so only reading up to the limit can show that it is too large.
    EXPECT_EQ(ReadFileBytes(QStringLiteral("/dev/zero"), 4096, bytes).ErrorCode, EFBIG);
}

TEST(FileReading, TextLinesAreUtf8WithoutControlCharacters)
{
    // Tab and DEL are accepted, and so is pi written as two UTF-8 bytes.
    for (const char *line : {"", "x=5", "\tname\t= value", "\xcf\x80*2 = 6.28", "\x7f"})
        EXPECT_TRUE(IsTextLine(line)) << line;
    // These are rejected: NUL, a lone Latin-1 byte, ESC, the overlong pair C0 80, a UTF-16
    // surrogate written in UTF-8, and form feed.
    for (const QByteArray &line : {QByteArray("a\0b", 3), QByteArray("caf\xe9"), QByteArray("\x1b[0m"),
                                   QByteArray("\xc0\x80"), QByteArray("\xed\xa0\x80"), QByteArray("\x0c")})
        EXPECT_FALSE(IsTextLine(line)) << line.toHex().constData();
}

TEST(WriteFileAtomically, KeepsWhatAFileNotReadWholeHeld)
{
    TempProgramDir dir;
    QString error;
    int code = -1;
    // A damaged file is kept beside it before its first rewrite, and only then.
    const QByteArray damaged = QByteArrayLiteral("1+1 = 2\r\n\0\x01\r\n");
    dir.write("history.dat", damaged);
    // Marks the file as read with one damaged line, as a reader would.
    NoteFileReading(dir.file("history.dat"), {TFileReading::Damaged, 1});
    ASSERT_TRUE(TryWriteFileAtomically(dir.file("history.dat"), "1+1 = 2\r\n", error, &code)) << error.toStdString();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(dir.read("history.dat.bak"), damaged);
    // After the write the file is noted Whole, so the next write makes no new copy.
    EXPECT_EQ(NotedFileReading(dir.file("history.dat")), TFileReading{TFileReading::Whole});
    ASSERT_TRUE(TryWriteFileAtomically(dir.file("history.dat"), "2+2 = 4\r\n", error));
    EXPECT_EQ(dir.read("history.dat.bak"), damaged);
    EXPECT_EQ(Entries(dir.path()), QStringList({"history.dat", "history.dat.bak"}));
    // Damaged again later: the earlier copy stays and the new one goes beside it.
    dir.write("history.dat", "\xff\r\n");
    NoteFileReading(dir.file("history.dat"), {TFileReading::Damaged, 1});
    ASSERT_TRUE(TryWriteFileAtomically(dir.file("history.dat"), "3+3 = 6\r\n", error));
    EXPECT_EQ(dir.read("history.dat.bak"), damaged);
    // The second damaged copy takes the number 1, and the first copy stays as it was.
    EXPECT_EQ(dir.read("history.dat.1.bak"), "\xff\r\n");
    EXPECT_EQ(dir.read("history.dat"), "3+3 = 6\r\n");

    // A file that could not be read is never replaced while that is all
    // that is known of it.
    dir.write("settings.ini", "[Settings]\r\n");
    NoteFileReading(dir.file("settings.ini"), {TFileReading::Unread, 0, EACCES});
    EXPECT_FALSE(TryWriteFileAtomically(dir.file("settings.ini"), "other", error, &code));
    // The refusal reports the noted error both as a code and as text. The file stays untouched
    // until it is noted Whole.
    EXPECT_EQ(code, EACCES);
    EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EACCES)));
    EXPECT_EQ(dir.read("settings.ini"), "[Settings]\r\n");
    NoteFileReading(dir.file("settings.ini"), {TFileReading::Whole});
    EXPECT_TRUE(TryWriteFileAtomically(dir.file("settings.ini"), "other", error));
    EXPECT_EQ(dir.read("settings.ini"), "other");
}
