// One expression library in memory: reading the file, every node
// operation, the node clipboard and saving.
#include "tools/model/uKniznica.h"

#include "platform/Classes.h"
#include "tests/support/TempProgramDir.h"

#include <QDir>
#include <QDomNamedNodeMap>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <unistd.h>

#include <ostream>

// Google Test looks for a free PrintTo overload to print values in failure messages, so QString
// values appear as quoted UTF-8 text instead of raw bytes.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The tests depend on this layout. Category() and Velocity() pick the first category and its first
// expr. The root holds one desc and the expr holds two, so three desc elements exist in all. The
// license and colour attributes and the meta and note elements are ones the library does not know,
// and the round-trip test checks that they survive a save.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- kept on save -->
<library name="Physics" version="1.2" author="Ann" author-web="http://a.example" license="CC0">
  <desc>first|second</desc>
  <meta kind="unknown"><item>text</item></meta>
  <category name="Kinematics" colour="red">
    <expr name="Velocity" notation="v = s/t">
      <desc>old</desc>
      <var name="s" description="distance"/>
      <desc>uniform motion</desc>
      <var name="t" description="time"/>
      <note>ignored</note>
    </expr>
    <category name="Empty"/>
  </category>
  <expr name="Loose" notation="1+1"/>
</library>
)";

// Turns the list into a QStringList so that EXPECT_EQ can compare it with a braced list and print
// both sides on failure.
QStringList Lines(const TStringList &List)
{
    return List.Lines();
}

// Adds each literal as one line, in the given order, with no splitting or trimming, so the test
// controls exactly what AddExpression receives.
TStringList ListOf(std::initializer_list<const char *> lines)
{
    TStringList list;
    for (const char *line : lines)
        list.Add(QString::fromUtf8(line));
    return list;
}

// Each test starts with a new temporary folder holding fixture.xml and a library loaded from it. A
// failed ASSERT in SetUp is fatal, so the test body never runs on a library that did not load.
class Library : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write(QStringLiteral("fixture.xml"), Fixture);
        ASSERT_TRUE(lib.LoadFromFile(dir.file(QStringLiteral("fixture.xml"))));
    }
    // These helpers look the nodes up again on every call instead of caching them. That is why
    // Velocity() returns a null element once RemoveNode has taken the expression out.
    QDomElement Category() const { return lib.GetDocumentElement().firstChildElement(QStringLiteral("category")); }
    QDomElement Velocity() const { return Category().firstChildElement(QStringLiteral("expr")); }
    QDomElement Root() const { return lib.GetDocumentElement(); }
    // The document as it would be saved.
    QString Text() const { return lib.Document.toString(2); }

    TempProgramDir dir;
    TKniznicaVyrazov lib;
};

} // namespace

// Loading alone leaves Modified false. ReadLibraryInfo maps header attributes to fields and takes
// the root desc text as the description, keeping its '|' as written.
TEST_F(Library, ReadsHeaderAndExpressions)
{
    EXPECT_FALSE(lib.Modified);
    TLibraryInfo info;
    lib.ReadLibraryInfo(info);
    EXPECT_EQ(info.Name, "Physics");
    EXPECT_EQ(info.FileName, dir.file(QStringLiteral("fixture.xml")));
    EXPECT_EQ(info.Version, "1.2");
    EXPECT_EQ(info.Date, ""); // missing attributes read as empty
    EXPECT_EQ(info.AuthorEmail, "");
    EXPECT_EQ(info.Author, "Ann");
    EXPECT_EQ(info.AuthorWeb, "http://a.example");
    EXPECT_EQ(info.Description, "first|second");

    QString name, notation, description;
    TStringList vars;
    // Variables come back as "name=description" lines in document order, and the unknown note
    // element is skipped.
    lib.ReadExpressionNode(Velocity(), name, notation, description, vars);
    EXPECT_EQ(name, "Velocity");
    EXPECT_EQ(notation, "v = s/t");
    EXPECT_EQ(description, "uniform motion"); // a later desc replaces an earlier one
    EXPECT_EQ(Lines(vars), QStringList({"s=distance", "t=time"}));

    // Any other element clears the outputs and keeps Name.
    name = QStringLiteral("kept");
    // The category is not an expression, so the outputs are cleared while Name keeps its value.
    lib.ReadExpressionNode(Category(), name, notation, description, vars);
    EXPECT_EQ(name, "kept");
    EXPECT_TRUE(notation.isEmpty() && description.isEmpty() && vars.Count() == 0);
    EXPECT_FALSE(lib.Modified);
}

// The kind comes from the tag: library, category and expr each have their own kind, and everything
// else, the root's own desc included, counts as NodeOther.
TEST_F(Library, NodeKinds)
{
    EXPECT_EQ(NodeKind(Root()), NodeLibrary);
    EXPECT_EQ(NodeKind(Category()), NodeCategory);
    EXPECT_EQ(NodeKind(Velocity()), NodeExpression);
    EXPECT_EQ(NodeKind(Root().firstChildElement(QStringLiteral("meta"))), NodeOther);
    EXPECT_EQ(NodeKind(Root().firstChildElement(QStringLiteral("desc"))), NodeOther);
}

