// The main window driven as a user drives it: keys typed into the input
// line, keypad keys clicked, and what the window then shows.
#include "shell/fMain.h"
#include "shell/uAccessibility.h"

#include "core/uCommon.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "platform/SysUtils.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"
#include "shell/uProgramTranslator.h"
#include "shell/uShellCommon.h"
#include "tests/support/MainWindowDriver.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempProgramDir.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Each test gets a new main window from TMainWindowDriver in SetUp. Form and Input are the
// driver's own pointers and are valid only while Driver lives, and the one-line helpers forward to
// the driver so tests read as user actions.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Driver = std::make_unique<TMainWindowDriver>();
        Form = Driver->Form;
        Input = Driver->Input;
    }
    // Runs before the members are destroyed, so the window goes before LanguageDir's files.
    void TearDown() override { Driver.reset(); }

    QAbstractButton *Key(const char *name) const { return Driver->Key(name); }
    void Click(const char *name) { Driver->Click(name); }
    void Type(const QString &text) { Driver->Type(text); }
    QString Text() const { return Driver->Text(); }
    QString Display() const { return Driver->Display(); }
    QString ErrorLabel() const { return Driver->ErrorLabel(); }
    bool WarningShown() const { return Driver->WarningShown(); }
    void SetCaret(int position)
    {
        // textCursor returns a copy, so the moved cursor must be set back for the caret to move;
        // positions count the gaps between characters from 0.
        QTextCursor c = Input->textCursor();
        c.setPosition(position);
        Input->setTextCursor(c);
    }
    int Caret() const { return Input->textCursor().position(); }
    // Bold and colour of the character at 1-based position p.
    QTextCharFormat FormatAt(int p) const
    {
        // A cursor reports the format of the character on its left, so position p gives the p-th
        // character.
        QTextCursor c(Input->document());
        c.setPosition(p);
        return c.charFormat();
    }
    // Loads Text as the language file and lets the window take its texts,
    // hints included.
    void TranslateWith(const QByteArray &Text)
    {
        // The file goes into this test's own directory. If TranslateTexts started the hint thread,
        // the test waits for it and handles pending events, so the hints are on the widgets before
        // anything is read.
        LanguageDir.write(QStringLiteral("sk.txt"), Text);
        TProgramTranslator::Instance()->LoadFile(LanguageDir.file(QStringLiteral("sk.txt")));
        Form->TranslateTexts();
        if (TVlaknoPrekladaniaHintov *thread = Form->HintThread)
            thread->wait();
        QCoreApplication::processEvents();
    }
    // The comparisons are exact: any weight but QFont::Bold or any red but pure Qt::red reads as
    // false.
    bool Bold(int p) const { return FormatAt(p).fontWeight() == QFont::Bold; }
    bool Red(int p) const { return FormatAt(p).foreground().color() == QColor(Qt::red); }

    std::unique_ptr<TMainWindowDriver> Driver;
    TMainFrm *Form = nullptr;
    QTextEdit *Input = nullptr;
    TempProgramDir LanguageDir;
};

// ------------------------------------------------------------ input line

