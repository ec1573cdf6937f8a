// The set of libraries of the library folder, the one-line descriptions and
// the rules by which the browser shows, moves and pastes nodes.
#include "tools/model/uPrehliadacVyrazov.h"

#include "platform/Classes.h"
#include "tests/support/TempProgramDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

// Google Test picks up this overload to print QString values in failed assertions, so they appear
// in quotes and an empty or blank-only text can be told apart.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Builds a whole library file: an XML declaration, then a library root whose name attribute is
// Name, with Body pasted in unchanged as raw markup. For example, LibraryXml("One") gives <library
// name="One"></library> after the declaration.
QByteArray LibraryXml(const char *name, const char *body = "")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library name=\"") + name + "\">" + body
           + "</library>\n";
}

// Searches everything below Root, but not Root itself, in document order for the first element
// whose name attribute equals Name. Each child is checked before its own subtree, so a category is
// found before an expression of the same name inside it.
QDomElement Named(const QDomElement &Root, const QString &Name)
{
    for (QDomElement e = Root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("name")) == Name)
            return e;
        // The recursion reaches expressions wrapped in nameless elements such as <group>, and
        // variables inside expressions.
        const QDomElement inside = Named(e, Name);
        if (!inside.isNull())
            return inside;
    }
    // A null element means no match, and callers test it with isNull.
    return QDomElement();
}

// The names of Parent's child elements that have one, in file order.
QStringList ChildNames(const QDomElement &Parent)
{
    QStringList names;
    // Only direct children are listed. A nameless <desc> or <group> is skipped, and so are the
    // named elements inside a group.
    for (QDomElement e = Parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.hasAttribute(QStringLiteral("name")))
            names << e.attribute(QStringLiteral("name"));
    return names;
}

} // namespace