// The cases are a wrong root tag, markup that is not well-formed, an empty file, a root tag
// differing only in case, a folder, a path that does not exist, and nesting far past the limit.
// Every case must return false with a reason and leave Modified false.
TEST(LibraryLoad, RefusesWhatIsNoLibrary)
{
    TempProgramDir dir;
    dir.write(QStringLiteral("other.xml"), "<other name=\"x\"/>");
    dir.write(QStringLiteral("broken.xml"), "<library name=\"x\"><category></library>");
    dir.write(QStringLiteral("empty.xml"), "");
    dir.write(QStringLiteral("upper.xml"), "<Library name=\"x\"/>"); // names are case-sensitive
    QDir(dir.path()).mkdir(QStringLiteral("folder.xml"));
    // Nested deeper than the document service can walk on its stack.
    QByteArray deep = "<library name=\"deep\">";
    // The 100000 category tags are never closed, so the file is also not well-formed; the load
    // must still fail with a reason rather than crash while walking it.
    for (int i = 0; i < 100000; ++i)
        deep += "<category name=\"c\">";
    dir.write(QStringLiteral("deep.xml"), deep);
    for (const char *name :
         {"other.xml", "broken.xml", "empty.xml", "upper.xml", "folder.xml", "missing.xml", "deep.xml"}) {
        TKniznicaVyrazov lib;
        // Both flags are set first so the test can see that a failed load resets Modified and
        // leaves MarkedDeleted as it was.
        lib.Modified = true;
        lib.MarkedDeleted = true;
        QString why;
        EXPECT_FALSE(lib.LoadFromFile(dir.file(QString::fromUtf8(name)), &why)) << name;
        EXPECT_FALSE(why.isEmpty()) << name;
        EXPECT_FALSE(lib.Modified) << name;
        EXPECT_TRUE(lib.MarkedDeleted) << name; // left alone
    }
}

