/*
 * Tests TValueListEditor, a two-column grid of names and values. Lines go in through SetStrings
 * and come back out through Strings. Key, Value and FindRow read single rows, and the model shows
 * the same text. Edits made through the model, through SetValue or through the keyboard emit
 * ListChanged. The flags KeepOneRow, KeysEditable, ValuesEditable, CanAddRows, CanDeleteRows and
 * MapCalculatorKeys change what the grid allows.
 */
#include "shell/uValueListEditor.h"

#include "platform/SysUtils.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ValueListEditor, LinesGoInAndComeOutAsNameValuePairs)
{
    TValueListEditor grid;
    // A new grid holds one empty row to type into, which stays until KeepOneRow is turned off
    // further down.
    EXPECT_EQ(grid.RowCount(), 1); // one empty row for typing
    // A line with no "=" comes back as "z=". "a=b=c" splits at its first "=", so its name is "a"
    // and its value is "b=c".
    grid.SetStrings({QStringLiteral("x=2"), QStringLiteral("y="), QStringLiteral("z"), QStringLiteral("a=b=c")});
    EXPECT_EQ(grid.Strings(), (QStringList{QStringLiteral("x=2"), QStringLiteral("y="), QStringLiteral("z="),
                                           QStringLiteral("a=b=c")}));
    EXPECT_EQ(grid.FindRow(QStringLiteral("a")), 3);
    EXPECT_EQ(grid.Value(3), QStringLiteral("b=c"));
    grid.Clear();
    EXPECT_EQ(grid.RowCount(), 1);
    // AppendRow returns the index of the row it filled, so the first pair lands in the empty row
    // at 0 and the next one at 1.
    EXPECT_EQ(grid.AppendRow(QStringLiteral("n"), QStringLiteral("1")), 0); // takes the empty row
    EXPECT_EQ(grid.AppendRow(QStringLiteral("m"), QStringLiteral("2")), 1);
    // A typed name may hold "=" of its own.
    grid.model()->setData(grid.model()->index(1, 0), QStringLiteral("m=n"), Qt::EditRole);
    EXPECT_EQ(grid.Key(1), QStringLiteral("m=n"));
    EXPECT_EQ(grid.Value(1), QStringLiteral("2"));
    EXPECT_EQ(grid.FindRow(QStringLiteral("m=n")), 1);
    // Strings joins name and value with a single "=", so the name "m=n" and the value "2" give
    // "m=n=2".
    EXPECT_EQ(grid.Strings(), (QStringList{QStringLiteral("n=1"), QStringLiteral("m=n=2")}));
    grid.KeepOneRow = false;
    // With KeepOneRow off, an empty list leaves no row at all.
    grid.SetStrings({});
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST(ValueListEditor, FilledCellsAreEditableAsTheGridAllowsAndListenersHearOfThem)
{
    // Each case is {KeysEditable, ValuesEditable}, indexed by column, so c[column] tells whether
    // that column's cells must carry ItemIsEditable.
    const bool cases[][2] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto &c : cases) {
        TValueListEditor grid;
        grid.KeysEditable = c[0];
        grid.ValuesEditable = c[1];
        QSignalSpy changed(&grid, &TValueListEditor::ListChanged);
        grid.SetStrings({QStringLiteral("x=1"), QStringLiteral("y"), QStringLiteral("z=3")});
        // Only that some ListChanged came is checked, not how many.
        EXPECT_FALSE(changed.isEmpty());
        ASSERT_EQ(grid.RowCount(), 3);
        const QAbstractItemModel *shown = grid.model();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column) {
                const QModelIndex cell = shown->index(row, column);
                // Every cell of the 3×2 grid is checked, including the value cell of "y", whose
                // value is empty.
                EXPECT_EQ(shown->flags(cell),
                          Qt::ItemIsSelectable | Qt::ItemIsEnabled | (c[column] ? Qt::ItemIsEditable : Qt::NoItemFlags))
                    << row << " " << column;
                EXPECT_EQ(cell.data().toString(), column == 0 ? grid.Key(row) : grid.Value(row));
            }
        changed.clear();
        // Changing a single cell through SetValue emits exactly one ListChanged, and the model
        // shows the new text at once.
        grid.SetValue(1, QStringLiteral("2"));
        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(shown->index(1, 1).data().toString(), QStringLiteral("2"));
    }
}

TEST(ValueListEditor, KeyboardAddsAndDeletesRowsWhereAllowed)
{
    TValueListEditor grid;
    grid.SetStrings({QStringLiteral("x=1")});
    grid.show();
    QSignalSpy changed(&grid, &TValueListEditor::ListChanged);
    grid.SetCurrentCell(0, 1);
    // Down from the last filled row appends an empty row, which takes RowCount from 1 to 2 and
    // emits one ListChanged.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(changed.size(), 1);
    QTest::keyClick(&grid, Qt::Key_Down); // the new last row is empty
    EXPECT_EQ(grid.RowCount(), 2);
    // Insert adds a row even below the empty last row, giving 3.
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(grid.RowCount(), 3);
    grid.SetCurrentCell(0, 0);
    // Ctrl+Delete removes the current row, here the "x" row, after which FindRow gives -1 for the
    // missing name.
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.FindRow(QStringLiteral("x")), -1);
    // Three changes: the Down that appended, the Insert and the delete. The refused Down added
    // none.
    EXPECT_EQ(changed.size(), 3);

    // With both flags off, the same Down, Insert and Ctrl+Delete leave the single filled row
    // alone.
    grid.CanAddRows = false;
    grid.CanDeleteRows = false;
    grid.SetStrings({QStringLiteral("x=1")});
    grid.SetCurrentCell(0, 0);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Insert);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid.RowCount(), 1);
}