TEST(Lines, JoinAndSplit)
{
    struct Case
    {
        QStringList Lines;
        QString Joined;
    };
    const Case cases[] = {
        {{"", "a", "b"}, "|a|b"},
        {{"a", "", "b"}, "a||b"},
        {{"a", "b", ""}, "a|b|"},
        {{""}, ""},
        {{"one line"}, "one line"},
        // A separator or an escaping backslash inside a line survives.
        {{"x|y", "z"}, "x\\|y|z"},
        {{"C:\\dir", "b"}, "C:\\dir|b"},
        {{"ends\\", "b"}, "ends\\\\|b"},
        {{"\\\\|"}, "\\\\\\\\\\|"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(JoinLines(c.Lines, u'|'), c.Joined);
        // The list starts with a stale entry, which checks that SplitLines replaces the list's
        // content instead of appending to it.
        QStringList back{"stale"};
        SplitLines(c.Joined, back, u'|');
        EXPECT_EQ(back, c.Lines) << c.Joined.toStdString();
    }
    // An empty list and a single empty line both join to "". Splitting "" gives one empty line, so
    // an empty list does not come back as an empty list.
    EXPECT_EQ(JoinLines({}, u'|'), "");
    QStringList lines;
    SplitLines(QStringLiteral("a||b"), lines, u'|');
    EXPECT_EQ(lines, QStringList({"a", "", "b"}));
}

// LibraryFolderIn always returns a folder inside the program folder, cleaned, with forward slashes
// and a trailing slash. A path starting with "/" is also taken relative to the program folder. An
// empty path, one that climbs out with "..", or one that leaves through a link falls back to lib/.
TEST(LibraryPaths, FolderStaysInsideTheProgramFolder)
{
    TempProgramDir dir;
    TempProgramDir outside;
    // The link "away" points to a second temporary folder, so "away/lib" looks like it is inside
    // the program folder but resolves outside it.
    ASSERT_TRUE(QFile::link(outside.path(), dir.file("away")));
    // The expected folders are built on the cleaned path, which has no trailing slash, so a
    // program folder given either way must give the same result.
    const QString root = QDir::cleanPath(dir.path());
    const struct
    {
        const char *Path;
        const char *Folder;
        // clang-format off
    } cases[] = {
        {"lib/", "/lib/"},     {"lib\\", "/lib/"},       {"lib", "/lib/"},
        {"libs\\en\\", "/libs/en/"}, {"/abs/lib", "/abs/lib/"}, {"", "/lib/"},
        {"../outside", "/lib/"}, {"a/../../x", "/lib/"},    {"./a/./b/", "/a/b/"},
        {"away/lib", "/lib/"}, // a link that leads out of the program folder
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(LibraryFolderIn(dir.path(), QString::fromUtf8(c.Path)), root + QString::fromUtf8(c.Folder)) << c.Path;
    EXPECT_EQ(LibraryFolderIn(root, QStringLiteral("lib")), root + "/lib/");
}

// A typed name is trimmed, and it gets ".xml" unless it already ends in it in any letter case, so
// "Mine.XML" is kept as it is. A relative name, even one with a subfolder, goes under the folder,
// and an absolute one is kept. A name of blanks only gives an empty result.
TEST(LibraryPaths, TypedFileNames)
{
    const QString folder = QStringLiteral("/prog/lib/");
    EXPECT_EQ(LibraryFileName(folder, QStringLiteral("mine")), "/prog/lib/mine.xml");
    EXPECT_EQ(LibraryFileName(folder, QStringLiteral(" mine.xml ")), "/prog/lib/mine.xml");
    EXPECT_EQ(LibraryFileName(folder, QStringLiteral("Mine.XML")), "/prog/lib/Mine.XML");
    EXPECT_EQ(LibraryFileName(folder, QStringLiteral("sub/x")), "/prog/lib/sub/x.xml");
    EXPECT_EQ(LibraryFileName(folder, QStringLiteral("/elsewhere/y.xml")), "/elsewhere/y.xml");
    EXPECT_EQ(LibraryFileName(folder, QStringLiteral("  ")), "");
}

// Only regular files ending in .xml are loaded: notes.txt and the folder named folder.xml are
// skipped. A file that is not well-formed (c.xml) or whose root is not a library (b.xml) is
// reported rather than loaded.
TEST(LibrarySet, LoadsFilesInNameOrderAndListsTheDamagedOnes)
{
    TempProgramDir dir;
    dir.write(QStringLiteral("z.xml"), LibraryXml("Zeta"));
    dir.write(QStringLiteral("c.xml"), "<library name=\"broken\"><category></library>");
    dir.write(QStringLiteral("b.xml"), "<other name=\"x\"/>");
    dir.write(QStringLiteral("a.xml"), LibraryXml("Alpha"));
    dir.write(QStringLiteral("M.xml"), LibraryXml("Mu"));
    dir.write(QStringLiteral("notes.txt"), LibraryXml("Not a library file"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.xml"));

    KExpressionViewer viewer;
    QString failed = QStringLiteral("stale");
    // The folder is given without its trailing separator, yet FileName comes out as
    // dir.file("a.xml"), so the loader adds the separator itself.
    viewer.LoadLibraries(dir.path().chopped(1), failed); // without the trailing "/"
    // The failures replace the old content of the output. Each one is "\n" plus the file name, in
    // name order.
    EXPECT_EQ(failed, "\nb.xml\nc.xml");
    ASSERT_EQ(viewer.Count(), 3);
    QStringList names;
    TLibraryInfo info;
    for (int i = 0; i < viewer.Count(); ++i) {
        viewer.Library(i)->ReadLibraryInfo(info);
        names << info.Name;
    }
    // The order Alpha, Mu, Zeta shows that file names are sorted ignoring case: a.xml, M.xml,
    // z.xml. A case-sensitive order would put M.xml first.
    EXPECT_EQ(names, QStringList({"Alpha", "Mu", "Zeta"}));
    EXPECT_EQ(viewer.Library(0)->FileName, dir.file(QStringLiteral("a.xml")));
    EXPECT_FALSE(viewer.IsModified());

    // A reload drops the libraries and their changes.
    viewer.Library(0)->RenameNode(viewer.Library(0)->GetDocumentElement(), QStringLiteral("Changed"));
    viewer.LoadLibraries(dir.path(), failed);
    EXPECT_EQ(viewer.Count(), 3);
    EXPECT_FALSE(viewer.IsModified());

    // A folder that does not exist gives an empty set and no failure text, not an error.
    viewer.LoadLibraries(dir.file(QStringLiteral("no such folder")), failed);
    EXPECT_EQ(viewer.Count(), 0);
    EXPECT_EQ(failed, "");
}

// Libraries from AddLibrary count as modified until they are saved. Physics and Geometry were
// never marked, while Idle was cleared by hand. The list gives each pending library as "\n- Name",
// in the order they were added.
TEST(LibrarySet, ModifiedListAndSaveAll)
{
    TempProgramDir dir;
    KExpressionViewer viewer;
    EXPECT_EQ(viewer.GetModifiedList(), "");
    TKniznicaVyrazov *physics =
        viewer.AddLibrary({QStringLiteral("Physics"), dir.file(QStringLiteral("p.xml")), {}, {}, {}, {}, {}, {}});
    TKniznicaVyrazov *idle =
        viewer.AddLibrary({QStringLiteral("Idle"), dir.file(QStringLiteral("i.xml")), {}, {}, {}, {}, {}, {}});
    TKniznicaVyrazov *geometry =
        viewer.AddLibrary({QStringLiteral("Geometry"), dir.file(QStringLiteral("g.xml")), {}, {}, {}, {}, {}, {}});
    idle->Modified = false;
    EXPECT_TRUE(viewer.IsModified());
    EXPECT_EQ(viewer.GetModifiedList(), "\n- Physics\n- Geometry");

    // One that fails stays modified and is reported; the others are saved.
    physics->FileName = dir.file(QStringLiteral("missing/p.xml"));
    const QList<TSaveFailure> failures = viewer.SaveAll();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].Name, "Physics");
    EXPECT_EQ(failures[0].FileName, physics->FileName);
    EXPECT_TRUE(physics->Modified);
    EXPECT_FALSE(geometry->Modified);
    EXPECT_TRUE(dir.exists(QStringLiteral("g.xml")));
    // A library that is not modified is not written at all, so i.xml is never created.
    EXPECT_FALSE(dir.exists(QStringLiteral("i.xml")));
    EXPECT_EQ(viewer.GetModifiedList(), "\n- Physics");

    // A library marked deleted counts as modified and loses its file.
    geometry->MarkDeleted(true);
    EXPECT_EQ(viewer.GetModifiedList(), "\n- Physics\n- Geometry");
    // Physics is cleared so that the deletion is the only pending work and SaveAll reports no
    // failures.
    physics->Modified = false;
    EXPECT_TRUE(viewer.SaveAll().isEmpty());
    EXPECT_FALSE(dir.exists(QStringLiteral("g.xml")));
    EXPECT_FALSE(viewer.IsModified());
}

// Both the library's description (the last field of the record) and the expression's description
// hold text joined with "|". The escaped separator in "a|b" has to survive being written as XML
// and read back, so that splitting gives the same two lines.
TEST(LibrarySet, DescriptionLineWithSeparatorSurvivesSaveAndLoad)
{
    TempProgramDir dir;
    KExpressionViewer viewer;
    const QStringList lines{"a|b", "second"};
    TKniznicaVyrazov *lib = viewer.AddLibrary(
        {QStringLiteral("L"), dir.file(QStringLiteral("l.xml")), {}, {}, {}, {}, {}, JoinLines(lines, u'|')});
    lib->AddExpression(lib->GetDocumentElement(), QStringLiteral("E"), QStringLiteral("1"), JoinLines(lines, u'|'),
                       TStringList());
    ASSERT_TRUE(viewer.SaveAll().isEmpty());

    QString failed;
    viewer.LoadLibraries(dir.path(), failed);
    ASSERT_EQ(viewer.Count(), 1);
    TLibraryInfo info;
    viewer.Library(0)->ReadLibraryInfo(info);
    QStringList back;
    SplitLines(info.Description, back, u'|');
    EXPECT_EQ(back, lines);
    QString name, notation, description;
    TStringList vars;
    // The expression is found by its name anywhere in the reloaded document.
    viewer.Library(0)->ReadExpressionNode(Named(viewer.Library(0)->GetDocumentElement(), QStringLiteral("E")), name,
                                          notation, description, vars);
    SplitLines(description, back, u'|');
    EXPECT_EQ(back, lines);
}

// Lookups compare canonical paths, so a path through ".." or through a link to the folder finds
// the same library. The second argument excludes one library, so asking for a's path while
// excluding a gives nullptr.
TEST(LibrarySet, FindsLibrariesByCanonicalPath)
{
    TempProgramDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("lib"));
    dir.write(QStringLiteral("lib/a.xml"), LibraryXml("A"));
    QFile::link(dir.file(QStringLiteral("lib")), dir.file(QStringLiteral("link")));
    KExpressionViewer viewer;
    QString failed;
    viewer.LoadLibraries(dir.file(QStringLiteral("lib")), failed);
    ASSERT_EQ(viewer.Count(), 1);
    TKniznicaVyrazov *a = viewer.Library(0);
    EXPECT_EQ(viewer.FindByFileName(dir.file(QStringLiteral("lib/../lib/a.xml"))), a);
    EXPECT_EQ(viewer.FindByFileName(dir.file(QStringLiteral("link/a.xml"))), a);
    EXPECT_EQ(viewer.FindByFileName(dir.file(QStringLiteral("lib/a.xml")), a), nullptr);
    EXPECT_EQ(viewer.FindByFileName(dir.file(QStringLiteral("lib/b.xml"))), nullptr);

    // A library not written yet is found by the path it will have.
    TKniznicaVyrazov *fresh =
        viewer.AddLibrary({QStringLiteral("N"), dir.file(QStringLiteral("lib/new.xml")), {}, {}, {}, {}, {}, {}});
    // new.xml does not exist on disk, yet a path through the link still finds it, so the folder
    // part of the path is resolved even when the file is missing.
    EXPECT_EQ(viewer.FindByFileName(dir.file(QStringLiteral("link/new.xml"))), fresh);
}

// --------------------------------------------------- shown tree and moves

// clang-format off
namespace {

// The library body covers each case the shown tree must handle. It has a description, an
// expression at the top level, and a category holding an expression with a variable, an expression
// wrapped in a nameless <group>, and a nested category. It ends with an empty category.
const char *const TreeBody =
    "<desc>d</desc>"
    "<expr name=\"Top\" notation=\"1\"/>"
    "<category name=\"A\">"
    "  <expr name=\"A1\" notation=\"1\"><var name=\"x\" description=\"\"/></expr>"
    "  <group><expr name=\"Wrapped\" notation=\"2\"/></group>"
    "  <expr name=\"A2\" notation=\"2\"/>"
    "  <category name=\"Sub\"><expr name=\"S1\" notation=\"3\"/></category>"
    "</category>"
    "<category name=\"Empty\"/>";

// Each test gets two libraries loaded from disk. one.xml sorts before two.xml, so Library(0) is
// One and Library(1) is Two.
class Tree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write(QStringLiteral("one.xml"), LibraryXml("One", TreeBody));
        dir.write(QStringLiteral("two.xml"), LibraryXml("Two", "<category name=\"B\"><expr name=\"B1\" notation=\"5\"/></category>"));
        QString failed;
        viewer.LoadLibraries(dir.path(), failed);
        ASSERT_EQ(viewer.Count(), 2);
        one = viewer.Library(0);
        two = viewer.Library(1);
    }
    // clang-format on
    QDomElement In(TKniznicaVyrazov *lib, const char *name) const
    {
        // Searches a single library's document, so the same name in the other library is never
        // found.
        return Named(lib->GetDocumentElement(), QString::fromUtf8(name));
    }

    TempProgramDir dir;
    KExpressionViewer viewer;
    TKniznicaVyrazov *one = nullptr;
    TKniznicaVyrazov *two = nullptr;
};

} // namespace

