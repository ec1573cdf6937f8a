/*
 * Drives the whole start-up and shut-down of the calculator, first in-process through
 * ProgramStartUp and ProgramShutDown and then as separate processes of the built binary, each time
 * inside a throw-away program folder. The StartAndExit fixture points the program folder at its
 * own temporary folder, writes settings, history, variables, state, language and constant files
 * there, starts, changes things, exits, and then reads back the bytes left on disk. Message boxes
 * raised while starting or exiting are answered by a timer or by AnswerNextMessageBox, so their
 * text can be checked. The later groups start real processes to check the single-copy rule and the
 * save done when the process is ended by a signal.
 */
#include "shell/uMainProgramStartup.h"

#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "shell/CheckPrevious.h"
#include "shell/fHistoria.h"
#include "shell/fMain.h"
#include "shell/uDisk.h"
#include "shell/uGUIManager.h"
#include "shell/uHistoryModel.h"
#include "shell/uMainProgram.h"
#include "shell/uProgramTranslator.h"
#include "tests/support/ModalHelper.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/UnprivilegedFileAccess.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a fresh TempProgramDir as the program folder; any test that changes the folder
// must set it back before TearDown runs.
class StartAndExit : public ::testing::Test
{
protected:
    void SetUp() override { SetProgramDir(Dir.path()); }
    // Shuts down a program that a failed or unfinished test left running, so the next test starts
    // from nothing, and then clears the program folder.
    void TearDown() override
    {
        if (MainFrm)
            Exit();
        SetProgramDir(QString());
    }

    void Start() { ASSERT_TRUE(ProgramStartUp()); }
    // Closes the main window as the user does and runs the exit.
    void Exit()
    {
        if (MainFrm)
            MainFrm->close();
        ProgramShutDown();
    }
    static ThistoriaFrm *HistoryWindow() { return TGUIManager::Instance()->FormAs<ThistoriaFrm>(FormId::History); }
    static THistoryModel *History() { return KMainProgram::Instance()->History(); }
    // Returns the value of the first line that reads key=value anywhere in the text, ignoring
    // sections; the result is an empty string when there is no such line. For example,
    // Ini("a=1\r\nNumberSet=2\r\n", "NumberSet") gives "2", since the capture stops before the \r.
    static QString Ini(const QByteArray &text, const char *key)
    {
        const QRegularExpression re(QStringLiteral("(?m)^%1=([^\\r\\n]*)").arg(QString::fromLatin1(key)));
        return re.match(QString::fromUtf8(text)).captured(1);
    }

    // Created before SetUp runs and removed after TearDown, so the folder outlives the program
    // that used it.
    TempProgramDir Dir;
};

} // namespace

// With every save switch on, the files are loaded at start and written back at exit with the
// changes appended.
TEST_F(StartAndExit, RestoresAndSavesStateHistoryAndVariablesWhenAsked)
{
    Dir.write("settings.ini", "[Settings]\r\nSaveHistory=1\r\nSaveVariables=1\r\nRememberLastState=1\r\n"
                              "CheckUpdatesAtStart=0\r\n");
    Dir.write("history.dat", "1+1 = 2\r\n");
    Dir.write("variables.txt", "x=5\r\n");
    Dir.write("programState.ini", "[ProgramState]\r\nNumberSet=1\r\nDecimals=3\r\n");
    Start();
    EXPECT_TRUE(MainFrm->isVisible());
    EXPECT_EQ(MainFrm->windowTitle(), "Tandorel 1.10");
    ASSERT_EQ(History()->Count(), 1);
    EXPECT_FALSE(TGUIManager::Instance()->IsFormCreated(FormId::History)); // loading needs no window
    EXPECT_EQ(TVariableManager::Instance()->GetValue("x"), "5");
    // The loaded state goes to both state slots, 0 and 1, not only the current one.
    for (quint8 i : {0, 1}) {
        EXPECT_EQ(KProgramState::GetInstance(i)->NumberSet, 1);
        EXPECT_EQ(KProgramState::GetInstance(i)->Decimals, 3);
    }

    KMainProgram::Instance()->AddToHistory(QStringLiteral("2+2 = 4"));
    TVariableManager::Instance()->SetValue("y", "7");
    // Set to Modulo so that a written NumberSet of 2 (rather than the loaded 1) shows the state
    // was saved from memory.
    KProgramState::Current()->NumberSet = NumberSet::Modulo;
    Exit();

    // The new line is appended after the loaded one, with CRLF line ends.
    EXPECT_EQ(Dir.read("history.dat"), QByteArray("1+1 = 2\r\n2+2 = 4\r\n"));
    EXPECT_EQ(Dir.read("variables.txt"), QByteArray("x=5\r\ny=7\r\n"));
    const QByteArray state = Dir.read("programState.ini");
    EXPECT_EQ(Ini(state, "NumberSet"), "2");
    EXPECT_EQ(Ini(state, "Decimals"), "3");
    const QByteArray settings = Dir.read("settings.ini");
    // No UID was in the file, so exit writes one made of exactly 12 digits.
    EXPECT_TRUE(QRegularExpression("^\\d{12}$").match(Ini(settings, "UID")).hasMatch()) << settings.toStdString();
}