// Characters that XML does not allow would make a saved file unreadable:
// a file holding one does not load, and a library given one is not saved.
TEST(LibraryLoad, CharactersXmlDoesNotAllowAreRefused)
{
    TempProgramDir dir;
    const struct
    {
        const char *Name;
        QByteArray Xml;
        bool OurReason; // the parser lets it through, the check does not
    } cases[] = {
        {"raw.xml", "<library name=\"a\x01b\"/>", false},
        {"nul.xml", QByteArray("<library name=\"P\" v\x01\0\0\x08x=\"1\"/>", 30), true},
        {"reference.xml", "<library name=\"x\"><desc>bell &#7;</desc></library>", false},
        {"noncharacter.xml", "<library name=\"x\"><expr name=\"\xEF\xBF\xBE\" notation=\"1\"/></library>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        dir.write(QString::fromUtf8(c.Name), c.Xml);
        TKniznicaVyrazov lib;
        QString why;
        EXPECT_FALSE(lib.LoadFromFile(dir.file(QString::fromUtf8(c.Name)), &why));
        EXPECT_FALSE(why.isEmpty());
        if (c.OurReason) {
            EXPECT_EQ(why, "the file holds a character that XML does not allow (U+0001)");
        }
        // A refused load never rewrites the file it read.
        EXPECT_EQ(dir.read(QString::fromUtf8(c.Name)), c.Xml);
    }
    // Tabs, line ends and characters beyond the 16-bit range are allowed.
    dir.write(QStringLiteral("fine.xml"), "<library name=\"a&#9;b&#10;\xF0\x9F\x98\x80\"/>");
    TKniznicaVyrazov fine;
    ASSERT_TRUE(fine.LoadFromFile(dir.file(QStringLiteral("fine.xml"))));

    const QByteArray before = dir.read(QStringLiteral("fine.xml"));
    // A control character put in by a rename is only caught at save time. Save returns false,
    // names the code point, keeps Modified set and leaves the file's bytes as they were.
    fine.RenameNode(fine.GetDocumentElement(), QStringLiteral("bell \x07"));
    QString why;
    EXPECT_FALSE(fine.Save(&why));
    EXPECT_EQ(why, "the library holds a character that XML does not allow (U+0007)");
    EXPECT_TRUE(fine.Modified);
    EXPECT_EQ(dir.read(QStringLiteral("fine.xml")), before);
}

TEST(LibraryLoad, DepthIsCountedWhateverTheMarkupAround)
{
    // Builds the root plus levels-1 copies of Open, then closes levels-1 categories, so the depth,
    // root included, equals levels. For example nested(3, "<category>") gives library > category >
    // category, which is depth 3. The cases use MaxNestingDepth + 1, one level over the limit.
    auto nested = [](int levels, const QByteArray &open) {
        QByteArray xml = "<library name=\"deep\">";
        for (int i = 1; i < levels; ++i)
            xml += open;
        for (int i = 1; i < levels; ++i)
            xml += "</category>";
        return xml + "</library>";
    };
    const struct
    {
        const char *Name;
        QByteArray Xml;
        bool Loads;
    } cases[] = {
        // A "/>" inside a value closes nothing.
        {"values.xml", nested(MaxNestingDepth + 1, "<category name=\"a/>\" x='/>'>"), false},
        {"doctype.xml", "<!DOCTYPE library>" + nested(MaxNestingDepth + 1, "<category>"), false},
        {"spaced.xml", nested(MaxNestingDepth + 1, "<category\n>"), false},
        // Markup inside comments, CDATA and instructions is no element.
        {"comment.xml",
         "<library name=\"c\"><!-- " + QByteArray(1000, '<') + " --><![CDATA[" + QByteArray(1000, '<')
             + "]]><?pi <a><a>?></library>",
         true},
        {"selfclosed.xml", nested(3, "<category/>"), false}, // not well-formed, refused by the parser
    };
    TempProgramDir dir;
    for (const auto &c : cases) {
        dir.write(QString::fromUtf8(c.Name), c.Xml);
        TKniznicaVyrazov lib;
        EXPECT_EQ(lib.LoadFromFile(dir.file(QString::fromUtf8(c.Name))), c.Loads) << c.Name;
    }

    // Text of 16-bit characters is read by the streaming reader.
    const QString deep = QString::fromUtf8(nested(MaxNestingDepth + 1, "<category>"));
    // A byte order mark followed by the string's raw 16-bit code units, two bytes per character,
    // so the depth check must also work on text that is not UTF-8.
    QByteArray utf16("\xff\xfe");
    utf16 += QByteArray(reinterpret_cast<const char *>(deep.utf16()), deep.size() * 2);
    dir.write(QStringLiteral("utf16.xml"), utf16);
    TKniznicaVyrazov lib;
    QString why;
    EXPECT_FALSE(lib.LoadFromFile(dir.file(QStringLiteral("utf16.xml")), &why));
    EXPECT_TRUE(why.contains("nested")) << why.toStdString();
}

// Root plus MaxNestingDepth - 1 categories is exactly MaxNestingDepth levels, one fewer than the
// refused files in the test above, which pins the limit on both sides.
TEST(LibraryLoad, TakesNestingUpToTheLimit)
{
    TempProgramDir dir;
    QByteArray deep = "<library name=\"deep\">";
    for (int i = 1; i < MaxNestingDepth; ++i)
        deep += "<category name=\"c\">";
    for (int i = 1; i < MaxNestingDepth; ++i)
        deep += "</category>";
    dir.write(QStringLiteral("deep.xml"), deep + "</library>");
    TKniznicaVyrazov lib;
    EXPECT_TRUE(lib.LoadFromFile(dir.file(QStringLiteral("deep.xml"))));
}

// CreateNew only builds the document in memory. It sets Modified and FileName and writes every
// header attribute, even empty ones, but adds no desc for an empty description and creates no file
// until Save.
TEST(LibraryNew, WritesEveryHeaderAttributeAndNothingToDisk)
{
    TempProgramDir dir;
    TKniznicaVyrazov lib;
    // Braced initialisation fills fields by position. Name and FileName come first, and Date is
    // the fourth, as the read-back checks below confirm.
    TLibraryInfo info{QStringLiteral("Geometry"),
                      dir.file(QStringLiteral("g.xml")),
                      QStringLiteral("0.0.0"),
                      QStringLiteral("1/2/25"),
                      QString(),
                      QString(),
                      QString(),
                      QString()};
    lib.CreateNew(info);
    EXPECT_TRUE(lib.Modified);
    EXPECT_EQ(lib.FileName, info.FileName);
    const QDomElement root = lib.GetDocumentElement();
    EXPECT_EQ(root.tagName(), "library");
    for (const char *attr : {"name", "version", "date", "author", "author-web", "author-email"})
        EXPECT_TRUE(root.hasAttribute(QString::fromUtf8(attr))) << attr;
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("desc")).isNull()); // empty description: no desc
    EXPECT_FALSE(dir.exists(QStringLiteral("g.xml")));

    info.Description = QStringLiteral("a|b");
    // A second CreateNew replaces the whole document, so the description read back is the new one.
    lib.CreateNew(info);
    TLibraryInfo back;
    lib.ReadLibraryInfo(back);
    EXPECT_EQ(back.Description, "a|b");
    EXPECT_EQ(back.Date, "1/2/25");

    // Saving and loading the new library again shows that the header written by CreateNew reads
    // back.
    ASSERT_TRUE(lib.Save());
    TKniznicaVyrazov again;
    ASSERT_TRUE(again.LoadFromFile(info.FileName));
    again.ReadLibraryInfo(back);
    EXPECT_EQ(back.Name, "Geometry");
    EXPECT_EQ(back.Description, "a|b");
}