// Next yields each shown element together with its shown parent, in depth-first file order. A
// top-level element's parent is the library root, whose name is "One", and the group around
// Wrapped is passed over.
TEST_F(Tree, ShownElementsAndTheirOrder)
{
    QStringList shown;
    TShownElementWalk walk(one->GetDocumentElement());
    QDomElement e;
    QDomElement parent;
    while (walk.Next(e, parent))
        shown << parent.attribute(QStringLiteral("name")) + u'/' + e.attribute(QStringLiteral("name"));
    // Nameless elements are skipped with their children shown under the
    // nearest shown ancestor; variables are never shown.
    EXPECT_EQ(shown, QStringList({"One/Top", "One/A", "A/A1", "A/Wrapped", "A/A2", "A/Sub", "Sub/S1", "One/Empty"}));

    // ShownOrderLess puts categories before expressions and otherwise keeps file order, even
    // across a nameless wrapper. It is false for an element compared with itself, so it is a
    // strict order that sorting can use.
    EXPECT_TRUE(ShownOrderLess(In(one, "Sub"), In(one, "A1")));     // categories first
    EXPECT_TRUE(ShownOrderLess(In(one, "A1"), In(one, "Wrapped"))); // then file order
    EXPECT_TRUE(ShownOrderLess(In(one, "Wrapped"), In(one, "A2")));
    EXPECT_FALSE(ShownOrderLess(In(one, "A2"), In(one, "A1")));
    EXPECT_FALSE(ShownOrderLess(In(one, "A1"), In(one, "A1")));
}

