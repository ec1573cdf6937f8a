/*
 * Tests the prefix-values tool window: its sixteen SI prefix rows, what "use" inserts into the
 * main input for the text before the caret, that nothing is inserted without a selected row or
 * outside the decimal system, and that the grid keeps every name visible at any width, font and
 * language. The fixture supplies the window and a fake main form that records the input text, the
 * caret and each inserted string. One test drives a real main window instead, to check that the
 * inserted powers land at the caret and calculate.
 */
#include "tools/fPrefixValues.h"

#include "core/uProgramState.h"
#include "shell/uGUIManager.h"
#include "shell/uProgramTranslator.h"
#include "shell/uValueListEditor.h"
#include "tests/support/MainWindowDriver.h"
#include "tests/support/QtPrint.h"
#include "tests/support/ToolWindowFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PrefixValuesWindow : public ToolWindowTest<TprefixValuesFrm>
{
protected:
    TValueListEditor *Grid() { return Window.prefixValuesVle(); }
    // The single click selects the row first, so the double-click acts on that row.
    void DoubleClick(int Row)
    {
        const QPoint at = Grid()->visualRect(Grid()->model()->index(Row, 0)).center();
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(PrefixValuesWindow, ListsTheSixteenPrefixesSpelledRight)
{
    // clang-format off
    const QStringList expected = {
        "Yotta (Y)=e24", "Zetta (Z)=e21", "Exa (E)=e18",   "Peta (P)=e15",  "Tera (T)=e12",  "Giga (G)=e9",
        "Mega (M)=e6",   "Kilo (k)=e3",   "Milli (m)=e-3", "Micro (µ)=e-6", "Nano (n)=e-9",  "Pico (p)=e-12",
        "Femto (f)=e-15", "Atto (a)=e-18", "Zepto (z)=e-21", "Yocto (y)=e-24"};
    EXPECT_EQ(Grid()->Strings(), expected);
    EXPECT_EQ(Grid()->Title(0), QStringLiteral("Prefix"));
    EXPECT_EQ(Grid()->Title(1), QStringLiteral("Value"));
}
// clang-format on

TEST_F(PrefixValuesWindow, UseInsertsThePowerWithALeadingOneWhereNoNumberStands)
{
    const int kilo = Grid()->FindRow(QStringLiteral("Kilo (k)"));
    // clang-format off
    const struct { const char *input; int caret; const char *inserted; } cases[] = {
        {"", -1, "1e3"},   {"25", -1, "e3"},   {"2.", -1, "e3"}, {"x", -1, "1e3"},
        {"(", -1, "1e3"},  {"3*", -1, "1e3"},  {".", -1, "1e3"}, {"12+4", 2, "e3"},
        {"12+4", 3, "1e3"},
        // A number with its power of ten already takes the prefix as a factor.
        {"1e6", -1, "*1e3"}, {"2.5E-4", -1, "*1e3"}, {"3e+2", -1, "*1e3"},
        {"x-2", -1, "e3"},
    };
    // clang-format on
    for (const auto &c : cases) {
        Main.Inserted.clear();
        Main.Input = QString::fromLatin1(c.input);
        Main.Caret = c.caret;
        DoubleClick(kilo);
        EXPECT_EQ(Main.Inserted, QStringList({QString::fromLatin1(c.inserted)})) << c.input << " " << c.caret;
    }
    // The button and Enter do the same.
    Main.Inserted.clear();
    Main.Input = QStringLiteral("7");
    Main.Caret = -1;
    Grid()->selectRow(Grid()->FindRow(QStringLiteral("Nano (n)")));
    QTest::mouseClick(Window.useBtn(), Qt::LeftButton);
    Grid()->setFocus();
    QTest::keyClick(Grid(), Qt::Key_Return);
    // Button and Enter each insert once for the same input, giving two identical entries.
    EXPECT_EQ(Main.Inserted, QStringList({"e-9", "e-9"}));
}

TEST_F(PrefixValuesWindow, NothingWithoutASelectedRowOrOutsideTheDecimalSystem)
{
    Grid()->clearSelection();
    QTest::mouseClick(Window.useBtn(), Qt::LeftButton);
    EXPECT_TRUE(Main.Inserted.isEmpty());

    KProgramState::Current()->NumeralSystem = NumeralSystem::Hexadecimal; // hexadecimal
    Window.hide();
    // The window reads the numeral system on show, which disables the button.
    Window.show(); // the state is read again when the window shows
    EXPECT_FALSE(Window.useBtn()->isEnabled());
    DoubleClick(Grid()->FindRow(QStringLiteral("Kilo (k)")));
    EXPECT_TRUE(Main.Inserted.isEmpty());
    // Switched back while the window stays open: using it reads the state.
    KProgramState::Current()->NumeralSystem = NumeralSystem::Decimal;
    DoubleClick(Grid()->FindRow(QStringLiteral("Kilo (k)")));
    // Use reads the state itself, so it inserts and enables the button again without the window
    // being shown anew.
    EXPECT_EQ(Main.Inserted, QStringList({"1e3"}));
    EXPECT_TRUE(Window.useBtn()->isEnabled());
}

} // namespace

namespace {

TEST(PrefixValuesInTheMainWindow, PowersGoToTheCaretAndCalculate)
{
    TMainWindowDriver main;
    TprefixValuesFrm window;
    window.TranslateTexts();
    window.show();
    TValueListEditor *grid = window.prefixValuesVle();
    const int kilo = grid->FindRow(QStringLiteral("Kilo (k)"));
    grid->selectRow(kilo);
    main.Type(QStringLiteral("25"));
    QTest::mouseClick(window.useBtn(), Qt::LeftButton);
    main.Type(QStringLiteral("+"));
    QTest::mouseClick(window.useBtn(), Qt::LeftButton);
    // The first use follows the number 25 and adds only "e3"; the second follows the plus and adds
    // "1e3", and 25000 + 1000 gives 26000.
    EXPECT_EQ(main.Text(), QStringLiteral("25e3+1e3"));
    main.Enter();
    EXPECT_EQ(main.Display().trimmed(), QStringLiteral("26 000")); // in digit groups
    // The caret inside the text: the power goes there.
    main.Input->clear();
    main.Type(QStringLiteral("2*3"));
    QTextCursor c = main.Input->textCursor();
    // Position 1 puts the caret right after the 2, so the power joins that number.
    c.setPosition(1);
    main.Input->setTextCursor(c);
    QTest::mouseClick(window.useBtn(), Qt::LeftButton);
    EXPECT_EQ(main.Text(), QStringLiteral("2e3*3"));

    // Micro after a number written with its power of ten still calculates.
    main.Input->clear();
    main.Type(QStringLiteral("1e6"));
    grid->selectRow(grid->FindRow(QStringLiteral("Micro (µ)")));
    QTest::mouseClick(window.useBtn(), Qt::LeftButton);
    // A number that already has its power of ten gets the prefix as a factor, and 1e6 times 1e-6
    // gives 1.
    EXPECT_EQ(main.Text(), QStringLiteral("1e6*1e-6"));
    main.Enter();
    EXPECT_EQ(main.Display().trimmed(), QStringLiteral("1"));
}

} // namespace

TEST_F(PrefixValuesWindow, TheNamesAlwaysStartAtTheLeft)
{
    QScrollBar *sideways = Grid()->horizontalScrollBar();
    for (const int width : {400, 230, Window.minimumWidth()}) {
        Window.resize(width, 400);
        QCoreApplication::processEvents();
        // A click on a value, and the keys that move through the rows.
        const int row = width % 16;
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                          Grid()->visualRect(Grid()->model()->index(row, 1)).center());
        QTest::keyClick(Grid(), Qt::Key_Right);
        QTest::keyClick(Grid(), Qt::Key_End);
        QTest::keyClick(Grid(), Qt::Key_Down);
        EXPECT_EQ(sideways->value(), 0) << width;
        EXPECT_EQ(Grid()->visualRect(Grid()->model()->index(0, 0)).left(), 0) << width;
        // Both columns lie inside the grid.
        EXPECT_LE(Grid()->columnViewportPosition(1) + Grid()->columnWidth(1), Grid()->viewport()->width()) << width;
    }
}