// With the save switches off, neither history nor variables are loaded, and exit leaves both files
// and the existing UID untouched.
TEST_F(StartAndExit, LeavesHistoryVariablesAndStateAloneWhenNotAsked)
{
    const QByteArray history = "1+1 = 2\r\n", variables = "x=5\r\n";
    Dir.write("settings.ini", "[Settings]\r\nSaveHistory=0\r\nSaveVariables=0\r\nRememberLastState=0\r\n"
                              "CheckUpdatesAtStart=0\r\nUID=abc\r\n");
    Dir.write("history.dat", history);
    Dir.write("variables.txt", variables);
    Start();
    EXPECT_FALSE(TGUIManager::Instance()->IsFormCreated(FormId::History));
    // Variables are not even read at start, so the manager starts empty.
    EXPECT_EQ(TVariableManager::Instance()->Count(), 0);
    KMainProgram::Instance()->AddToHistory(QStringLiteral("2+2 = 4"));
    TVariableManager::Instance()->SetValue("y", "7");
    Exit();
    EXPECT_EQ(Dir.read("history.dat"), history);
    EXPECT_EQ(Dir.read("variables.txt"), variables);
    EXPECT_EQ(Ini(Dir.read("settings.ini"), "UID"), "abc");
}

// Each of the four combinations of "remember the last state" and "the state file existed" gets its
// own folder and its own start and exit.
TEST_F(StartAndExit, StateFileIsWrittenOnlyWhenTheLastStateIsRemembered)
{
    struct Case
    {
        bool Remember, Existed;
    };
    const QByteArray old = "[ProgramState]\r\nNumberSet=1\r\n";
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        TempProgramDir dir;
        // The fixture's folder is replaced for this case; TearDown clears the setting afterwards.
        SetProgramDir(dir.path());
        dir.write("settings.ini", QByteArray("[Settings]\r\nCheckUpdatesAtStart=0\r\nRememberLastState=")
                                      + (c.Remember ? "1" : "0") + "\r\n");
        if (c.Existed)
            dir.write("programState.ini", old);
        Start();
        KProgramState::Current()->AngleMode = AngleMode::Grads;
        Exit();
        const QByteArray now = dir.read("programState.ini");
        if (c.Remember) {
            EXPECT_EQ(Ini(now, "AngleMode"), "2") << c.Existed;
            // When remembered, Grads is written as 2, and NumberSet is 1 if the old file was
            // loaded and 0 (the default) if there was none to load.
            EXPECT_EQ(Ini(now, "NumberSet"), c.Existed ? "1" : "0");
        } else {
            // When not remembered, the old file is left byte for byte and a missing file stays
            // missing.
            EXPECT_EQ(now, c.Existed ? old : QByteArray()) << c.Existed;
            EXPECT_EQ(dir.exists("programState.ini"), c.Existed);
        }
    }
}

// One failing save must not stop the others: history, state and UID are still written.
TEST_F(StartAndExit, AFailedSaveIsReportedAndTheOtherSavesStillHappen)
{
    Dir.write("settings.ini", "[Settings]\r\nSaveHistory=1\r\nSaveVariables=1\r\nRememberLastState=1\r\n"
                              "CheckUpdatesAtStart=0\r\n");
    Start();
    // A folder where the variables file should go cannot be replaced by a file.
    QDir().mkpath(Dir.file("variables.txt"));
    KMainProgram::Instance()->AddToHistory(QStringLiteral("3*3 = 9"));
    TVariableManager::Instance()->SetValue("z", "1");
    TVariableManager::Instance()->SetValue("w", "2");
    QString message, title;
    // Registered before Exit so that the box raised by the failed save is answered with Ok and its
    // text and title are captured.
    AnswerNextMessageBox(QMessageBox::Ok, &message, &title);
    Exit();
    // The message names the path, the reason and the count of the two variables set above.
    EXPECT_EQ(message, "The variables were not saved to \"" + Dir.file("variables.txt")
                           + "\": a folder stands in its place. Variables not saved: 2.");
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(Dir.read("history.dat"), QByteArray("3*3 = 9\r\n"));
    EXPECT_TRUE(Dir.exists("programState.ini"));
    EXPECT_FALSE(Ini(Dir.read("settings.ini"), "UID").isEmpty());
}

