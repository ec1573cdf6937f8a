// The expression browser as a user drives it: the tree of the library
// folder, details, Use, drag and drop, copy, cut, paste, delete, the save
// questions when the window closes and when the program ends.
#include "tools/fPrehliadacVyrazov.h"

#include "core/uProgramSettings.h"
#include "core/uVariableManager.h"
#include "platform/Classes.h"
#include "shell/uDisk.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"
#include "shell/uProgramTranslator.h"
#include "shell/uValueListEditor.h"
#include "tests/support/EngineState.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/MainWindowDriver.h"
#include "tests/support/ModalHelper.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempProgramDir.h"
#include "tools/dPrehliadacVyrazov.h"
#include "tools/model/uPrehliadacVyrazov.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Physics library: it carries version, author and a description whose "|" the details panel shows
// as a line break. Kinematics has its expression before its nested category, so tree order and
// file order differ. Loose is a top-level expression whose notation has a decimal point, and Empty
// is a category with no children that serves as a drop target.
const QByteArray Physics = R"(<?xml version="1.0" encoding="UTF-8"?>
<library name="Physics" version="2.0" author="Ann" author-web="http://a.example" author-email="ann@a.example">
  <desc>Mechanics|and more</desc>
  <category name="Kinematics">
    <expr name="Velocity" notation="v = s/t"><desc>uniform</desc><var name="s" description="distance"/><var name="t" description="time"/></expr>
    <category name="Deeper"><expr name="Deep" notation="1"/></category>
  </category>
  <expr name="Loose" notation="2.5*x"/>
  <category name="Empty"/>
</library>
)";

// Geometry library: one category holding one expression with one variable. It is the other side of
// the moves between libraries and the library that gets deleted.
const QByteArray Geometry = R"(<?xml version="1.0" encoding="UTF-8"?>
<library name="Geometry">
  <category name="Areas"><expr name="Square" notation="S = a^2"><var name="a" description="side"/></expr></category>
</library>
)";

// Fixture with a fresh engine state, a fake main form and a temporary program folder holding an
// empty lib folder. Each test writes its files first and then calls Open, because the window reads
// the folder only while its texts load.
class BrowserBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Engine state is reset in SetUp and again in TearDown, so singleton settings such as the
        // decimal separator changed by one test never reach the next.
        ResetEngineState();
        // Use hands its text to the registered main form, so registering the fake form lets tests
        // read what was sent from Main.Input.
        TGUIManager::Instance()->SetMainForm(&Main);
        SetProgramDir(Dir.path());
        // Libraries are looked for in "lib" under the program folder; it is made empty here so
        // that a test writing nothing sees an existing but empty folder.
        QDir(Dir.path()).mkdir(QStringLiteral("lib"));
    }
    void TearDown() override
    {
        // Window stays nullptr in tests that never open it, and deleting nullptr does nothing, so
        // every test can tear down the same way.
        delete Window;
        TGUIManager::Instance()->SetMainForm(nullptr);
        // The translator is freed so a language loaded by one test, as in
        // TextsFollowTheLanguageWithoutDroppingChanges, is not in force for the tests after it.
        TProgramTranslator::FreeInstance();
        SetProgramDir(QString());
        ResetEngineState();
    }
    // Creates the window as the registry does (its texts load the libraries).
    void Open()
    {
        Window = new TPrehliadacVyrazovFrm();
        Window->TranslateTexts();
        Window->show();
        // A fatal assertion in a helper returns only from the helper, so the calling test goes on
        // with a window that may not be shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
        // Waiting here means every test built on Open starts with the whole tree and no load
        // running.
        WaitForLoad();
    }
    // The files are read in the background; the tree is whole once the
    // load has ended.
    void WaitForLoad()
    {
        // Events are pumped in slices of up to 10 ms until the load reports it has ended; there is
        // no time limit, so a load that never ends makes the test hang.
        while (Window->Loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Both helpers prefix "lib/", so they reach only the library folder; files written without the
    // prefix stay outside it and are not loaded by the window.
    QString File(const char *name) const { return Dir.file(QStringLiteral("lib/") + QString::fromUtf8(name)); }
    QByteArray Read(const char *name) const { return Dir.read(QStringLiteral("lib/") + QString::fromUtf8(name)); }

    // The item at a path of captions, "Physics/Kinematics/Velocity".
    TXMLNodeItem *Item(const QString &Path) const
    {
        // Captions are matched part by part: "Physics/Kinematics/Velocity" gives three parts, the
        // first searched among top-level items and each next one among the children of the item
        // just found. The first match wins, so of two siblings with the same caption only the
        // first can be reached this way.
        const QStringList parts = Path.split(u'/');
        QTreeWidgetItem *found = nullptr;
        for (int i = 0; i < Tree()->topLevelItemCount() && !found; ++i)
            if (Tree()->topLevelItem(i)->text(0) == parts.first())
                found = Tree()->topLevelItem(i);
        // When a part is not found, found stays nullptr and the loop ends, so a path with any
        // unknown part yields nullptr.
        for (qsizetype p = 1; p < parts.size() && found; ++p) {
            QTreeWidgetItem *parent = found;
            found = nullptr;
            for (int i = 0; i < parent->childCount() && !found; ++i)
                if (parent->child(i)->text(0) == parts.at(p))
                    found = parent->child(i);
        }
        // The cast also yields nullptr for an item that is not a node item, and tests compare the
        // result with nullptr to check that a node is gone.
        return dynamic_cast<TXMLNodeItem *>(found);
    }
    // Captions of the direct children in tree order; comparing them with FileChildren shows where
    // the tree's order differs from the file's.
    QStringList Captions(QTreeWidgetItem *Parent) const
    {
        QStringList names;
        for (int i = 0; i < Parent->childCount(); ++i)
            names << Parent->child(i)->text(0);
        return names;
    }
    // Names of the elements with a name directly inside Node, in file order.
    static QStringList FileChildren(const QDomElement &Node)
    {
        QStringList names;
        // Only elements with a name attribute are listed, which skips desc. On an expression the
        // var elements would be listed as well, so it is used on libraries and categories.
        for (QDomElement e = Node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e.hasAttribute(QStringLiteral("name")))
                names << e.attribute(QStringLiteral("name"));
        return names;
    }
    TLibraryTreeView *Tree() const { return Window->Tree(); }
    // An unknown path makes Item return nullptr, and setting that as current clears the selection
    // instead of failing.
    void Select(const char *Path) { Tree()->setCurrentItem(Item(QString::fromUtf8(Path))); }
    // Keys go to the tree widget itself, so the window's shortcuts are reached as they are from
    // the keyboard.
    void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(Tree(), Qt::Key(K), M); }
    template <class T>
    T *Control(const char *Name) const
    {
        // Looked up by object name; a wrong name gives nullptr, which the test then dereferences.
        return Window->findChild<T *>(QString::fromUtf8(Name));
    }

    TempProgramDir Dir;
    FakeMainForm Main;
    // Raw pointer owned by the fixture: created in Open or StartOpening and deleted in TearDown
    // before Main and Dir are destroyed.
    TPrehliadacVyrazovFrm *Window = nullptr;
};

