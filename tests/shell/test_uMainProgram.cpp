// The controller with the real main window: calculations typed and
// evaluated with Enter, errors shown with the faulty part selected, the
// change warning, the change of numeral system and the error messages.
#include "shell/uMainProgram.h"

#include "core/uCommon.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "shell/fHistoria.h"
#include "shell/fKonstanty.h"
#include "shell/fMain.h"
#include "shell/fVariables.h"
#include "shell/uDisk.h"
#include "shell/uGUIManager.h"
#include "shell/uHistoryModel.h"
#include "shell/uProgramTranslator.h"
#include "tests/support/MainWindowDriver.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempProgramDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the graph, derivatives, series-sum and preview windows:
// records what the controller hands over.
class ReceiverFrm : public KTandorelForm,
                    public IFunctionGraphHandOver,
                    public IDerivativeHandOver,
                    public ISeriesHandOver,
                    public IExpressionPreviewHandOver
{
    Q_OBJECT
public:
    // Shared by every ReceiverFrm the registry creates. SetUp clears it, and some tests clear it
    // again mid-test.
    static inline QStringList Received;
    void TranslateTexts() override {}
    // Each entry is prefixed with its hand-over kind, so one list records what went to which
    // window and in what order.
    void ShowFunction(const QString &Text) override { Received << QStringLiteral("graph:") + Text; }
    void SetFunction(const QString &Text) override { Received << QStringLiteral("derivative:") + Text; }
    void SetExpression(const QString &Text) override { Received << QStringLiteral("expression:") + Text; }
    void Redraw() override { Received << QStringLiteral("redraw"); }
};

// A window registered where a hand-over goes but without its entry.
class DeafFrm : public KTandorelForm
{
    Q_OBJECT
public:
    void TranslateTexts() override {}
};

class Calculator : public ::testing::Test
{
protected:
    // The driver builds the main window. History and Variables are registered as docked windows,
    // and the four hand-over ids all create a ReceiverFrm.
    void SetUp() override
    {
        Driver = std::make_unique<TMainWindowDriver>();
        Form = Driver->Form;
        Input = Driver->Input;
        TGUIManager::Instance()->RegisterMagneticFormClass(FormId::History, &CreateForm<ThistoriaFrm>, DockCentred);
        TGUIManager::Instance()->RegisterMagneticFormClass(FormId::Variables, &CreateForm<TVariablesFrm>, DockRight);
        for (int id : {FormId::ExpressionPreview, FormId::SeriesSum, FormId::FunctionGraph, FormId::Derivatives})
            TGUIManager::Instance()->RegisterFormClass(id, &CreateForm<ReceiverFrm>);
        // Received is static, so entries from an earlier test are cleared here.
        ReceiverFrm::Received.clear();
    }
    void TearDown() override
    {
        // The window goes first, then the registry is freed, so no registration or created window
        // carries over to the next test.
        Driver.reset();
        TGUIManager::FreeInstance();
    }
    void Type(const QString &text) { Driver->Type(text); }
    void Enter() { Driver->Enter(); }
    void Click(const char *name) { Driver->Click(name); }
    QString Display() const { return Driver->Display(); }
    QString ErrorLabel() const { return Driver->ErrorLabel(); }
    bool WarningShown() const { return Driver->WarningShown(); }
    // Reads the history lines from the controller's model, in order.
    QStringList History() const
    {
        QStringList lines;
        const THistoryModel *h = KMainProgram::Instance()->History();
        for (int i = 0; i < h->Count(); ++i)
            lines << h->Lines(i);
        return lines;
    }

    std::unique_ptr<TMainWindowDriver> Driver;
    TMainFrm *Form = nullptr;
    QTextEdit *Input = nullptr;
};

// The display shows the result after two leading spaces.
TEST_F(Calculator, TypedExpressionAndEnterShowTheResultAndAddAHistoryLine)
{
    Type(QStringLiteral("2+3*4"));
    Enter();
    EXPECT_EQ(Display(), QStringLiteral("  14"));
    EXPECT_EQ(ErrorLabel(), QString());
    EXPECT_EQ(History(), QStringList{QStringLiteral("2+3*4 = 14")});
    KProgramState *s = KProgramState::Current();
    EXPECT_EQ(s->Ans, QStringLiteral("14"));
    EXPECT_EQ(s->LastExpression, QStringLiteral("2+3*4"));
    EXPECT_TRUE(s->JustCalculated);
    // The next operator continues from the answer.
    Type(QStringLiteral("-1"));
    Enter();
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("14-1"));
    EXPECT_EQ(Display(), QStringLiteral("  13"));
}