// WriteLibraryInfo moves FileName, rewrites the header attributes, including empty ones, and
// replaces the root desc. The count of desc elements stays at the fixture's three.
TEST_F(Library, WriteLibraryInfoSetsHeaderFileAndDescription)
{
    TLibraryInfo info;
    lib.ReadLibraryInfo(info);
    info.Name = QStringLiteral("Mechanics");
    info.FileName = dir.file(QStringLiteral("moved.xml"));
    info.Description = QStringLiteral("new");
    lib.WriteLibraryInfo(info);
    EXPECT_TRUE(lib.Modified);
    EXPECT_EQ(lib.FileName, info.FileName);
    EXPECT_EQ(Root().attribute(QStringLiteral("name")), "Mechanics");
    EXPECT_TRUE(Root().hasAttribute(QStringLiteral("author-email"))); // empty values written too
    EXPECT_EQ(Root().elementsByTagName(QStringLiteral("desc")).count(), 3);
    EXPECT_EQ(Root().firstChildElement(QStringLiteral("desc")).text(), "new");

    // A cleared description stays cleared.
    info.Description.clear();
    lib.WriteLibraryInfo(info);
    TLibraryInfo back;
    lib.ReadLibraryInfo(back);
    EXPECT_EQ(back.Description, "");

    // The next save writes the new path and leaves the old file alone.
    ASSERT_TRUE(lib.Save());
    EXPECT_TRUE(dir.exists(QStringLiteral("moved.xml")));
    EXPECT_EQ(dir.read(QStringLiteral("fixture.xml")), Fixture);
}

// When the description stays empty, no desc element is written, so the saved bytes do not contain
// "desc" anywhere.
TEST(LibraryHeader, EmptyDescriptionAddsNoDescElement)
{
    TempProgramDir dir;
    dir.write(QStringLiteral("a.xml"), "<library name=\"A\"><category name=\"C\"/></library>");
    TKniznicaVyrazov lib;
    ASSERT_TRUE(lib.LoadFromFile(dir.file(QStringLiteral("a.xml"))));
    TLibraryInfo info;
    lib.ReadLibraryInfo(info);
    EXPECT_EQ(info.Description, "");
    lib.WriteLibraryInfo(info);
    ASSERT_TRUE(lib.Save());
    EXPECT_FALSE(dir.read(QStringLiteral("a.xml")).contains("desc"));

    // A new description heads the library's children.
    info.Description = QStringLiteral("d");
    lib.WriteLibraryInfo(info);
    // The new desc is put before the existing category, not after it.
    EXPECT_EQ(lib.GetDocumentElement().firstChildElement().tagName(), "desc");
}

// AddCategory appends the new category as the last child of the given parent, sets its name
// attribute and sets Modified.
TEST_F(Library, AddCategoryAndExpression)
{
    QDomElement cat = lib.AddCategory(Category(), QStringLiteral("Dynamics"));
    EXPECT_TRUE(lib.Modified);
    EXPECT_EQ(cat.parentNode(), Category());
    EXPECT_EQ(Category().lastChild(), cat);
    EXPECT_EQ(cat.attribute(QStringLiteral("name")), "Dynamics");

    // Lines without a name give no variable; each line keeps its own value.
    QDomElement expr = lib.AddExpression(cat, QStringLiteral("F"), QStringLiteral("F = m*a"), QString(),
                                         ListOf({"x=length", "=", "y=", "x=again", "z"}));
    EXPECT_EQ(cat.lastChild(), expr);
    EXPECT_TRUE(expr.firstChildElement(QStringLiteral("desc")).isNull());
    QString name, notation, description;
    TStringList vars;
    lib.ReadExpressionNode(expr, name, notation, description, vars);
    EXPECT_EQ(name, "F");
    EXPECT_EQ(notation, "F = m*a");
    EXPECT_EQ(Lines(vars), QStringList({"x=length", "y=", "x=again", "z="}));

    // A non-empty description becomes the first child element of the expression, ahead of the
    // variables.
    expr = lib.AddExpression(cat, QStringLiteral("G"), QStringLiteral("1"), QStringLiteral("d"), TStringList());
    EXPECT_EQ(expr.firstChildElement().tagName(), "desc");
    EXPECT_EQ(expr.firstChildElement().text(), "d");
}

// More than 200 variable lines are written and read back in order, both through AddExpression and
// through UpdateExpression, with none dropped at the end.
TEST_F(Library, ManyVariableLines)
{
    TStringList many;
    for (int i = 0; i < 200; ++i)
        many.Add(QStringLiteral("v%1=d%1").arg(i));
    QDomElement expr = lib.AddExpression(Root(), QStringLiteral("N"), QStringLiteral("v0"), QString(), many);
    EXPECT_EQ(expr.elementsByTagName(QStringLiteral("var")).count(), 200);
    many.Add(QStringLiteral("w=last"));
    lib.UpdateExpression(expr, QStringLiteral("N"), QStringLiteral("v0"), QString(), many);
    QString name, notation, description;
    TStringList vars;
    lib.ReadExpressionNode(expr, name, notation, description, vars);
    ASSERT_EQ(vars.Count(), 201);
    EXPECT_EQ(vars.Strings(199), "v199=d199");
    EXPECT_EQ(vars.Strings(200), "w=last");
}