// Files one byte over the size limit are refused as a group with a single message, and exit writes
// none of them.
TEST_F(StartAndExit, FilesFarTooLargeAreRefusedWithAMessageAndLeftAlone)
{
    // Files far larger than any real one (sparse here).
    const auto huge = [this](const char *name, const QByteArray &head, qint64 size) {
        QFile f(Dir.file(name));
        QDir().mkpath(QFileInfo(f).absolutePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        // Resizing past the written head leaves a sparse file padded with zero bytes, so no real
        // data of that size is written.
        ASSERT_TRUE(f.resize(size));
    };
    // Starts, answering each message box that opens and keeping its text.
    const auto startAnswering = [this] {
        QStringList messages;
        // Every 10 ms the timer looks for an active modal message box and clicks Ok; the
        // "answered" property stops a box that is still visible on the next tick from being
        // recorded twice.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&messages] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->isVisible() && !box->property("answered").toBool()) {
                box->setProperty("answered", true);
                messages << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(10);
        Start();
        // Keeps serving events after start so that a box raised late is also answered and
        // recorded.
        QTest::qWait(100);
        return messages;
    };
    Dir.write("lang/en.txt", "[Info]\r\nLanguageIsoCode=en\r\nLanguageName=English\r\n");

    // The huge settings file cannot be read, so its SaveHistory=1 is not seen, even though the
    // history file is still checked.
    huge("settings.ini", "[Settings]\r\nSaveHistory=1\r\n", MaxTextFileSize + 1);
    huge("history.dat", "1+1 = 2\r\n", MaxTextFileSize + 1);
    // Taken before start so that it can be compared after exit to show the settings file was never
    // rewritten.
    const QDateTime settingsTime = QFileInfo(Dir.file("settings.ini")).lastModified();
    QStringList messages = startAnswering();
    // One message names both.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("settings.ini")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("history.dat")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("far larger")) << messages[0].toStdString();
    KMainProgram::Instance()->AddToHistory(QStringLiteral("2+2 = 4"));
    Exit();
    for (const char *name : {"settings.ini", "history.dat"})
        EXPECT_EQ(QFileInfo(Dir.file(name)).size(), MaxTextFileSize + 1) << name;
    EXPECT_EQ(QFileInfo(Dir.file("settings.ini")).lastModified(), settingsTime);
    // The file still begins with its head followed by the padding's zero byte, so the history was
    // not rewritten with the new line.
    EXPECT_TRUE(Dir.read("history.dat").startsWith(QByteArray("1+1 = 2\r\n\0", 10)));

    // A language file: the English one takes its place, the setting keeps it.
    Dir.write("settings.ini", "[Settings]\r\nLanguageFile=lang/big.txt\r\nCheckUpdatesAtStart=0\r\nSaveHistory=0\r\n");
    // The oversized language file is refused like the others, and the English file written above
    // is loaded instead.
    huge("lang/big.txt", "[Info]\r\nLanguageIsoCode=xx\r\n", MaxLanguageFileSize + 1);
    messages = startAnswering();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains("big.txt")) << messages[0].toStdString();
    EXPECT_TRUE(TProgramTranslator::Instance()->GetFileName().endsWith("lang/en.txt"));
    Exit();
    // The refused file name stays in the settings, so a smaller file at that path would be used on
    // a later start.
    EXPECT_EQ(Ini(Dir.read("settings.ini"), "LanguageFile"), "lang/big.txt");
}