// Works under the default settings. The errors test turns CloseParentheses off to see the
// unclosed-bracket error.
TEST_F(Calculator, MissingClosingBracketsAreAddedBeforeCalculating)
{
    Type(QStringLiteral("2*(3+4"));
    Enter();
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("2*(3+4)"));
    EXPECT_EQ(Display(), QStringLiteral("  14"));
}

TEST_F(Calculator, AnErrorShowsItsMessageAndSelectsTheFaultyCharacters)
{
    // The unknown constant is the part that gets selected.
    Type(QStringLiteral("2 + $x*3"));
    Enter();
    EXPECT_EQ(ErrorLabel(), QStringLiteral("Unknown constant \"$x\"."));
    EXPECT_EQ(Input->textCursor().selectedText(), QStringLiteral("$x"));
    EXPECT_EQ(Display(), QString());
    EXPECT_TRUE(History().isEmpty() || !History().contains(QStringLiteral("2 + $x*3 = ")));
}

// With no const.dat only $pi and $e exist: $pi*2+$e-$e is 6.283185, shown as "6.283 185", and $g
// is unknown.
TEST_F(Calculator, ConstantsComeFromTheConstantsWindow)
{
    TempProgramDir dir; // no const.dat: only the built-in constants
    SetProgramDir(dir.path());
    dir.write(QStringLiteral("lang.txt"), "[Info]\nLanguageIsoCode=en\n");
    TProgramTranslator::Instance()->LoadFile(dir.file(QStringLiteral("lang.txt")));
    TGUIManager::Instance()->RegisterMagneticFormClass(FormId::Constants, &CreateForm<TkonstantyFrm>, DockCentred);
    Type(QStringLiteral("$pi*2+$e-$e"));
    Enter();
    EXPECT_EQ(Display(), QStringLiteral("  6.283 185"));
    Form->SetInput(QStringLiteral("$pi+$g"));
    Enter();
    EXPECT_EQ(ErrorLabel(), QStringLiteral("Unknown constant \"$g\"."));
    EXPECT_EQ(Input->textCursor().selectedText(), QStringLiteral("$g"));
    // A new registry means a new constants window; the old list is not used.
    TGUIManager::FreeInstance();
    TGUIManager::Instance()->SetMainForm(Form);
    TGUIManager::Instance()->RegisterMagneticFormClass(FormId::Constants, &CreateForm<TkonstantyFrm>, DockCentred);
    Form->SetInput(QStringLiteral("$e*0"));
    Enter();
    EXPECT_EQ(Display(), QStringLiteral("  0"));
    // The registry, the translator and the program folder are freed or cleared so the next test
    // does not inherit them.
    TGUIManager::FreeInstance();
    TProgramTranslator::FreeInstance();
    SetProgramDir(QString());
}

// The constants are read for the calculation; the constants window only
// shows them.
TEST_F(Calculator, ACalculationWithAConstantOpensNoWindow)
{
    // const.dat defines $g as 9.81, so $g*2+$pi-$pi gives 19.62.
    TempProgramDir dir;
    SetProgramDir(dir.path());
    dir.write(QStringLiteral("lang.txt"), "[Info]\nLanguageIsoCode=en\n");
    dir.write(QStringLiteral("const.dat"), "$g#gravity#9.81#m/s2\r\n");
    TProgramTranslator::Instance()->LoadFile(dir.file(QStringLiteral("lang.txt")));
    TGUIManager::Instance()->RegisterMagneticFormClass(FormId::Constants, &CreateForm<TkonstantyFrm>, DockCentred);
    Type(QStringLiteral("$g*2+$pi-$pi"));
    Enter();
    EXPECT_EQ(Display(), QStringLiteral("  19.62"));
    // A hand-over passes the text with $g still in it.
    KMainProgram::Instance()->ShowFunctionGraph(QStringLiteral("x*$g"));
    EXPECT_EQ(ReceiverFrm::Received, QStringList{QStringLiteral("graph:x*$g")});
    // Reading the constants did not create the constants window.
    EXPECT_FALSE(TGUIManager::Instance()->IsFormCreated(FormId::Constants));
    TProgramTranslator::FreeInstance();
    SetProgramDir(QString());
}