class Browser : public BrowserBase
{
protected:
    void SetUp() override
    {
        BrowserBase::SetUp();
        // The a_ and b_ prefixes put Physics before Geometry, since the tree lists libraries in
        // the order of their files.
        Dir.write(QStringLiteral("lib/a_physics.xml"), Physics);
        Dir.write(QStringLiteral("lib/b_geometry.xml"), Geometry);
        Open();
    }
};

} // namespace

TEST_F(Browser, ShowsTheLibrariesInFileOrderWithCategoriesFirst)
{
    ASSERT_EQ(Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0), "Physics");
    EXPECT_EQ(Tree()->topLevelItem(1)->text(0), "Geometry");
    // In the file Physics holds Kinematics, Loose, Empty, and the tree shows Kinematics, Empty,
    // Loose: categories first, each group in file order. Kinematics likewise turns Velocity,
    // Deeper into Deeper, Velocity.
    EXPECT_EQ(Captions(Item("Physics")), QStringList({"Kinematics", "Empty", "Loose"}));
    EXPECT_EQ(Captions(Item("Physics/Kinematics")), QStringList({"Deeper", "Velocity"}));
    EXPECT_FALSE(Item("Physics")->icon(0).isNull());
    EXPECT_EQ(Window->windowTitle(), "Expression browser");
    // With nothing selected, Use has nothing to send.
    EXPECT_FALSE(Control<QPushButton>("pouzitBtn")->isEnabled());
}

TEST_F(Browser, SelectionShowsDetailsAndEnablesTheActions)
{
    TPrehliadacVyrazovDta *menu = GetPrehliadacVyrazovDta();
    struct Case
    {
        const char *Path;
        bool NewItems, Rename, Delete, Modify;
    };
    // A library allows every action in the table, a category all but Modify, and an expression
    // only Delete and Modify. Save stays disabled because nothing has changed yet, and Reload and
    // New library are enabled whatever is selected.
    for (const Case &c : {Case{"Physics", true, true, true, true}, Case{"Physics/Kinematics", true, true, true, false},
                          Case{"Physics/Kinematics/Velocity", false, false, true, true}}) {
        Select(c.Path);
        EXPECT_EQ(menu->novaKategoriaMni->isEnabled(), c.NewItems) << c.Path;
        EXPECT_EQ(menu->novyVyrazMni->isEnabled(), c.NewItems) << c.Path;
        EXPECT_EQ(menu->premenovatMni->isEnabled(), c.Rename) << c.Path;
        EXPECT_EQ(menu->odstranitMni->isEnabled(), c.Delete) << c.Path;
        EXPECT_EQ(menu->upravitMni->isEnabled(), c.Modify) << c.Path;
        EXPECT_FALSE(menu->saveMni->isEnabled());
        EXPECT_TRUE(menu->reloadMni->isEnabled() && menu->novaKniznicaMni->isEnabled());
    }
    // The expression's details stay shown for the category that follows.
    EXPECT_EQ(Control<QLineEdit>("vyrazEdt")->text(), "v = s/t");
    EXPECT_EQ(Control<QPlainTextEdit>("PopisMmo")->toPlainText(), "uniform");
    // Variables are listed as name=description pairs in the order of the var elements.
    EXPECT_EQ(Control<TValueListEditor>("premenneVle")->Strings(), QStringList({"s=distance", "t=time"}));
    EXPECT_TRUE(Control<QWidget>("vyrazPnl")->isVisible());
    EXPECT_TRUE(Control<QPushButton>("pouzitBtn")->isEnabled());

    Select("Physics");
    EXPECT_TRUE(Control<QWidget>("kniznicaPnl")->isVisible());
    EXPECT_FALSE(Control<QWidget>("vyrazPnl")->isVisible());
    EXPECT_EQ(Control<QLineEdit>("suborEdt")->text(), File("a_physics.xml"));
    EXPECT_EQ(Control<QLabel>("verziaLbl")->text(), "2.0");
    EXPECT_EQ(Control<QLabel>("emailLbl")->text(), "ann@a.example");
    // The library's "Mechanics|and more" is shown with the "|" turned into a line break.
    EXPECT_EQ(Control<QPlainTextEdit>("popisKnizniceMmo")->toPlainText(), "Mechanics\nand more");
    EXPECT_FALSE(Control<QPushButton>("pouzitBtn")->isEnabled());

    // Clearing the current item disables the actions that need a node.
    Tree()->setCurrentItem(nullptr);
    EXPECT_FALSE(menu->odstranitMni->isEnabled());
    EXPECT_FALSE(menu->novaKategoriaMni->isEnabled());
}

TEST_F(Browser, UseSendsTheExpressionAndItsVariables)
{
    Select("Physics/Kinematics/Velocity");
    QTest::mouseClick(Control<QPushButton>("pouzitBtn"), Qt::LeftButton);
    // "v = s/t" arrives as " s/t": the text after the "=", its leading space kept. Each variable
    // of the expression is also made to exist in the variable manager.
    EXPECT_EQ(Main.Input, " s/t");
    EXPECT_TRUE(TVariableManager::Instance()->Exists(QStringLiteral("s")));
    EXPECT_TRUE(TVariableManager::Instance()->Exists(QStringLiteral("t")));

    // Numbers of a library file follow the user's decimal separator.
    KProgramSettings::Instance()->SetDecimalSeparator(2);
    Select("Physics/Loose");
    // Called directly; it sends the same text the button does.
    Window->UseSelected();
    EXPECT_EQ(Main.Input, "2,5*x");
}

// Enter on an expression uses it, as a double click does; on a library or
// a category it sends nothing.
TEST_F(Browser, EnterOnAnExpressionUsesIt)
{
    // The tree needs focus for the key clicks below to reach its Return handling.
    Tree()->setFocus();
    for (const char *path : {"Physics", "Physics/Kinematics"}) {
        Select(path);
        Key(Qt::Key_Return);
        // Main.Input has not been set by anything before, so an empty string shows that the
        // library and the category sent nothing.
        EXPECT_EQ(Main.Input, QString()) << path;
    }
    Select("Physics/Kinematics/Velocity");
    Key(Qt::Key_Return);
    EXPECT_EQ(Main.Input, " s/t");
    Select("Physics/Loose");
    Key(Qt::Key_Enter);
    // Keypad Enter acts as Return. No separator setting is made in this test, so the point stays.
    EXPECT_EQ(Main.Input, "2.5*x");
}