// The third argument says "before" (Shift). A library root can never be the dragged node, an
// element cannot go onto itself or into its own subtree, and nothing goes before a library.
// Dropping into another library's root, or putting a category before an expression, is allowed.
TEST_F(Tree, DropRules)
{
    EXPECT_FALSE(CanDrop(one->GetDocumentElement(), In(two, "B"), false)); // a library never moves
    EXPECT_FALSE(CanDrop(In(one, "A"), In(one, "A"), false));              // not onto itself
    EXPECT_FALSE(CanDrop(In(one, "A"), In(one, "S1"), false));             // nor into its own subtree
    EXPECT_FALSE(CanDrop(In(one, "A1"), two->GetDocumentElement(), true)); // "before" a library
    EXPECT_TRUE(CanDrop(In(one, "A1"), two->GetDocumentElement(), false));
    EXPECT_TRUE(CanDrop(In(one, "Sub"), In(one, "Top"), true));
    // A refused drop returns a null element and leaves the library's Modified flag as it was.
    EXPECT_TRUE(DropNode(one, In(one, "A"), one, In(one, "Sub"), false).isNull());
    EXPECT_FALSE(one->Modified);
}

// Dropping onto a category without Shift makes the node its first content. A's children were A1,
// group, A2, Sub, so A2 now comes first, and ChildNames skips the group that still sits between A2
// and A1.
TEST_F(Tree, DropOntoContainerGoesFirst)
{
    // Onto a category: before its first content, in the file as in the tree.
    QDomElement moved = DropNode(one, In(one, "A2"), one, In(one, "A"), false);
    ASSERT_FALSE(moved.isNull());
    EXPECT_EQ(ChildNames(In(one, "A")), QStringList({"A2", "A1", "Sub"}));
    EXPECT_TRUE(one->Modified);

    // Onto an empty category: its only child.
    moved = DropNode(one, In(one, "Top"), one, In(one, "Empty"), false);
    EXPECT_EQ(ChildNames(In(one, "Empty")), QStringList({"Top"}));
    EXPECT_EQ(moved.parentNode(), In(one, "Empty"));

    // Onto a library: after its description.
    moved = DropNode(one, In(one, "S1"), one, one->GetDocumentElement(), false);
    const QDomElement root = one->GetDocumentElement();
    EXPECT_EQ(root.firstChildElement().tagName(), "desc");
    EXPECT_EQ(root.firstChildElement().nextSiblingElement(), moved);
    EXPECT_TRUE(In(one, "Sub").firstChildElement().isNull());
}