// CloseParentheses is off, so "(1+2" reports an error instead of being completed.
TEST_F(Calculator, ErrorsShowTheirMessageAndSelectTheirPart)
{
    KProgramSettings::Instance()->CloseParentheses = false;
    const struct
    {
        const char *input, *message, *selected;
    } cases[] = {
        {"2+*3", "Operator can not be followed by another operator.", "*"},
        {"(1+2", "Bracket not closed.", "("},
        {"1 + 2 )", "Incorrect use of closing bracket.", ")"},
        {"$pi$e$g", "Unknown constant \"$pi\".", "$pi"},            // no constants window registered
        {"ln(0)", "Invalid argument of function \"ln\".", "ln(0)"}, // no part known: all selected
    };
    // Each case starts from a new input. The error text, the selection and an empty display are
    // checked for every one.
    for (const auto &c : cases) {
        Form->SetInput(QString::fromUtf8(c.input));
        Enter();
        EXPECT_EQ(ErrorLabel(), QString::fromUtf8(c.message)) << c.input;
        EXPECT_EQ(Input->textCursor().selectedText(), QString::fromUtf8(c.selected)) << c.input;
        EXPECT_EQ(Display(), QString()) << c.input;
    }
}

// A failed calculation leaves the answer, the history and the clipboard untouched.
TEST_F(Calculator, DivisionByZeroLeavesAnswerAndHistoryUnchanged)
{
    Type(QStringLiteral("2+3"));
    Enter();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // With copying on, only the next successful result, 42, reaches the clipboard.
    KProgramSettings::Instance()->CopyResultToClipboard = true;
    Form->SetInput(QStringLiteral("1/0"));
    Enter();
    EXPECT_EQ(ErrorLabel(), QStringLiteral("Illegal operation: Division by zero."));
    EXPECT_EQ(KProgramState::Current()->Ans, QStringLiteral("5"));
    EXPECT_EQ(History(), QStringList{QStringLiteral("2+3 = 5")});
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    Form->SetInput(QStringLiteral("6*7"));
    Enter();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("42"));
}

// In complex mode, (1+j)*(1+j)+1 = 1+2j-1+1 = 1+j2. The display shows it bare; the answer, the
// history and the clipboard keep it in brackets.
TEST_F(Calculator, ComplexResultIsShownWithoutAndKeptWithItsBrackets)
{
    KProgramSettings::Instance()->CopyResultToClipboard = true;
    Click("sbKomplexne");
    Type(QStringLiteral("(1+j)*(1+j)+1"));
    Enter();
    EXPECT_EQ(Display(), QStringLiteral("  1+j2"));
    EXPECT_EQ(KProgramState::Current()->Ans, QStringLiteral("(1+j2)"));
    EXPECT_EQ(History().last(), QStringLiteral("(1+j)*(1+j)+1 = (1+j2)"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("(1+j2)"));
    // An operator continues from the bracketed answer.
    Type(QStringLiteral("*2"));
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("(1+j2)*2"));
}

// The warning shows while the input differs from the last calculated expression. Undoing the edit
// hides it again.
TEST_F(Calculator, ChangeWarningAppearsWhenTheExpressionNoLongerMatches)
{
    Type(QStringLiteral("2+3"));
    Enter();
    EXPECT_FALSE(WarningShown());
    QTextCursor c = Input->textCursor();
    c.movePosition(QTextCursor::End);
    Input->setTextCursor(c);
    Type(QStringLiteral("1"));
    EXPECT_TRUE(WarningShown());
    QTest::keyClick(Input, Qt::Key_Backspace);
    EXPECT_FALSE(WarningShown());
}