// The tree's menu holds what is done only there (new library, category and
// expression, rename, save, reload): Shift+F10 opens it as the Menu key does,
// at the current item.
TEST_F(Browser, ShiftF10AndTheMenuKeyOpenTheTreesMenu)
{
    Window->activateWindow();
    // A popup menu opens only for an active window, so the test waits for activation before
    // sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    Select("Physics/Kinematics");
    Tree()->setFocus();
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, Qt::NoModifier}}) {
        Key(key, modifiers);
        QWidget *menu = QApplication::activePopupWidget();
        // The popup that opens is the data module's tree menu, not a menu made by the tree on its
        // own.
        ASSERT_EQ(menu, static_cast<QWidget *>(GetPrehliadacVyrazovDta()->stromVyrazovPmn)) << key;
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(GetPrehliadacVyrazovDta()->novyVyrazMni->isEnabled());
        const QRect item = Tree()->visualItemRect(Item("Physics/Kinematics"));
        // The menu's top must lie within two item heights of the item's centre in screen
        // coordinates, which places it at the current item rather than at the mouse.
        EXPECT_LE(qAbs(menu->pos().y() - Tree()->viewport()->mapToGlobal(item.center()).y()), item.height() * 2) << key;
        // Closed before the next key, so the popup check for the Menu key starts with no popup
        // open.
        menu->close();
    }
    Key(Qt::Key_F10);
    // F10 without Shift opens nothing.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(Browser, DropOntoACategoryPutsTheNodeFirstInFileAndTree)
{
    // Arguments are the dragged item, the target item and Shift. Dropped onto a category, Loose
    // becomes its first file child (Loose, Velocity, Deeper), while the tree keeps the category
    // first (Deeper, Loose, Velocity). The selection follows the moved node.
    Window->DropOnItem(Item("Physics/Loose"), Item("Physics/Kinematics"), false);
    EXPECT_EQ(Captions(Item("Physics/Kinematics")), QStringList({"Deeper", "Loose", "Velocity"}));
    EXPECT_EQ(FileChildren(Item("Physics/Kinematics")->Ref.Node), QStringList({"Loose", "Velocity", "Deeper"}));
    EXPECT_EQ(Window->SelectedNode, Item("Physics/Kinematics/Loose")->Ref.Node);

    // An empty category takes it as its only child.
    Window->DropOnItem(Item("Physics/Kinematics/Velocity"), Item("Physics/Empty"), false);
    EXPECT_EQ(Captions(Item("Physics/Empty")), QStringList({"Velocity"}));
    EXPECT_EQ(FileChildren(Item("Physics/Empty")->Ref.Node), QStringList({"Velocity"}));
    // An expression has no child items: its variables are shown only in the details panel.
    EXPECT_EQ(Captions(Item("Physics/Empty/Velocity")), QStringList());

    // Shift: before the node under the mouse.
    Window->DropOnItem(Item("Physics/Kinematics/Loose"), Item("Physics/Kinematics/Deeper/Deep"), true);
    EXPECT_EQ(FileChildren(Item("Physics/Kinematics/Deeper")->Ref.Node), QStringList({"Loose", "Deep"}));
    // Any accepted drop marks the library changed, which enables Save.
    EXPECT_TRUE(GetPrehliadacVyrazovDta()->saveMni->isEnabled());
}

TEST_F(Browser, RefusedDrops)
{
    // Refused: moving a library, moving a category into its own descendant, and a Shift drop
    // before a library, which would make a top-level node. Dropped onto a library without Shift, a
    // node is accepted.
    EXPECT_FALSE(Window->CanDropOn(Item("Physics"), Item("Geometry/Areas"), false)); // a library
    EXPECT_FALSE(
        Window->CanDropOn(Item("Physics/Kinematics"), Item("Physics/Kinematics/Deeper"), false)); // into itself
    EXPECT_FALSE(Window->CanDropOn(Item("Physics/Loose"), Item("Geometry"), true));               // before a library
    EXPECT_TRUE(Window->CanDropOn(Item("Physics/Loose"), Item("Geometry"), false));
    // A refused drop done anyway through DropOnItem changes nothing, so no library counts as
    // modified.
    Window->DropOnItem(Item("Physics/Kinematics"), Item("Physics/Kinematics/Deeper/Deep"), false);
    EXPECT_FALSE(Window->GetViewer()->IsModified());
}

TEST_F(Browser, ADropMovesTheDraggedNodeNotTheSelection)
{
    Select("Geometry/Areas/Square");
    // Every item is expanded and laid out so that visualItemRect gives real rectangles for the
    // nested targets.
    Tree()->expandAll();
    Tree()->doItemsLayout();
    TXMLNodeItem *target = Item("Physics/Kinematics");
    const QPoint at = Tree()->visualItemRect(target).center();
    QMimeData mime;
    // The data is left empty: the node that moves is the one given to BeginDrag, not the selected
    // Square.
    mime.setData(QStringLiteral("application/x-tandorel-library-node"), QByteArray());

    // BeginDrag and EndDrag bracket the synthetic enter, move and drop events as the start and end
    // of a mouse drag would.
    Tree()->BeginDrag(Item("Physics/Loose"));
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &drop);
    Tree()->EndDrag();

    EXPECT_NE(Item("Physics/Kinematics/Loose"), nullptr);
    EXPECT_EQ(Item("Physics/Loose"), nullptr);
    // The selection was Square, yet Square stays where it was while Loose has moved.
    EXPECT_NE(Item("Geometry/Areas/Square"), nullptr);

    // Onto its own subtree the drag is refused.
    Tree()->BeginDrag(Item("Physics/Kinematics"));
    const QPoint inside = Tree()->visualItemRect(Item("Physics/Kinematics/Deeper")).center();
    QDragEnterEvent again(inside, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &again);
    QDragMoveEvent refused(inside, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &refused);
    // Hovering Kinematics over its own Deeper is refused in the move event itself.
    EXPECT_FALSE(refused.isAccepted());
    Tree()->EndDrag();
}

TEST_F(Browser, DragBetweenLibrariesMovesTheWholeNode)
{
    // Shift onto Square puts Kinematics just before it in Areas. Every nested item, down to Deep,
    // then refers to the Geometry library, and Physics counts as modified.
    Window->DropOnItem(Item("Physics/Kinematics"), Item("Geometry/Areas/Square"), true);
    EXPECT_EQ(Captions(Item("Geometry/Areas")), QStringList({"Kinematics", "Square"}));
    EXPECT_EQ(Item("Geometry/Areas/Kinematics/Velocity")->Ref.Library, Item("Geometry")->Ref.Library);
    EXPECT_EQ(Item("Geometry/Areas/Kinematics/Deeper/Deep")->Ref.Library, Item("Geometry")->Ref.Library);
    EXPECT_EQ(Item("Physics/Kinematics"), nullptr);
    EXPECT_TRUE(Item("Physics")->Ref.Library->Modified);
    ASSERT_TRUE(Window->SaveLibraries());
    // The variables move with the expression into the other file.
    EXPECT_TRUE(Read("b_geometry.xml").contains("<var name=\"s\" description=\"distance\"/>"));
    EXPECT_FALSE(Read("a_physics.xml").contains("Velocity"));

    // The files are those of a copy imported there and the original
    // removed here.
    Dir.write(QStringLiteral("a.xml"), Physics);
    Dir.write(QStringLiteral("b.xml"), Geometry);
    TKniznicaVyrazov from;
    TKniznicaVyrazov into;
    ASSERT_TRUE(from.LoadFromFile(Dir.file(QStringLiteral("a.xml"))));
    ASSERT_TRUE(into.LoadFromFile(Dir.file(QStringLiteral("b.xml"))));
    // firstChildElement("category") is Kinematics in Physics and Areas in Geometry.
    const QDomElement kinematics = from.GetDocumentElement().firstChildElement(QStringLiteral("category"));
    const QDomElement areas = into.GetDocumentElement().firstChildElement(QStringLiteral("category"));
    // importNode with deep=true copies the whole subtree into the other document, inserted as the
    // first child of Areas, and the original is then removed from Physics.
    into.InsertNode(areas, into.Document.importNode(kinematics, true), 0);
    from.RemoveNode(kinematics);
    ASSERT_TRUE(from.Save() && into.Save());
    // The bytes written by the browser must equal those of the direct import and removal.
    EXPECT_EQ(Read("a_physics.xml"), Dir.read(QStringLiteral("a.xml")));
    EXPECT_EQ(Read("b_geometry.xml"), Dir.read(QStringLiteral("b.xml")));
}