TEST_F(MainWindow, TypedCharactersOutsideTheExpressionSetAreDropped)
{
    // "#", "@", ";" and the double quote are dropped, leaving "2+3x".
    Type(QStringLiteral("2#+@3;\"x"));
    EXPECT_EQ(Text(), QStringLiteral("2+3x"));
    // National keyboard characters map to the key they share.
    QKeyEvent national(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ľ"));
    QApplication::sendEvent(Input, &national);
    EXPECT_EQ(Text(), QStringLiteral("2+3x2"));
}

// A "." after an operator gets a leading zero, "2+0."; a "," typed after a digit becomes ".", as
// the decimal-point key writes it.
TEST_F(MainWindow, TypedSeparatorGoesThroughTheDecimalPointKey)
{
    Type(QStringLiteral("2+."));
    EXPECT_EQ(Text(), QStringLiteral("2+0."));
    Type(QStringLiteral("5*3,"));
    EXPECT_EQ(Text(), QStringLiteral("2+0.5*3."));
}

TEST_F(MainWindow, BracketHighlightMarksTheInnermostPairAroundTheCaret)
{
    // In "sin(2" the bracket is at 4 and the digit at 5.
    Type(QStringLiteral("sin(2"));
    // An open bracket without its partner: bold and red.
    EXPECT_TRUE(Bold(4));
    EXPECT_TRUE(Red(4));
    EXPECT_FALSE(Bold(5));
    // SetCaret alone is no key or click; the Left and Right presses make the highlight be worked
    // out again, with the caret back at 5 inside the pair at 4 and 6.
    Type(QStringLiteral(")"));
    SetCaret(5);
    QTest::keyClick(Input, Qt::Key_Left); // highlight follows the caret to 4
    QTest::keyClick(Input, Qt::Key_Right);
    EXPECT_TRUE(Bold(4));
    EXPECT_FALSE(Red(4));
    EXPECT_TRUE(Bold(6));
    EXPECT_FALSE(Red(6));
    EXPECT_FALSE(Bold(5));
}

TEST_F(MainWindow, BracketTypedWithShiftIsHighlightedButShiftSelectionsAreLeftAlone)
{
    // Shift with "(" stands for a keyboard where the bracket needs Shift. The bracket is still
    // marked, and a later Shift+Left selects the "2" as usual.
    QTest::keyClick(Input, '(', Qt::ShiftModifier);
    EXPECT_TRUE(Bold(1) && Red(1));
    Type(QStringLiteral("12"));
    QTest::keyClick(Input, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Input->textCursor().selectedText(), QStringLiteral("2"));
}

TEST_F(MainWindow, BracketHighlightLeavesUnmatchedClosingAndCaretAtStartUnmarked)
{
    // The ")" at 2 has no opener and is not marked.
    Type(QStringLiteral("2)+(3"));
    // Caret at the end: the "(" at 4 is open.
    EXPECT_TRUE(Bold(4) && Red(4));
    EXPECT_FALSE(Bold(2));
    // The click lands on the caret's own place, so the caret stays at 1, where no pair encloses
    // it, while the click makes the highlight be worked out again.
    SetCaret(1);
    QTest::mouseClick(Input->viewport(), Qt::LeftButton, {}, Input->cursorRect(Input->textCursor()).center());
    QApplication::processEvents();
    for (int p = 1; p <= 5; ++p)
        EXPECT_FALSE(Bold(p)) << p;
}

// After each edit only the marked brackets are bold, wherever the marks
// were before it: typed, deleted, walked over and pasted text alike.
TEST_F(MainWindow, BracketHighlightLeavesEveryOtherCharacterRegular)
{
    // Each step is an edit, the positions expected bold after it and which of those are red.
    struct Step
    {
        const char *Why;
        std::function<void()> Edit;
        QString Bold;    // 1-based positions of the bold characters
        QString RedOnes; // of those, the red ones
    };
    // In "(1+(2*3))+(4" the "(" at 11 is open. Six Lefts put the caret at 6, inside 4 and 8, and
    // the typed "7" moves the ")" to 9. The typed "(" lands at 7 with its partner at 9. The pasted
    // "5+6)" closes that pair before the caret, leaving it in 4 and 13. The "8" typed after the
    // first "(" moves its partner to 15.
    const std::vector<Step> steps = {
        {"typed", [this] { Type(QStringLiteral("(1+(2*3))+(4")); }, QStringLiteral("11"), QStringLiteral("11")},
        {"caret left into the inner pair",
         [this] {
             for (int i = 0; i < 6; ++i)
                 QTest::keyClick(Input, Qt::Key_Left);
         },
         QStringLiteral("4 8"), QString()},
        {"digit typed inside the pair", [this] { Type(QStringLiteral("7")); }, QStringLiteral("4 9"), QString()},
        {"backspace", [this] { QTest::keyClick(Input, Qt::Key_Backspace); }, QStringLiteral("4 8"), QString()},
        {"bracket typed", [this] { Type(QStringLiteral("(")); }, QStringLiteral("7 9"), QString()},
        {"pasted after the bold bracket",
         [this] {
             QApplication::clipboard()->setText(QStringLiteral("5+6)"));
             Input->paste();
         },
         QStringLiteral("4 13"), QString()},
        // A change by the edit itself leaves the marks until the next key
        // or click; the next typed key marks anew.
        {"caret to the start",
         [this] {
             SetCaret(0);
             QTest::keyClick(Input, Qt::Key_Right);
         },
         QStringLiteral("4 13"), QString()},
        {"digit typed there", [this] { Type(QStringLiteral("8")); }, QStringLiteral("1 15"), QString()},
    };
    for (const Step &step : steps) {
        step.Edit();
        QApplication::processEvents();
        const QStringList bold = step.Bold.split(u' ', Qt::SkipEmptyParts);
        const QStringList red = step.RedOnes.split(u' ', Qt::SkipEmptyParts);
        // Every position is checked, so a mark left from an earlier step fails even where none is
        // expected.
        for (int p = 1; p <= Text().size(); ++p) {
            const QString at = QString::number(p);
            EXPECT_EQ(Bold(p), bold.contains(at)) << step.Why << ": " << Text().toStdString() << " at " << p;
            EXPECT_EQ(Red(p), red.contains(at)) << step.Why << ": " << Text().toStdString() << " at " << p;
        }
    }
}

TEST_F(MainWindow, PastingTwoLinesKeepsTheFirst)
{
    // Of two clipboard lines only the first reaches the input, which stays one block.
    QApplication::clipboard()->setText(QStringLiteral("1+2\n3"));
    Input->paste();
    EXPECT_EQ(Text(), QStringLiteral("1+2"));
    EXPECT_EQ(Input->document()->blockCount(), 1);
}

TEST_F(MainWindow, EscapeClearsInputAndResult)
{
    Form->SetInput(QStringLiteral("2+3"));
    Form->ShowResult(QStringLiteral("5"));
    // Escape also clears the last expression kept in the program state.
    QTest::keyClick(Input, Qt::Key_Escape);
    EXPECT_EQ(Text(), QString());
    EXPECT_EQ(Display(), QString());
    EXPECT_EQ(KProgramState::Current()->LastExpression, QString());
}

// ------------------------------------------------------ result and errors

TEST_F(MainWindow, ResultIsRightAlignedAndCappedInWidth)
{
    auto *r = Form->findChild<QLineEdit *>(QStringLiteral("vysledokEdt"));
    Form->ShowResult(QStringLiteral("14"));
    // Results are shown after two spaces.
    EXPECT_EQ(Display(), QStringLiteral("  14"));
    // The right edge stays at 613 while the width grows with the text up to 353; 120 nines reach
    // that cap, so the field grows leftwards.
    EXPECT_EQ(r->geometry().right() + 1, 613);
    EXPECT_LT(r->width(), 353);
    Form->ShowResult(QString(120, u'9'));
    EXPECT_EQ(r->width(), 353);
    EXPECT_EQ(r->geometry().right() + 1, 613);
    // A shown result leaves the whole expression selected.
    Form->ShowResult(QString());
    // An empty result hides the field.
    EXPECT_FALSE(r->isVisible());
}

TEST_F(MainWindow, ShowErrorSelectsTheFaultyCharacters)
{
    Form->SetInput(QStringLiteral("12+34*56"));
    // The numbers are cursor positions: 4 to 8 in "12+34*56" selects the fifth to eighth
    // characters, "4*56". An error also clears the shown result, and 0 and 0 select the whole
    // expression.
    Form->ShowError(QStringLiteral("Bad"), 4, 8);
    EXPECT_EQ(ErrorLabel(), QStringLiteral("Bad"));
    EXPECT_EQ(Input->textCursor().selectedText(), QStringLiteral("4*56"));
    EXPECT_EQ(Display(), QString());
    Form->ShowError(QStringLiteral("Whole"), 0, 0);
    EXPECT_EQ(Input->textCursor().selectedText(), QStringLiteral("12+34*56"));
}

// --------------------------------------------------------------- keypad

TEST_F(MainWindow, OperatorAfterCalculationContinuesFromTheAnswer)
{
    // Continuation by "insert last result and operator": a negative answer
    // is one operand after a prefix, a fraction wherever it goes on.
    const struct
    {
        const char *ans;
        const char *key;
        const char *expected;
    } cases[] = {
        {"-5", "BtnPlus", "-5+"},
        {"-5", "BtnXna2", "(-5)^2"},
        {"-5", "BtnPrevratena", "1/(-5)"},
        {"-5", "BtnAbs", "abs(-5"},
        {"1 / 3", "BtnPrevratena", "1/(1/3)"},
        {"1 / 3", "BtnFaktorial", "(1/3)!"},
        {"1 / 3", "BtnMod", "(1/3) mod "},
        {"-1 234 / 5", "BtnKrat", "(-1234/5)*"},
        {"1 / 3", "BtnXna2", "(1/3)^2"},
        {"1 / 3", "BtnLog", "log(1/3"},
    };
    // Each case puts a just-calculated answer over the input "2-7". "-5" stays bare before "+" but
    // is bracketed before "^2" and inside "1/". A function key opens its own bracket, "abs(-5". A
    // fraction loses its spaces and thousands gaps and is bracketed, "(-1234/5)*".
    for (const auto &c : cases) {
        Form->SetInput(QStringLiteral("2-7"));
        KProgramState *s = KProgramState::Current();
        s->Ans = QString::fromLatin1(c.ans);
        s->JustCalculated = true;
        Click(c.key);
        EXPECT_EQ(Text(), QString::fromLatin1(c.expected)) << c.ans << " " << c.key;
        EXPECT_FALSE(s->JustCalculated) << c.key;
    }
}

TEST_F(MainWindow, OperatorAfterCalculationContinuesTheExpression)
{
    // With setting 2 a key continues from the calculated expression instead of the answer:
    // "(2+3)*" and "sin(2+3".
    KProgramSettings::Instance()->InsertAfterCalculation = 2;
    const struct
    {
        const char *key;
        const char *expected;
    } cases[] = {
        {"BtnKrat", "(2+3)*"},
        {"BtnSin", "sin(2+3"},
    };
    for (const auto &c : cases) {
        Form->SetInput(QStringLiteral("2+3"));
        KProgramState::Current()->JustCalculated = true;
        Click(c.key);
        EXPECT_EQ(Text(), QString::fromLatin1(c.expected)) << c.key;
    }
}

TEST_F(MainWindow, NoContinuationForPlainKeysOrWithTheSettingOff)
{
    KProgramState *s = KProgramState::Current();
    Form->SetInput(QStringLiteral("2+3"));
    Form->ShowResult(QStringLiteral("5"));
    s->Ans = QStringLiteral("5");
    s->JustCalculated = true;
    // A digit after a calculation replaces the selected expression.
    Click("BitBtn7"); // a digit starts a new expression over the selection
    EXPECT_EQ(Text(), QStringLiteral("7"));

    // With setting 0 an operator continues from nothing: "+" alone replaces the selection.
    KProgramSettings::Instance()->InsertAfterCalculation = 0;
    Form->SetInput(QStringLiteral("2+3"));
    Form->ShowResult(QStringLiteral("5"));
    s->JustCalculated = true;
    Click("BtnPlus");
    EXPECT_EQ(Text(), QStringLiteral("+"));
}

TEST_F(MainWindow, TrigonometricKeysFollowTheHyperbolicToggle)
{
    const struct
    {
        const char *key;
        bool hyp;
        const char *expected;
    } cases[] = {
        {"BtnSin", false, "sin("},  {"BtnSin", true, "sinh("},       {"BtnCotg", false, "cotan("},
        {"BtnCotg", true, "coth("}, {"BtnArccos", true, "arccosh("},
    };
    for (const auto &c : cases) {
        Form->SetInput(QString());
        auto *hyp = Form->findChild<QAbstractButton *>(QStringLiteral("CheckBoxHyp"));
        if (hyp->isChecked() != c.hyp)
            QTest::mouseClick(hyp, Qt::LeftButton, {}, QPoint(5, hyp->height() / 2));
        ASSERT_EQ(KProgramState::Current()->Hyp, c.hyp);
        Click(c.key);
        EXPECT_EQ(Text(), QString::fromLatin1(c.expected)) << c.key << c.hyp;
    }
}

// "2+" and the key give "2+0.". After the digit in "5*3" the key adds a bare ".", and on an empty
// input it gives "0.".
TEST_F(MainWindow, DecimalPointKeyAddsALeadingZeroAfterAnOperator)
{
    Type(QStringLiteral("2+"));
    Click("BtnCiarka");
    Type(QStringLiteral("5*3"));
    Click("BtnCiarka");
    EXPECT_EQ(Text(), QStringLiteral("2+0.5*3."));
    Form->SetInput(QString());
    Click("BtnCiarka");
    EXPECT_EQ(Text(), QStringLiteral("0."));
}

TEST_F(MainWindow, DeleteKeysWorkAtTheCaret)
{
    // CE removes the whole number around the caret: with the caret after "34" in "12+345" it
    // removes "345" and leaves the caret at 3. With an operator before the caret it removes
    // nothing.
    Form->SetInput(QStringLiteral("12+345"));
    SetCaret(5); // after "34"
    Click("BtnCE");
    EXPECT_EQ(Text(), QStringLiteral("12+"));
    EXPECT_EQ(Caret(), 3);
    Click("BtnCE"); // the character before the caret is an operator
    EXPECT_EQ(Text(), QStringLiteral("12+"));

    Form->SetInput(QStringLiteral("12+345"));
    // The one-character delete removes the "2" before the caret and does nothing at position 0.
    SetCaret(2);
    Click("BtnJednoZmaz");
    EXPECT_EQ(Text(), QStringLiteral("1+345"));
    EXPECT_EQ(Caret(), 1);
    SetCaret(0);
    Click("BtnJednoZmaz");
    EXPECT_EQ(Text(), QStringLiteral("1+345"));

    // Shift+Delete is CE; CE with a selection deletes the selection.
    Form->SetInput(QStringLiteral("7*89"));
    // The caret is at the end here, so Shift+Delete removes the number "89".
    QTest::keyClick(Input, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Text(), QStringLiteral("7*"));
    Input->selectAll();
    Click("BtnCE");
    EXPECT_EQ(Text(), QString());

    Form->SetInput(QStringLiteral("1+2"));
    Form->ShowResult(QStringLiteral("3"));
    // C clears both the input and the result.
    Click("BtnC");
    EXPECT_EQ(Text(), QString());
    EXPECT_EQ(Display(), QString());
}

TEST_F(MainWindow, MemoryKeysStoreTheShownResultAndRecallIt)
{
    auto *memory = Form->findChild<QLabel *>(QStringLiteral("LabelPamat"));
    // With no result shown the memory takes "0". A shown result is stored as displayed, leading
    // spaces included, and recalled so.
    Click("BtnMS");
    EXPECT_EQ(memory->text(), QStringLiteral("0"));
    Form->ShowResult(QStringLiteral("42"));
    Click("BtnMS");
    EXPECT_EQ(memory->text(), QStringLiteral("  42"));
    Form->SetInput(QStringLiteral("1+"));
    Click("BtnMR");
    EXPECT_EQ(Text(), QStringLiteral("1+  42"));
    Form->ShowResult(QString());
    Click("BtnMS");
    EXPECT_EQ(memory->text(), QStringLiteral("0"));
    // A signed or complex value comes back as one operand: "2*-5" is no
    // expression and "3*1+j2" would multiply only the real part.
    const struct
    {
        // A value with a sign, an imaginary part, an exponent or a fraction is recalled in
        // brackets, keeping its spaces, even into an empty input.
        const char *shown, *input, *recalled;
    } cases[] = {
        {"-5", "2*", "2*(-5)"},
        {"1+j2", "3*", "3*(1+j2)"},
        {"1.5E-7", "", "(1.5E-7)"},
        {"1 / 3", "6/", "6/(1 / 3)"},
    };
    for (const auto &c : cases) {
        Form->ShowResult(QLatin1String(c.shown));
        Click("BtnMS");
        Form->SetInput(QLatin1String(c.input));
        Click("BtnMR");
        EXPECT_EQ(Text(), QLatin1String(c.recalled)) << c.shown;
    }
}

TEST_F(MainWindow, AnswerKeyInsertsTheAnswerAsOneOperand)
{
    const struct
    {
        // Answers get the same brackets as memory, but "(1+j2)" is not bracketed again and a plain
        // "42" goes in bare.
        const char *ans, *input, *inserted;
    } cases[] = {
        {"42", "1+", "1+42"},         {"-5", "2*", "2*(-5)"},         {"(1+j2)", "3*", "3*(1+j2)"},
        {"1 / 3", "6/", "6/(1 / 3)"}, {"-2 / 3", "2^", "2^(-2 / 3)"}, {"1 234 / 5", "2*", "2*(1 234 / 5)"},
    };
    for (const auto &c : cases) {
        KProgramState::Current()->Ans = QLatin1String(c.ans);
        Form->SetInput(QLatin1String(c.input));
        Click("BtnANS");
        EXPECT_EQ(Text(), QLatin1String(c.inserted)) << c.ans;
    }
}

TEST_F(MainWindow, AFractionAnswerGoesBackAsOneOperand)
{
    // Turns fraction results on.
    Click("CheckBoxZlomky");
    Type(QStringLiteral("1/3"));
    Driver->Enter();
    ASSERT_EQ(Display(), QStringLiteral("  1 / 3"));
    Click("BtnMS");

    Type(QStringLiteral("6/"));
    Click("BtnANS");
    EXPECT_EQ(Text(), QStringLiteral("6/(1 / 3)"));
    Driver->Enter();
    // 6 divided by 1/3 is 18.
    EXPECT_EQ(Display(), QStringLiteral("  18"));

    Click("BtnC");
    Type(QStringLiteral("2^"));
    Click("BtnMR");
    EXPECT_EQ(Text(), QStringLiteral("2^(1 / 3)"));
    Driver->Enter();
    EXPECT_EQ(ErrorLabel(), QString());
    // The fraction is 2^(1/3) rounded to 14 decimals over 10^14, as the trailing comment writes
    // it.
    EXPECT_EQ(Display(), QStringLiteral("  125 992 104 989 487 / 100 000 000 000 000")); // 1.25992104989487

    Click("BtnC");
    Type(QStringLiteral("6/"));
    Click("BtnMR");
    Driver->Enter();
    // The memory still holds 1/3 after being recalled and used, so the result is again 18.
    EXPECT_EQ(Display(), QStringLiteral("  18"));
}

TEST_F(MainWindow, KeysAreAvailableByNumberSetAndNumeralSystem)
{
    // clang-format off
    const struct { int set; int system; const char *key; bool enabled; } cases[] = {
        {0, 0, "BitBtn10", true},  {0, 0, "BitBtn1", true},  {0, 0, "BitBtn2", false},
        {0, 0, "BitBtn9", false},  {0, 0, "BitBtn39", false},
        {0, 1, "BitBtn7", true},   {0, 1, "BitBtn8", false},
        {0, 2, "BitBtn2", true},   {0, 2, "BitBtn9", true},   {0, 2, "BitBtn43", false},
        {0, 3, "BitBtn39", true},  {0, 3, "BitBtn43", true},
        {0, 2, "BtnSin", true},    {0, 2, "BitBtn49", false}, {0, 2, "BtnAE", false},
        {1, 2, "BtnSin", false},   {1, 2, "BtnXna2", true},   {1, 2, "BitBtn49", true},
        {1, 2, "BtnAbs", true},    {1, 2, "BtnPercenta", false}, {1, 2, "BtnAE", true},
        {2, 2, "BtnSin", false},   {2, 2, "BtnLog", false},   {2, 2, "BtnXna2", false},
        {2, 2, "BtnPrevratena", true}, {2, 2, "BtnDeleno", true}, {2, 2, "BitBtn5", true},
        {2, 2, "BtnCiarka", false}, {2, 2, "CheckBoxHyp", false},
        {0, 2, "CheckBoxZlomky", true}, {1, 2, "CheckBoxZlomky", false},
    };
    // clang-format on
    const char *sets[] = {"sbRealne", "sbKomplexne", "sbModulo"};
    const char *systems[] = {"sbBin", "sbOct", "sbDec", "sbHex"};
    for (const auto &c : cases) {
        // The case's indices pick the buttons, and the asserts confirm the state holds the same
        // indices: 0 to 2 for real, complex and modulo, and 0 to 3 for binary to hexadecimal. In
        // binary with real numbers "BitBtn2" is off; in octal "BitBtn7" is on and "BitBtn8" off.
        // In modulo arithmetic "BtnCiarka" and "CheckBoxHyp" are off.
        Click(sets[c.set]);
        Click(systems[c.system]);
        ASSERT_EQ(KProgramState::Current()->NumberSet, c.set);
        ASSERT_EQ(KProgramState::Current()->NumeralSystem, c.system);
        EXPECT_EQ(Key(c.key)->isEnabled(), c.enabled) << c.key << " set " << c.set << " system " << c.system;
    }
    // The modulus control only in modulo arithmetic; the input always.
    Click("sbModulo");
    EXPECT_TRUE(Form->findChild<QWidget *>(QStringLiteral("UpDownModulo"))->isEnabled());
    Click("sbRealne");
    EXPECT_FALSE(Form->findChild<QWidget *>(QStringLiteral("UpDownModulo"))->isEnabled());
    EXPECT_TRUE(Input->isEnabled());
}

TEST_F(MainWindow, KeysWriteTheirOwnNumbersInTheNumeralSystem)
{
    // The 2 of x squared is no digit in binary: a key that inserts a value
    // writes it in the numeral system; 10^x stays the base's own 10.
    const struct
    {
        const char *system, *key, *expected;
    } cases[] = {
        {"sbBin", "BtnXna2", "^10"},
        {"sbBin", "BtnXna3", "^11"},
        {"sbBin", "BtnDruhaOdmocnina", "^(1/10)"},
        {"sbBin", "BtnTretiaOdmocnina", "^(1/11)"},
        {"sbBin", "BtnDvaNaX", "10^"},
        {"sbBin", "BtnDesatNaX", "10^"},
        {"sbOct", "BtnXna3", "^3"},
        {"sbHex", "BtnDvaNaX", "2^"},
        {"sbDec", "BtnTretiaOdmocnina", "^(1/3)"},
    };
    for (const auto &c : cases) {
        Click(c.system);
        Form->SetInput(QString());
        Click(c.key);
        EXPECT_EQ(Text(), QString::fromLatin1(c.expected)) << c.system << " " << c.key;
    }
    // What they insert reads in the base: 3 squared, and a random number.
    Click("sbBin");
    // 11 in binary is 3; its square, 9, is 1001.
    Form->SetInput(QStringLiteral("11"));
    Click("BtnXna2");
    Driver->Enter();
    EXPECT_EQ(Display(), QStringLiteral("  1001"));
    for (const char *system : {"sbBin", "sbOct", "sbHex", "sbDec"}) {
        Click(system);
        Form->SetInput(QString());
        // The random-number key must insert a number that reads back without error in each base.
        Click("BtnRan");
        Driver->Enter();
        EXPECT_EQ(ErrorLabel(), QString()) << system << " " << Text().toStdString();
    }
}

TEST_F(MainWindow, ModulusStepsFromPrimeToPrime)
{
    auto *updown = Form->findChild<TUpDown *>(QStringLiteral("UpDownModulo"));
    Click("sbModulo");
    const struct
    {
        int from;
        int direction;
        int to;
    } cases[] = {
        {5, +1, 7}, {7, +1, 11}, {11, -1, 7}, {89, +1, 97}, {97, +1, 97}, {3, -1, 2}, {2, -1, 2},
    };
    // Each case steps the modulus by one prime: 5 up to 7, 11 down to 7, 89 up to 97. 97 up and 2
    // down stay put at the ends of the range.
    for (const auto &c : cases) {
        KProgramState::Current()->ModuloBase = quint8(c.from);
        // RestoreState pushes the state's modulus into the control, so each step starts from the
        // case's value.
        Form->RestoreState();
        QTest::mouseClick(c.direction > 0 ? updown->UpButton() : updown->DownButton(), Qt::LeftButton);
        EXPECT_EQ(KProgramState::Current()->ModuloBase, c.to) << c.from;
        EXPECT_EQ(updown->Position(), c.to);
        // After a step the caption reads "Z (n)"; when nothing changes it keeps the form
        // RestoreState gave, "Z(n)" with no space.
        if (c.to != c.from)
            EXPECT_EQ(Key("sbModulo")->text(), QStringLiteral("Z (%1)").arg(c.to));
        else
            EXPECT_EQ(Key("sbModulo")->text(), QStringLiteral("Z(%1)").arg(c.from));
    }
}

// Without the mouse: Tab on to the control, then Up and Down.
TEST_F(MainWindow, ModulusAndPrecisionStepByTheKeyboard)
{
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    Click("sbModulo");
    Key("sbModulo")->setFocus();
    // Tab from the set button lands on the modulus control, so the control is in the Tab order.
    QTest::keyClick(Key("sbModulo"), Qt::Key_Tab);
    QWidget *modulus = QApplication::focusWidget();
    ASSERT_EQ(modulus, Form->findChild<QWidget *>(QStringLiteral("UpDownModulo")));
    // Up, Up and Down move prime by prime and end at 7.
    QTest::keyClick(modulus, Qt::Key_Up);
    QTest::keyClick(modulus, Qt::Key_Up);
    QTest::keyClick(modulus, Qt::Key_Down);
    EXPECT_EQ(KProgramState::Current()->ModuloBase, 7);
    EXPECT_EQ(Key("sbModulo")->text(), QStringLiteral("Z (7)"));

    Click("sbRealne");
    auto *precision = Form->findChild<QLineEdit *>(QStringLiteral("EditDesM"));
    Key("CheckBoxZlomky")->setFocus();
    QTest::keyClick(Key("CheckBoxZlomky"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), precision);
    // Up gives 7, and two Downs then 5; the edit shows the same number as the state.
    QTest::keyClick(precision, Qt::Key_Up);
    EXPECT_EQ(KProgramState::Current()->Decimals, 7);
    EXPECT_EQ(precision->text(), QStringLiteral("7"));
    QTest::keyClick(precision, Qt::Key_Down);
    QTest::keyClick(precision, Qt::Key_Down);
    EXPECT_EQ(KProgramState::Current()->Decimals, 5);
    EXPECT_EQ(precision->text(), QStringLiteral("5"));
}

TEST_F(MainWindow, ModeButtonsSetTheStateAndBoldTheDownOne)
{
    // AngleMode is 1 for radians; the pressed button is bold and the one it replaced is not.
    Click("sbRad");
    EXPECT_EQ(KProgramState::Current()->AngleMode, 1);
    EXPECT_TRUE(Key("sbRad")->font().bold());
    EXPECT_FALSE(Key("sbDeg")->font().bold());
    Click("sbKomplexne");
    EXPECT_EQ(KProgramState::Current()->NumberSet, 1);
    auto *up = Form->findChild<TUpDown *>(QStringLiteral("UpDownDesM"));
    QTest::mouseClick(up->UpButton(), Qt::LeftButton);
    EXPECT_EQ(KProgramState::Current()->Decimals, 7);
    EXPECT_EQ(Form->findChild<QLineEdit *>(QStringLiteral("EditDesM"))->text(), QStringLiteral("7"));
}

TEST_F(MainWindow, ModeButtonsChangeTheModeHoweverTheyArePressed)
{
    using TField = int (*)(const KProgramState &);
    // Each TField reads one mode as an int, so one table checks numeral system, angle and number
    // set.
    const TField system = [](const KProgramState &s) { return int(s.NumeralSystem); };
    const TField angle = [](const KProgramState &s) { return int(s.AngleMode); };
    const TField set = [](const KProgramState &s) { return int(s.NumberSet); };
    // clang-format off
    const struct { const char *button, *other; TField field; int value; } cases[] = {
        {"sbHex", "sbDec", system, 3}, {"sbOct", "sbDec", system, 1},
        {"sbBin", "sbDec", system, 0}, {"sbDec", "sbHex", system, 2},
        {"sbRad", "sbDeg", angle, 1},     {"sbGrad", "sbDeg", angle, 2},
        {"sbDeg", "sbRad", angle, 0},     {"sbKomplexne", "sbRealne", set, 1},
        {"sbModulo", "sbRealne", set, 2}, {"sbRealne", "sbModulo", set, 0},
    };
    // clang-format on
    KProgramState *state = KProgramState::Current();
    // Presses by Space with the focus on the button, by click(), or by an accessibility action
    // named in how.
    const auto press = [](QAbstractButton *button, const QString &how) {
        if (how == QLatin1String("Space")) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
        } else if (how == QLatin1String("click()")) {
            button->click();
        } else {
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(how);
        }
    };
    for (const auto &c : cases) {
        QAbstractButton *button = Key(c.button);
        QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(button)->actionInterface();
        ASSERT_TRUE(actions) << c.button;
        QStringList ways = actions->actionNames();
        // Keeps only the press and toggle actions the button offers; Space and click() are added
        // after them.
        ways.removeIf([](const QString &name) {
            return name != QAccessibleActionInterface::pressAction()
                   && name != QAccessibleActionInterface::toggleAction();
        });
        ASSERT_FALSE(ways.isEmpty()) << c.button;
        ways << QStringLiteral("Space") << QStringLiteral("click()");
        for (const QString &how : std::as_const(ways)) {
            // Another button of the group goes down first, so each way of pressing is tested as a
            // change of mode.
            Click(c.other);
            ASSERT_NE(c.field(*state), c.value) << c.button;
            press(button, how);
            // A press action may click after a moment, as a pressed key would.
            for (int waited = 0; c.field(*state) != c.value && waited < 1000; waited += 10)
                QTest::qWait(10);
            EXPECT_EQ(c.field(*state), c.value) << c.button << " " << how.toStdString();
            EXPECT_TRUE(button->isChecked() && button->font().bold()) << c.button << " " << how.toStdString();
            EXPECT_FALSE(Key(c.other)->isChecked() || Key(c.other)->font().bold())
                << c.button << " " << how.toStdString();
        }
    }
    // The keys follow too: the hexadecimal digits only in base 16.
    QAccessible::queryAccessibleInterface(Key("sbHex"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    // "BitBtn39" is off in binary and on in hexadecimal in the earlier table, so the keys follow a
    // mode set by accessibility too.
    EXPECT_TRUE(Key("BitBtn39")->isEnabled());
}

TEST_F(MainWindow, TheModeButtonAlreadyDownRunsItsHandlerOnceMore)
{
    // A click on the numeral system in use converts the input again, as
    // every click on it does; restoring the state only sets the buttons.
    Click("sbHex");
    Click("BtnC");
    Type(QStringLiteral("FF"));
    KProgramState::Current()->Ans = QStringLiteral("1F");
    // RestoreState sets the buttons from the state but puts no result on the display.
    Form->RestoreState();
    EXPECT_EQ(Display(), QString());
    // Clicking the button already down converts again: "FF" stays and the answer "1F" is shown.
    Click("sbHex");
    EXPECT_EQ(Text(), QStringLiteral("FF"));
    EXPECT_EQ(Display(), QStringLiteral("  1F"));
}

TEST_F(MainWindow, TheShrinkKeyFollowsItsToggle)
{
    // The toggle action hides the status bar and scientific keys, and toggle() alone brings them
    // back, so the handler follows the checked state and not clicks alone.
    QAccessible::queryAccessibleInterface(Key("BtnVelkost"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(Form->statusBar()->isVisible());
    EXPECT_FALSE(Key("BtnSin")->isVisible());
    Key("BtnVelkost")->toggle();
    EXPECT_TRUE(Form->statusBar()->isVisible());
    EXPECT_TRUE(Key("BtnSin")->isVisible());
}

// ------------------------------------------------- texts and settings

TEST_F(MainWindow, WithoutLanguageFileOnlyTheDecimalKeyIsRecaptioned)
{
    // Separator setting 2 puts "," on the decimal key.
    KProgramSettings::Instance()->SetDecimalSeparator(2);
    Form->TranslateTexts();
    EXPECT_EQ(Key("BtnCiarka")->text(), QStringLiteral(","));
    EXPECT_EQ(Key("BtnTG")->text(), QStringLiteral("tan"));
    // With no language file no hint thread is started.
    EXPECT_FALSE(Form->HintThread);
}

TEST_F(MainWindow, LanguageFileTranslatesCaptionsAndHints)
{
    // Besides captions and hints the file gives a documentation address, which is not taken.
    TranslateWith("[MainMenu]\nTools=N\xc3\xa1stroje\nHistory=Hist\xc3\xb3ria...\n"
                  "[MainWindow]\nHyperbolic=hyperb\nbtnTan=tg\nHelp=Pomoc\n"
                  "[Common]\nPaste=Vlo\xc5\xbei\xc5\xa5\n"
                  "[Hints]\nhntPi=Ludolfovo \xc4\x8d\xc3\xadslo\nhntChar=Vlo\xc5\xbe tento znak\n"
                  "[Addresses]\nDocumentationPage=http://elsewhere.example.com/docs\n");
    ASSERT_TRUE(TProgramTranslator::Instance()->IsLoaded());

    EXPECT_EQ(Form->menuBar()->actions().at(0)->text(), QString::fromUtf8("Nástroje"));
    EXPECT_EQ(Form->findChild<QAbstractButton *>(QStringLiteral("CheckBoxHyp"))->text(), QStringLiteral("hyperb"));
    auto *help = Form->findChild<QLabel *>(QStringLiteral("StatusPanel0"));
    EXPECT_EQ(help->text(), QStringLiteral("Pomoc"));
    EXPECT_EQ(Key("BtnPi")->toolTip(), QString::fromUtf8("Ludolfovo číslo"));
    EXPECT_EQ(Key("BitBtn39")->toolTip(), QString::fromUtf8("Vlož tento znak"));
    // A hint the file lacks stays in English.
    EXPECT_EQ(Key("BtnPlus")->toolTip(), QStringLiteral("Addition")); // no key: English stays
    // The translated tangent caption is what the key inserts.
    Click("BtnTG");
    // The key inserts its translated caption, "tg(".
    EXPECT_EQ(Text(), QStringLiteral("tg("));
    // A documentation address off the maker's site is not taken; no
    // language code in the file means "e2".
    EXPECT_TRUE(Form->DocumentationPage.contains(MakerDomainName()));
    EXPECT_EQ(LanguageCode, QStringLiteral("e2"));
    // Frees the translator so the language does not reach other tests.
    TProgramTranslator::FreeInstance();
}

TEST_F(MainWindow, StatusBarShowsTheHintOfTheControlUnderTheMouse)
{
    auto *panel = Form->findChild<QLabel *>(QStringLiteral("StatusPanel1"));
    QTest::mouseMove(Key("BtnMS"));
    // The hint panel shows the hint after a space.
    EXPECT_EQ(panel->text(), QStringLiteral(" Save result to memory"));
    QTest::mouseMove(Form->centralWidget(), QPoint(2, 200));
    // Over the bare central area at (2, 200) the panel is empty.
    EXPECT_EQ(panel->text(), QString());
    // The two check boxes as well, also while the mouse goes on moving over them.
    for (const char *name : {"CheckBoxHyp", "CheckBoxZlomky"}) {
        auto *box = Form->findChild<QWidget *>(QLatin1String(name));
        // Two moves over each box; the second, over the same box, must keep the text.
        QTest::mouseMove(box, QPoint(4, 4));
        QTest::mouseMove(box, QPoint(8, 6));
        EXPECT_EQ(panel->text(), u' ' + box->toolTip()) << name;
        QTest::mouseMove(Form->centralWidget(), QPoint(2, 200));
    }
}

TEST_F(MainWindow, TheHintShownIsTranslatedWithTheRest)
{
    // The mouse rests on a key while the language changes: its hint in the
    // status bar follows without the mouse moving.
    auto *panel = Form->findChild<QLabel *>(QStringLiteral("StatusPanel1"));
    QTest::mouseMove(Key("BtnMS"));
    ASSERT_EQ(panel->text(), QStringLiteral(" Save result to memory"));
    TranslateWith("[Hints]\nhntMS=Ulo\xc5\xbe v\xc3\xbdsledok do pam\xc3\xa4te\n");
    EXPECT_EQ(panel->text(), QString::fromUtf8(" Ulož výsledok do pamäte"));
    // Another control's hint changing leaves the panel alone.
    Key("BtnMR")->setToolTip(QStringLiteral("elsewhere"));
    EXPECT_EQ(panel->text(), QString::fromUtf8(" Ulož výsledok do pamäte"));
    TProgramTranslator::FreeInstance();
}

// "class name: role" of every control of Window that a user can reach (shown
// or focusable) and that has no accessible name; layout containers (the
// central area, frames, the menu and status bars themselves) are no controls.
QStringList NamelessControls(QWidget *Window)
{
    QStringList nameless;
    for (QWidget *w : Window->findChildren<QWidget *>()) {
        // Skips a control hidden in the window only when it also cannot take the focus, by having
        // no focus policy or being disabled; a hidden control that can take the focus is checked.
        if (!w->isVisibleTo(Window) && (w->focusPolicy() == Qt::NoFocus || !w->isEnabled()))
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        // A widget with no accessibility interface counts as NoRole, is not skipped and is listed
        // with the role -1.
        switch (a ? a->role() : QAccessible::NoRole) {
        case QAccessible::Client:
        case QAccessible::Border:
        case QAccessible::Grouping:
        case QAccessible::MenuBar:
        case QAccessible::StatusBar:
            continue;
        default:
            break;
        }
        // A name of spaces only counts as none.
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            nameless << w->objectName() + QStringLiteral(": ") + QString::number(a ? a->role() : -1);
    }
    return nameless;
}

TEST_F(MainWindow, EveryControlHasAnAccessibleName)
{
    EXPECT_EQ(NamelessControls(Form), QStringList());
    // With every sign and text shown that can be.
    Form->SetInput(QStringLiteral("2+3"));
    Form->ShowResult(QStringLiteral("5"));
    // Typing after a shown result brings up the warning sign. The update notice and the hint under
    // the mouse follow, so their labels are checked too.
    Type(QStringLiteral("1"));
    ASSERT_TRUE(WarningShown());
    Form->ShowUpdateAvailable();
    QTest::mouseMove(Key("BtnMS"));
    EXPECT_EQ(NamelessControls(Form), QStringList());
    // The error label appears and is checked as well.
    Form->ShowError(QStringLiteral("Bad"), 0, 0);
    EXPECT_EQ(NamelessControls(Form), QStringList());
    // The names taken from hints follow them into another language.
    TranslateWith("[Hints]\nhntEnterExpressionHere=Sem zadajte v\xc3\xbd"
                  "raz\n"
                  "hntDec=Po\xc4\x8d"
                  "et desatinn\xc3\xbd"
                  "ch miest\n");
    const auto name = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    EXPECT_EQ(name(Input), QString::fromUtf8("Sem zadajte výraz"));
    auto *decimals = Form->findChild<TUpDown *>(QStringLiteral("UpDownDesM"));
    // The precision control's up button takes its name from the hint with " +" after it.
    EXPECT_EQ(name(decimals->UpButton()), QString::fromUtf8("Počet desatinných miest +"));
    EXPECT_EQ(name(Form->findChild<QWidget *>(QStringLiteral("EditDesM"))), QStringLiteral("Prec.:"));
    TProgramTranslator::FreeInstance();
}

TEST_F(MainWindow, FixedColoursReadInADarkThemeAndStayAsDesignedInTheLightOne)
{
    auto *area = Form->findChild<QWidget *>(QStringLiteral("Shape1"));
    auto *memory = Form->findChild<QLabel *>(QStringLiteral("LabelPamat"));
    auto *error = Form->findChild<QLabel *>(QStringLiteral("LblChyba"));
    auto *result = Form->findChild<QLineEdit *>(QStringLiteral("vysledokEdt"));
    auto *preview = Form->findChild<QLabel *>(QStringLiteral("nahladImg"));
    const auto areaColour = [area] { return area->palette().color(QPalette::Window); };
    // An open bracket at 4, ordinary text at 1; a result and an error.
    const auto show = [&] {
        Form->SetInput(QString());
        Type(QStringLiteral("sin(2"));
        Form->ShowResult(QStringLiteral("5"));
        Form->ShowError(QStringLiteral("Bad"), 0, 0);
        SetCaret(5);
        QTest::keyClick(Input, Qt::Key_Left);
        QTest::keyClick(Input, Qt::Key_Right);
    };
    // The ink of the preview image: its frame's top left pixel.
    const auto ink = [preview] { return preview->pixmap().toImage().pixelColor(0, 0); };

    // Kept to restore the light theme at the end.
    const QPalette light = QApplication::palette();
    show();
    // In the light theme the designed colours hold: white area, black text, red open bracket and
    // error, and preview ink (0, 0, 128).
    EXPECT_EQ(areaColour(), QColor(Qt::white));
    EXPECT_EQ(FormatAt(1).foreground().color(), QColor(Qt::black));
    EXPECT_EQ(FormatAt(4).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(ink(), QColor(0, 0, 128));

    // A dark palette: light grey text on dark grey.
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    show();
    // ShowError in show() cleared the result, so it is shown again for the result pair.
    Form->ShowResult(QStringLiteral("5"));
    const struct
    {
        const char *What;
        QColor Text, Background;
    } pairs[] = {
        {"expression", FormatAt(1).foreground().color(), Input->palette().color(QPalette::Base)},
        {"open bracket", FormatAt(4).foreground().color(), Input->palette().color(QPalette::Base)},
        {"memory", memory->palette().color(QPalette::WindowText), areaColour()},
        {"error", error->palette().color(QPalette::WindowText), areaColour()},
        {"result", result->palette().color(QPalette::Text), result->palette().color(QPalette::Base)},
        {"preview image", ink(), areaColour()},
    };
    // Each text must reach a contrast ratio of at least 4.5 against its background.
    for (const auto &p : pairs)
        EXPECT_GE(ContrastRatio(p.Text, p.Background), 4.5) << p.What;
    // The result and input backgrounds take the area's colour.
    EXPECT_EQ(result->palette().color(QPalette::Base), areaColour());
    EXPECT_EQ(Input->palette().color(QPalette::Base), areaColour());

    QApplication::setPalette(light);
    QCoreApplication::processEvents();
    // Back in the light palette the designed colours return.
    EXPECT_EQ(areaColour(), QColor(Qt::white));
    EXPECT_EQ(FormatAt(4).foreground().color(), QColor(Qt::red));
}

TEST_F(MainWindow, StatusBarPanelsLieInsideTheWindow)
{
    Form->show();
    QCoreApplication::processEvents();
    auto *bar = Form->findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
    ASSERT_TRUE(bar);
    const QRect window = Form->rect();
    // The bar's rectangle is mapped into window coordinates so it compares with Form->rect().
    const QRect barRect(bar->mapTo(Form, QPoint(0, 0)), bar->size());
    EXPECT_TRUE(window.contains(barRect)) << barRect.x() << "," << barRect.y() << " " << barRect.width() << "x"
                                          << barRect.height() << " in " << window.width() << "x" << window.height();
    for (const char *name : {"StatusPanel0", "StatusPanel1", "StatusPanel2"}) {
        auto *panel = Form->findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(panel) << name;
        const QRect r(panel->mapTo(Form, QPoint(0, 0)), panel->size());
        EXPECT_TRUE(barRect.contains(r)) << name << " " << r.x() << "," << r.y() << " " << r.width() << "x"
                                         << r.height();
    }
}

TEST_F(MainWindow, SavedPositionOffEveryScreenIsReplacedByACentredOne)
{
    KProgramSettings *settings = KProgramSettings::Instance();
    // With centring off the saved left and top are used as they are.
    settings->Center = false;
    settings->Left = 10;
    settings->Top = 20;
    Form->ApplySettings();
    EXPECT_EQ(Form->pos(), QPoint(10, 20));
    // A position far off every screen is replaced; the window must overlap the primary screen's
    // available area.
    settings->Left = -20000;
    settings->Top = -20000;
    Form->ApplySettings();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(Form->frameGeometry()));
    // Saved memory data goes back into the memory label as stored.
    settings->SaveMemoryData = true;
    settings->MemoryData = QStringLiteral("  12");
    Form->ApplySettings();
    EXPECT_EQ(Form->findChild<QLabel *>(QStringLiteral("LabelPamat"))->text(), QStringLiteral("  12"));
}

TEST_F(MainWindow, ShrinkKeyHidesTheScientificRows)
{
    QWidget *central = Form->centralWidget();
    const int full = central->height();
    Click("BtnVelkost");
    // Shrunk, the central area ends 7 pixels below the bottom of the C key.
    EXPECT_EQ(central->height(), Key("BtnC")->geometry().bottom() + 1 + 7);
    EXPECT_FALSE(Form->statusBar()->isVisible());
    Click("BtnVelkost");
    EXPECT_EQ(central->height(), full);
    EXPECT_TRUE(Form->statusBar()->isVisible());
}

// The keypad is out of the Tab order: the keys that cannot be typed into
// the expression have shortcuts, which work wherever the focus is in the
// window and only while their key works.
TEST_F(MainWindow, BackMemoryRecallAndTheFormSwitchHaveShortcuts)
{
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    // Two calculations, so that the history has one to go back to.
    for (const char *expression : {"1+1", "2+2"}) {
        Form->SetInput(QLatin1String(expression));
        Driver->Enter();
    }
    // Ctrl+Up puts back the earlier expression with its result, 2.
    QTest::keyClick(Input, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Text(), QStringLiteral("1+1"));
    EXPECT_EQ(Display(), QStringLiteral("  2"));

    Click("BtnMS");
    Form->SetInput(QStringLiteral("3*"));
    auto *result = Form->findChild<QLineEdit *>(QStringLiteral("vysledokEdt"));
    // Ctrl+R works with the focus on the result field; the memory holds "  2", so "3*" becomes "3*
    // 2".
    result->setFocus();
    QTest::keyClick(result, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(Text(), QStringLiteral("3*  2"));

    // The form switch works on complex answers only.
    QTest::keyClick(Input, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Display(), QStringLiteral("  2"));
    EXPECT_EQ(Text(), QStringLiteral("3*  2"));
    Click("sbKomplexne");
    Form->SetInput(QStringLiteral("3+j4"));
    Driver->Enter();
    QTest::keyClick(Input, Qt::Key_E, Qt::ControlModifier);
    // 3+j4 has modulus 5 and angle atan(4/3), about 53.130 102 degrees.
    EXPECT_EQ(Display(), QStringLiteral("  5e^j53.130 102"));
}

// Shift+F10 opens the context menu of the input and of the result as the
// Menu key does, at the control; F10 alone opens none.
TEST_F(MainWindow, ShiftF10AndTheMenuKeyOpenTheContextMenus)
{
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    Type(QStringLiteral("2+3"));
    Form->ShowResult(QStringLiteral("5"));
    auto *result = Form->findChild<QLineEdit *>(QStringLiteral("vysledokEdt"));
    const std::pair<QWidget *, const char *> controls[] = {{Input, "PopupMenu1"}, {result, "PopupMenu2"}};
    for (const auto &[control, name] : controls) {
        for (const auto &[key, modifiers] :
             {std::pair{Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, Qt::NoModifier}}) {
            // Shift+F10 and the Menu key each open the control's own menu, at a point inside the
            // control.
            control->setFocus();
            QTest::keyClick(control, key, modifiers);
            QWidget *menu = QApplication::activePopupWidget();
            ASSERT_TRUE(menu) << name << " " << key;
            EXPECT_EQ(menu->objectName(), QLatin1String(name));
            EXPECT_TRUE(QRect(control->mapToGlobal(QPoint()), control->size()).contains(menu->pos())) << name;
            menu->close();
        }
        // F10 alone opens no menu.
        QTest::keyClick(control, Qt::Key_F10);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << name;
    }
    // Opening the menus left the input unchanged.
    EXPECT_EQ(Text(), QStringLiteral("2+3"));
}

// The shortcut follows the hint in the language the hint is in, and a
// translation that lacks the hint keeps the one shown.
TEST_F(MainWindow, TheHintOfAKeyWithAShortcutNamesItInEveryLanguage)
{
    EXPECT_EQ(Key("BtnMR")->toolTip(), QStringLiteral("Insert value from memory (Ctrl+R)"));
    EXPECT_EQ(Key("BtnSpat")->toolTip(), QStringLiteral("Previous calculation (Ctrl+Up)"));
    EXPECT_EQ(Key("BtnAE")->toolTip(),
              QStringLiteral("Convert between algebraic and exponential form of complex number (Ctrl+E)"));
    // The translated hint gets the same shortcut appended.
    TranslateWith("[Hints]\nhntMR=Vlo\xc5\xbei\xc5\xa5 hodnotu z pam\xc3\xa4te\n");
    EXPECT_EQ(Key("BtnMR")->toolTip(), QString::fromUtf8("Vložiť hodnotu z pamäte (Ctrl+R)"));
    // A file without hntMR keeps the translated hint from before.
    TranslateWith("[Hints]\nhntMS=Ulo\xc5\xbe\n");
    EXPECT_EQ(Key("BtnMR")->toolTip(), QString::fromUtf8("Vložiť hodnotu z pamäte (Ctrl+R)"));
    auto *panel = Form->findChild<QLabel *>(QStringLiteral("StatusPanel1"));
    // The file has no "BtnSpat" hint, so the English hint and its shortcut reach the status bar.
    QTest::mouseMove(Key("BtnSpat"));
    EXPECT_EQ(panel->text(), QStringLiteral(" Previous calculation (Ctrl+Up)"));
    TProgramTranslator::FreeInstance();
}

TEST_F(MainWindow, AlgebraicExponentialKeySwitchesTheAnswersForm)
{
    Click("sbKomplexne");
    KProgramState::Current()->Ans = QStringLiteral("(3+j4)");
    // The answer becomes modulus 5 at angle atan(4/3) in degrees; Ans keeps more digits than are
    // shown.
    Click("BtnAE");
    EXPECT_EQ(Display(), QStringLiteral("  5e^j53.130 102"));
    EXPECT_TRUE(KProgramState::Current()->Ans.startsWith(QStringLiteral("(5e^j53.13010235")));
    // A second press goes back to 3+j4.
    Click("BtnAE");
    EXPECT_EQ(Display(), QStringLiteral("  3+j4"));
}

TEST_F(MainWindow, TheAnswerAfterTheFormSwitchIsReadBack)
{
    // 1+j, switched to the exponential form, then used again by ANS, by an
    // operator that goes on from it and by the memory.
    Click("sbKomplexne");
    Type(QStringLiteral("1+j"));
    Driver->Enter();
    Click("BtnAE");
    // 1+j has modulus sqrt(2), 1.414 214 to six decimals, and angle 45.
    EXPECT_EQ(Display(), QStringLiteral("  1.414 214e^j45"));
    Click("BtnMS");

    Click("BtnC");
    Type(QStringLiteral("2*"));
    Click("BtnANS");
    Driver->Enter();
    EXPECT_EQ(ErrorLabel(), QString());
    // 2 times the switched answer gives 2+j2, so ANS inserted a form that reads back.
    EXPECT_EQ(Display(), QStringLiteral("  2+j2"));

    Click("BtnAE"); // to the exponential form again
    // The operator continues from the switched answer: 2+j2 plus 1 is 3+j2.
    Click("BtnPlus");
    Type(QStringLiteral("1"));
    Driver->Enter();
    EXPECT_EQ(ErrorLabel(), QString());
    EXPECT_EQ(Display(), QStringLiteral("  3+j2"));

    Click("BtnC");
    Click("BtnMR");
    Type(QStringLiteral("*2"));
    Driver->Enter();
    EXPECT_EQ(ErrorLabel(), QString());
    // 1.414214 times cos 45 degrees is about 1.0000003; doubled it is about 2.0000006, shown as
    // 2.000 001.
    EXPECT_EQ(Display(), QStringLiteral("  2.000 001+j2.000 001")); // the memory holds the shown digits
}

TEST_F(MainWindow, TheFormSwitchOutsideDecimalReadsTheAnswerInItsBase)
{
    // 20+j20 in each base: the switch shows the same number in the other
    // form, and ANS, an operator going on from it and the memory put in a
    // text of that base that reads back (an "e" is a digit there).
    using namespace Qt::StringLiterals;
    struct Case
    {
        const char *Base;
        QString Two, Typed, Exponential, Doubled, PlusOne, MemoryTwice;
    };
    // In each base the typed number is 20+j20. The exponential form has modulus 20 times sqrt(2)
    // at angle 45, and the later results are 40+j40, 41+j40 and 60+j60.
    const Case cases[] = {
        {"sbHex", u"2"_s, u"14+j14"_s, u"1C.48 C5 Ee^j2D"_s, u"28+j28"_s, u"29+j28"_s, u"3C+j3C"_s},
        {"sbOct", u"2"_s, u"24+j24"_s, u"34.221 427 7e^j55"_s, u"50+j50"_s, u"51+j50"_s, u"74+j74"_s},
        {"sbBin", u"10"_s, u"1 0100+j1 0100"_s, u"1 1100.0100 1000 1100 0110 0000 0e^j10 1101"_s, u"10 1000+j10 1000"_s,
         u"10 1001+j10 1000"_s, u"11 1100+j11 1100"_s},
    };
    Click("sbKomplexne");
    for (const Case &c : cases) {
        Click(c.Base);
        Click("BtnC");
        // The spaces are the display's digit groups and are removed before typing.
        Type(QString(c.Typed).remove(u' '));
        Driver->Enter();
        ASSERT_EQ(ErrorLabel(), QString()) << c.Base;
        Click("BtnAE");
        EXPECT_EQ(Display(), u"  "_s + c.Exponential) << c.Base;
        Click("BtnAE"); // and back
        EXPECT_EQ(Display(), u"  "_s + c.Typed) << c.Base;
        Click("BtnAE");

        Click("BtnC");
        Type(c.Two + u'*');
        Click("BtnANS");
        Driver->Enter();
        EXPECT_EQ(ErrorLabel(), QString()) << c.Base;
        EXPECT_EQ(Display(), u"  "_s + c.Doubled) << c.Base;

        Click("BtnAE");
        // Memory takes the exponential form of 40+j40, and "+" then continues from the same
        // answer.
        Click("BtnMS");
        Click("BtnPlus");
        Type(u"1"_s);
        Driver->Enter();
        EXPECT_EQ(ErrorLabel(), QString()) << c.Base;
        EXPECT_EQ(Display(), u"  "_s + c.PlusOne) << c.Base;

        Click("BtnC");
        Click("BtnMR");
        // The recalled memory plus the typed 20+j20 gives 60+j60.
        Type(u"+"_s + QString(c.Typed).remove(u' '));
        Driver->Enter();
        EXPECT_EQ(ErrorLabel(), QString()) << c.Base;
        EXPECT_EQ(Display(), u"  "_s + c.MemoryTwice) << c.Base;
    }
}

TEST_F(MainWindow, ADecimalPointTypedInModuloModeStaysToBeReported)
{
    // The decimal-point key has no place there, but the typed point must
    // not vanish and make one number of 2 and 5.
    Click("sbModulo");
    EXPECT_FALSE(Key("BtnCiarka")->isEnabled());
    // Both "." and "," are typed in as "." although the key is off; Enter then shows no result but
    // an error, with the "." selected.
    for (const char *typed : {"2.5+1", "2,5+1"}) {
        Click("BtnC");
        Type(QString::fromLatin1(typed));
        EXPECT_EQ(Text(), QStringLiteral("2.5+1")) << typed;
        Driver->Enter();
        EXPECT_EQ(Display(), QString()) << typed;
        EXPECT_FALSE(ErrorLabel().isEmpty()) << typed;
        EXPECT_EQ(Input->textCursor().selectedText(), QStringLiteral(".")) << typed;
    }
}

} // namespace