// An unknown variable is registered without a value, and the variables window is shown.
TEST_F(Calculator, NewVariableIsRegisteredAndReportedWithoutValue)
{
    Type(QStringLiteral("a+1"));
    Enter();
    EXPECT_EQ(ErrorLabel(), QStringLiteral("All variables are not entered."));
    EXPECT_TRUE(TVariableManager::Instance()->Exists(QStringLiteral("a")));
    EXPECT_TRUE(TGUIManager::Instance()->GetForm(FormId::Variables)->isVisible());
    TVariableManager::Instance()->SetValue(QStringLiteral("a"), QStringLiteral("2"));
    TVariableManager::Instance()->SetValue(QStringLiteral("b"), QStringLiteral("3"));
    Form->SetInput(QStringLiteral("a*b"));
    Enter();
    EXPECT_EQ(Display(), QStringLiteral("  6"));
    // The history line ends with the variables used and their values.
    EXPECT_EQ(History().last(), QStringLiteral("a*b = 6 [a=2;b=3;]"));
}

// 255+1 becomes FF+1, and 256 = 0x100 is shown as "1 00". NumeralSystem 3 is hexadecimal here.
TEST_F(Calculator, SwitchingToHexadecimalRewritesInputAndAnswer)
{
    Type(QStringLiteral("255+1"));
    Enter();
    ASSERT_EQ(Display(), QStringLiteral("  256"));
    Click("sbHex");
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("FF+1"));
    EXPECT_EQ(Display(), QStringLiteral("  1 00"));
    KProgramState *s = KProgramState::Current();
    EXPECT_EQ(s->NumeralSystem, 3);
    EXPECT_EQ(s->Decimals, 5); // 6 decimal places are about 5 hexadecimal ones
    EXPECT_TRUE(s->JustCalculated);
    EXPECT_FALSE(WarningShown());
    // Switching back turns the input into decimal again.
    Click("sbDec");
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("255+1"));
    // Constants keep their names both ways.
    Form->SetInput(QStringLiteral("$e*12"));
    Click("sbHex");
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("$e*C"));
    Click("sbDec");
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("$e*12"));
}

// NumeralSystem 0 is binary. 3+1 becomes 11+1, and the 255 places are kept rather than raised.
TEST_F(Calculator, SwitchingToBinaryWithTheMostDecimalPlacesCapsThem)
{
    // 255 decimal places (an edited state file) would need 847 binary ones.
    KProgramState::Current()->Decimals = 255;
    Type(QStringLiteral("3+1"));
    Click("sbBin");
    KProgramState *s = KProgramState::Current();
    EXPECT_EQ(s->NumeralSystem, 0);
    EXPECT_EQ(s->Decimals, 255);
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("11+1"));
}

// A refused change leaves everything in the system the input was last read in.
TEST_F(Calculator, AnInputThatCannotBeConvertedRefusesTheChangeOfNumeralSystem)
{
    KProgramState *s = KProgramState::Current();
    struct Case
    {
        const char *From, *To, *Input, *Message, *Selected;
    };
    // 18 hex digits are 72 bits, and 1e20 exceeds 2^64, about 1.8e19. In base 2, the digit "2" is
    // illegal.
    const Case cases[] = {
        // beyond 64 bits, and an exponent form beyond them by its value
        {"sbHex", "sbDec", "ffffffffffffffffff", "Some numbers could not be converted.", "ffffffffffffffffff"},
        {"sbDec", "sbHex", "1e20", "Some numbers could not be converted.", "1e20"},
        // a digit the base lacks, selected
        {"sbBin", "sbHex", "1 + 102", "Illegal character.", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Input);
        // Each case first sets up a known system and answer with the input "1", so the values read
        // next can be compared.
        Form->SetInput(QStringLiteral("1"));
        Click(c.From);
        Enter();
        const QString answer = s->Ans;
        const int system = s->NumeralSystem;
        const int decimals = s->Decimals;
        Form->SetInput(QString::fromUtf8(c.Input));
        Click(c.To);
        // The input keeps its value: the text, the system it is read in
        // (and its button), the places and the answer all stay.
        EXPECT_EQ(ErrorLabel(), QString::fromUtf8(c.Message));
        EXPECT_EQ(Input->textCursor().selectedText(), QString::fromUtf8(c.Selected));
        EXPECT_EQ(Input->toPlainText(), QString::fromUtf8(c.Input));
        EXPECT_EQ(s->NumeralSystem, system);
        EXPECT_EQ(s->Decimals, decimals);
        EXPECT_TRUE(Driver->Key(c.From)->isChecked());
        EXPECT_FALSE(Driver->Key(c.To)->isChecked());
        EXPECT_EQ(s->Ans, answer);
    }
}