TEST_F(Browser, CutAnsweredNoKeepsTheNodeAndPastesGiveIndependentCopies)
{
    Select("Geometry/Areas/Square");
    QString question;
    // Ctrl+X asks the delete question; answering No keeps the node, yet the node is still placed
    // on the clipboard, as the two pastes below show.
    AnswerNextMessageBox(QMessageBox::No, &question);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(question, "Really delete selected item?");
    ASSERT_NE(Item("Geometry/Areas/Square"), nullptr);

    Select("Physics/Loose");
    Key(Qt::Key_V, Qt::ControlModifier);
    // Each paste goes before Loose in the file, giving Kinematics, Square, Square, Loose, Empty;
    // the tree shows categories first, so Kinematics, Empty, Square, Square, Loose.
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(FileChildren(Item("Physics")->Ref.Node),
              QStringList({"Kinematics", "Square", "Square", "Loose", "Empty"}));
    EXPECT_EQ(Captions(Item("Physics")), QStringList({"Kinematics", "Empty", "Square", "Square", "Loose"}));
    // Item would return the first Square only, so the two pasted nodes are taken by index, 2 and
    // 3.
    TXMLNodeItem *first = dynamic_cast<TXMLNodeItem *>(Item("Physics")->child(2));
    TXMLNodeItem *second = dynamic_cast<TXMLNodeItem *>(Item("Physics")->child(3));
    first->Ref.Library->RenameNode(first->Ref.Node, QStringLiteral("Changed"));
    // Renaming one copy leaves the other unchanged, and both belong to the Physics document: each
    // paste makes its own copy.
    EXPECT_EQ(second->Ref.Node.attribute(QStringLiteral("name")), "Square");
    EXPECT_EQ(second->Ref.Node.ownerDocument(), Item("Physics")->Ref.Library->Document);

    // Nothing is pasted onto a library.
    Select("Geometry");
    Key(Qt::Key_V, Qt::ControlModifier);
    // Pasting onto a library adds nothing.
    EXPECT_EQ(Captions(Item("Geometry")), QStringList({"Areas"}));
}

TEST_F(Browser, DeletingALibraryRemovesItsFileAtTheNextSave)
{
    Select("Geometry");
    AnswerNextMessageBox(QMessageBox::Yes);
    Key(Qt::Key_Delete);
    // The library leaves the tree at once and the selection is cleared, but its file is removed
    // only when Save runs.
    EXPECT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_TRUE(Window->SelectedNode.isNull());
    EXPECT_TRUE(QFileInfo::exists(File("b_geometry.xml")));
    GetPrehliadacVyrazovDta()->saveMni->trigger();
    EXPECT_FALSE(QFileInfo::exists(File("b_geometry.xml")));

    Select("Physics/Kinematics/Velocity");
    AnswerNextMessageBox(QMessageBox::Yes);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Item("Physics/Kinematics/Velocity"), nullptr);
    // Deleting the selected expression clears its details and disables Use.
    EXPECT_FALSE(Control<QPushButton>("pouzitBtn")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>("vyrazEdt")->text(), "");
}

TEST_F(Browser, ClosingAsksUntilTheChangesAreSaved)
{
    TXMLNodeItem *physics = Item("Physics");
    // The rename is made on the library directly, so the window only sees it as a modified library
    // when it closes.
    physics->Ref.Library->RenameNode(Item("Physics/Loose")->Ref.Node, QStringLiteral("Renamed"));
    QString question;
    AnswerNextMessageBox(QMessageBox::No, &question);
    Window->close();
    // The question lists each modified library by name on its own "- " line.
    EXPECT_EQ(question, "Some libraries have been modified: \n\n- Physics\n\n Save changes?");
    // No closes without saving; the changes stay in memory.
    EXPECT_FALSE(Window->isVisible());

    // The changes are still there and the question comes again.
    Window->show();
    EXPECT_TRUE(Window->GetViewer()->IsModified());
    AnswerNextMessageBox(QMessageBox::Cancel);
    Window->close();
    // Cancel keeps the window open.
    EXPECT_TRUE(Window->isVisible());

    AnswerNextMessageBox(QMessageBox::Yes);
    Window->close();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Read("a_physics.xml").contains("name=\"Renamed\""));
    // Yes writes the files and clears the modified state.
    EXPECT_FALSE(Window->GetViewer()->IsModified());
}

TEST_F(Browser, AFailedSaveIsReportedAndKeepsTheChanges)
{
    Item("Physics")->Ref.Library->RenameNode(Item("Physics/Loose")->Ref.Node, QStringLiteral("Renamed"));
    // The rename bypassed the window, so EnableActions is called for Save to be enabled before it
    // is triggered.
    Window->EnableActions();
    // The file's place is taken by a folder: it cannot be replaced.
    QFile::remove(File("a_physics.xml"));
    // A folder with something inside now stands where the file was, so writing the file fails.
    QDir(Dir.path()).mkpath(QStringLiteral("lib/a_physics.xml/x"));
    QString text;
    QString title;
    AnswerNextMessageBox(QMessageBox::Ok, &text, &title);
    GetPrehliadacVyrazovDta()->saveMni->trigger();
    EXPECT_EQ(title, "Error while saving libraries");
    // The error lists the library with a reason in parentheses, only the start of which is
    // checked.
    EXPECT_TRUE(text.startsWith("These libraries could not be saved and keep their changes:\n\n- Physics ("))
        << text.toStdString();
    // After a failed save the library stays modified and Save stays enabled, so the user can try
    // again.
    EXPECT_TRUE(Window->GetViewer()->IsModified());
    EXPECT_TRUE(GetPrehliadacVyrazovDta()->saveMni->isEnabled());
}

