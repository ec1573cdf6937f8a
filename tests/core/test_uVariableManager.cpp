/*
 * Tests TVariableManager, which keeps variables as "name=value" lines in its Variables list and
 * answers Exists and GetValue for them. The fixture clears the instance before each test and frees
 * it after, and gives every test its own TempProgramDir for file reads and writes. Several tests
 * feed random lines from a fixed seed and compare each answer with a plain TStringList search of
 * the same lines, so a failing run repeats exactly.
 */
#include "core/uVariableManager.h"
#include "tests/support/FileReadingPrint.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <random>
#include <utility>

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

class VariableManager : public ::testing::Test
{
protected:
    // Clear comes first so that lines left in the instance by an earlier use do not show up in
    // this test.
    void SetUp() override { vars()->Clear(); }
    void TearDown() override { TVariableManager::FreeInstance(); }
    static TVariableManager *vars() { return TVariableManager::Instance(); }
    static QStringList lines() { return vars()->Variables.Lines(); }
    // Adds each text as its own line, unparsed, so tests can hand in lines such as "y" that have
    // no "=".
    static TStringList list(const QStringList &l)
    {
        TStringList r;
        for (const QString &s : l)
            r.Add(s);
        return r;
    }
    TempProgramDir dir;
};

} // namespace

TEST_F(VariableManager, SetValueAddsNamesAndKeepsKnownValues)
{
    // A new name with an empty value still gets a line, "x=".
    vars()->SetValue("x", "");
    EXPECT_EQ(lines(), QStringList{"x="});
    vars()->SetValue("x", "5");
    // An empty value for a known name leaves "x=5" as it is, and an empty name adds nothing, so
    // only x and y are listed.
    vars()->SetValue("X", "");
    vars()->SetValue("", "7");
    vars()->SetValue("y", "2.5");
    EXPECT_EQ(lines(), (QStringList{"x=5", "y=2.5"}));
    // "Y" finds the line of "y" and rewrites its value; the count stays 2 and no second line is
    // added.
    vars()->SetValue("Y", "1/3");
    EXPECT_EQ(vars()->GetValue("y"), QStringLiteral("1/3"));
    EXPECT_EQ(vars()->Count(), 2);
}

TEST_F(VariableManager, LookUpsIgnoreLetterCase)
{
    vars()->SetValue("x", "5");
    vars()->SetValue("r", "");
    EXPECT_TRUE(vars()->Exists("X"));
    EXPECT_EQ(vars()->GetValue("X"), QStringLiteral("5"));
    EXPECT_TRUE(vars()->Exists("r"));
    // A name holding an empty value exists but reads as an empty string, the same answer a missing
    // name gets; only Exists tells them apart.
    EXPECT_EQ(vars()->GetValue("r"), QString());
    EXPECT_FALSE(vars()->Exists("z"));
    EXPECT_EQ(vars()->GetValue("z"), QString());
}

TEST_F(VariableManager, TheLookUpFindsTheLineTheListFindsAmongNamesTwice)
{
    // A hand-edited file may hold a name more than once.
    vars()->Variables.Assign(list({"x=1", "X=2", "y", "x=3", "Y=4", "z=", "Z=5"}));
    const TStringList &lines = vars()->Variables;
    // Each name must resolve to the line TStringList's own IndexOfName and Values pick: "X" gives
    // the first "x=1", "y" skips the line "y" that has no "=" and lands on "Y=4", and "Z" lands on
    // the empty "z=".
    for (const QString name : {"x", "X", "y", "Y", "z", "w"}) {
        EXPECT_EQ(vars()->Exists(name), lines.IndexOfName(name) >= 0) << name.toStdString();
        EXPECT_EQ(vars()->GetValue(name), lines.Values(name)) << name.toStdString();
    }
    EXPECT_EQ(vars()->GetValue("X"), "1");
    EXPECT_EQ(vars()->GetValue("y"), "4");
    EXPECT_EQ(vars()->GetValue("Z"), "");
}

TEST_F(VariableManager, MergeUpdatesRemovesAndAdds)
{
    vars()->SetValue("x", "5");
    vars()->SetValue("z", "1");
    // Worked merge: "x=" with an empty value removes the x line, "z=4" rewrites z in place, and
    // the new names y and w are appended in order, w even with an empty value, giving z=4, y=3,
    // w=.
    vars()->Merge(list({"x=", "y=3", "z=4", "w="}));
    EXPECT_EQ(lines(), (QStringList{"z=4", "y=3", "w="}));
}