// The answer's value survives a round trip through all four systems; it is not rounded again at
// each step.
TEST_F(Calculator, TheAnswerComesBackWithItsValueAfterAChangeOfNumeralSystems)
{
    Type(QStringLiteral("1/3"));
    Enter();
    for (const char *system : {"sbHex", "sbBin", "sbOct", "sbDec"})
        Click(system);
    EXPECT_EQ(Display(), QStringLiteral("  0.333 333"));
    EXPECT_EQ(KProgramState::Current()->Ans, QStringLiteral("0.333 333"));
    // One too large for base 16 is left out there, and comes back.
    Form->SetInput(QStringLiteral("2^64"));
    Enter();
    Click("sbHex");
    EXPECT_EQ(ErrorLabel(), QStringLiteral("Some numbers could not be converted."));
    EXPECT_EQ(Display(), QString());
    EXPECT_EQ(KProgramState::Current()->Ans, QString());
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("2^40"));
    // Back in decimal the value returns, shown as 1.84467440737096E19.
    Click("sbDec");
    EXPECT_EQ(Display(), QStringLiteral("  1.84467440737096E19"));
}

// After three entries, the first press recalls the entry before the last one, "2+2". The third
// press goes past "1+1" and wraps to "3+3".
TEST_F(Calculator, BackKeyRecallsHistoryEntriesUpwardsAndWraps)
{
    for (const char *e : {"1+1", "2+2", "3+3"}) {
        Form->SetInput(QLatin1String(e));
        Enter();
    }
    Click("BtnSpat");
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("2+2"));
    EXPECT_EQ(Display(), QStringLiteral("  4"));
    Click("BtnSpat");
    Click("BtnSpat");
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("3+3"));
}

// Each hand-over button reports its own message for an empty input.
TEST_F(Calculator, HandOversReportAnEmptyInput)
{
    Click("sumaBtn");
    EXPECT_EQ(ErrorLabel(), QStringLiteral("You must enter an expression."));
    Click("grafBtn");
    EXPECT_EQ(ErrorLabel(), QStringLiteral("You must enter a function."));
}

// In hexadecimal mode "ff" is handed over as 255, while x and the valued y stay as names.
TEST_F(Calculator, HandOversGiveTheCheckedDecimalText)
{
    TVariableManager::Instance()->SetValue(QStringLiteral("y"), QStringLiteral("2"));
    Click("sbHex");
    Form->SetInput(QStringLiteral("y*x+ff"));
    Click("grafBtn");
    Click("derivaciaBtn");
    Click("sumaBtn");
    EXPECT_EQ(ReceiverFrm::Received, (QStringList{QStringLiteral("graph:y*x+255"), QStringLiteral("derivative:y*x+255"),
                                                  QStringLiteral("expression:y*x+255")}));
    EXPECT_TRUE(TGUIManager::Instance()->GetForm(FormId::FunctionGraph)->isVisible());
    // The graph needs every variable but x to have a value.
    ReceiverFrm::Received.clear();
    // z has no value, so nothing is handed over. z is registered as a new variable, while x is
    // never registered.
    Form->SetInput(QStringLiteral("x*z"));
    Click("grafBtn");
    EXPECT_TRUE(ReceiverFrm::Received.isEmpty());
    EXPECT_EQ(ErrorLabel(), QStringLiteral("All variables are not entered."));
    EXPECT_TRUE(TVariableManager::Instance()->Exists(QStringLiteral("z")));
    EXPECT_FALSE(TVariableManager::Instance()->Exists(QStringLiteral("x")));
}

TEST_F(Calculator, PreviewGetsTheExpressionWithItsMultiplicationSigns)
{
    const struct
    {
        const char *input, *preview;
    } cases[] = {
        {"", "0"},
        {"2(", "???"},
        {"2x+3(1+x)", "2*x+3*(1+x)"},
    };
    for (const auto &c : cases) {
        ReceiverFrm::Received.clear();
        Form->SetInput(QString::fromUtf8(c.input));
        Form->NahladVyrazuActExecute();
        EXPECT_EQ(ReceiverFrm::Received,
                  (QStringList{QStringLiteral("expression:") + QString::fromUtf8(c.preview), QStringLiteral("redraw")}))
            << c.input;
    }
}