TEST_F(Browser, ReloadAsksBeforeDroppingChanges)
{
    Item("Physics")->Ref.Library->RenameNode(Item("Physics/Loose")->Ref.Node, QStringLiteral("Renamed"));
    QString question;
    AnswerNextMessageBox(QMessageBox::No, &question);
    // No keeps the changes and starts no reload.
    GetPrehliadacVyrazovDta()->reloadMni->trigger();
    EXPECT_EQ(question,
              "Reloading will cause loss of changes in these modified libraries:\n\n- Physics\n\nReally reload?");
    EXPECT_TRUE(Window->GetViewer()->IsModified());
    AnswerNextMessageBox(QMessageBox::Yes);
    GetPrehliadacVyrazovDta()->reloadMni->trigger();
    // Yes starts a new load from the files, which is waited for; afterwards nothing is modified
    // and Loose is back under its old name.
    WaitForLoad();
    EXPECT_FALSE(Window->GetViewer()->IsModified());
    EXPECT_NE(Item("Physics/Loose"), nullptr);
}

TEST_F(Browser, NewCategoryIsNamedInPlace)
{
    Select("Physics");
    Window->NewCategory();
    // New category opens an inline editor, a line edit inside the tree.
    auto *editor = Tree()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // Select all so typing replaces the default caption.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Dynamics"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor hands its text over later
    // The new category is last in the file and shown with the other categories, before the
    // expression Loose.
    EXPECT_EQ(Captions(Item("Physics")), QStringList({"Kinematics", "Empty", "Dynamics", "Loose"}));
    EXPECT_EQ(FileChildren(Item("Physics")->Ref.Node).last(), "Dynamics");
    // Once named, the item is no longer editable in place.
    EXPECT_FALSE(Item("Physics/Dynamics")->flags() & Qt::ItemIsEditable);
}

TEST_F(Browser, NewAndModifiedExpressionsThroughTheDialog)
{
    Select("Physics/Empty");
    // OnNextModal runs the lambda on the next modal dialog, which NewExpression below opens.
    OnNextModal([](QWidget *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("nazovCmb"))->setEditText(QStringLiteral("Force"));
        dialog->findChild<QLineEdit *>(QStringLiteral("vyrazEdt"))->setText(QStringLiteral("F = m*a"));
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("PopisMmo"))->setPlainText(QStringLiteral("first\nsecond"));
        dialog->findChild<QPushButton *>(QStringLiteral("okBtn"))->click();
    });
    Window->NewExpression();
    TXMLNodeItem *force = Item("Physics/Empty/Force");
    ASSERT_NE(force, nullptr);
    EXPECT_EQ(Tree()->currentItem(), force);
    QString name, notation, description;
    TStringList vars;
    force->Ref.Library->ReadExpressionNode(force->Ref.Node, name, notation, description, vars);
    // The two description lines are stored joined by "|".
    EXPECT_EQ(description, "first|second");
    // Variables are taken from the notation: "F = m*a" gives m and a in that order, each with an
    // empty description.
    EXPECT_EQ(vars.Lines(), QStringList({"m=", "a="}));

    OnNextModal([](QWidget *dialog) {
        auto *grid = dialog->findChild<TValueListEditor *>(QStringLiteral("premenneVle"));
        // The dialog opens holding the stored variables.
        EXPECT_EQ(grid->Strings(), QStringList({"m=", "a="}));
        grid->SetValue(0, QStringLiteral("mass"));
        dialog->findChild<QComboBox *>(QStringLiteral("nazovCmb"))->setEditText(QStringLiteral("Newton"));
        dialog->findChild<QPushButton *>(QStringLiteral("okBtn"))->click();
    });
    Window->Modify();
    EXPECT_EQ(force->text(0), "Newton");
    force->Ref.Library->ReadExpressionNode(force->Ref.Node, name, notation, description, vars);
    // Only m's description changes; a stays empty.
    EXPECT_EQ(vars.Lines(), QStringList({"m=mass", "a="}));
    // The details panel follows the new name.
    EXPECT_EQ(Control<QLineEdit>("nazovEdt")->text(), "Newton");
}

TEST_F(Browser, NewAndModifiedLibraries)
{
    QString message;
    OnNextModal([&message](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("nazovEdt"))->setText(QStringLiteral("Optics"));
        // A file another library has is refused.
        dialog->findChild<QLineEdit *>(QStringLiteral("menoSuboruEdt"))->setText(QStringLiteral("a_physics"));
        // The first OK with "a_physics" is refused with this message and the dialog stays open, so
        // the second OK with "optics" is the one that creates the library.
        AnswerNextMessageBox(QMessageBox::Ok, &message);
        dialog->findChild<QPushButton *>(QStringLiteral("okBtn"))->click();
        dialog->findChild<QLineEdit *>(QStringLiteral("menoSuboruEdt"))->setText(QStringLiteral("optics"));
        dialog->findChild<QPushButton *>(QStringLiteral("okBtn"))->click();
    });
    Window->NewLibrary();
    EXPECT_EQ(message, "Another loaded library already uses this file.");
    ASSERT_NE(Item("Optics"), nullptr);
    // The name given becomes a file in lib with ".xml" added.
    EXPECT_EQ(Item("Optics")->Ref.Library->FileName, File("optics.xml"));
    // A new library is only marked modified; its file appears at the next save.
    EXPECT_FALSE(QFileInfo::exists(File("optics.xml")));
    // Each modified library contributes a line break followed by "- " and its name.
    EXPECT_EQ(Window->GetViewer()->GetModifiedList(), "\n- Optics");

    Select("Physics");
    OnNextModal([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("nazovEdt"))->setText(QStringLiteral("Mechanics"));
        dialog->findChild<QPushButton *>(QStringLiteral("okBtn"))->click();
    });
    Window->Modify();
    // Renaming the library keeps it as the first top-level item.
    EXPECT_EQ(Item("Mechanics"), Tree()->topLevelItem(0));
    EXPECT_EQ(Control<QLineEdit>("nazovKnizniceEdt")->text(), "Mechanics");
    EXPECT_EQ(Window->GetViewer()->GetModifiedList(), "\n- Mechanics\n- Optics");
    ASSERT_TRUE(Window->SaveLibraries());
    EXPECT_TRUE(Read("optics.xml").contains("<library name=\"Optics\""));
}

TEST_F(Browser, TextsFollowTheLanguageWithoutDroppingChanges)
{
    Item("Physics")->Ref.Library->RenameNode(Item("Physics/Loose")->Ref.Node, QStringLiteral("Renamed"));
    // The language file is read from the source folder given by an environment variable, and the
    // test fails if it could not be loaded.
    TProgramTranslator::Instance()->LoadFile(qEnvironmentVariable("TANDOREL_SOURCE_DIR")
                                             + QStringLiteral("/data/lang/Slovensky.txt"));
    ASSERT_TRUE(TProgramTranslator::Instance()->IsLoaded());
    Window->TranslateTexts();
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Prehliadač výrazov"));
    EXPECT_EQ(GetPrehliadacVyrazovDta()->novaKategoriaMni->text(), QStringLiteral("Nová kategória"));
    // NewCategoryText, the default caption of a new category, follows the language too.
    EXPECT_EQ(Window->NewCategoryText, QStringLiteral("Nová kategória"));
    // Not reloaded: the tree still shows the changed element.
    EXPECT_EQ(Item("Physics/Loose")->Ref.Node.attribute(QStringLiteral("name")), "Renamed");
    EXPECT_TRUE(Window->GetViewer()->IsModified());
}

