/*
 * Tests the variables window against a fake main form and the variable manager singleton. SetUp
 * clears the manager, installs FakeMainForm as the main form and hooks its input read to take a
 * snapshot of the manager's lines. That snapshot shows whether values typed in the grid reached
 * the manager before a calculation ran. Helpers type into a grid cell, leaving its editor open,
 * and read the grid's model back as name=value strings. TearDown unsets the main form and clears
 * the manager, since both are shared between tests.
 */
#include "shell/fVariables.h"

#include "core/uProgramSettings.h"
#include "core/uVariableManager.h"
#include "platform/Classes.h"
#include "shell/uGUIManager.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/QtPrint.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class VariablesWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TVariableManager::Instance()->Clear();
        TGUIManager::Instance()->SetMainForm(&Main);
        // What the variable manager holds at the moment a calculation reads
        // the main input.
        Main.OnGetInput = [this] {
            // Only the first read is kept, so later reads of the input in the same test do not
            // overwrite the snapshot.
            if (!Seen) {
                TStringList lines;
                TVariableManager::Instance()->CopyTo(lines);
                SeenLines = lines.Lines();
                Seen = true;
            }
        };
        Window.show();
        // Waits until the window is exposed, so the mouse and key events sent by the tests reach
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    void TearDown() override
    {
        TGUIManager::Instance()->SetMainForm(nullptr);
        TVariableManager::Instance()->Clear();
    }

    TValueListEditor *Grid() { return Window.variablesVle(); }
    // Opens the cell's editor and types Text into it, leaving it open.
    QLineEdit *Type(int row, int column, const QString &Text)
    {
        Grid()->SetCurrentCell(row, column);
        Grid()->edit(Grid()->model()->index(row, column));
        // The open editor usually has focus; otherwise the first QLineEdit under the grid is used.
        // selectAll makes the typed text replace what the cell held, and null comes back when no
        // editor opened.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor)
            editor = Grid()->findChild<QLineEdit *>();
        if (editor) {
            editor->selectAll();
            QTest::keyClicks(editor, Text);
        }
        return editor;
    }
    // Gives one "name=value" line per model row, name from column 0 and value from column 1; an
    // empty row gives "=".
    QStringList GridLines()
    {
        QStringList lines;
        const QAbstractItemModel *shown = Grid()->model();
        for (int r = 0; r < shown->rowCount(); ++r)
            lines << shown->index(r, 0).data().toString() + "=" + shown->index(r, 1).data().toString();
        return lines;
    }

    FakeMainForm Main;
    TVariablesFrm Window;
    bool Seen = false;
    QStringList SeenLines;
};

} // namespace

TEST_F(VariablesWindow, CalculateTakesTheValuesTypedInTheGrid)
{
    Main.Input = "x*2";
    ASSERT_NE(Type(0, 0, "x"), nullptr);
    // The value editor is still open, so the calculation must pick up the uncommitted text first;
    // the snapshot shows x=5 already in the manager.
    Type(0, 1, "5"); // still in the editor when the button is pressed
    QTest::mouseClick(Window.findChild<QPushButton *>("Button3"), Qt::LeftButton);
    ASSERT_TRUE(Seen);
    EXPECT_EQ(SeenLines, QStringList({"x=5"}));
    EXPECT_EQ(TVariableManager::Instance()->GetValue("x"), "5");
}

TEST_F(VariablesWindow, EnterInTheGridStoresTheTypedValueBeforeCalculating)
{
    TVariableManager::Instance()->SetValue("r", "");
    Window.FillFromManager();
    Main.Input = "r+1";
    QLineEdit *editor = Type(0, 1, "2.5");
    ASSERT_NE(editor, nullptr);
    // Return in the open editor both commits 2.5 for r and starts the calculation, with the
    // manager already holding it when the input is read.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(Seen);
    EXPECT_EQ(SeenLines, QStringList({"r=2.5"}));
}

TEST_F(VariablesWindow, RemoveAllEmptiesGridAndManager)
{
    TVariableManager::Instance()->SetValue("a", "1");
    TVariableManager::Instance()->SetValue("b", "2");
    Window.FillFromManager();
    EXPECT_EQ(GridLines(), QStringList({"a=1", "b=2"}));
    QTest::mouseClick(Window.findChild<QToolButton *>("clearAllBtn"), Qt::LeftButton);
    EXPECT_EQ(TVariableManager::Instance()->Count(), 0);
    // The grid keeps a single blank row after clearing, while the manager ends up with no entries
    // at all.
    EXPECT_EQ(GridLines(), QStringList({"="})); // one empty row to type into
}

TEST_F(VariablesWindow, RefreshAddsTheInputsVariablesAndKeepsKnownValues)
{
    TVariableManager::Instance()->SetValue("b", "7");
    Window.FillFromManager();
    Main.Input = "a*b+c";
    // For the input "a*b+c", the known b keeps 7 and its place first; a and c are added after it,
    // with empty values, in the order they appear.
    QTest::mouseClick(Window.findChild<QToolButton *>("refreshBtn"), Qt::LeftButton);
    EXPECT_EQ(GridLines(), QStringList({"b=7", "a=", "c="}));
    EXPECT_EQ(TVariableManager::Instance()->GetValue("b"), "7");
    EXPECT_TRUE(TVariableManager::Instance()->Exists("c"));
}

TEST_F(VariablesWindow, StoringReplacesTheManagersLinesByTheGridsRows)
{
    TVariableManager::Instance()->SetValue("old", "1");
    Window.FillFromManager();
    Type(0, 0, "y");
    Type(0, 1, "3");
    // StoreToManager drops the blank inserted row and replaces every earlier line, so "old" is
    // gone and only y=3 remains.
    QTest::keyClick(Grid(), Qt::Key_Insert); // a new row above, left empty
    Window.StoreToManager();
    TStringList lines;
    TVariableManager::Instance()->CopyTo(lines);
    EXPECT_EQ(lines.Lines(), QStringList({"y=3"}));
}

TEST_F(VariablesWindow, BlanksAroundATypedNameDoNotHideTheVariable)
{
    Main.Input = "x*2";
    // The blanks around the typed name are trimmed, so the variable is stored as "x" and the input
    // x*2 still finds it.
    Type(0, 0, " x ");
    Type(0, 1, "5");
    Window.StoreToManager();
    TStringList lines;
    TVariableManager::Instance()->CopyTo(lines);
    EXPECT_EQ(lines.Lines(), QStringList({"x=5"}));
    EXPECT_EQ(TVariableManager::Instance()->GetValue("x"), "5");
}
