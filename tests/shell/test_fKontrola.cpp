/*
 * Tests the self-test window TkontrolaFrm and its free helpers: parsing a row's bracketed
 * assignments, reading and writing a test list byte for byte, splitting a row into its parts, and
 * running a list into failure lines. The window tests click "kontrolaBtn" and read the counts in
 * "Label1" and "Label2" and the failures list. The tests share engine state through singletons, so
 * several call ResetEngineState first and last. One test checks that a run restores the calculator
 * as it was, and the last checks that a long list runs in slices that Escape can stop.
 */
#include "platform/SysUtils.h"
#include "shell/fKontrola.h"

#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "shell/uHistoryModel.h"
#include "shell/uMainProgram.h"
#include "shell/uValueListEditor.h"
#include "tests/support/MainWindowDriver.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempProgramDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using TPairs = QList<QPair<QString, QString>>;

// Finds the window's child QLabel by object name and returns its text; the tests read the row
// count in "Label1" and the failure count in "Label2" through it.
QString LabelText(TkontrolaFrm &Window, const char *Name)
{
    return Window.findChild<QLabel *>(QLatin1String(Name))->text();
}

} // namespace

// Each case gives the text after a row's "[", whether ParseVariableList accepts it and, if so, the
// pairs in order. Spaces around names and values are dropped, and a lone "]" is an empty list.
// Each pair must end with ";", and "]" must close the list with nothing after it. A name must be
// present, must not start with a digit or "$" and must not be a function name such as "sin".
TEST(SelfTestVariables, OnlyWellFormedAssignmentsAreTaken)
{
    const struct
    {
        const char *Text;
        bool Ok;
        TPairs Pairs;
    } cases[] = {
        {"x=5;]", true, {{"x", "5"}}},
        {" a = 1 ; b=2.5;  ] ", true, {{"a", "1"}, {"b", "2.5"}}},
        {"]", true, {}},
        {"x=5]", false, {}},        // the pair is not ended by ";"
        {"a=1;b;c=2;]", false, {}}, // "b;c" is no name
        {"x=5;", false, {}},        // no closing bracket
        {"x=5;]junk", false, {}},
        {"=5;]", false, {}},
        {"x=;]", false, {}},    // no value
        {"sin=1;]", false, {}}, // a function name
        {"2x=1;]", false, {}},
        {"$pi=3;]", false, {}},
    };
    for (const auto &c : cases) {
        TPairs pairs;
        EXPECT_EQ(ParseVariableList(QString::fromLatin1(c.Text), pairs, TEvaluationContext()), c.Ok) << c.Text;
        // Pairs are compared only for accepted texts.
        if (c.Ok) {
            EXPECT_EQ(pairs, c.Pairs) << c.Text;
        }
    }
}

// A list keeps every byte: a test written in another code page comes back
// as it was; only the byte-order mark, the line ends and the empty lines at
// the end are not kept.
TEST(SelfTestList, ReadingAndWritingKeepsEveryByte)
{
    // Read as five rows: "1+1=2", an empty row, the row with the lone non-ASCII byte,
    // "2*x=10[x=5;]" and the UTF-8 row. CRLF, LF and a bare CR each end a row, and the mark and
    // the empty lines after the last row are dropped.
    const QByteArray file = "\xEF\xBB\xBF"
                            "1+1=2\r\n"
                            "\n"
                            "caf\xE9=1\r"
                            "2*x=10[x=5;]\n"
                            "\xC5\xA5=2\r\n\r\n\n";
    const QStringList lines = ReadTestList(file);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(1), "");
    EXPECT_EQ(lines.at(4), QString::fromUtf8("\xC5\xA5=2"));
    // Writing puts CRLF after every row, the last included, writes no mark and gives the lone byte
    // back unchanged.
    EXPECT_EQ(TextFileBytes(lines), QByteArray("1+1=2\r\n\r\ncaf\xE9=1\r\n2*x=10[x=5;]\r\n\xC5\xA5=2\r\n"));
    // A first line that begins with a mark of its own keeps it.
    const QByteArray marked = "\xEF\xBB\xBF\xEF\xBB\xBF"
                              "1=1\r\n";
    // Only one mark is dropped on reading; the second stays in the first row and is written back,
    // so the bytes return as they went in.
    EXPECT_EQ(TextFileBytes(ReadTestList(marked)), marked);

    // A row splits at its first "=", so "a=b=c" expects "b=c" and "1+2" expects nothing. A "["
    // starts the assignments, which keep their brackets even when they do not parse.
    const struct
    {
        const char *Line, *Expression, *Expected, *Assignments;
        bool Valid;
    } cases[] = {
        {"2*x=10[x=5;]", "2*x", "10", "[x=5;]", true},
        {"2*x=10[x=5]", "2*x", "10", "[x=5]", false},
        {"1+2", "1+2", "", "", true},
        {"a=b=c", "a", "b=c", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Line);
        const TSelfTest test = ParseTest(QString::fromLatin1(c.Line), TEvaluationContext());
        EXPECT_EQ(test.Expression, c.Expression);
        EXPECT_EQ(test.Expected, c.Expected);
        EXPECT_EQ(test.Assignments, c.Assignments);
        EXPECT_EQ(test.AssignmentsValid, c.Valid);
        EXPECT_EQ(test.Variables.size(), c.Valid && *c.Assignments ? 1 : 0);
    }
}