TEST(ValueListEditor, EnterInACellTakesTheTypedTextFirstAndKeysMayBeMapped)
{
    // The process-wide separator is set to ".", so the typed comma has to be mapped onto it.
    DecimalSeparator = u'.';
    TValueListEditor grid;
    // With MapCalculatorKeys on, the typed "ľ" and "," become "2" and ".", so the cell holds
    // "2.5".
    grid.MapCalculatorKeys = true;
    grid.SetStrings({QStringLiteral("x=")});
    QStringList seen;
    // OnEnter reads Value(0) when it runs. Seeing "2.5" proves that the editor's text was
    // committed to the row before OnEnter was called.
    grid.OnEnter = [&] { seen << grid.Value(0); };
    grid.show();
    grid.SetCurrentCell(0, 1); // opens the cell editor
    auto *editor = grid.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // "ľ" is the 2 of a Slovak keyboard, the comma the decimal separator.
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("ľ"), Qt::NoModifier);
    QTest::keyClicks(editor, QStringLiteral(",5"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(seen, QStringList{QStringLiteral("2.5")});

    // Turning KeysEditable off applies to the rows that SetStrings makes afterwards. The name
    // column becomes read-only while the value column stays editable.
    grid.KeysEditable = false;
    grid.SetStrings({QStringLiteral("k=v")});
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
}

// A self-test file of millions of short tests: what goes in comes out, and a
// cell far down is edited where the user sees it.
TEST(ValueListEditor, ALargeListRoundTripsAndItsCellsAreEdited)
{
    QStringList lines;
    // Three kinds of line in turn. For k % 3 == 0, k=3 gives "3+1=4", name "3+1", value "4". For k
    // % 3 == 1, k=4 gives "4=a=b", with an "=" in its value. For k % 3 == 2, k=5 gives "5", with
    // none.
    for (int k = 0; k < 500000; ++k)
        lines << (k % 3 == 0   ? QStringLiteral("%1+1=%2").arg(k).arg(k + 1)
                  : k % 3 == 1 ? QStringLiteral("%1=a=b").arg(k)
                               : QString::number(k));
    TValueListEditor grid;
    grid.SetStrings(lines);
    // The expected output is the input with "=" added to each line that lacks one, so "5" becomes
    // "5=".
    QStringList expected = lines;
    for (QString &line : expected)
        if (!line.contains(u'='))
            line += u'=';
    EXPECT_EQ(grid.Strings(), expected);
    // 499999 % 3 == 1, so its line is "499999=a=b", name "499999", value "a=b".
    EXPECT_EQ(grid.FindRow(QStringLiteral("499999")), 499999);
    EXPECT_EQ(grid.Value(499999), QStringLiteral("a=b"));

    // In a small window, row 333333 lies far below the first screenful, so reaching it needs a
    // scroll.
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const int row = 333333;
    grid.SetCurrentCell(row, 1); // scrolls there and opens the cell editor
    // The editor is taken from the focus, so it must be the one that SetCurrentCell opened and
    // focused.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The edited cell overlaps the viewport, which shows that the view scrolled to it.
    EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(grid.model()->index(row, 1))));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    // 333333 % 3 == 0, so its line was "333333+1=333334". Replacing the value with "7" gives
    // "333333+1=7".
    expected[row] = QStringLiteral("333333+1=7");
    EXPECT_EQ(grid.Strings(), expected);
}

// Rows grow with a larger font, so that no text is cut off, and never
// shrink below the style's usual height.
TEST(ValueListEditor, RowsAreAsHighAsTheFontNeeds)
{
    TValueListEditor grid;
    grid.SetStrings({QStringLiteral("a=1"), QStringLiteral("b=2")});
    // The height of row 1 at the default font is the baseline, and the large font is three times
    // that in pixels.
    const int usual = grid.rowHeight(1);
    QFont large = grid.font();
    large.setPixelSize(3 * usual);
    grid.setFont(large);
    // Both the existing rows and the default height for new rows must exceed the large font's
    // height.
    EXPECT_GT(grid.rowHeight(1), QFontMetrics(large).height());
    EXPECT_GT(grid.verticalHeader()->defaultSectionSize(), QFontMetrics(large).height());
    QFont small = large;
    // A 4-pixel font would fit in a shorter row, yet the height returns exactly to the baseline.
    small.setPixelSize(4);
    grid.setFont(small);
    EXPECT_EQ(grid.rowHeight(1), usual);
}

// A screen reader reads the grid as a table: its size, its column titles
// and the text of each cell.
TEST(ValueListEditor, AScreenReaderReadsTheCells)
{
    TValueListEditor grid;
    // The titles set here are what the reader reports as column descriptions.
    grid.SetTitles(QStringLiteral("x"), QStringLiteral("y"));
    grid.SetStrings({QStringLiteral("a=1"), QStringLiteral("b=2,5")});
    grid.show();
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_TRUE(table && table->tableInterface());
    QAccessibleTableInterface *cells = table->tableInterface();
    // Only the two filled rows are counted, since SetStrings leaves no extra empty row.
    EXPECT_EQ(cells->rowCount(), 2);
    EXPECT_EQ(cells->columnCount(), 2);
    EXPECT_EQ(cells->columnDescription(1), QStringLiteral("y"));
    ASSERT_TRUE(cells->cellAt(1, 1));
    // The text is read as stored, so "2,5" keeps its comma.
    EXPECT_EQ(cells->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("2,5"));
    EXPECT_EQ(cells->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("b"));
}

} // namespace