// UpdateExpression rewrites the name, notation and variables, dropping the nameless "=" line. An
// empty description leaves none to read back, while elements it does not know, such as note, stay
// in place.
TEST_F(Library, UpdateExpression)
{
    QDomElement velocity = Velocity();
    lib.UpdateExpression(velocity, QStringLiteral("Speed"), QStringLiteral("v = d/t"), QString(),
                         ListOf({"d=distance", "=", "t=time"}));
    EXPECT_TRUE(lib.Modified);
    QString name, notation, description;
    TStringList vars;
    lib.ReadExpressionNode(velocity, name, notation, description, vars);
    EXPECT_EQ(name, "Speed");
    EXPECT_EQ(notation, "v = d/t");
    EXPECT_EQ(description, ""); // a cleared description stays cleared
    EXPECT_EQ(Lines(vars), QStringList({"d=distance", "t=time"}));
    // Elements the program does not know stay.
    EXPECT_FALSE(velocity.firstChildElement(QStringLiteral("note")).isNull());

    // Giving a description again brings a desc back after it was cleared.
    lib.UpdateExpression(velocity, QStringLiteral("Speed"), QStringLiteral("v"), QStringLiteral("again"), vars);
    lib.ReadExpressionNode(velocity, name, notation, description, vars);
    EXPECT_EQ(description, "again");

    // Anything but an expression is left alone, Modified included.
    lib.Modified = false;
    const QString before = Text();
    lib.UpdateExpression(Category(), QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("d"), vars);
    EXPECT_EQ(Text(), before);
    EXPECT_FALSE(lib.Modified);
}

// Renaming the root changes only its name attribute. RemoveNode refuses the document element, and
// removing the expression leaves its element free to be inserted again.
TEST_F(Library, RenameRemoveInsert)
{
    lib.RenameNode(Root(), QStringLiteral("Renamed"));
    EXPECT_TRUE(lib.Modified);
    EXPECT_EQ(Root().attribute(QStringLiteral("name")), "Renamed");

    // The document element is never removed.
    lib.Modified = false;
    const QString before = Text();
    lib.RemoveNode(Root());
    EXPECT_EQ(Text(), before);
    EXPECT_FALSE(lib.Modified);

    QDomElement velocity = Velocity();
    lib.RemoveNode(velocity);
    EXPECT_TRUE(lib.Modified);
    EXPECT_TRUE(Velocity().isNull());

    // Index counts every child node, the description included; an index
    // past the end appends.
    QDomElement inserted = lib.InsertNode(Root(), velocity, 1);
    // The root's children are desc, meta, category and the loose expr, so index 1 puts the
    // inserted node second, right after desc.
    EXPECT_EQ(ChildIndex(inserted), 1);
    EXPECT_EQ(Root().firstChildElement().tagName(), "desc");
    QDomElement last = lib.InsertNode(Root(), lib.Document.createElement(QStringLiteral("expr")), 99);
    EXPECT_EQ(Root().lastChild(), last);

    // A node of another document is imported.
    QDomDocument other;
    // The element belongs to another QDomDocument. InsertNode returns the imported copy, owned by
    // lib.Document and carrying its children, not the original.
    QDomElement foreign = other.createElement(QStringLiteral("category"));
    foreign.setAttribute(QStringLiteral("name"), QStringLiteral("Foreign"));
    foreign.appendChild(other.createElement(QStringLiteral("expr")));
    QDomElement imported = lib.InsertNode(Category(), foreign, 0);
    EXPECT_EQ(imported.ownerDocument(), lib.Document);
    EXPECT_EQ(imported.parentNode(), Category());
    EXPECT_EQ(imported.firstChildElement().tagName(), "expr");
}

// The clipboard starts empty with a null node. Each GetNode followed by InsertNode gives a
// separate element, so renaming one paste leaves the other with its name and both variables.
TEST_F(Library, ClipboardPastesIndependentCopies)
{
    KNodeClipboard clipboard;
    EXPECT_TRUE(clipboard.IsEmpty());
    EXPECT_TRUE(clipboard.GetNode().isNull());
    clipboard.Copy(Velocity());
    EXPECT_FALSE(clipboard.IsEmpty());

    QDomElement first = lib.InsertNode(Root(), clipboard.GetNode(), 99);
    QDomElement second = lib.InsertNode(Root(), clipboard.GetNode(), 99);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first, second);
    lib.RenameNode(first, QStringLiteral("One"));
    EXPECT_EQ(second.attribute(QStringLiteral("name")), "Velocity");
    EXPECT_EQ(second.elementsByTagName(QStringLiteral("var")).count(), 2);

    // The copy outlives the library it came from.
    lib.LoadFromFile(dir.file(QStringLiteral("fixture.xml")));
    TKniznicaVyrazov other;
    // Only the name and path are given; the other six fields are empty.
    other.CreateNew({QStringLiteral("O"), dir.file(QStringLiteral("o.xml")), {}, {}, {}, {}, {}, {}});
    QDomElement pasted = other.InsertNode(other.GetDocumentElement(), clipboard.GetNode(), 0);
    EXPECT_EQ(pasted.attribute(QStringLiteral("notation")), "v = s/t");

    clipboard.Clear();
    EXPECT_TRUE(clipboard.IsEmpty());
}