TEST(SelfTestRun, ListsEachFailedTestWithWhatWentWrong)
{
    ResetEngineState();
    TVariableManager::Instance()->SetValue("y", "3"); // the user's own
    const QStringList tests = {
        "1+1=2",       "1+1=3", "2 * 3 = 6", "2*x=10[x=5;]", "2*x=10[x=5]", "a+b=3[a=1;b;c=2;]",
        "y*2=6",       // the user's variables are there
        "x+y=4[x=1;]", // with the row's own on top
        "x=5",         // no earlier row's assignment leaks in
        "1/0=0",       "2+=1",
        "=ignored", // no expression: no test
        "1+2",      // no expected value
    };
    // Each line is the row, "=", the kind of failure, " : " and the computed value, the rejected
    // assignments or an error number. "1+1=3" computes 2. "x=5" fails with an error because no
    // earlier row's "x" is kept. "=ignored" gives no line, and "1+2" is listed with its result 3.
    // "2 * 3 = 6" passes, so spaces around "=" do not matter.
    const QStringList failures = TkontrolaFrm::RunTests(tests);
    EXPECT_EQ(failures, (QStringList{
                            "1+1=3=Nespravny vysledok : 2",
                            "2*x=10[x=5]=Nespravne premenne : [x=5]",
                            "a+b=3[a=1;b;c=2;]=Nespravne premenne : [a=1;b;c=2;]",
                            "x=5=Chyba : 15",
                            "1/0=0=Chyba : 25",
                            "2+=1=Chyba : 3",
                            "1+2=Nespravny vysledok : 3",
                        }));
    // The variables are as before the run: "y" still 3, no "x" left by any row.
    EXPECT_EQ(TVariableManager::Instance()->Variables.Text(), "y=3\r\n");
    ResetEngineState();
}

TEST(SelfTestRun, LeavesTheCalculatorAsItWas)
{
    TMainWindowDriver main;
    // With this setting a calculation would copy its result; the clipboard still holding "kept"
    // shows the run made no copy.
    KProgramSettings::Instance()->CopyResultToClipboard = true;
    main.Type("6*7");
    main.Enter();
    ASSERT_EQ(main.Display().trimmed(), "42");
    TVariableManager::Instance()->SetValue("x", "2");
    TVariableManager::Instance()->SetValue("z", "");
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    const KProgramState *state = KProgramState::Current();
    THistoryModel *history = KMainProgram::Instance()->History();
    const int historyLines = history->Count();
    ASSERT_GE(historyLines, 1);

    TkontrolaFrm window;
    // "1+1=2" passes, and "3*w=9[w=3;x=7;]" passes with the row's x=7 over the user's x=2.
    // "x*5=11" uses the user's x, computes 10 and fails, and "1/0=1" fails with an error: two
    // failures.
    window.vyrazyVle()->SetStrings({"1+1=2", "3*w=9[w=3;x=7;]", "x*5=11", "1/0=1"});
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("kontrolaBtn")), Qt::LeftButton);
    EXPECT_EQ(LabelText(window, "Label2"), "Nespravne (2):");

    EXPECT_EQ(state->Ans, "42");
    EXPECT_EQ(state->LastExpression, "6*7");
    EXPECT_TRUE(state->JustCalculated);
    EXPECT_EQ(main.Display().trimmed(), "42");
    EXPECT_EQ(main.Text(), "6*7");
    EXPECT_EQ(history->Count(), historyLines);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    // The variables come back in order, with "z" still empty.
    EXPECT_EQ(TVariableManager::Instance()->Variables.Text(), "x=2\r\nz=\r\n");
}