// Lists of repeated names in every letter case (also names whose case
// rules are Unicode's: the Kelvin sign is a "k" without letter case), empty
// values and lines without "=", merged into lists of the same kind: the
// merge does what a search of the lines for each name does.
TEST_F(VariableManager, MergeFindsEachNameAsASearchOfTheLinesDoes)
{
    // The empty name makes lines such as "=1", which name nothing and so the model below always
    // appends.
    const QStringList names = {
        "a",  "A",  "k", "K", QString(QChar(0x212A)), QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("\xC3\x89"),
        "b1", "B1", ""};
    const QStringList values = {"", "1", "2", "x"};
    std::mt19937 random(1212);
    const auto someLines = [&](int count) {
        TStringList out;
        for (int k = 0; k < count; ++k) {
            const QString name = names.at(qsizetype(random() % names.size()));
            // One line in eight is the bare name without "=".
            if (random() % 8 == 0)
                out.Add(name);
            else
                out.Add(name + u'=' + values.at(qsizetype(random() % values.size())));
        }
        return out;
    };
    for (int round = 0; round < 2000; ++round) {
        const TStringList before = someLines(int(random() % 8));
        const TStringList merged = someLines(int(random() % 8));
        TStringList expected = before;
        // The model: a line whose non-empty name the expected list already holds goes through
        // SetValues, which deletes the first match when the value is empty; every other line,
        // nameless ones included, is appended as it is.
        for (int i = 0; i < merged.Count(); ++i) {
            const QString name = merged.Names(i);
            if (!name.isEmpty() && expected.IndexOfName(name) >= 0)
                expected.SetValues(name, merged.ValueFromIndex(i));
            else
                expected.Add(merged.Strings(i));
        }
        vars()->Variables.Assign(before);
        vars()->Merge(merged);
        // ASSERT stops at the first differing round, and the message prints both input lists so
        // that round can be rebuilt by hand.
        ASSERT_EQ(lines(), expected.Lines())
            << qPrintable(before.Lines().join(u',') + u' ' + merged.Lines().join(u','));
    }
}

TEST_F(VariableManager, CopyToReplacesTheTarget)
{
    vars()->SetValue("a", "1");
    vars()->SetValue("b", "");
    TStringList target = list({"old=1"});
    // CopyTo drops whatever the target held, here "old=1", and fills it with the manager's lines.
    vars()->CopyTo(target);
    EXPECT_EQ(target.Lines(), (QStringList{"a=1", "b="}));
    // The window's round trip: clear, then merge the edited lines back.
    target.SetValues("b", "2");
    // After Clear the manager is empty, so the Merge below appends both edited lines in their
    // order.
    vars()->Clear();
    EXPECT_EQ(vars()->Count(), 0);
    vars()->Merge(target);
    EXPECT_EQ(lines(), (QStringList{"a=1", "b=2"}));
}

TEST_F(VariableManager, FileRoundTripAndLineEnds)
{
    vars()->SetValue("x", "5");
    vars()->SetValue("y", "2.5");
    vars()->SetValue("z", "");
    vars()->SaveToFile(dir.file("variables.txt"));
    // Every line, the last included, ends in CR LF when saved.
    EXPECT_EQ(dir.read("variables.txt"), QByteArray("x=5\r\ny=2.5\r\nz=\r\n"));

    // The load takes LF, a lone CR and CR LF alike as line ends, and the last line's non-ASCII
    // bytes come back as the same text.
    dir.write("variables.txt", "a=1\nb=2\rc=\xc4\xbe\r\n");
    vars()->LoadFromFile(dir.file("variables.txt"));
    EXPECT_EQ(lines(), (QStringList{"a=1", "b=2", QString::fromUtf8("c=\xc4\xbe")}));

    dir.write("empty.txt", "");
    // An empty file loads as zero variables.
    vars()->LoadFromFile(dir.file("empty.txt"));
    EXPECT_EQ(vars()->Count(), 0);
}

TEST_F(VariableManager, AStrayByteRenamesNoVariableAndTheOldFileIsKept)
{
    const QByteArray file = "\xce\xb1=2\r\nb\xe9ta=3\r\nx=1/3\r\nno value\r\n";
    dir.write("variables.txt", file);
    // Of four lines two are left out and counted: the one with the stray byte, and "no value",
    // which has no "="; the load reports Damaged with the count 2.
    EXPECT_EQ(vars()->LoadFromFile(dir.file("variables.txt")), (TFileReading{TFileReading::Damaged, 2}));
    EXPECT_EQ(lines(), QStringList({QString::fromUtf8("\xce\xb1=2"), "x=1/3"}));
    vars()->SetValue("x", "4");
    // Saving over a file that loaded damaged writes only the kept lines and leaves the old bytes,
    // unchanged, in variables.txt.bak beside it.
    vars()->SaveToFile(dir.file("variables.txt"));
    EXPECT_EQ(dir.read("variables.txt"), QByteArray("\xce\xb1=2\r\nx=4\r\n"));
    EXPECT_EQ(dir.read("variables.txt.bak"), file);
}