// Save clears Modified. The bytes keep the XML declaration, the comment before the root, unknown
// attributes and elements, and an indent of two spaces.
TEST_F(Library, RoundTripKeepsWhatItDoesNotKnow)
{
    lib.RenameNode(Velocity(), QStringLiteral("Velocity (uniform)"));
    lib.AddExpression(Category(), QStringLiteral("Ångström"), QStringLiteral("a<b & \"c\""), QStringLiteral("š|č <&>"),
                      ListOf({"x=count"}));
    ASSERT_TRUE(lib.Save());
    EXPECT_FALSE(lib.Modified);

    const QByteArray saved = dir.read(QStringLiteral("fixture.xml"));
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(saved.contains("<!-- kept on save -->"));
    EXPECT_TRUE(saved.contains("license=\"CC0\""));
    EXPECT_TRUE(saved.contains("colour=\"red\""));
    EXPECT_TRUE(saved.contains("<item>text</item>"));
    EXPECT_TRUE(saved.contains("<note>ignored</note>"));
    EXPECT_TRUE(saved.contains("\n  <category")); // indented
    // Attributes in a fixed order, foreign ones last: saving twice gives
    // the same file.
    EXPECT_TRUE(saved.contains(
        "<library name=\"Physics\" version=\"1.2\" author=\"Ann\" author-web=\"http://a.example\" license=\"CC0\">"));
    EXPECT_TRUE(saved.contains("<expr name=\"Velocity (uniform)\" notation=\"v = s/t\">"));
    EXPECT_TRUE(saved.contains("<var name=\"s\" description=\"distance\"/>"));

    TKniznicaVyrazov again;
    ASSERT_TRUE(again.LoadFromFile(dir.file(QStringLiteral("fixture.xml"))));
    // Reading the saved file gives the same text and the same serialisation. The first line is
    // skipped, since the declaration may be written differently.
    EXPECT_EQ(again.GetDocumentElement().text(), Root().text());
    EXPECT_EQ(again.Document.toString(2).section(u'\n', 1), Text().section(u'\n', 1));
    QString name, notation, description;
    TStringList vars;
    again.ReadExpressionNode(again.GetDocumentElement()
                                 .firstChildElement(QStringLiteral("category"))
                                 .lastChildElement(QStringLiteral("expr")),
                             name, notation, description, vars);
    // Markup characters, quotes and non-ASCII letters in names, notation and description come back
    // unchanged after escaping on save.
    EXPECT_EQ(name, "Ångström");
    EXPECT_EQ(notation, "a<b & \"c\"");
    EXPECT_EQ(description, "š|č <&>");
}

namespace {

// The bytes a stream writer on a device gives for Node, attributes put in
// the saved order by sorting the whole map: what the files have always
// held, written the slow and plain way.
void WriteReference(QXmlStreamWriter &writer, const QDomNode &node)
{
    // Known attributes get their position in this list as rank, and unknown ones all get
    // known.size(), so they follow the known ones sorted by name. For example zeta, author-email,
    // name, date, author, version, author-web and alpha come out as name, version, date, author,
    // author-web, author-email, alpha, zeta.
    const QStringList known{"name", "notation", "description", "version",
                            "date", "author",   "author-web",  "author-email"};
    auto rank = [&known](const QString &name) {
        const qsizetype r = known.indexOf(name);
        return r < 0 ? known.size() : r;
    };
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        writer.writeStartElement(node.toElement().tagName());
        std::vector<std::pair<QString, QString>> pairs;
        const QDomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.count(); ++i)
            pairs.emplace_back(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
        std::sort(pairs.begin(), pairs.end(), [&rank](const auto &a, const auto &b) {
            return rank(a.first) != rank(b.first) ? rank(a.first) < rank(b.first) : a.first < b.first;
        });
        for (const auto &[name, value] : pairs)
            writer.writeAttribute(name, value);
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            WriteReference(writer, child);
        writer.writeEndElement();
        break;
    }
    case QDomNode::TextNode:
        writer.writeCharacters(node.nodeValue());
        break;
    case QDomNode::CDATASectionNode:
        writer.writeCDATA(node.nodeValue());
        break;
    case QDomNode::CommentNode:
        writer.writeComment(node.nodeValue());
        break;
    case QDomNode::ProcessingInstructionNode:
        // The declaration is skipped because QDom stores it as a processing instruction named
        // "xml" and writeStartDocument already writes its own. Other node kinds, the document type
        // among them, fall to default and write nothing.
        if (node.nodeName() != QStringLiteral("xml"))
            writer.writeProcessingInstruction(node.nodeName(), node.nodeValue());
        break;
    case QDomNode::EntityReferenceNode:
        writer.writeEntityReference(node.nodeName());
        break;
    default:
        break;
    }
}