// A line that cannot be read is dropped, the user is told, the others are kept, and the original
// bytes go to a .bak copy.
TEST_F(StartAndExit, AHistoryWithAStrayByteKeepsEveryOtherLineAsItWas)
{
    Dir.write("settings.ini", "[Settings]\r\nSaveHistory=1\r\nCheckUpdatesAtStart=0\r\n");
    // Three lines, of which the second holds a byte that is not valid UTF-8; it is the only line
    // lost, as the count of 2 below shows.
    const QByteArray history = "\xcf\x80*2 = 6.28\r\ncaf\xe9 = 1\r\n\xce\xb1+1 = 2 [\xce\xb1=1;]\r\n";
    Dir.write("history.dat", history);
    QString message;
    AnswerNextMessageBox(QMessageBox::Ok, &message);
    Start();
    EXPECT_TRUE(message.contains("history.dat")) << message.toStdString();
    ASSERT_EQ(History()->Count(), 2);
    EXPECT_EQ(THistoryModel::ExpressionOf(History()->Lines(0)), QString::fromUtf8("\xcf\x80*2"));
    KMainProgram::Instance()->AddToHistory(QStringLiteral("2+2 = 4"));
    Exit();
    // The rewritten file has the two readable lines in their original order followed by the new
    // one.
    EXPECT_EQ(Dir.read("history.dat"), "\xcf\x80*2 = 6.28\r\n\xce\xb1+1 = 2 [\xce\xb1=1;]\r\n2+2 = 4\r\n");
    // The backup holds the file exactly as it was found, the unreadable line included.
    EXPECT_EQ(Dir.read("history.dat.bak"), history);
}

// Each kind of file the program could not read at start: one message names
// them all with what the program does, and none is lost at exit.
TEST_F(StartAndExit, FilesNotReadWholeAreToldOnceAndWhatTheyHeldIsKept)
{
    // Every case starts from these switches, so history, variables and state are all loaded at
    // start and saved at exit.
    const QByteArray settings = "[Settings]\r\nSaveHistory=1\r\nSaveVariables=1\r\nCheckUpdatesAtStart=0\r\n"
                                "RememberLastState=1\r\n";
    const QByteArray binarySettings = settings + QByteArrayLiteral("\0\0\x13\x88PK\x03\x04\r\n");
    const QByteArray history = QByteArrayLiteral("1+1 = 2\r\n\x89PNG\r\n\x1a\n\0\0\0\rIHDR\r\n");
    const QByteArray variables = "x=5\r\nthe value of y\r\n";
    // Damage names the case and picks which file is spoiled; Kept is null for the state cases,
    // where the file is left as it is instead of being rewritten.
    const struct
    {
        const char *Damage;
        const char *Told; // what the message says of the file
        const char *Kept; // name of the old file's copy
    } cases[] = {
        {"settings binary", "settings.ini\" is damaged: 1 of its lines", "settings.ini.bak"},
        {"state a folder", "programState.ini\" could not be read: a folder stands in its place", nullptr},
        {"state unreadable", "programState.ini\" could not be read: permission denied", nullptr},
        {"history binary", "history.dat\" is damaged: 4 of its lines", "history.dat.bak"},
        {"variables without names", "variables.txt\" is damaged: 1 of its lines", "variables.txt.bak"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Damage);
        TempProgramDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        SetProgramDir(dir.path());
        FileFolders(); // decided as the program's own user, who may write there
        const QString damage = QString::fromLatin1(c.Damage);
        dir.write("settings.ini", damage == "settings binary" ? binarySettings : settings);
        dir.write("history.dat", damage == "history binary" ? history : QByteArray("1+1 = 2\r\n"));
        dir.write("variables.txt", damage == "variables without names" ? variables : QByteArray("x=5\r\n"));
        // A folder where the state file should be cannot be read as a file.
        if (damage == "state a folder")
            QDir().mkpath(dir.file("programState.ini"));
        if (damage == "state unreadable") {
            // The owner may write it but not read it back.
            dir.write("programState.ini", "[ProgramState]\r\nNumberSet=1\r\n");
            ::chmod(QFile::encodeName(dir.file("programState.ini")).constData(), 0200);
        }
        // The state file is empty here unless a case wrote one; these bytes are compared later
        // with the .bak copy or the untouched file.
        QMap<QString, QByteArray> before;
        for (const char *name : {"settings.ini", "history.dat", "variables.txt", "programState.ini"})
            before.insert(name, dir.read(name));

        QStringList messages;
        QStringList titles;
        QTimer answer;
        // Same answering timer as in startAnswering, keeping the title as well so that the single
        // box can be checked as an error.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->isVisible() && !box->property("answered").toBool()) {
                box->setProperty("answered", true);
                messages << box->text();
                titles << box->windowTitle();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(10);
        {
            // Only the start runs inside this scope, so the files are read at start under its
            // access rules; the exit below runs outside it.
            const UnprivilegedFileAccess asAUser;
            Start();
        }
        QTest::qWait(50);
        // Exactly one box, whatever file is damaged and however many of its lines.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(titles, QStringList({"Error"}));
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.Told))) << messages[0].toStdString();
        if (c.Kept)
            EXPECT_TRUE(messages[0].contains(QStringLiteral("the old one is kept as \"%1\"").arg(dir.file(c.Kept))))
                << messages[0].toStdString();
        else
            EXPECT_TRUE(messages[0].contains("leaves the file as it is")) << messages[0].toStdString();
        // What could be read is there.
        EXPECT_EQ(History()->Lines(0), "1+1 = 2");
        EXPECT_EQ(TVariableManager::Instance()->GetValue("x"), "5");
        // The state was never loaded in any case: either it could not be read or no state file
        // existed, so NumberSet keeps its default of 0.
        EXPECT_EQ(KProgramState::Current()->NumberSet, 0);

        KMainProgram::Instance()->AddToHistory(QStringLiteral("2+2 = 4"));
        KProgramState::Current()->AngleMode = AngleMode::Radians;
        Exit();
        answer.stop();
        EXPECT_EQ(messages.size(), 1) << messages.join(u'|').toStdString(); // nothing more at exit
        if (c.Kept) {
            // chopped(4) drops ".bak", giving the name of the rewritten file, for example
            // "history.dat.bak" becomes "history.dat".
            const QString name = QString::fromLatin1(c.Kept).chopped(4);
            EXPECT_EQ(dir.read(c.Kept), before.value(name));
            // Every line of text that was read is still there.
            EXPECT_TRUE(dir.read(name).startsWith(name == "settings.ini"  ? QByteArray("[Settings]\r\nSaveHistory=1")
                                                  : name == "history.dat" ? QByteArray("1+1 = 2\r\n")
                                                                          : QByteArray("x=5\r\n")))
                << dir.read(name).toStdString();
        } else {
            EXPECT_EQ(dir.read("programState.ini"), before.value("programState.ini"));
            // The folder case still finds a folder after exit, so exit did not delete it to write
            // the state.
            EXPECT_EQ(QFileInfo(dir.file("programState.ini")).isDir(), damage == "state a folder");
        }
        EXPECT_EQ(dir.read("history.dat").endsWith("2+2 = 4\r\n"), true);

        // At the next start the rewritten files read whole.
        if (c.Kept) {
            // Only the rewritten cases are started again; the state cases would raise the same
            // message once more.
            messages.clear();
            answer.start(10);
            Start();
            QTest::qWait(50);
            EXPECT_EQ(messages, QStringList());
            Exit();
            answer.stop();
        }
    }
    // Puts the fixture's folder back so that TearDown and the next test see it.
    SetProgramDir(Dir.path());
}