// With Shift the node goes right before the target, even when the target is a category. A1 moves
// from first to just before Sub: group, A2, A1, Sub.
TEST_F(Tree, DropBeforeTarget)
{
    // Shift: before the node under the mouse, also for a category.
    DropNode(one, In(one, "A1"), one, In(one, "Sub"), true);
    EXPECT_EQ(ChildNames(In(one, "A")), QStringList({"A2", "A1", "Sub"}));
    // Onto an expression without Shift: before it as well.
    DropNode(one, In(one, "S1"), one, In(one, "A2"), false);
    EXPECT_EQ(ChildNames(In(one, "A")), QStringList({"S1", "A2", "A1", "Sub"}));
}

// Within one library the returned element is the very node that was dragged, not a copy, so
// element handles held elsewhere stay valid.
TEST_F(Tree, DropWithinALibraryMovesTheElementItself)
{
    const QDomElement a1 = In(one, "A1");
    EXPECT_EQ(DropNode(one, a1, one, In(one, "Sub"), true), a1);
    EXPECT_EQ(ChildNames(In(one, "A")), QStringList({"A2", "A1", "Sub"}));
    // Onto its own category while first in it: it stays where it is.
    const QDomElement a2 = In(one, "A2");
    // The flag is cleared first to show that even this drop, which leaves the named order
    // unchanged, still marks the library modified.
    one->Modified = false;
    EXPECT_EQ(DropNode(one, a2, one, In(one, "A"), false), a2);
    EXPECT_EQ(ChildNames(In(one, "A")), QStringList({"A2", "A1", "Sub"}));
    EXPECT_TRUE(one->Modified);
}

