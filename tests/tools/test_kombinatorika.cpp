/*
 * Tests the combinatorics window through the ToolWindowTest fixture. Each calculation checks one
 * of six numbered radio buttons, fills n and k, clicks the calculate button and reads the result
 * field. A result that is a message is shown in red text, and the worked cases show what each
 * choice yields: for n = 5 and k = 2, choice 3 gives 5^2 = 25 and choice 6 gives 5! = 120, where k
 * plays no part.
 */
#include "tools/kombinatorika.h"

#include "core/uProgramState.h"
#include "shell/uProgramTranslator.h"
#include "tests/support/QtPrint.h"
#include "tests/support/ToolWindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CombinatoricsWindow : public ToolWindowTest<TkombinatorikaFrm>
{
protected:
    QLineEdit *Edit(const char *Name) { return Window.findChild<QLineEdit *>(QLatin1String(Name)); }
    QRadioButton *Choice(int Index)
    {
        return Window.findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(Index));
    }
    QString Compute(int Index, const QString &N, const QString &K)
    {
        Choice(Index)->setChecked(true);
        Edit("EdtN")->setText(N);
        Edit("EdtK")->setText(K);
        QTest::mouseClick(Window.findChild<QPushButton *>(QStringLiteral("vypocetBtn")), Qt::LeftButton);
        return Edit("EdtVysledok")->text();
    }
    // Red text marks a message instead of a number.
    bool Red() { return Edit("EdtVysledok")->palette().color(QPalette::Text) == QColor(Qt::red); }
};

TEST_F(CombinatoricsWindow, WorkedExamples)
{
    EXPECT_EQ(Edit("EdtVysledok")->text(), QStringLiteral("0"));
    EXPECT_TRUE(Choice(1)->isChecked());
    const struct
    {
        int choice;
        const char *n, *k, *result;
    } cases[] = {
        {1, "5", "2", "10"},
        {2, "5", "2", "20"},
        {3, "5", "2", "25"},
        {4, "5", "2", "10"},
        {5, "5", "2", "15"},
        {6, "5", "2", "120"},
        {1, "3", "5", "Invalid input"},
        {3, "3", "5", "243"},
        {5, "0", "0", "Invalid input"},
        {1, "0", "0", "1"},
        {1, "2000", "1", "2000"},
        {1, "9999", "2", "49985001"},
        {6, "20", "0", "2.43290200817664E18"}, // from 1E18 in the general format
        {6, "1755", "0", "Invalid input"},
        {3, "9999", "9999", "Invalid input"}, // a power beyond the range: no INF
        {3, "2", "100", "1.26765060022823E30"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Compute(c.choice, c.n, c.k), QString::fromLatin1(c.result)) << c.choice << " " << c.n << " " << c.k;
        // Only the "Invalid input" cases are expected to turn red; every other case here gives a
        // number.
        EXPECT_EQ(Red(), QByteArray(c.result) == "Invalid input");
    }
    // 1754! is still finite, while 1755! above is not, so the limit lies between the two.
    EXPECT_NE(Compute(6, "1754", "0"), QStringLiteral("Invalid input"));
}

TEST_F(CombinatoricsWindow, ExactAtAnyNumberOfDecimals)
{
    KProgramState *state = KProgramState::Current();
    // The Decimals setting, from 0 to 20, must not round or cut these whole results of up to 18
    // digits.
    for (int decimals = 0; decimals <= 20; ++decimals) {
        state->Decimals = quint8(decimals);
        EXPECT_EQ(Compute(1, "30", "15"), QStringLiteral("155117520")) << decimals;
        EXPECT_EQ(Compute(4, "60", "30"), QStringLiteral("118264581564861424")) << decimals;
        EXPECT_EQ(Compute(2, "9999", "3"), QStringLiteral("999400109994")) << decimals;
    }
}

TEST_F(CombinatoricsWindow, MissingValuesComeFirstNThenK)
{
    // n is checked before k, and the focus moves to the field that is missing.
    EXPECT_EQ(Compute(1, "", ""), QStringLiteral("Enter n"));
    EXPECT_TRUE(Red());
    EXPECT_TRUE(Edit("EdtN")->hasFocus());
    EXPECT_EQ(Compute(1, "4", ""), QStringLiteral("Enter k"));
    EXPECT_TRUE(Edit("EdtK")->hasFocus());
    // A pasted text that is no number is invalid input.
    EXPECT_EQ(Compute(1, "-3", "1"), QStringLiteral("Invalid input"));
}