// A saved position that lies on no screen is replaced by a centred one for this run, while the
// saved Center setting is not changed.
TEST_F(StartAndExit, ASavedPositionOffEveryScreenOpensCentred)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Dir.write("settings.ini", "[MainForm]\r\nCenter=0\r\nLeft=-30000\r\nTop=-30000\r\n"
                              "[Settings]\r\nCheckUpdatesAtStart=0\r\n");
    Start();
    EXPECT_TRUE(screen.intersects(MainFrm->frameGeometry())) << MainFrm->x() << "," << MainFrm->y();
    Exit();
    const QByteArray settings = Dir.read("settings.ini");
    EXPECT_EQ(Ini(settings, "Center"), "0"); // the user's choice stays

    // The extremes of the saved numbers, where adding a size overflows.
    for (const char *corner : {"Left=2147483647\r\nTop=2147483647", "Left=-2147483648\r\nTop=-2147483648",
                               "Left=2147483647\r\nTop=-2147483648"}) {
        // Each corner is a pair of 32-bit extremes, where adding the window's width or height to
        // Left or Top would overflow.
        Dir.write("settings.ini",
                  QByteArray("[MainForm]\r\nCenter=0\r\n") + corner + "\r\n[Settings]\r\nCheckUpdatesAtStart=0\r\n");
        Start();
        EXPECT_TRUE(screen.intersects(MainFrm->frameGeometry())) << corner;
        // The magnetic windows are placed against it.
        TGUIManager::Instance()->ShowForm(FormId::Variables);
        // Showing the side windows also places them next to the main window, so their positioning
        // is run with these extremes as well.
        TGUIManager::Instance()->ShowForm(FormId::History);
        Exit();
    }

    // A position that is on screen is used exactly as saved.
    Dir.write("settings.ini", "[MainForm]\r\nCenter=0\r\nLeft=30\r\nTop=40\r\n[Settings]\r\nCheckUpdatesAtStart=0\r\n");
    Start();
    EXPECT_EQ(MainFrm->frameGeometry().topLeft(), QPoint(30, 40));
    Exit();
}