// ------------------------------------------------------------- loading

TEST_F(BrowserBase, DamagedFilesAreListedWhileTheOthersLoad)
{
    Dir.write(QStringLiteral("lib/a.xml"), Geometry);
    // b.xml has the wrong root element and c.xml is unclosed; only a.xml loads.
    Dir.write(QStringLiteral("lib/b.xml"), "<other name=\"x\"/>");
    Dir.write(QStringLiteral("lib/c.xml"), "<library name=\"broken\">");
    QString text;
    QString title;
    // Answered before Open because the message is shown while the folder loads.
    AnswerNextMessageBox(QMessageBox::Ok, &text, &title);
    Open();
    EXPECT_EQ(title, "Error while loading libraries");
    // The failed files are listed by file name, one per line, and the loaded library is still
    // shown.
    EXPECT_EQ(text, "Some files in the library directory could not be loaded:\n\nb.xml\nc.xml");
    EXPECT_EQ(Tree()->topLevelItemCount(), 1);
}

TEST_F(BrowserBase, AnEmptyFolderSaysSo)
{
    QString text;
    // An empty lib folder gives this message and an empty tree.
    AnswerNextMessageBox(QMessageBox::Ok, &text);
    Open();
    EXPECT_EQ(text, "No libraries found in the library folder.");
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
}

// A library large enough that reading it takes many slices.
class LargeBrowser : public BrowserBase
{
protected:
    // Large enough that reading it takes many slices, so the window's answers during the load can
    // be watched.
    static constexpr int Expressions = 20000;
    void SetUp() override
    {
        BrowserBase::SetUp();
        // Loose comes after the large category; a_large sorts before b_geometry, so the large file
        // is read first.
        QByteArray xml = "<library name=\"Large\"><category name=\"Flat\">";
        for (int e = 0; e < Expressions; ++e)
            xml += "<expr name=\"E" + QByteArray::number(e)
                   + "\" notation=\"a*b\"><desc>one|two</desc><var name=\"a\" description=\"x\"/></expr>";
        xml += "</category><expr name=\"Loose\" notation=\"1\"/></library>";
        Dir.write(QStringLiteral("lib/a_large.xml"), xml);
        Dir.write(QStringLiteral("lib/b_geometry.xml"), Geometry);
    }
    // Opens the window as the registry does, without waiting for the load.
    void StartOpening()
    {
        Window = new TPrehliadacVyrazovFrm();
        // Shown before TranslateTexts, unlike Open, and no wait follows, so the test sees the load
        // still running.
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
        Window->TranslateTexts();
    }
    void ExpectWholeTree()
    {
        ASSERT_EQ(Tree()->topLevelItemCount(), 2);
        EXPECT_EQ(Captions(Tree()->invisibleRootItem()), QStringList({"Large", "Geometry"}));
        EXPECT_EQ(Captions(Item("Large")), QStringList({"Flat", "Loose"}));
        // Every expression of the category must be there, the last being "E19999".
        ASSERT_EQ(Item("Large/Flat")->childCount(), Expressions);
        EXPECT_EQ(Item("Large/Flat")->child(Expressions - 1)->text(0), QStringLiteral("E%1").arg(Expressions - 1));
        EXPECT_NE(Item("Geometry/Areas/Square"), nullptr);
        // The viewer holds both libraries, so the tree matches what was loaded.
        EXPECT_EQ(Window->GetViewer()->Count(), 2);
    }
};

TEST_F(LargeBrowser, TheWindowAnswersWhileALargeFolderLoads)
{
    StartOpening();
    // The first slice has run; the large file is still being read.
    ASSERT_TRUE(Window->Loading());
    // A busy cursor is shown while loading.
    EXPECT_EQ(Window->cursor().shape(), Qt::BusyCursor);
    bool timerFired = false;
    bool loadingWhenFired = false;
    // A zero-delay timer set during the load fires before the load ends, which shows the event
    // loop runs between slices.
    QTimer::singleShot(0, Window, [&] {
        timerFired = true;
        loadingWhenFired = Window->Loading();
    });
    WaitForLoad();
    EXPECT_TRUE(timerFired);
    EXPECT_TRUE(loadingWhenFired);
    // The cursor returns to the arrow once loading ends.
    EXPECT_EQ(Window->cursor().shape(), Qt::ArrowCursor);
    ExpectWholeTree();

    // A reload drops the shown tree and builds the same one again.
    Tree()->setCurrentItem(Item("Large/Flat"));
    // A reload starts loading at once and clears the selected node.
    Window->Reload();
    EXPECT_TRUE(Window->Loading());
    EXPECT_EQ(Window->SelectedNode, QDomElement());
    WaitForLoad();
    // The rebuilt tree is the same as the first, with no items left over from before.
    ExpectWholeTree();
}

TEST_F(LargeBrowser, EscapeStopsTheLoadWithoutClosingAndShowingTheWindowLoadsAgain)
{
    QString message;
    // Registered so that a message about an empty folder, if one came, would be caught; message
    // must stay empty.
    AnswerNextMessageBox(QMessageBox::Ok, &message);
    StartOpening();
    ASSERT_TRUE(Window->Loading());
    // Escape during a load stops it and leaves the window open.
    QTest::keyClick(Tree(), Qt::Key_Escape);
    EXPECT_FALSE(Window->Loading());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->cursor().shape(), Qt::ArrowCursor);
    // Nothing arrives afterwards, and no message about an empty folder.
    QTest::qWait(300);
    EXPECT_EQ(Tree()->topLevelItemCount(), Window->GetViewer()->Count());
    EXPECT_LT(Tree()->topLevelItemCount(), 2);
    EXPECT_TRUE(message.isEmpty());
    // With no load running, Escape closes the window as ever.
    QTest::keyClick(Tree(), Qt::Key_Escape);
    // With no load running, the same key closes the window.
    EXPECT_FALSE(Window->isVisible());

    Window->show();
    // Showing the window again starts a new load.
    EXPECT_TRUE(Window->Loading());
    WaitForLoad();
    ExpectWholeTree();
}

TEST_F(LargeBrowser, HidingStopsTheLoadAndAnotherReloadReplacesIt)
{
    StartOpening();
    ASSERT_TRUE(Window->Loading());
    // Hiding the window stops the load.
    Window->hide();
    EXPECT_FALSE(Window->Loading());
    Window->show();
    ASSERT_TRUE(Window->Loading());
    // Started again while running: only the newest load shows its tree.
    Window->Reload();
    // Two reloads in a row: only the later one fills the tree, and ExpectWholeTree's counts show
    // nothing was added twice.
    Window->Reload();
    WaitForLoad();
    ExpectWholeTree();
}