TEST_F(VariableManager, FileErrorsAreToldAndKeepTheVariables)
{
    vars()->SetValue("x", "5");
    // A missing file gives a default TFileReading and leaves the variables untouched.
    EXPECT_EQ(vars()->LoadFromFile(dir.file("missing.txt")), TFileReading{});
    EXPECT_EQ(lines(), QStringList{"x=5"});
    // One byte over MaxTextFileSize is refused unread with EFBIG as its error number, again with
    // the lines unchanged.
    dir.write("huge.txt", QByteArray(MaxTextFileSize + 1, 'y'));
    EXPECT_EQ(vars()->LoadFromFile(dir.file("huge.txt")), (TFileReading{TFileReading::Unread, 0, EFBIG}));
    EXPECT_EQ(lines(), QStringList{"x=5"});
    // A plain file named "blocker" stands where the save needs a folder, so creating the target
    // fails with EFCreateError and the blocking file keeps its content.
    dir.write("blocker", "keep");
    EXPECT_THROW(vars()->SaveToFile(dir.file("blocker/variables.txt")), EFCreateError);
    EXPECT_EQ(dir.read("blocker"), QByteArray("keep"));
}

// The look-ups go through an index kept beside the list: after any change
// to the list, by the manager or straight on its lines, each answer is still
// the one a search of the lines gives.
TEST_F(VariableManager, LookUpsFollowEveryChangeOfTheList)
{
    // The names hold pairs that differ only in letter case, two characters given by code point,
    // and "v1" beside "v12", which begins with it.
    const QStringList names = {"x",
                               "X",
                               "k",
                               "K",
                               QString(QChar(0x212A)),
                               QString(QChar(0x017F)),
                               "s",
                               "S",
                               QString::fromUtf8("\xC3\xA9"),
                               QString::fromUtf8("\xC3\x89"),
                               "v1",
                               "V1",
                               "v12"};
    const QStringList values = {"", "1", "-0", "2+3i"};
    std::mt19937 random(4711);
    const auto pick = [&random](const QStringList &from) { return from.at(qsizetype(random() % from.size())); };
    const auto someLine = [&] { return random() % 8 == 0 ? pick(names) : pick(names) + u'=' + pick(values); };
    const auto someLines = [&] {
        TStringList out;
        for (int k = int(random() % 6); k > 0; --k)
            out.Add(someLine());
        return out;
    };
    TStringList &list = vars()->Variables;
    for (int step = 0; step < 6000; ++step) {
        const int count = list.Count();
        // Thirteen kinds of step, SetValue taking three of them; the rest change the list through
        // its own methods, by assignment, by Merge, or by a save and a load through the manager.
        switch (random() % 13) {
        case 0:
        case 1:
        case 2:
            vars()->SetValue(pick(names), pick(values));
            break;
        case 3:
            list.Add(someLine());
            break;
        case 4:
            // The count is checked first because random() % 0 would be a division by zero.
            if (count > 0)
                list.Delete(int(random() % count));
            break;
        case 5:
            if (count > 0)
                list.SetStrings(int(random() % count), someLine());
            break;
        case 6:
            if (count > 0)
                list[int(random() % count)] = someLine();
            break;
        case 7:
            // Insert goes to a random index below the count, or to 0 on an empty list, never past
            // the end.
            list.Insert(count == 0 ? 0 : int(random() % count), someLine());
            break;
        case 8:
            if (random() % 4 == 0)
                vars()->Clear();
            else
                list.SetValues(pick(names), pick(values));
            break;
        case 9:
            list.Assign(someLines());
            break;
        case 10:
            list = someLines();
            break;
        case 11:
            vars()->Merge(someLines());
            break;
        case 12: {
            const QString file = dir.file("variables.txt");
            someLines().SaveToFile(file);
            vars()->LoadFromFile(file);
            break;
        }
        }
        // plain is a separate TStringList filled with a copy of the lines; its IndexOfName and
        // Values are the reference search each manager answer must match after every step.
        TStringList plain;
        plain.Lines() = std::as_const(list).Lines();
        for (const QString &name : names) {
            ASSERT_EQ(vars()->Exists(name), plain.IndexOfName(name) >= 0)
                << step << ' ' << qPrintable(name + u' ' + plain.Lines().join(u','));
            ASSERT_EQ(vars()->GetValue(name), plain.Values(name))
                << step << ' ' << qPrintable(name + u' ' + plain.Lines().join(u','));
        }
    }
}

TEST_F(VariableManager, LookUpsFollowAListTakenBackOrMovedAway)
{
    vars()->SetValue("x", "1");
    // saved is a copy taken while x is 1; assigning it back must bring the look-ups back to that
    // state and drop y.
    const TStringList saved = vars()->Variables;
    vars()->SetValue("x", "2");
    vars()->SetValue("y", "3");
    EXPECT_EQ(vars()->GetValue("x"), "2");
    vars()->Variables = saved;
    EXPECT_EQ(vars()->GetValue("x"), "1");
    EXPECT_FALSE(vars()->Exists("y"));
    // After the list is moved out the manager finds no x, while the list it moved to still holds
    // "x=1".
    const TStringList taken = std::move(vars()->Variables);
    EXPECT_FALSE(vars()->Exists("x"));
    EXPECT_EQ(taken.Values("x"), "1");
    vars()->Variables = saved;
    EXPECT_EQ(vars()->GetValue("X"), "1");
}