// Walking every top-level child keeps comments before and after the root. writeStartDocument
// writes a version 1.0 declaration with UTF-8 encoding, which the test below checks.
QByteArray ReferenceBytes(const QDomDocument &document)
{
    QByteArray data;
    QXmlStreamWriter writer(&data);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    for (QDomNode child = document.firstChild(); !child.isNull(); child = child.nextSibling())
        WriteReference(writer, child);
    writer.writeEndDocument();
    return data;
}

} // namespace

// Each case loads a clean file, puts a bell character or a lone high surrogate into one kind of
// node, and sets Modified. Save must fail and name the code point, U+0007 or U+D800. Modified must
// stay set and the file must keep its bytes.
TEST(LibrarySave, AForbiddenCharacterAnywhereKeepsTheFile)
{
    TempProgramDir dir;
    const QByteArray file = "<library name=\"L\"><category name=\"C\"><expr name=\"E\" notation=\"1\">"
                            "<desc>d</desc><var name=\"v\" description=\"w\"/></expr></category></library>\n";
    const QString bell = QStringLiteral("x\x07y");
    // 0xD800 followed by an ordinary letter is a high surrogate with no low surrogate after it, so
    // it is reported on its own.
    const QString lone = QString(QChar(0xD800)) + u'z';
    struct TCase
    {
        const char *Where;
        std::function<void(QDomDocument &, QDomElement)> Spoil;
        const char *Code;
    };
    const std::vector<TCase> cases{
        {"a deep attribute's value",
         [&](QDomDocument &, QDomElement e) {
             e.firstChildElement(QStringLiteral("var")).setAttribute("description", bell);
         },
         "0007"},
        {"a foreign attribute's name", [&](QDomDocument &, QDomElement e) { e.setAttribute(bell, "v"); }, "0007"},
        {"an element's name", [&](QDomDocument &d, QDomElement e) { e.appendChild(d.createElement(bell)); }, "0007"},
        {"a text", [&](QDomDocument &d, QDomElement e) { e.appendChild(d.createTextNode(lone)); }, "D800"},
        {"a comment", [&](QDomDocument &d, QDomElement e) { e.appendChild(d.createComment(bell)); }, "0007"},
        {"a CDATA section", [&](QDomDocument &d, QDomElement e) { e.appendChild(d.createCDATASection(bell)); }, "0007"},
        {"an instruction",
         [&](QDomDocument &d, QDomElement e) { e.appendChild(d.createProcessingInstruction("pi", bell)); }, "0007"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Where);
        dir.write(QStringLiteral("l.xml"), file);
        TKniznicaVyrazov lib;
        ASSERT_TRUE(lib.LoadFromFile(dir.file(QStringLiteral("l.xml"))));
        // The root's first child element is category C, and its first child element is expression
        // E.
        const QDomElement expr = lib.GetDocumentElement().firstChildElement().firstChildElement();
        c.Spoil(lib.Document, expr);
        lib.Modified = true;
        QString why;
        EXPECT_FALSE(lib.Save(&why));
        EXPECT_EQ(
            why,
            QStringLiteral("the library holds a character that XML does not allow (U+%1)").arg(QLatin1String(c.Code)));
        EXPECT_TRUE(lib.Modified);
        EXPECT_EQ(dir.read(QStringLiteral("l.xml")), file);
    }
}