TEST_F(CombinatoricsWindow, AShownMessageFollowsTheLanguage)
{
    struct TranslatorGuard
    {
        ~TranslatorGuard() { TProgramTranslator::FreeInstance(); }
    } guard;
    const QString slovak = qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data/lang/Slovensky.txt");
    ASSERT_TRUE(TProgramTranslator::Instance()->LoadFile(slovak));
    Window.TranslateTexts();
    const QString enterN = Window.NNotEntered, enterK = Window.KNotEntered, invalid = Window.InvalidInput;
    ASSERT_NE(invalid, QStringLiteral("Invalid input"));
    const struct
    {
        const char *n, *k;
        QString message;
    } cases[] = {
        {"", "", enterN},
        {"4", "", enterK},
        {"3", "5", invalid},
        {"5", "2", QStringLiteral("10")},
    };
    // Each case is computed in English and then the texts are translated to Slovak. A message
    // already on show must change to its Slovak form, while the number 10 stays as it is.
    for (const auto &c : cases) {
        TProgramTranslator::FreeInstance();
        Window.TranslateTexts();
        Compute(1, QString::fromLatin1(c.n), QString::fromLatin1(c.k));
        TProgramTranslator::Instance()->LoadFile(slovak);
        Window.TranslateTexts();
        EXPECT_EQ(Edit("EdtVysledok")->text(), c.message) << c.n << " " << c.k;
        EXPECT_EQ(Red(), c.message != QStringLiteral("10"));
    }
}

// Whether Edit shows its whole text: from its first character to its last,
// wherever the caret is.
bool ShowsWhole(QLineEdit *Edit)
{
    // The caret rectangle's centre at position 0 and at the end marks where the text starts and
    // ends on screen. The span must hold the whole text's width, and the end must not pass the
    // contents rectangle.
    Edit->setCursorPosition(0);
    const int start = Edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    Edit->end(false);
    const int end = Edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    return end - start >= Edit->fontMetrics().horizontalAdvance(Edit->text()) && end <= Edit->contentsRect().right();
}

// The result box, and n and k with four digits, show their whole text in
// either language, at the layout's font and at 16 points.
TEST(CombinatoricsLayout, NumbersAreShownWhole)
{
    const QFont old = QApplication::font();
    for (const int points : {0, 16}) {
        QFont font = old;
        if (points)
            font.setPointSize(points);
        QApplication::setFont(font);
        for (const char *language : {"English.txt", "Slovensky.txt"}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(points));
            ASSERT_TRUE(TProgramTranslator::Instance()->LoadFile(
                qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data/lang/") + QLatin1String(language)));
            // TEST, not TEST_F, so this test builds its own window and frees the translator itself
            // at the end.
            TkombinatorikaFrm window;
            window.TranslateTexts();
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            auto *n = window.findChild<QLineEdit *>(QStringLiteral("EdtN"));
            auto *k = window.findChild<QLineEdit *>(QStringLiteral("EdtK"));
            auto *result = window.findChild<QLineEdit *>(QStringLiteral("EdtVysledok"));
            window.findChild<QRadioButton *>(QStringLiteral("RadioButton6"))->setChecked(true);
            // Under choice 6 these give 1231!, a message for k above n in choice 6's input, and
            // 1754!, the largest factorial shown.
            for (const auto &[nText, kText] : {std::pair{"1231", "2"}, {"3", "5"}, {"1754", "1754"}}) {
                n->setText(QLatin1String(nText));
                k->setText(QLatin1String(kText));
                window.findChild<QPushButton *>(QStringLiteral("vypocetBtn"))->click();
                QCoreApplication::processEvents();
                EXPECT_TRUE(ShowsWhole(result)) << nText << ": " << result->text().toStdString();
                EXPECT_TRUE(ShowsWhole(n)) << nText;
                EXPECT_TRUE(ShowsWhole(k)) << kText;
            }
        }
    }
    TProgramTranslator::FreeInstance();
    QApplication::setFont(old);
}

TEST_F(CombinatoricsWindow, OnlyFourDigitsAndEnterCalculates)
{
    QLineEdit *n = Edit("EdtN");
    n->clear();
    QTest::keyClicks(n, QStringLiteral("1a+-.23456"));
    // The filter keeps only digits; then 1123 over 2 is 1123 × 1122 / 2 = 630003.
    EXPECT_EQ(n->text(), QStringLiteral("1123")); // "+" reads as 1, four digits at most
    Edit("EdtK")->clear();
    QTest::keyClicks(Edit("EdtK"), QStringLiteral("2"));
    QTest::keyClick(Edit("EdtK"), Qt::Key_Return);
    EXPECT_EQ(Edit("EdtVysledok")->text(), QStringLiteral("630003"));
    Choice(6)->setChecked(true);
    Choice(6)->setFocus();
    n->setText(QStringLiteral("4"));
    // Enter on the checked radio button also calculates: 4! = 24.
    QTest::keyClick(Choice(6), Qt::Key_Return);
    EXPECT_EQ(Edit("EdtVysledok")->text(), QStringLiteral("24"));
}

} // namespace
