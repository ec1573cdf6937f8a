/*
 * Drives the quadratic-equation tool window through its three coefficient edits and its Calculate
 * button, and checks the discriminant and both roots as text. The fixture sets the complex-number
 * format to 1 before the base fixture's set-up runs and again after its tear-down, because that
 * setting is a shared singleton and one test switches it. Solve fills a, b and c and clicks;
 * Outputs reads the discriminant, x1 and x2 in that order. Error cases arm a message-box answer
 * before the Solve that raises the box.
 */
#include "tools/fQuadraticEquation.h"

#include "core/KomplexneCisla.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "shell/uGUIManager.h"
#include "tests/support/ModalHelper.h"
#include "tests/support/QtPrint.h"
#include "tests/support/ToolWindowFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class QuadraticEquationWindow : public ToolWindowTest<TQuadraticEquationFrm>
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so whatever it builds sees format 1, which writes the
        // imaginary unit as a leading j (0+j).
        KProgramSettings::Instance()->ComplexNumberFormat = 1;
        ToolWindowTest::SetUp();
    }
    void TearDown() override
    {
        ToolWindowTest::TearDown();
        // Restored after the base tear-down because WorkedExamples switches to format 0, and later
        // tests share the setting.
        KProgramSettings::Instance()->ComplexNumberFormat = 1;
    }

    // Finds the child by object name; callers dereference the result directly.
    QLineEdit *Edit(const char *Name) { return Window.findChild<QLineEdit *>(QLatin1String(Name)); }
    void Solve(const QString &A, const QString &B, const QString &C)
    {
        Edit("aEdt")->setText(A);
        Edit("bEdt")->setText(B);
        Edit("cEdt")->setText(C);
        QTest::mouseClick(Window.findChild<QPushButton *>(QStringLiteral("calculateBtn")), Qt::LeftButton);
    }
    QStringList Outputs() { return {Edit("discriminantEdt")->text(), Edit("x1Edt")->text(), Edit("x2Edt")->text()}; }
};

TEST_F(QuadraticEquationWindow, WorkedExamples)
{
    // Before any Solve, all three fields show 0.
    EXPECT_EQ(Outputs(), QStringList({"0", "0", "0"})); // as the window opens
    const struct
    {
        const char *a, *b, *c, *d, *x1, *x2;
    } cases[] = {
        {"1", "-3", "2", "1", "1", "2"},
        {"1", "0", "1", "-4", "0+j", "0-j"}, // real part 0, never -0
        {"1", "2", "1", "0", "-1", "-1"},
        {"1", "0", "0", "0", "0", "0"},
        {"-2", "4", "0", "16", "2", "0"},
        {"2", "2", "1", "-4", "-0.5+j0.5", "-0.5-j0.5"},
        {"1", "1E8", "1", "9999999999999996", "-100000000", "-1E-8"},
    };
    for (const auto &c : cases) {
        Solve(c.a, c.b, c.c);
        // The streamed coefficients name the failing case. Example: a=1, b=-3, c=2 gives D = 9 - 8
        // = 1 and roots (3 ± 1) / 2, that is 1 and 2.
        EXPECT_EQ(Outputs(), QStringList({c.d, c.x1, c.x2})) << c.a << " " << c.b << " " << c.c;
    }
    // The imaginary unit as the calculator writes it.
    KProgramSettings::Instance()->ComplexNumberFormat = 0;
    // D = 0 - 4·1·4 = -16, so the roots are ±√16 / 2 = ±2 on the imaginary axis, written with a
    // trailing i under format 0.
    Solve("1", "0", "4");
    EXPECT_EQ(Outputs(), QStringList({"-16", "0+2i", "0-2i"}));
}

TEST_F(QuadraticEquationWindow, TheSmallRootKeepsItsDigits)
{
    // (-b + sqrt(D)) / 2a would lose nearly every digit of -1e-8 here.
    KProgramState::Current()->Decimals = 15;
    // D = 1e16 - 4. Because x1·x2 = c/a = 1, the small root is about -1/1e8, and it must keep its
    // digits.
    Solve("1", "1E8", "1");
    EXPECT_EQ(Edit("x1Edt")->text(), QStringLiteral("-99999999.99999999"));
    EXPECT_EQ(Edit("x2Edt")->text(), QStringLiteral("-0.00000001"));
    // Now the roots are written with an exponent. Negating b flips the sign of both roots.
    KProgramSettings::Instance()->ScientificNotation = true;
    Solve("1", "-1E8", "1");
    // 1 / 99999999.99999999 = 1.00000000000000001e-8
    EXPECT_EQ(Edit("x1Edt")->text(), QStringLiteral("1.0000000000000001E-8"));
    EXPECT_EQ(Edit("x2Edt")->text(), QStringLiteral("9.999999999999999E7"));
}

TEST_F(QuadraticEquationWindow, NoQuadraticEquationAndUnreadableCoefficients)
{
    Solve("1", "-3", "2");
    QString text, title;
    // Armed before the Solve that opens the box, so the box is answered and its text and title are
    // stored.
    AnswerNextMessageBox(QMessageBox::Ok, &text, &title);
    Solve("0", "1", "1");
    EXPECT_EQ(title, QStringLiteral("Not a quadratic equation"));
    EXPECT_EQ(text, QStringLiteral("It is not a quadratic equation if a = 0."));
    EXPECT_EQ(Outputs(), QStringList({"1", "1", "2"})); // kept

    // A trailing letter, an empty field, a value beyond the double range, and a doubled sign.
    for (const char *bad : {"1a", "", "1E400", "--1"}) {
        // A good solve first, so that empty outputs afterwards show the error cleared them.
        Solve("1", "-3", "2");
        // Cleared so that a box that never opens leaves the text empty and fails the check.
        text.clear();
        AnswerNextMessageBox(QMessageBox::Ok, &text, &title);
        Solve("1", bad, "2");
        EXPECT_EQ(title, QStringLiteral("Input error")) << bad;
        EXPECT_EQ(text, QStringLiteral("Value entered incorrectly.")) << bad;
        EXPECT_EQ(Outputs(), QStringList({"", "", ""})) << bad; // no stale roots
    }
}

TEST_F(QuadraticEquationWindow, EnterSolvesAndOnlyNumbersCanBeTyped)
{
    Edit("aEdt")->clear();
    // The x is refused by the edit, so only 1 remains.
    QTest::keyClicks(Edit("aEdt"), QStringLiteral("1x"));
    Edit("bEdt")->clear();
    QTest::keyClicks(Edit("bEdt"), QStringLiteral("-3"));
    Edit("cEdt")->clear();
    QTest::keyClicks(Edit("cEdt"), QStringLiteral("2"));
    EXPECT_EQ(Edit("aEdt")->text(), QStringLiteral("1"));
    // Enter in the c field solves as the button does.
    QTest::keyClick(Edit("cEdt"), Qt::Key_Enter);
    EXPECT_EQ(Outputs(), QStringList({"1", "1", "2"}));
}

} // namespace