// Copy and paste of the category of 20,000: made a slice at a time.
class LargeEditing : public LargeBrowser
{
protected:
    void SetUp() override
    {
        LargeBrowser::SetUp();
        // Open waits for the whole load, so editing tests start from a complete tree.
        Open();
    }
    void WaitForEditing()
    {
        // Same pump as WaitForLoad, for copy, paste and save done a slice at a time.
        while (Window->Editing())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    TKniznicaVyrazov *Large() const { return Item("Large")->Ref.Library; }
    static TPrehliadacVyrazovDta *m_dta() { return GetPrehliadacVyrazovDta(); }
    // The library as saved.
    QByteArray Saved()
    {
        // Saves every modified library and returns the large file's bytes as written.
        EXPECT_TRUE(Window->SaveLibraries());
        return Read("a_large.xml");
    }
};

TEST_F(LargeEditing, CopyAndPasteLetTheWindowAnswerAndGiveWhatTheDirectCopyGives)
{
    Select("Large/Flat");
    // Copying the large category runs in slices with a busy cursor.
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(Window->Editing());
    EXPECT_EQ(Window->cursor().shape(), Qt::BusyCursor);
    bool firedWhileCopying = false;
    QTimer::singleShot(0, Window, [&] { firedWhileCopying = Window->Editing(); });
    WaitForEditing();
    EXPECT_TRUE(firedWhileCopying);
    // Copying changes no library.
    EXPECT_FALSE(Large()->Modified);

    Select("Large/Loose");
    // The paste also runs in slices; its target, Loose, decides where the copy goes.
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(Window->Editing());
    // Nothing changes before the copy is whole.
    bool untouchedWhilePasting = false;
    QTimer::singleShot(0, Window, [&] {
        untouchedWhilePasting = Window->Editing() && !Large()->Modified
                                && Captions(Item("Large")) == QStringList({"Flat", "Loose"})
                                && FileChildren(Large()->GetDocumentElement()) == QStringList({"Flat", "Loose"});
    });
    WaitForEditing();
    EXPECT_TRUE(untouchedWhilePasting);
    EXPECT_EQ(Window->cursor().shape(), Qt::ArrowCursor);
    // The copy goes before Loose: Flat, Flat, Loose. It holds all 20,000 expressions and belongs
    // to the large library.
    EXPECT_EQ(Captions(Item("Large")), QStringList({"Flat", "Flat", "Loose"}));
    ASSERT_EQ(Item("Large")->child(1)->childCount(), Expressions);
    EXPECT_EQ(Item("Large")->child(1)->child(Expressions - 1)->text(0), QStringLiteral("E%1").arg(Expressions - 1));
    EXPECT_EQ(dynamic_cast<TXMLNodeItem *>(Item("Large")->child(1)->child(0))->Ref.Library, Large());

    // The library's own copy and paste, done at once, give the same file.
    Dir.write(QStringLiteral("direct.xml"), Read("a_large.xml"));
    TKniznicaVyrazov direct;
    ASSERT_TRUE(direct.LoadFromFile(Dir.file(QStringLiteral("direct.xml"))));
    KNodeClipboard clipboard;
    const QDomElement root = direct.GetDocumentElement();
    clipboard.Copy(root.firstChildElement());
    // Flat copied and pasted before Loose in one step, as the window's sliced paste did.
    ASSERT_FALSE(PasteNode(&direct, root.lastChildElement(), clipboard.GetNode()).isNull());
    ASSERT_TRUE(direct.Save());
    // Saved() writes the window's library; its bytes must equal the direct result.
    EXPECT_TRUE(Saved() == Dir.read(QStringLiteral("direct.xml")));
}

TEST_F(LargeEditing, EscapeHidingOrAReloadStopAPasteAndLeaveTheLibraryAsItWas)
{
    const QByteArray before = Read("a_large.xml");
    // Each round copies Flat, starts pasting onto Loose, then stops the paste in one of three
    // ways.
    for (const char *stopper : {"Escape", "hide", "reload"}) {
        SCOPED_TRACE(stopper);
        Select("Large/Flat");
        Key(Qt::Key_C, Qt::ControlModifier);
        // The copy is completed each round, so only the paste is stopped.
        WaitForEditing();
        Select("Large/Loose");
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(Window->Editing());
        if (QByteArray(stopper) == "Escape") {
            QTest::keyClick(Tree(), Qt::Key_Escape);
            EXPECT_TRUE(Window->isVisible());
        } else if (QByteArray(stopper) == "hide") {
            Window->hide();
            Window->show();
        } else {
            Window->Reload();
            // A reload starts a load, which must end before the items are looked up again.
            WaitForLoad();
        }
        EXPECT_FALSE(Window->Editing());
        EXPECT_EQ(Window->cursor().shape(), Qt::ArrowCursor);
        // A short wait lets any stray slice run before the checks.
        QTest::qWait(50);
        EXPECT_FALSE(Large()->Modified);
        EXPECT_EQ(Captions(Item("Large")), QStringList({"Flat", "Loose"}));
        EXPECT_EQ(FileChildren(Large()->GetDocumentElement()), QStringList({"Flat", "Loose"}));
    }
    // After all three stops, saving writes the same bytes as the file held at the start.
    EXPECT_TRUE(Saved() == before);
}

TEST_F(LargeEditing, AStoppedCopyLeavesTheClipboardAsItWas)
{
    Select("Geometry/Areas/Square");
    Key(Qt::Key_C, Qt::ControlModifier);
    // A small node is copied within the key press, so Square is on the clipboard at once.
    EXPECT_FALSE(Window->Editing()); // a small node is copied within the key
    Select("Large/Flat");
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(Window->Editing());
    // Escape stops copying Flat, and the clipboard keeps Square.
    QTest::keyClick(Tree(), Qt::Key_Escape);
    EXPECT_FALSE(Window->Editing());
    Select("Large/Loose");
    Key(Qt::Key_V, Qt::ControlModifier);
    WaitForEditing();
    // The paste before Loose gives Flat, Square, Loose.
    EXPECT_EQ(Captions(Item("Large")), QStringList({"Flat", "Square", "Loose"}));
}

TEST_F(LargeEditing, AnotherActionFinishesAPasteFirst)
{
    Select("Large/Flat");
    Key(Qt::Key_C, Qt::ControlModifier);
    Select("Large/Loose");
    // The copy is finished before the paste begins, the paste before the
    // deletion: each acts on what the one before left.
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(Window->Editing());
    AnswerNextMessageBox(QMessageBox::Yes);
    // The copy was not waited for; the paste finishes it first. Delete then finishes the paste,
    // putting the copy before Loose, and only then deletes the selected Loose, leaving Flat, Flat.
    Key(Qt::Key_Delete);
    EXPECT_FALSE(Window->Editing());
    EXPECT_EQ(Captions(Item("Large")), QStringList({"Flat", "Flat"}));
    EXPECT_EQ(FileChildren(Large()->GetDocumentElement()), QStringList({"Flat", "Flat"}));
    EXPECT_EQ(Item("Large")->child(1)->childCount(), Expressions);
}

TEST_F(LargeEditing, SaveFromTheMenuAnswersWhileTheTextIsMadeAndWritesTheSameFile)
{
    const QByteArray before = Read("a_large.xml");
    // The file the save at once writes.
    Dir.write(QStringLiteral("direct.xml"), before);
    TKniznicaVyrazov direct;
    ASSERT_TRUE(direct.LoadFromFile(Dir.file(QStringLiteral("direct.xml"))));
    // The direct library gives the bytes a save with the rename should write.
    direct.RenameNode(direct.GetDocumentElement().firstChildElement(), QStringLiteral("Renamed"));
    ASSERT_TRUE(direct.Save());

    Large()->RenameNode(Item("Large/Flat")->Ref.Node, QStringLiteral("Renamed"));
    // Stopped: nothing is written and the change stays to be saved.
    Window->EnableActions();
    // Saving the large library builds its text in slices.
    m_dta()->saveMni->trigger();
    ASSERT_TRUE(Window->Editing());
    QTest::keyClick(Tree(), Qt::Key_Escape);
    EXPECT_FALSE(Window->Editing());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Large()->Modified);
    // Stopped by Escape: the file is untouched and the library stays modified.
    EXPECT_TRUE(Read("a_large.xml") == before);