// The expected bytes are made from the same in-memory document just before Save, so Save must
// match the stream writer byte for byte, including escaping, attribute order and indentation.
TEST(LibrarySave, BytesAreThoseOfTheStreamWriter)
{
    // Every kind of node, attributes in every order (foreign ones among the
    // program's own), and texts that need escaping: markup characters,
    // quotes, tabs, line breaks and carriage returns as character
    // references, characters beyond the basic plane, "]]>" in a text.
    const QByteArray file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE library>\n"
        "<?tandorel keep=\"yes\"?>\n"
        "<!-- head -->\n"
        "<library zeta=\"z\" author-email=\"e@x\" name=\"L &amp; &lt;M&gt;\" date=\"1.2.2026\" "
        "author=\"A &quot;q&quot; &apos;s&apos;\" version=\"0.1\" author-web=\"w\" alpha=\"a\">\n"
        "  <desc>one|two \\| three &amp; &lt;four&gt; ]]&gt; \xf0\x9f\x98\x80</desc>\n"
        "  <category colour=\"red\" name=\"Tab&#9;line&#10;cr&#13;end\">\n"
        "    <expr notation=\"a&lt;b &amp;&amp; c&gt;d\" name=\"\xc3\x85ngstr\xc3\xb6m\" x:y=\"ns\">"
        "<desc></desc><var description=\"d&#9;t\" name=\"a\"/><var name=\"\" description=\"\"/>"
        "mixed <b>bold</b> text\n\t  with blanks  <![CDATA[<raw> & ]]><!--c--><?pi data?></expr>\n"
        "    <category name=\"Empty\"/>\n"
        "    <other>  </other>\n"
        "  </category>\n"
        "  <expr name=\"  spaced  \" notation=\"\"/>\n"
        "</library>\n"
        "<!-- tail -->\n";
    TempProgramDir dir;
    dir.write(QStringLiteral("every.xml"), file);
    dir.write(QStringLiteral("other.xml"), "<library name=\"Other\"><category name=\"Moved\"><expr name=\"m\" "
                                           "notation=\"1\"/></category></library>");
    TKniznicaVyrazov lib;
    TKniznicaVyrazov other;
    ASSERT_TRUE(lib.LoadFromFile(dir.file(QStringLiteral("every.xml"))));
    ASSERT_TRUE(other.LoadFromFile(dir.file(QStringLiteral("other.xml"))));
    // Nodes made here, and one moved in from another library.
    lib.AddExpression(lib.GetDocumentElement(), QStringLiteral("new <&> \"'"), QStringLiteral("x\ty\nz\r"),
                      QStringLiteral("d|\\|e"), ListOf({"x=a<b", "y=\"q\""}));
    // An empty name is allowed here and still has to be written like any other category.
    lib.AddCategory(lib.GetDocumentElement(), QString());
    // Moves the other library's first category into this library as the root's child at index 2.
    lib.MoveNode(&other, other.GetDocumentElement().firstChildElement(), lib.GetDocumentElement(), 2);

    const QByteArray expected = ReferenceBytes(lib.Document);
    ASSERT_TRUE(lib.Save());
    EXPECT_EQ(dir.read(QStringLiteral("every.xml")), expected);
    EXPECT_TRUE(expected.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

// The file declares ISO-8859-1 and holds one non-ASCII byte in the name. After saving and loading
// again, the name must read back as "café", so the declaration written has to match the encoding
// of the bytes written.
TEST(LibrarySave, DeclaredEncodingFollowsTheBytesWritten)
{
    TempProgramDir dir;
    dir.write(QStringLiteral("l.xml"),
              QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<library name=\"caf\xe9\"/>"));
    TKniznicaVyrazov lib;
    ASSERT_TRUE(lib.LoadFromFile(dir.file(QStringLiteral("l.xml"))));
    lib.Modified = true;
    ASSERT_TRUE(lib.Save());
    TKniznicaVyrazov again;
    ASSERT_TRUE(again.LoadFromFile(dir.file(QStringLiteral("l.xml"))));
    EXPECT_EQ(again.GetDocumentElement().attribute(QStringLiteral("name")), QStringLiteral("café"));
}

// Without Modified, Save writes nothing and still returns true. MarkDeleted sets Modified, and the
// next Save removes the file and clears Modified.
TEST_F(Library, SaveWritesOnlyWhenModifiedAndDeletesWhenMarked)
{
    const QString path = dir.file(QStringLiteral("fixture.xml"));
    QFile::remove(path);
    ASSERT_TRUE(lib.Save()); // not modified: nothing written
    EXPECT_FALSE(QFileInfo::exists(path));

    lib.Modified = true;
    ASSERT_TRUE(lib.Save());
    EXPECT_TRUE(QFileInfo::exists(path));

    lib.MarkDeleted(true);
    EXPECT_TRUE(lib.Modified);
    ASSERT_TRUE(lib.Save());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(lib.Modified);

    // A marked library whose file never existed saves cleanly.
    lib.Modified = true;
    EXPECT_TRUE(lib.Save());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Neither a failed write nor a failed delete clears Modified, so the changes are still treated as
// unsaved.
TEST_F(Library, FailedSaveOrDeleteKeepsTheLibraryModified)
{
    // A folder that cannot exist: its parent is a file.
    lib.FileName = dir.file(QStringLiteral("fixture.xml/inside.xml"));
    lib.Modified = true;
    QString why;
    EXPECT_FALSE(lib.Save(&why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(lib.Modified);
    EXPECT_EQ(dir.read(QStringLiteral("fixture.xml")), Fixture);

    // A "file" that cannot be deleted: a folder with something in it.
    QDir(dir.path()).mkpath(QStringLiteral("busy.xml/x"));
    lib.FileName = dir.file(QStringLiteral("busy.xml"));
    lib.MarkDeleted(true);
    EXPECT_FALSE(lib.Save(&why));
    EXPECT_TRUE(lib.Modified);
    EXPECT_TRUE(QFileInfo(lib.FileName).isDir());
}

TEST_F(Library, ReadOnlyFileIsNotReplaced)
{
    // The superuser ignores file permissions, so the refusal could not be observed.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes read-only files";
    const QString path = dir.file(QStringLiteral("fixture.xml"));
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    lib.RenameNode(Root(), QStringLiteral("Changed"));
    // The file is read-only for its owner, so Save fails, Modified stays set and the file keeps
    // the fixture bytes.
    EXPECT_FALSE(lib.Save());
    EXPECT_TRUE(lib.Modified);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(dir.read(QStringLiteral("fixture.xml")), Fixture);
}