// Between libraries the node is imported into the target's document and removed from the source,
// and both libraries become modified. With Shift, A lands before B1 inside B.
TEST_F(Tree, DropBetweenLibrariesImports)
{
    QDomElement moved = DropNode(one, In(one, "A"), two, In(two, "B1"), true);
    ASSERT_FALSE(moved.isNull());
    EXPECT_EQ(moved.ownerDocument(), two->Document);
    EXPECT_TRUE(In(one, "A").isNull());
    EXPECT_TRUE(one->Modified);
    EXPECT_TRUE(two->Modified);
    EXPECT_EQ(ChildNames(In(two, "B")), QStringList({"A", "B1"}));
    EXPECT_FALSE(In(two, "S1").isNull()); // the whole subtree came along

    // Saving proves the import is real: the nameless group and the nested S1 reach two.xml, and A1
    // is gone from one.xml.
    ASSERT_TRUE(viewer.SaveAll().isEmpty());
    const QByteArray saved = dir.read(QStringLiteral("two.xml"));
    EXPECT_TRUE(saved.contains("<group>"));
    EXPECT_TRUE(saved.contains("name=\"S1\""));
    EXPECT_FALSE(dir.read(QStringLiteral("one.xml")).contains("name=\"A1\""));
}

// Each paste puts its own copy before the target. Renaming the first copy leaves the second at
// "A1", and the copied source stays in One.
TEST_F(Tree, PasteBeforeTarget)
{
    KNodeClipboard clipboard;
    clipboard.Copy(In(one, "A1"));
    QDomElement first = PasteNode(two, In(two, "B1"), clipboard.GetNode());
    QDomElement second = PasteNode(two, In(two, "B1"), clipboard.GetNode());
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(ChildNames(In(two, "B")), QStringList({"A1", "A1", "B1"}));
    two->RenameNode(first, QStringLiteral("Changed"));
    EXPECT_EQ(second.attribute(QStringLiteral("name")), "A1");
    EXPECT_EQ(second.ownerDocument(), two->Document);
    EXPECT_FALSE(In(one, "A1").isNull()); // a paste leaves the source alone

    // Nothing onto a library, and a library is never pasted.
    two->Modified = false;
    EXPECT_TRUE(PasteNode(two, two->GetDocumentElement(), clipboard.GetNode()).isNull());
    clipboard.Copy(one->GetDocumentElement());
    EXPECT_TRUE(PasteNode(two, In(two, "B1"), clipboard.GetNode()).isNull());
    EXPECT_FALSE(two->Modified);
}