// A language file that does not exist falls back to lang/en.txt, and that fallback is what exit
// stores in the settings.
TEST_F(StartAndExit, AMissingLanguageFileFallsBackAndTheFoundOneIsStored)
{
    Dir.write("lang/en.txt", "[Info]\r\nLanguageIsoCode=en\r\nLanguageName=English\r\n"
                             "[HistoryForm]\r\nCaption=Calculations\r\n");
    Dir.write("settings.ini", "[Settings]\r\nLanguageFile=lang/gone.txt\r\nCheckUpdatesAtStart=0\r\n");
    Start();
    // The setting is corrected in memory at start, not only on disk at exit.
    EXPECT_EQ(KProgramSettings::Instance()->LanguageFile, "lang/en.txt");
    EXPECT_EQ(HistoryWindow()->windowTitle(), "Calculations");
    Exit();
    EXPECT_EQ(Ini(Dir.read("settings.ini"), "LanguageFile"), "lang/en.txt");
}

// Constants from const.dat become usable in calculations once a language has been loaded, beside
// the built-in ones.
TEST_F(StartAndExit, ConstantsOfTheFileAreKnownToCalculationsOnceALanguageIsLoaded)
{
    Dir.write("lang/en.txt", "[Info]\r\nLanguageIsoCode=en\r\nLanguageName=English\r\n");
    Dir.write("settings.ini", "[Settings]\r\nLanguageFile=lang/en.txt\r\nCheckUpdatesAtStart=0\r\nSaveHistory=1\r\n");
    // A constant line holds its fields split by '#'; $g with 9.81 makes 2*$g give 19.62.
    Dir.write("const.dat", "$g#gravity#9.81#m/s2\r\n");
    Start();
    KMainProgram::Instance()->Calculate(QStringLiteral("2*$g"));
    KMainProgram::Instance()->Calculate(QStringLiteral("$pi"));
    ASSERT_EQ(History()->Count(), 2);
    EXPECT_EQ(History()->Lines(0), "2*$g = 19.62");
    EXPECT_TRUE(History()->Lines(1).startsWith("$pi = 3.141")) << History()->Lines(1).toStdString();
    KMainProgram::Instance()->Calculate(QStringLiteral("$h+1"));
    // An unknown constant fails with error code 19 and adds no history line, so the count stays at
    // 2.
    EXPECT_EQ(KMainProgram::Instance()->LastError.ErrorCode, 19);
    EXPECT_EQ(History()->Count(), 2);
    Exit();
    // The constants file is only read; exit leaves it as it was.
    EXPECT_EQ(Dir.read("const.dat"), QByteArray("$g#gravity#9.81#m/s2\r\n")); // exit does not write it
}

// When the constants file cannot be read, the built-in pi and e still work, the Constants window
// still opens, and only one error message is shown.
TEST_F(StartAndExit, AnUnreadableConstantsFileStillLeavesPiAndEToCalculationsAndIsToldOnce)
{
    ::chmod(QFile::encodeName(Dir.path()).constData(), 0755);
    Dir.write("lang/en.txt", "[Info]\r\nLanguageIsoCode=en\r\nLanguageName=English\r\n");
    Dir.write("settings.ini", "[Settings]\r\nLanguageFile=lang/en.txt\r\nCheckUpdatesAtStart=0\r\nSaveHistory=1\r\n");
    // The file is made write-only after writing it, so the program cannot read it back.
    Dir.write("const.dat", "$g#gravity#9.81#m/s2\r\n");
    ::chmod(QFile::encodeName(Dir.file("const.dat")).constData(), 0200);
    // The program starts outside the UnprivilegedFileAccess scope; the calculations and the
    // Constants window below run inside it.
    Start();
    QStringList messages, titles;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && !box->property("answered").toBool()) {
            box->setProperty("answered", true);
            messages << box->text();
            titles << box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(10);
    {
        const UnprivilegedFileAccess asAUser;
        KMainProgram::Instance()->Calculate(QStringLiteral("$pi*2"));
        KMainProgram::Instance()->Calculate(QStringLiteral("$e+0"));
        TGUIManager::Instance()->ShowForm(FormId::Constants);
    }
    QTest::qWait(50);
    // Error code 0 after both calculations means the unreadable file did not break pi or e.
    EXPECT_EQ(KMainProgram::Instance()->LastError.ErrorCode, 0);
    ASSERT_EQ(History()->Count(), 2);
    EXPECT_TRUE(History()->Lines(0).startsWith("$pi*2 = 6.283")) << History()->Lines(0).toStdString();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(titles, QStringList({"Error"}));
    EXPECT_TRUE(messages[0].contains(Dir.file("const.dat"))) << messages[0].toStdString();
    EXPECT_TRUE(TGUIManager::Instance()->Form(FormId::Constants)->isVisible());
    Exit();
    ::chmod(QFile::encodeName(Dir.file("const.dat")).constData(), 0600);
    // Read access is restored first so the test can check that the file was not touched.
    EXPECT_EQ(Dir.read("const.dat"), QByteArray("$g#gravity#9.81#m/s2\r\n"));
}