    Window->EnableActions();
    m_dta()->saveMni->trigger();
    ASSERT_TRUE(Window->Editing());
    EXPECT_EQ(Window->cursor().shape(), Qt::BusyCursor);
    bool untouchedWhileSaving = false;
    // During the save the file on disk still holds the old bytes.
    QTimer::singleShot(0, Window, [&] { untouchedWhileSaving = Window->Editing() && Read("a_large.xml") == before; });
    WaitForEditing();
    EXPECT_TRUE(untouchedWhileSaving);
    EXPECT_FALSE(Large()->Modified);
    // When the save ends the file matches the direct save and nothing is modified.
    EXPECT_TRUE(Read("a_large.xml") == Dir.read(QStringLiteral("direct.xml")));

    // A change made while a save goes on comes after it: the file holds
    // the state the save began with, and the change waits for the next.
    Large()->RenameNode(Item("Large/Flat")->Ref.Node, QStringLiteral("Flat"));
    Window->EnableActions();
    m_dta()->saveMni->trigger();
    ASSERT_TRUE(Window->Editing());
    Select("Large/Loose");
    AnswerNextMessageBox(QMessageBox::Yes);
    // Delete first finishes the save, then deletes Loose; the file keeps both nodes while the
    // library holds only Flat and counts as modified.
    Key(Qt::Key_Delete);
    EXPECT_FALSE(Window->Editing());
    direct.RenameNode(direct.GetDocumentElement().firstChildElement(), QStringLiteral("Flat"));
    // The direct library renamed back gives the bytes of the state the save began with.
    ASSERT_TRUE(direct.Save());
    EXPECT_TRUE(Read("a_large.xml") == Dir.read(QStringLiteral("direct.xml")));
    EXPECT_TRUE(Large()->Modified);
    EXPECT_EQ(FileChildren(Large()->GetDocumentElement()), QStringList({"Flat"}));
}

TEST_F(LargeEditing, YesToTheClosingQuestionClosesOnceTheFilesAreWritten)
{
    Large()->RenameNode(Item("Large/Flat")->Ref.Node, QStringLiteral("Renamed"));
    // Yes to the closing question starts a sliced save; the window stays visible until it ends.
    AnswerNextMessageBox(QMessageBox::Yes);
    Window->close();
    ASSERT_TRUE(Window->Editing());
    EXPECT_TRUE(Window->isVisible());
    WaitForEditing();
    // A short wait lets the close that follows the save take effect.
    QTest::qWait(20);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_FALSE(Large()->Modified);
    EXPECT_TRUE(Read("a_large.xml").contains("<category name=\"Renamed\">"));
}

// --------------------------------------------------- the program's end

TEST(BrowserAtExit, UnsavedChangesAreOfferedBeforeTheProgramEnds)
{
    TempProgramDir dir;
    SetProgramDir(dir.path());
    QDir(dir.path()).mkdir(QStringLiteral("lib"));
    dir.write(QStringLiteral("lib/a.xml"), Geometry);
    {
        // The driver builds the main window, whose close offers the unsaved changes of the browser
        // registered below.
        TMainWindowDriver driver;
        TGUIManager *gui = TGUIManager::Instance();
        // The browser is registered as the program registers it, and FormAs gives its window.
        gui->RegisterFormClass(FormId::ExpressionBrowser, &CreateForm<TPrehliadacVyrazovFrm>);
        auto *browser = gui->FormAs<TPrehliadacVyrazovFrm>(FormId::ExpressionBrowser);
        ASSERT_NE(browser, nullptr);
        // The browser is loading the folder, so the test waits as WaitForLoad does.
        while (browser->Loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(browser->GetViewer()->Count(), 1);
        TKniznicaVyrazov *lib = browser->GetViewer()->Library(0);
        // Renaming the root element renames the library itself, which the closing question then
        // lists.
        lib->RenameNode(lib->GetDocumentElement(), QStringLiteral("Shapes"));

        QString question;
        AnswerNextMessageBox(QMessageBox::Cancel, &question);
        // Cancel makes close return false and leaves the main window shown.
        EXPECT_FALSE(driver.Form->close());
        EXPECT_TRUE(driver.Form->isVisible());
        EXPECT_TRUE(question.contains("- Shapes"));

        AnswerNextMessageBox(QMessageBox::Yes);
        // Yes saves the library and lets the main window close.
        EXPECT_TRUE(driver.Form->close());
        EXPECT_TRUE(dir.read(QStringLiteral("lib/a.xml")).contains("name=\"Shapes\""));
        // Nothing left to offer: no question.
        EXPECT_TRUE(KMainProgram::Instance()->OfferUnsavedChanges());

        // When the session ends from outside, the changes are saved unasked.
        lib->RenameNode(lib->GetDocumentElement(), QStringLiteral("Figures"));
        // With the session ending, the change is saved with no question; none is answered here.
        KMainProgram::Instance()->SessionEnding = true;
        EXPECT_TRUE(KMainProgram::Instance()->OfferUnsavedChanges());
        // Reset so the flag does not stay set for later tests.
        KMainProgram::Instance()->SessionEnding = false;
        EXPECT_TRUE(dir.read(QStringLiteral("lib/a.xml")).contains("name=\"Figures\""));
    }
    // Freed after the driver's scope has ended, and the program folder is reset as in TearDown.
    TGUIManager::FreeInstance();
    SetProgramDir(QString());
}