// Registering DeafFrm replaces the ReceiverFrm for Derivatives, so the hand-over finds no entry
// and throws.
TEST_F(Calculator, AWindowWithoutItsHandOverEntryIsRefusedLoudly)
{
    TGUIManager::Instance()->RegisterFormClass(FormId::Derivatives, &CreateForm<DeafFrm>);
    EXPECT_THROW(KMainProgram::Instance()->ShowDerivative(QStringLiteral("x^2")), Exception);
}

// Only the text after the first "=" reaches the input.
TEST_F(Calculator, SetExpressionDropsEverythingUpToTheFirstEqualSign)
{
    KMainProgram::Instance()->SetExpression(QStringLiteral("y=x^2"), false);
    EXPECT_EQ(Input->toPlainText(), QStringLiteral("x^2"));
}

// ---------------------------------------------------------- messages

TEST(ErrorMessages, EveryCodeHasItsEnglishTextAndFillsItsPlaceholders)
{
    // Codes 1 to 34 each have an English text; codes 0 and 35 have none.
    EXPECT_EQ(KMainProgram::DefaultErrorMessage(1), QStringLiteral("Incorrect expression notation."));
    EXPECT_EQ(KMainProgram::DefaultErrorMessage(34), QStringLiteral("You must enter an expression."));
    EXPECT_EQ(KMainProgram::DefaultErrorMessage(0), QString());
    EXPECT_EQ(KMainProgram::DefaultErrorMessage(35), QString());
    for (int code = 1; code <= 34; ++code)
        EXPECT_FALSE(KMainProgram::DefaultErrorMessage(code).isEmpty()) << code;

    // Code 22 fills its placeholder from ErrorName ("ln") and code 12 from ErrorText ("sin"). The
    // message of code 28 uses neither field.
    TCalculationError e;
    e.ErrorCode = TErrorCode(22);
    e.ErrorText = QStringLiteral("x");
    e.ErrorName = QStringLiteral("ln");
    EXPECT_EQ(KMainProgram::ErrorMessage(e), QStringLiteral("Invalid argument of function \"ln\"."));
    e.ErrorCode = TErrorCode(12);
    e.ErrorText = QStringLiteral("sin");
    EXPECT_EQ(KMainProgram::ErrorMessage(e), QStringLiteral("Function \"sin\" lacks argument"));
    e.ErrorCode = TErrorCode(28);
    EXPECT_EQ(KMainProgram::ErrorMessage(e),
              QStringLiteral("First parameter (n) of operator \"nad\" must be greater then second (k)."));
}

// A translation replaces the built-in texts, and its placeholders are filled the same way.
TEST(ErrorMessages, TranslatedMessagesAreFilledToo)
{
    TempProgramDir dir;
    dir.write(QStringLiteral("lang.txt"),
              "[ErrorMessages]\nerr19=Nezn\xc3\xa1ma kon\xc5\xa1tanta \"#1\".\nerr22=#1 a #2 a #1\nerr40=Mimo\n");
    TProgramTranslator::Instance()->LoadFile(dir.file(QStringLiteral("lang.txt")));
    ASSERT_TRUE(TProgramTranslator::Instance()->IsLoaded());
    TCalculationError e;
    e.ErrorCode = TErrorCode(19);
    e.ErrorText = QStringLiteral("$g");
    EXPECT_EQ(KMainProgram::ErrorMessage(e), QString::fromUtf8("Neznáma konštanta \"$g\"."));
    e.ErrorCode = TErrorCode(22);
    e.ErrorText = QStringLiteral("x");
    e.ErrorName = QStringLiteral("#1");
    // #1 becomes ErrorText and #2 becomes ErrorName. The "#1" put in from ErrorName is not filled
    // again, giving "x a #1 a x".
    EXPECT_EQ(KMainProgram::ErrorMessage(e), QStringLiteral("x a #1 a x"));
    e.ErrorCode = TErrorCode(40); // outside the table: only a translation gives a text
    EXPECT_EQ(KMainProgram::ErrorMessage(e), QStringLiteral("Mimo"));
    // Code 41 has neither a built-in text nor a translation, so the message is empty.
    e.ErrorCode = TErrorCode(41);
    EXPECT_EQ(KMainProgram::ErrorMessage(e), QString());
    TProgramTranslator::FreeInstance();
}

} // namespace

#include "test_uMainProgram.moc"
