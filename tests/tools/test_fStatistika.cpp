/*
 * Drives the statistics window through its value-list grid, whose rows are given as key=weight
 * strings, and through its buttons, which are found by object name. Calculate arms an Ok answer
 * for a message box, clicks the calculate button and then processes events; Message therefore
 * stays empty when no box opens. Results reads eight result fields in the order of the expected
 * lists. A failed calculation is checked by the message text and by the grid cell it selects.
 */
#include "tools/fStatistika.h"

#include "shell/uGUIManager.h"
#include "shell/uProgramTranslator.h"
#include "shell/uValueListEditor.h"
#include "tests/support/ModalHelper.h"
#include "tests/support/QtPrint.h"
#include "tests/support/ToolWindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class StatisticsWindow : public ToolWindowTest<TstatistikaFrm>
{
protected:
    TValueListEditor *Grid() { return Window.hodnotyVle(); }
    void Click(const char *Name)
    {
        QTest::mouseClick(Window.findChild<QPushButton *>(QLatin1String(Name)), Qt::LeftButton);
    }
    // Calculates; a message box that opens is answered and its text kept.
    void Calculate()
    {
        // Only Message is cleared. MessageTitle keeps its old value when no box opens, so title
        // checks rely on a box having opened.
        Message.clear();
        AnswerNextMessageBox(QMessageBox::Ok, &Message, &MessageTitle);
        Click("vypocetBtn");
        // Runs pending events before the result fields are read.
        QCoreApplication::processEvents();
    }
    QString Out(const char *Name) { return Window.ResultEdit(Name)->text(); }
    QStringList Results()
    {
        QStringList r;
        for (const char *name : {"pocetEdt", "sucetEdt", "sucinEdt", "APriemerEdt", "strednaHodnotaEdt", "rozptylEdt",
                                 "odchylkaEdt", "medianEdt"})
            r << Out(name);
        return r;
    }

    // Filled by the answered message box.
    QString Message, MessageTitle;
};

TEST_F(StatisticsWindow, WorkedExamples)
{
    const struct
    {
        QStringList rows;
        QStringList results;
    } cases[] = {
        {{"1=", "2=", "3=", "4="}, {"4", "10", "24", "2.5", "2.5", "1.25", "1.118034", "2.5"}},
        {{"2=3", "4=1"}, {"2", "6", "8", "3", "2.5", "0.75", "0.866025", "3"}},
        {{"3=1", "1=1", "2=1"}, {"3", "6", "6", "2", "2", "0.666667", "0.816497", "2"}},
        // Six copies of one large value: no spread, never NaN.
        {{"1E10=", "1E10=", "1E10=", "1E10=", "1E10=", "1E10="},
         {"6", "60000000000", "1E60", "10000000000", "10000000000", "0", "0", "10000000000"}},
        // The median takes no weights.
        {{"1=1", "2=1", "10=100"}, {"3", "13", "20", "4.333333", "9.833333", "1.393791", "1.180589", "2"}},
    };
    // Example, {2=3, 4=1}: the weighted mean is (2·3 + 4·1)/4 = 2.5, the variance is (3·0.25 +
    // 1·2.25)/4 = 0.75, and √0.75 = 0.866025; the median of 2 and 4 is 3. For {1=1, 2=1, 10=100}
    // the median is 2, with weights ignored.
    for (const auto &c : cases) {
        Grid()->SetStrings(c.rows);
        Calculate();
        // The joined rows name the failing case.
        EXPECT_EQ(Message, QString()) << c.rows.join(u' ').toStdString();
        EXPECT_EQ(Results(), c.results) << c.rows.join(u' ').toStdString();
    }
    // Empty weights became 1, and the table shows it.
    EXPECT_EQ(Grid()->Value(0), QStringLiteral("1"));
    EXPECT_TRUE(Window.findChild<QLabel *>(QStringLiteral("medianNoteLbl"))->isVisible());
}

TEST_F(StatisticsWindow, CellsThatAreNoNumbersAreSelectedWithTheInputError)
{
    // The table starts with one empty row.
    EXPECT_EQ(Grid()->RowCount(), 1);
    // The empty row fails, the key cell (0, 0) is selected, and no count is shown.
    Calculate();
    EXPECT_EQ(MessageTitle, QStringLiteral("Input error"));
    EXPECT_EQ(Message, QStringLiteral("Value entered incorrectly."));
    EXPECT_EQ(Grid()->CurrentRow(), 0);
    EXPECT_EQ(Grid()->currentIndex().column(), 0);
    EXPECT_EQ(Out("pocetEdt"), QString());

    // The weight x in row 1 selects cell (1, 1); column 1 holds the weight.
    Grid()->SetStrings({"1=2", "2=x"});
    Calculate();
    EXPECT_EQ(Message, QStringLiteral("Value entered incorrectly."));
    EXPECT_EQ(Grid()->CurrentRow(), 1);
    EXPECT_EQ(Grid()->currentIndex().column(), 1);

    // "Add" appends a row whose key is a blank.
    Grid()->SetStrings({"5=1"});
    Click("novyBtn");
    EXPECT_EQ(Grid()->RowCount(), 2);
    EXPECT_EQ(Grid()->Key(1), QStringLiteral(" "));
    EXPECT_EQ(Grid()->Value(1), QStringLiteral("1"));
    Calculate();
    EXPECT_EQ(Message, QStringLiteral("Value entered incorrectly."));
    EXPECT_EQ(Grid()->CurrentRow(), 1);
    // Writes 7 into row 1's key cell through the model, so the sum becomes 5 + 7 = 12.
    Grid()->model()->setData(Grid()->model()->index(1, 0), QStringLiteral("7"), Qt::EditRole);
    Calculate();
    EXPECT_EQ(Message, QString());
    EXPECT_EQ(Out("sucetEdt"), QStringLiteral("12"));

    // Beyond a double is no number either.
    Grid()->SetStrings({"1E400=1"});
    Calculate();
    EXPECT_EQ(Message, QStringLiteral("Value entered incorrectly."));
}

