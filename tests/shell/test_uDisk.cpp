/*
 * Tests how the program decides where its data, its settings and the user's files live, from
 * whether the program folder can be written and whether it sits in a bin/ beside share/tandorel/.
 * Each test builds temporary trees and a temporary user home, then either calls DecideFileFolders
 * directly or sets the program folder and reads the folder getters. A test that sets the program
 * folder clears it again at the end, so the next test does not inherit it. Read-only folders come
 * from bind mounts in a mount namespace entered during static initialisation, and full disks come
 * from filling a small filesystem with a filler file.
 */
#include "shell/uDisk.h"

#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "platform/IniFiles.h"
#include "shell/fMain.h"
#include "shell/uHistoryModel.h"
#include "shell/uMainProgram.h"
#include "shell/uMainProgramStartup.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ModalHelper.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/UserHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A folder that cannot be written to even by root needs a read-only mount;
// this test process gets a mount namespace of its own for that. It must be
// entered while the process has one thread, so before main.
QString EnterPrivateMountNamespace()
{
    // The ids are read before unshare, because inside a new user namespace they read as unmapped
    // until the maps below are written.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // A plain mount namespace needs mount privilege. Without it, a new user namespace brings that
    // privilege inside, at the cost of writing an id map.
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return QStringLiteral("no private mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Writes the whole text to one proc file and reports false if the file does not open or
        // the write comes back short.
        const auto put = [](const char *file, const QByteArray &text) {
            const int fd = ::open(file, O_WRONLY);
            const bool done = fd >= 0 && ::write(fd, text.constData(), text.size()) == text.size();
            if (fd >= 0)
                ::close(fd);
            return done;
        };
        // The kernel refuses an unprivileged gid_map until setgroups is denied, so the order
        // matters. A map such as "0 1000 1" makes id 0 inside stand for id 1000 outside, one id
        // long.
        if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !put("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return QStringLiteral("no user namespace mapping");
    }
    // Marks every mount private, recursively, so the bind mounts made below do not propagate back
    // to the outside namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mounts cannot be made private: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    // The empty text means success. A non-empty text is the reason that the read-only tests skip
    // with.
    return QString();
}
// Its value is the outcome of the namespace setup; the read-only tests check it before they make
// any mount.
const QString NoReadOnlyMounts = EnterPrivateMountNamespace();

// Folder mounted read-only over itself while the object lives.
class ReadOnlyMount
{
public:
    // cleanPath drops a trailing slash so the path names the folder itself, and encodeName gives
    // the local 8-bit form that the system calls take.
    explicit ReadOnlyMount(const QString &Folder) : m_folder(QFile::encodeName(QDir::cleanPath(Folder)))
    {
        struct statvfs fs = {};
        // statvfs is read first to learn the flags of the mount that holds the folder. The folder
        // is then bind-mounted onto itself, so it gets a mount of its own that can turn read-only
        // without touching the rest. If either call fails, both flags stay false.
        if (::statvfs(m_folder.constData(), &fs) != 0 || ::mount(m_folder, m_folder, nullptr, MS_BIND, nullptr) != 0)
            return;
        // Set as soon as the bind exists, so the destructor removes it even when the read-only
        // remount below fails.
        m_mounted = true;
        // A mount inherited into a user namespace keeps its locked flags.
        unsigned long flags = MS_BIND | MS_REMOUNT | MS_RDONLY;
        // The current nosuid, nodev and noexec flags are repeated in the remount; a remount that
        // dropped a locked one would be refused.
        if (fs.f_flag & ST_NOSUID)
            flags |= MS_NOSUID;
        if (fs.f_flag & ST_NODEV)
            flags |= MS_NODEV;
        if (fs.f_flag & ST_NOEXEC)
            flags |= MS_NOEXEC;
        // ReadOnly() is true only when this remount succeeded; the tests assert it before relying
        // on it.
        m_readOnly = ::mount(nullptr, m_folder, nullptr, flags, nullptr) == 0;
    }
    ~ReadOnlyMount()
    {
        // A lazy detach removes the mount even while files below it are still open.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time in its destructor.
    ReadOnlyMount(const ReadOnlyMount &) = delete;
    ReadOnlyMount &operator=(const ReadOnlyMount &) = delete;
    bool ReadOnly() const { return m_readOnly; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    bool m_readOnly = false;
};

// The relative names of every file and folder below Folder.
QStringList Contents(const QString &Folder)
{
    // Expects Folder to end in '/': cutting Folder.size() characters then leaves names such as
    // "lang" and not "/lang".
    QStringList names;
    // Hidden entries are included so that the ".samples-copied" marker shows up in the lists the
    // tests compare.
    QDirIterator it(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(Folder.size());
    // Sorting makes the comparisons independent of the order the directory is read in.
    names.sort();
    return names;
}

// An installed tree: the program folder bin/ and the data in share/tandorel/.
struct InstalledTree
{
    // Writes a language file, two libraries (one of them in a subfolder) and a constants file
    // under share/tandorel/, and only a placeholder in bin/ so that bin/ exists.
    InstalledTree()
    {
        Prefix.write("bin/.keep", "");
        Prefix.write("share/tandorel/lang/English.txt", "[Info]\r\nLanguageIsoCode=en\r\nLanguageName=English\r\n");
        Prefix.write("share/tandorel/lib/geometry.xml", "<library/>");
        Prefix.write("share/tandorel/lib/more/physics.xml", "<library/>");
        Prefix.write("share/tandorel/const.dat", "$g#gravity#9.81#m/s2\r\n");
    }
    // Both getters end in '/', matching the form the folder getters return.
    QString Bin() const { return Prefix.file("bin/"); }
    QString Data() const { return Prefix.file("share/tandorel/"); }
    TempProgramDir Prefix;
};

} // namespace

// Start-up code may ask for the program folder before the application
// object exists (settings are read first).
const QString AskedBeforeTheApplication = ProgramDir();

// Compares the value taken during static initialisation with the one taken once the application
// exists.
TEST(Disk, ProgramFolderIsTheExecutablesEvenWhenAskedBeforeTheApplication)
{
    const QString expected = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    EXPECT_EQ(AskedBeforeTheApplication, expected);
    EXPECT_EQ(ProgramDir(), expected);
}

// The loop runs once with an empty program folder and once with a data file in it; both cases must
// keep all four folders in the program folder.
TEST(Disk, AWritableFolderOfItsOwnKeepsEveryFile)
{
    UserHome user;
    for (const bool withData : {false, true}) {
        TempProgramDir dir;
        if (withData)
            dir.write("lang/English.txt", "[Info]\r\n");
        // SetProgramDir makes FileFolders() decide again for the given folder.
        SetProgramDir(dir.path());
        const TFileFolders &folders = FileFolders();
        EXPECT_EQ(folders.Program, dir.path());
        EXPECT_EQ(folders.Data, dir.path());
        EXPECT_EQ(folders.Config, dir.path());
        EXPECT_EQ(folders.UserData, dir.path());
        EXPECT_EQ(SettingsIniFile()->FileName(), dir.file("settings.ini"));
        // The probe is gone and no folder of the user's was made.
        EXPECT_EQ(Contents(dir.path()), withData ? QStringList({"lang", "lang/English.txt"}) : QStringList());
        EXPECT_EQ(Contents(user.Home.path()), QStringList());
    }
    // Clears the program folder so later tests start without it.
    SetProgramDir(QString());
}

// An installed layout keeps the shipped data under share/tandorel/ and sends settings and the
// user's data to the user's own folders.
TEST(Disk, AnInstalledProgramReadsItsDataAndKeepsTheUsersFilesInTheUsersFolders)
{
    UserHome user;
    InstalledTree tree;
    // Even where it could write (as root may), bin/ is nobody's own folder.
    const TFileFolders folders = DecideFileFolders(tree.Bin());
    EXPECT_EQ(folders.Program, tree.Bin());
    EXPECT_EQ(folders.Data, tree.Data());
    EXPECT_EQ(folders.Config, user.Config());
    EXPECT_EQ(folders.UserData, user.Data());
    // The settings folder is created when the folders are decided, even though nothing has been
    // saved yet.
    EXPECT_TRUE(QFileInfo(user.Config()).isDir());
    EXPECT_EQ(Contents(tree.Bin()), QStringList({".keep"}));
    // Seeded on first start with what ships.
    EXPECT_EQ(Contents(user.Data()), QStringList({".samples-copied", "const.dat", "lib", "lib/geometry.xml", "lib/more",
                                                  "lib/more/physics.xml"}));
    // The copy matches the shipped file byte for byte.
    EXPECT_EQ(user.Home.read("data/tandorel/const.dat"), QByteArray("$g#gravity#9.81#m/s2\r\n"));

    // Once: the user's own changes and removals stay at the next starts.
    user.Home.write("data/tandorel/const.dat", "$c#light#299792458#m/s\r\n");
    ASSERT_TRUE(QFile::remove(user.Data() + "lib/geometry.xml"));
    // A second decision stands for the next start. The marker written at the first start stops the
    // samples from being copied again, so the edit and the removal stay.
    DecideFileFolders(tree.Bin());
    EXPECT_EQ(user.Home.read("data/tandorel/const.dat"), QByteArray("$c#light#299792458#m/s\r\n"));
    EXPECT_FALSE(QFileInfo::exists(user.Data() + "lib/geometry.xml"));

    // The tree may be moved: the data is found from the program's own place.
    const QString moved = QDir::cleanPath(tree.Prefix.path()) + "-moved";
    // Moving the whole prefix checks that the data folder is found from the bin/ path given at run
    // time and not from a fixed place.
    ASSERT_TRUE(QDir().rename(tree.Prefix.path(), moved));
    EXPECT_EQ(DecideFileFolders(moved + "/bin").Data, moved + "/share/tandorel/");
    // Moved back so the temporary folder can remove its own path.
    QDir().rename(moved, tree.Prefix.path());
}

// With HomeOnly, the user's folders come from the home folder's .config and .local/share.
TEST(Disk, WithoutXdgVariablesTheUsersFoldersLieInTheHomeFolder)
{
    UserHome user(UserHome::HomeOnly);
    InstalledTree tree;
    const TFileFolders folders = DecideFileFolders(tree.Bin());
    EXPECT_EQ(folders.Config, user.Home.file("home/.config/tandorel/"));
    EXPECT_EQ(folders.UserData, user.Home.file("home/.local/share/tandorel/"));
    EXPECT_TRUE(QFileInfo::exists(folders.UserData + "lib/geometry.xml"));
}

// Here the shipped data and the user's data would share ~/.local/share/tandorel/, so the user's
// files go into a user/ subfolder of it.
TEST(Disk, InstalledIntoTheUsersOwnPrefixTheUsersFilesStayApartFromTheShippedOnes)
{
    UserHome user(UserHome::HomeOnly);
    // As "cmake --install build --prefix ~/.local" lays it out.
    user.Home.write("home/.local/share/tandorel/lang/English.txt", "[Info]\r\n");
    user.Home.write("home/.local/share/tandorel/lib/geometry.xml", "<library/>");
    user.Home.write("home/.local/bin/.keep", "");
    const TFileFolders folders = DecideFileFolders(user.Home.file("home/.local/bin"));
    EXPECT_EQ(folders.Data, user.Home.file("home/.local/share/tandorel/"));
    EXPECT_EQ(folders.UserData, user.Home.file("home/.local/share/tandorel/user/"));
    // The samples are copied from the shipped folder into that user/ subfolder.
    EXPECT_EQ(user.Home.read("home/.local/share/tandorel/user/lib/geometry.xml"), QByteArray("<library/>"));
}

// DataDirFile and UserDataDirFile turn a name read from a file into a path inside their folder, or
// into the default name when the name would leave the folder.
TEST(Disk, NamesFromFilesStayInsideTheirFolder)
{
    UserHome user;
    InstalledTree tree;
    TempProgramDir outside;
    SetProgramDir(tree.Bin());
    ASSERT_EQ(DataDir(), tree.Data());
    const QString data = QDir::cleanPath(tree.Data());
    const QString own = QDir::cleanPath(user.Data());
    // A link named "away" in each folder leads to a folder outside. A name that passes through it
    // must be refused, even though its text never leaves the folder.
    ASSERT_TRUE(QFile::link(outside.path(), tree.Data() + "away"));
    ASSERT_TRUE(QFile::link(outside.path(), user.Data() + "away"));
    struct Case
    {
        const char *name;
        QString dataPath, userPath;
    };
    // clang-format off
    const Case cases[] = {
        {"const.dat",                 data + "/const.dat",             own + "/const.dat"},
        {"  sub/my.dat ",             data + "/sub/my.dat",            own + "/sub/my.dat"},
        {"\\manual\\en\\manual.html", data + "/manual/en/manual.html", own + "/manual/en/manual.html"},
        {"lib/",                      data + "/lib/",                  own + "/lib/"},
        {"lib\\..\\lib\\geometry.xml",data + "/lib/geometry.xml",      own + "/lib/geometry.xml"},
        {"/etc/passwd",               data + "/etc/passwd",            own + "/etc/passwd"}, // taken below the folder
        {"../outside.dat",            data + "/def.dat",               own + "/def.dat"},
        {"lib/../../outside.dat",     data + "/def.dat",               own + "/def.dat"},
        {"..",                        data + "/def.dat",               own + "/def.dat"},
        {".",                         data + "/def.dat",               own + "/def.dat"},
        {"",                          data + "/def.dat",               own + "/def.dat"},
        {"away/x.dat",                data + "/def.dat",               own + "/def.dat"}, // a link that leads out
    };
    // clang-format on
    for (const Case &c : cases) {
        // From the cases: surrounding spaces are trimmed, backslashes count as separators, and a
        // leading slash is read below the folder. Names that climb out, such as
        // "lib/../../outside.dat", and names that stay at the folder itself ("..", "." or "") give
        // the default "def.dat" in the same folder.
        EXPECT_EQ(DataDirFile(QString::fromUtf8(c.name), QStringLiteral("def.dat")), c.dataPath) << c.name;
        EXPECT_EQ(UserDataDirFile(QString::fromUtf8(c.name), QStringLiteral("def.dat")), c.userPath) << c.name;
    }
    // Language files are named relative to the data folder.
    EXPECT_EQ(MakeRelativePath(tree.Data() + "lang/English.txt"), "lang/English.txt");
    EXPECT_EQ(MakeRelativePath(user.Data() + "lang/English.txt"), user.Data() + "lang/English.txt");
    SetProgramDir(QString());
}

// A program folder of its own that cannot be written keeps its data where it is, and sends the
// settings and the user's data to the user's folders.
TEST(Disk, AFolderOfItsOwnThatCannotBeWrittenToReadsItsDataThereAndKeepsTheUsersFilesElsewhere)
{
    // Without a private mount namespace no folder can be made read-only, so the test is skipped
    // with the reason.
    if (!NoReadOnlyMounts.isEmpty())
        GTEST_SKIP() << NoReadOnlyMounts.toStdString();
    UserHome user;
    TempProgramDir dir;
    dir.write("lang/English.txt", "[Info]\r\n");
    dir.write("lib/geometry.xml", "<library/>");
    ReadOnlyMount readOnly(dir.path());
    // Without a real read-only mount the test would prove nothing, so it stops here.
    ASSERT_TRUE(readOnly.ReadOnly());
    SetProgramDir(dir.path());
    EXPECT_EQ(DataDir(), dir.path());
    EXPECT_EQ(ConfigDir(), user.Config());
    EXPECT_EQ(UserDataDir(), user.Data());
    EXPECT_EQ(SettingsIniFile()->FileName(), user.Config() + "settings.ini");
    // The user's data folder is seeded from the read-only folder's libraries.
    EXPECT_EQ(user.Home.read("data/tandorel/lib/geometry.xml"), QByteArray("<library/>"));
    SetProgramDir(QString());
}

// Two full program sessions on a read-only installed tree. The history written in the first must
// be read back in the second, and neither may report a failed save.
TEST(Disk, AnInstalledProgramInAReadOnlyTreeKeepsItsHistoryFromOneSessionToTheNext)
{
    if (!NoReadOnlyMounts.isEmpty())
        GTEST_SKIP() << NoReadOnlyMounts.toStdString();
    UserHome user;
    InstalledTree tree;
    // Adds a [HistoryForm] section to the language file the tree ships.
    tree.Prefix.write("share/tandorel/lang/English.txt",
                      "[Info]\r\nLanguageIsoCode=en\r\nLanguageName=English\r\n[HistoryForm]\r\nCaption=History\r\n");
    // The whole prefix, bin/ included, is made read-only.
    ReadOnlyMount readOnly(tree.Prefix.path());
    ASSERT_TRUE(readOnly.ReadOnly());
    SetProgramDir(tree.Bin());
    // A settings file in the user's config folder turns off CheckUpdatesAtStart for both sessions.
    user.Home.write("config/tandorel/settings.ini", "[Settings]\r\nCheckUpdatesAtStart=0\r\n");

    // One session: start up, run Use on the history, then close and shut down. The message-box
    // answer is set before the close so that any box the shutdown shows is answered, and its text
    // is recorded.
    const auto session = [](const std::function<void(THistoryModel *)> &Use) {
        ASSERT_TRUE(ProgramStartUp());
        Use(KMainProgram::Instance()->History());
        QString message;
        AnswerNextMessageBox(QMessageBox::Ok, &message);
        MainFrm->close();
        ProgramShutDown();
        EXPECT_EQ(message, QString()); // no "Unable to save program settings."
    };
    session([](THistoryModel *history) {
        EXPECT_EQ(KProgramSettings::Instance()->LanguageFile, "lang/English.txt");
        KMainProgram::Instance()->Calculate(QStringLiteral("2+3"));
        EXPECT_EQ(history->Count(), 1);
    });
    // The history is saved in the user's data folder as the expression, " = " and the result,
    // ended by CRLF.
    EXPECT_EQ(user.Home.read("data/tandorel/history.dat"), QByteArray("2+3 = 5\r\n"));
    // The language file is saved relative to the data folder.
    EXPECT_EQ(TIniFile(user.Config() + "settings.ini").ReadString("Settings", "LanguageFile", QString()),
              "lang/English.txt");
    // The second session reads that one line back.
    session([](THistoryModel *history) {
        ASSERT_EQ(history->Count(), 1);
        EXPECT_EQ(history->Lines(0), "2+3 = 5");
    });
    SetProgramDir(QString());
}

// The samples are copied whole or not at all, until one copy was whole.
TEST(Disk, SampleLibrariesComeAfterAFirstStartOnAFullDiskAndOnlyUntilOneCopyWasWhole)
{
    // The filler below writes 4 KB pages until a write comes back short, so the filesystem this
    // test runs on is full.
    RUN_ON_SMALL_FILESYSTEM(512);
    UserHome user;
    InstalledTree tree;
    // A library of about 96 KB, larger than the room the filler leaves.
    tree.Prefix.write("share/tandorel/lib/large.xml", "<library>" + QByteArray(96 * 1024, 'x') + "</library>");
    const QString filler = tree.Prefix.file("filler");
    {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        while (f.write(page) == page.size()) {}
    }
    // Room for the small files, not for the large library.
    ASSERT_TRUE(QFile::resize(filler, QFileInfo(filler).size() - 40 * 1024));
    DecideFileFolders(tree.Bin());
    // The failed copy leaves no library files and no marker. Only the folders and const.dat
    // remain, so the next start tries the samples again.
    EXPECT_EQ(Contents(user.Data()), QStringList({"const.dat", "lib", "lib/more"}));

    ASSERT_TRUE(QFile::remove(filler));
    // With the filler gone the copy completes, and only then is the marker written.
    DecideFileFolders(tree.Bin());
    EXPECT_EQ(Contents(user.Data()), QStringList({".samples-copied", "const.dat", "lib", "lib/geometry.xml",
                                                  "lib/large.xml", "lib/more", "lib/more/physics.xml"}));
    EXPECT_EQ(user.Home.read("data/tandorel/lib/large.xml"), tree.Prefix.read("share/tandorel/lib/large.xml"));

    // The user removes every library: they stay removed.
    ASSERT_TRUE(QDir(user.Data() + "lib").removeRecursively());
    // The marker is present, so the removed libraries are not copied back.
    DecideFileFolders(tree.Bin());
    EXPECT_EQ(Contents(user.Data()), QStringList({".samples-copied", "const.dat"}));
}

// A user folder of an earlier version, without the marker: libraries of the
// user's own are never joined by the samples, and a folder without any gets
// them.
TEST(Disk, AnEarlierUsersFolderGetsTheSamplesOnlyWhenItHasNoLibraries)
{
    // A user folder that already has a library of its own gets the marker and the constants, but
    // no sample libraries.
    UserHome user;
    InstalledTree tree;
    user.Home.write("data/tandorel/lib/mine.xml", "<library/>");
    DecideFileFolders(tree.Bin());
    EXPECT_EQ(Contents(user.Data()), QStringList({".samples-copied", "const.dat", "lib", "lib/mine.xml"}));

    // A second user home whose lib folder exists but is empty; it gets the samples.
    UserHome other;
    QDir().mkpath(other.Data() + "lib");
    DecideFileFolders(tree.Bin());
    EXPECT_TRUE(QFileInfo::exists(other.Data() + "lib/geometry.xml"));
}

// The exit saves of the program on a disk that has no room left: one
// message, and every file as it was before the program started.
TEST(Disk, AnExitOnAFullDiskReportsTheFailureAndKeepsEveryFile)
{
    // The exit saves run on a small filesystem that is filled after start-up.
    RUN_ON_SMALL_FILESYSTEM(256);
    TempProgramDir dir;
    SetProgramDir(dir.path());
    // The four files that the program saves on exit. Their contents before start are kept, to be
    // compared after the failed shutdown.
    const QStringList names = {"settings.ini", "history.dat", "variables.txt", "programState.ini"};
    dir.write("settings.ini", "[Settings]\r\nSaveHistory=1\r\nSaveVariables=1\r\nRememberLastState=1\r\n"
                              "CheckUpdatesAtStart=0\r\nUID=none\r\n");
    dir.write("history.dat", "1+1 = 2\r\n");
    dir.write("variables.txt", "x=5\r\n");
    dir.write("programState.ini", "[ProgramState]\r\nNumberSet=1\r\n");
    QList<QByteArray> before;
    for (const QString &name : names)
        before << dir.read(name);

    // Each kind of saved data is changed after start-up, so that every exit save has something to
    // write.
    ASSERT_TRUE(ProgramStartUp());
    KMainProgram::Instance()->AddToHistory(QStringLiteral("2+2 = 4"));
    TVariableManager::Instance()->SetValue("y", "7");
    KProgramState::Current()->NumberSet = NumberSet::Modulo;
    {
        QFile filler(dir.file("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {}
    }
    // The file list on the full disk. It must be the same after shutdown, so a failed save leaves
    // no extra file behind.
    const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    QString message, title;
    AnswerNextMessageBox(QMessageBox::Ok, &message, &title);
    // The main window is closed only if it exists.
    if (MainFrm)
        MainFrm->close();
    ProgramShutDown();
    SetProgramDir(QString());

    // Each file with the reason and what was not saved.
    EXPECT_EQ(message, "The settings were not saved to \"" + dir.file("settings.ini")
                           + "\": the disk is full.\n\n"
                             "The history was not saved to \""
                           + dir.file("history.dat")
                           + "\": the disk is full. History lines not saved: 2.\n\n"
                             "The variables were not saved to \""
                           + dir.file("variables.txt")
                           + "\": the disk is full. Variables not saved: 2.\n\n"
                             "The calculator state was not saved to \""
                           + dir.file("programState.ini") + "\": the disk is full.");
    // All four failures come in a single box titled "Error".
    EXPECT_EQ(title, "Error");
    // Each file must read back exactly as it was before the program started.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(dir.read(names.at(i)).toStdString(), before.at(i).toStdString()) << names.at(i).toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), entries);
}