// ------------------------------------------------------- a second copy

namespace {

// The program's binary placed in a throw-away program folder, so that its
// program folder (the executable's folder) is that folder.
// The program with its network module beside it, as installed.
QString PlaceProgram(const TempProgramDir &dir)
{
    // Each file is hard-linked into the folder, or copied when the link fails, for example when
    // the build folder is on another file system.
    for (const char *name : {"tandorel", "tandorel-network.so"}) {
        const QString built = qEnvironmentVariable("TANDOREL_BINARY_DIR") + u'/' + QLatin1String(name);
        const QString placed = dir.file(QLatin1String(name));
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(placed).constData()) != 0)
            QFile::copy(built, placed);
    }
    return dir.file("tandorel");
}

// Every file of the folder with its content and modification time.
QMap<QString, QPair<QByteArray, QDateTime>> Snapshot(const TempProgramDir &dir)
{
    // Keys are full paths; folders are listed too, and an entry whose content cannot be opened is
    // stored with an empty content.
    QMap<QString, QPair<QByteArray, QDateTime>> files;
    QDirIterator it(dir.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray content;
        if (f.open(QIODevice::ReadOnly))
            content = f.readAll();
        files.insert(path, {content, QFileInfo(path).lastModified()});
    }
    return files;
}

// Serves events until Done holds or Ms milliseconds have passed; whether it holds.
bool WaitFor(const std::function<bool()> &Done, int Ms)
{
    // Polls every 10 ms while serving events, and checks Done once more at the end, so a condition
    // met on the last wait still counts.
    QElapsedTimer clock;
    clock.start();
    while (!Done() && clock.elapsed() < Ms)
        QTest::qWait(10);
    return Done();
}

// A copy ended by force leaves its socket and lock file behind.
void RemoveLeftovers(const QString &program)
{
    // The socket and lock file are named from InstanceServerName of the program's path, inside the
    // temporary folder.
    const QString stem = QDir::tempPath() + u'/' + InstanceServerName(program);
    QFile::remove(stem);
    QFile::remove(stem + QStringLiteral(".slot0.lock"));
}

// Turns on the one-copy rule and keeps the update check from running at start.
const QByteArray OneCopySettings = "[Settings]\r\nAllowOnlyOneInstance=1\r\nCheckUpdatesAtStart=0\r\n";

} // namespace

// A second copy started while one runs quits with code 0, writes nothing in the program folder,
// and makes the running copy's callback run exactly once.
TEST(SecondCopy, EndsWithoutWritingAndAsksTheRunningCopyToComeForward)
{
    TempProgramDir dir;
    const QString program = PlaceProgram(dir);
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    dir.write("settings.ini", OneCopySettings);
    dir.write("history.dat", "1+1 = 2\r\n");

    // This test process plays the copy that runs.
    int asked = 0;
    // Makes this test process register under the placed program's path, so the real binary started
    // below finds it.
    SetInstancePathForTests(program);
    // False means no earlier copy was found and this process is now the one running; the lambda is
    // what a second copy's request will call.
    ASSERT_FALSE(CheckPreviousInstance([&] { ++asked; }, 1));
    const auto before = Snapshot(dir);

    QProcess second;
    second.start(program, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    // Serves events while waiting, because the request from the second copy is handled in this
    // process's event loop.
    while (second.state() != QProcess::NotRunning && clock.elapsed() < 20000)
        QTest::qWait(20);
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return asked == 1; }, 5000));
    // Both contents and modification times must match, so even rewriting a file with the same
    // bytes would fail.
    EXPECT_EQ(Snapshot(dir), before);

    // Once the running copy is gone a new start runs normally.
    ReleasePreviousInstance();
    // With the registration released and the test path cleared, nothing holds the single-copy
    // slot.
    SetInstancePathForTests(QString());
    QProcess next;
    next.start(program, {});
    ASSERT_TRUE(next.waitForStarted(10000));
    // Still running after 1.5 s counts as a normal start; it is then ended by force.
    EXPECT_FALSE(next.waitForFinished(1500));
    next.kill();
    next.waitForFinished(5000);
    // Killing it leaves its socket and lock behind, which would make a later run see a copy that
    // is gone.
    RemoveLeftovers(program);
}