TEST_F(StatisticsWindow, WeightsEmptyTablesAndLargeProductsGiveMessages)
{
    // The negative weight in row 1 selects its weight cell.
    Grid()->SetStrings({"1=1", "2=-1", "3=1"});
    Calculate();
    EXPECT_EQ(Message, QStringLiteral("A weight must not be negative."));
    EXPECT_EQ(Grid()->CurrentRow(), 1);
    EXPECT_EQ(Grid()->currentIndex().column(), 1);

    // With a weight total of 0 there is nothing to divide by, so the field stays empty.
    Grid()->SetStrings({"1=0", "2=0"});
    Calculate();
    EXPECT_EQ(Message, QStringLiteral("The weights must not add up to 0."));
    EXPECT_EQ(Out("strednaHodnotaEdt"), QString()); // nothing shown

    // As in a fresh window, one empty row is left, and typed keys go into it.
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    Click("zmazatVsetkoBtn");
    // "=" is a single row with an empty key and an empty weight.
    EXPECT_EQ(Grid()->Strings(), QStringList({"="}));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8"));
    Calculate();
    EXPECT_EQ(Message, QString());
    EXPECT_EQ(Out("sucetEdt"), QStringLiteral("8"));
    Click("zmazatVsetkoBtn");
    // Clearing again and calculating fails on the empty row 0.
    Calculate();
    EXPECT_EQ(Message, QStringLiteral("Value entered incorrectly."));
    EXPECT_EQ(Grid()->CurrentRow(), 0);
    // So does removing the last row.
    Grid()->SetCurrentCell(0, 0);
    Click("zmazatBtn");
    EXPECT_EQ(Grid()->Strings(), QStringList({"="}));

    QStringList big;
    // Twenty rows of 1E300: the product, 1E6000, is beyond a double and shows a note, while the
    // mean stays 1E300 and the variance 0.
    for (int i = 0; i < 20; ++i)
        big << QStringLiteral("1E300=1");
    Grid()->SetStrings(big);
    Calculate();
    EXPECT_EQ(Message, QString());
    EXPECT_EQ(Out("sucinEdt"), QStringLiteral("out of range"));
    EXPECT_EQ(Out("APriemerEdt"), QStringLiteral("1E300"));
    EXPECT_EQ(Out("rozptylEdt"), QStringLiteral("0"));

    // The note in the product field follows the language; a product in
    // range is a number in any language.
    {
        struct TranslatorGuard
        {
            // Frees the translator even when the ASSERT below returns early.
            ~TranslatorGuard() { TProgramTranslator::FreeInstance(); }
        } guard;
        ASSERT_TRUE(TProgramTranslator::Instance()->LoadFile(qEnvironmentVariable("TANDOREL_SOURCE_DIR")
                                                             + QStringLiteral("/data/lang/Slovensky.txt")));
        Window.TranslateTexts();
        EXPECT_EQ(Out("sucinEdt"), QStringLiteral("mimo rozsahu"));
        Grid()->SetStrings({"2=1", "3=1"});
        Calculate();
        TProgramTranslator::FreeInstance();
        // With the translator freed and the texts retranslated, the product 2·3 shows as the
        // number 6.
        Window.TranslateTexts();
        EXPECT_EQ(Out("sucinEdt"), QStringLiteral("6"));
    }
}

TEST_F(StatisticsWindow, ManyRowsRemovingRowsAndEnter)
{
    QStringList rows;
    for (int i = 1; i <= 300; ++i)
        rows << QString::number(i) + u'=';
    Grid()->SetStrings(rows);
    Calculate();
    EXPECT_EQ(Out("pocetEdt"), QStringLiteral("300"));
    // The median of 1..300 is (150 + 151)/2 = 150.5.
    EXPECT_EQ(Out("medianEdt"), QStringLiteral("150.5"));

    Grid()->SetStrings({"1=1", "2=1", "9=1"});
    // Selects row 2, so Remove drops 9=1.
    Grid()->SetCurrentCell(2, 0);
    Click("zmazatBtn");
    EXPECT_EQ(Grid()->Strings(), QStringList({"1=1", "2=1"}));
    Grid()->setFocus();
    Message.clear();
    AnswerNextMessageBox(QMessageBox::Ok, &Message);
    // Return in the focused grid calculates: 1 + 2 = 3, and no box opens.
    QTest::keyClick(Grid(), Qt::Key_Return);
    EXPECT_EQ(Out("sucetEdt"), QStringLiteral("3"));
    EXPECT_EQ(Message, QString());
}

} // namespace