namespace {

// At its smallest, at the layout's font and at 16 points, in both languages,
// every name, value and title shows whole.
TEST(PrefixValuesLayout, AtItsSmallestEveryNameShowsWhole)
{
    const QFont old = QApplication::font();
    // Zero keeps the application's font as it is; 16 sets that point size.
    for (const int points : {0, 16}) {
        QFont font = old;
        if (points)
            font.setPointSize(points);
        QApplication::setFont(font);
        for (const char *language : {"English.txt", "Slovensky.txt"}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(points));
            ASSERT_TRUE(TProgramTranslator::Instance()->LoadFile(
                qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data/lang/") + QLatin1String(language)));
            TprefixValuesFrm window;
            window.TranslateTexts();
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            window.resize(window.minimumSize());
            QCoreApplication::processEvents();
            TValueListEditor *grid = window.prefixValuesVle();
            for (int column = 0; column < 2; ++column) {
                // The cast reaches the public declaration of sizeHintForColumn; virtual dispatch
                // still calls the table's own version.
                EXPECT_GE(grid->columnWidth(column), static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(column))
                    << column;
                EXPECT_GE(grid->columnWidth(column), grid->horizontalHeader()->sectionSizeHint(column)) << column;
            }
            EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width());
        }
    }
    // Both the translator and the application font are global, so they are reset for the tests
    // that follow.
    TProgramTranslator::FreeInstance();
    QApplication::setFont(old);
}

} // namespace