// Starts the program in this process with the one-copy rule, minimises it, and checks that a
// second copy's request brings the window back.
TEST(SecondCopy, TheRunningCalculatorComesBackFromTheTaskbarWhenAsked)
{
    TempProgramDir dir;
    const QString program = PlaceProgram(dir);
    dir.write("settings.ini", OneCopySettings);
    SetProgramDir(dir.path());
    SetInstancePathForTests(program);
    // ProgramStartUp registers the instance because the settings ask for a single copy.
    ASSERT_TRUE(ProgramStartUp());
    ASSERT_TRUE(InstanceRegistered);
    MainFrm->showMinimized();
    ASSERT_TRUE(MainFrm->isMinimized());

    QProcess second;
    second.start(program, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    // The request restores the minimised window; it is handled here while WaitFor serves events.
    EXPECT_TRUE(WaitFor([] { return !MainFrm->isMinimized(); }, 5000));
    EXPECT_TRUE(MainFrm->isVisible());

    MainFrm->close();
    ProgramShutDown();
    // Shutdown gives up the registration so another copy could start.
    EXPECT_FALSE(InstanceRegistered);
    SetInstancePathForTests(QString());
    SetProgramDir(QString());
}

// Two copies started together race for the single slot; at least one must end and the other must
// stay.
TEST(SecondCopy, TwoCopiesStartedAtOnceCannotBothStay)
{
    TempProgramDir dir;
    const QString program = PlaceProgram(dir);
    dir.write("settings.ini", OneCopySettings);
    QProcess a, b;
    a.start(program, {});
    b.start(program, {});
    ASSERT_TRUE(a.waitForStarted(10000));
    ASSERT_TRUE(b.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    // Stops as soon as either process has ended, or after 20 s.
    while (a.state() != QProcess::NotRunning && b.state() != QProcess::NotRunning && clock.elapsed() < 20000)
        QTest::qWait(20);
    const bool aEnded = a.state() == QProcess::NotRunning;
    const bool bEnded = b.state() == QProcess::NotRunning;
    EXPECT_TRUE(aEnded || bEnded);
    // The other one keeps running.
    QProcess &stays = aEnded ? b : a;
    // Not finished within a further second counts as staying.
    EXPECT_FALSE(stays.waitForFinished(1000));
    a.kill();
    b.kill();
    a.waitForFinished(5000);
    b.waitForFinished(5000);
    RemoveLeftovers(program);
}

// ------------------------------------------------- ended from outside

namespace {

// The running program has its handler for Signal (its caught-signals mask).
bool Catches(qint64 Pid, int Signal)
{
    // Reads the process's status under /proc; returns false when the process is gone or has no
    // SigCgt line.
    QFile status(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // SigCgt is a hexadecimal mask with bit Signal-1 for each caught signal; for SIGTERM, 15, the
    // bit checked is bit 14.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (Signal - 1)) & 1;
    return false;
}

} // namespace

// SIGTERM and SIGHUP each make the running program save as a closed window would, and end with a
// normal exit.
TEST(EndedBySignal, TerminationAndHangUpSaveLikeClosingTheWindow)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        TempProgramDir dir;
        const QString program = PlaceProgram(dir);
        dir.write("settings.ini", "[Settings]\r\nSaveHistory=1\r\nCheckUpdatesAtStart=0\r\nUID=none\r\n");
        // Line feeds only: the saved history has carriage returns as well.
        dir.write("history.dat", "1+1 = 2\n");
        // The history is written with LF line ends only, so finding CRLF afterwards shows the
        // program rewrote the file while ending.
        QProcess running;
        running.start(program, {});
        ASSERT_TRUE(running.waitForStarted(10000));
        // Signalling before the handler is installed would end the process by the default action
        // without saving, so the test waits for the bit.
        ASSERT_TRUE(WaitFor([&] { return Catches(running.processId(), signal); }, 10000));
        ::kill(pid_t(running.processId()), signal);
        ASSERT_TRUE(running.waitForFinished(20000)) << signal;
        EXPECT_EQ(running.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(dir.read("history.dat"), QByteArray("1+1 = 2\r\n")) << signal;
        // UID=none is not kept: the save writes a UID of 12 digits, as exit does in the first
        // test.
        EXPECT_TRUE(QRegularExpression("UID=\\d{12}").match(QString::fromUtf8(dir.read("settings.ini"))).hasMatch())
            << signal;
    }
}