TEST(SelfTestWindow, CountsLoadsAndSavesTheList)
{
    ResetEngineState();
    TempProgramDir dir;
    dir.write("tests.txt", "1+1=2\r\n2*3=7\n\n4/2=2\r\n");
    TkontrolaFrm window;
    EXPECT_EQ(window.windowTitle(), "Kontrola");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // An empty list does nothing.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("kontrolaBtn")), Qt::LeftButton);
    // With no rows the run changes nothing, and both labels keep their starting captions without
    // counts.
    EXPECT_EQ(LabelText(window, "Label1"), QString::fromUtf8("Všetky:"));
    EXPECT_EQ(LabelText(window, "Label2"), "Nespravne:");

    ASSERT_TRUE(window.LoadTests(dir.file("tests.txt")));
    // The count takes the three non-empty rows, while the value list keeps the empty line as a
    // fourth row.
    EXPECT_EQ(LabelText(window, "Label1"), "Vsetky (3):");
    EXPECT_EQ(window.vyrazyVle()->RowCount(), 4); // the empty line stays a row
    // Row 3 counts from 0, so "4/2=2" now expects 3 and fails with 2, beside "2*3=7", which fails
    // with 6.
    window.vyrazyVle()->SetValue(3, "3");
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("kontrolaBtn")), Qt::LeftButton);
    EXPECT_EQ(LabelText(window, "Label2"), "Nespravne (2):");
    EXPECT_EQ(window.nespravneVle()->Strings(),
              (QStringList{"2*3=7=Nespravny vysledok : 6", "4/2=3=Nespravny vysledok : 2"}));
    const QAbstractItemModel *failures = window.nespravneVle()->model();
    EXPECT_FALSE(failures->flags(failures->index(0, 1)) & Qt::ItemIsEditable);

    // Saving drops the empty row, takes the edited value and ends each row with CRLF.
    ASSERT_TRUE(window.SaveTests(dir.file("saved.txt")));
    EXPECT_EQ(dir.read("saved.txt"), "1+1=2\r\n2*3=7\r\n4/2=3\r\n");
    // A missing file makes LoadTests return false and leaves the list and its count alone.
    EXPECT_FALSE(window.LoadTests(dir.file("missing.txt")));
    EXPECT_EQ(LabelText(window, "Label1"), "Vsetky (3):");
    ResetEngineState();
}

// A list of thousands of tests loads at once and runs in slices: the window answers, what the
// user changes meanwhile neither reaches the tests nor is undone, Escape
// stops the run without a result, and a run to its end lists what the
// whole list at once lists.
TEST(SelfTestWindow, ALongListLeavesTheWindowAnswering)
{
    ResetEngineState();
    QStringList tests;
    // Only rows with k divisible by 100 expect "0"; the rest expect nothing and are listed with
    // their results, hence more than 2000 failures.
    for (int k = 0; k < 3000; ++k)
        tests << QStringLiteral("sin(%1)*ln(%1+1)/sqrt(%1+2)+%1 mod 7=%2").arg(k).arg(k % 100 ? QString() : "0");
    // The last two rows show that an assignment does not reach the next row even across slices.
    tests << "2*x=10[x=5;]"
          << "x=5";
    const QStringList direct = TkontrolaFrm::RunTests(tests);
    ASSERT_GT(direct.size(), 2000);
    ASSERT_TRUE(direct.last().startsWith("x=5=Chyba"));

    TempProgramDir dir;
    dir.write("tests.txt", TextFileBytes(tests));
    TkontrolaFrm window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.LoadTests(dir.file("tests.txt")));
    EXPECT_EQ(LabelText(window, "Label1"), "Vsetky (3002):");
    auto *run = window.findChild<QPushButton *>(QStringLiteral("kontrolaBtn"));

    QTest::mouseClick(run, Qt::LeftButton);
    // The click returns before the run ends: the window is busy and shows the busy cursor.
    ASSERT_TRUE(window.Busy());
    EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.Busy());
    EXPECT_TRUE(window.isVisible());
    // Time for any pending slice; the label keeps its bare caption, so the stopped run wrote no
    // result.
    QTest::qWait(50);
    EXPECT_EQ(LabelText(window, "Label2"), "Nespravne:");

    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_TRUE(window.Busy());
    bool servedWhileBusy = false;
    // Runs from the event loop mid-run, noting whether the window is busy and changing the angle
    // mode and "x" as a user would.
    QTimer::singleShot(0, &window, [&] {
        servedWhileBusy = window.Busy();
        KProgramState::Current()->AngleMode = AngleMode::Radians;
        TVariableManager::Instance()->SetValue("x", "4");
    });
    while (window.Busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    EXPECT_TRUE(servedWhileBusy);
    // The same failures as the direct run, so neither radians nor x=4 reached the tests.
    EXPECT_EQ(window.nespravneVle()->Strings(), direct);
    EXPECT_EQ(LabelText(window, "Label2"), QStringLiteral("Nespravne (%1):").arg(direct.size()));
    // The user's own changes are still there.
    EXPECT_EQ(KProgramState::Current()->AngleMode, 1);
    EXPECT_EQ(TVariableManager::Instance()->Variables.Text(), "x=4\r\n");
    ResetEngineState();
}
