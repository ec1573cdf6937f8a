/*
 * Tests TStringList and the lossless UTF-8 helpers: splitting text at CR, LF and CR LF,
 * case-insensitive name=value look-ups, index checks that throw EStringListError, and files read
 * and written as UTF-8 with CR LF. DecodeUtf8Lossless and EncodeUtf8Lossless must round-trip any
 * bytes, so a file with stray bytes is saved back byte for byte. The file tests also cover the
 * size limit, open and create errors, and LoadLinesFromFile, which leaves out lines a predicate
 * refuses or that are not text and notes the result for NotedFileReading.
 */
#include "platform/Classes.h"

#include "tests/support/FileReadingPrint.h"
#include "tests/support/TempProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <random>

TEST(StringList, SplitsTextAtEveryLineEnd)
{
    struct Case
    {
        const char *text;
        QStringList lines;
    };
    // A line end that closes the text adds no empty line after it, so "a\nb\n" is two lines;
    // "\n\r" is two empty lines because only CR followed by LF is one line end.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
        {"\r\n", {""}},
        {"\n\r", {"", ""}},
    };
    TStringList list;
    for (const auto &c : cases) {
        // SetText takes decoded text and SetUtf8Text raw bytes; both must cut the same lines.
        list.SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(list.Lines(), c.lines) << c.text;
        list.SetUtf8Text(c.text);
        EXPECT_EQ(list.Lines(), c.lines) << c.text;
    }
    // Text writes CR LF after every line, the last included.
    list.SetText("a\nb");
    EXPECT_EQ(list.Text(), "a\r\nb\r\n");
}

TEST(StringList, NameValueLookupsIgnoreCaseAndTakeTheFirst)
{
    TStringList list;
    list.SetText("x=1\nX=2\ny\nab=c=d\n=v\nY");
    // "X" matches "x=1" before "X=2": name look-ups ignore case and stop at the first match.
    EXPECT_EQ(list.IndexOfName("X"), 0);
    EXPECT_EQ(list.Values("x"), "1");
    EXPECT_EQ(list.IndexOfName("y"), -1); // a line without "=" has no name
    // IndexOf compares whole lines, also ignoring case, so "Y" finds the line "y".
    EXPECT_EQ(list.IndexOf("Y"), 2);
    EXPECT_EQ(list.IndexOf("z"), -1);
    // The name ends at the first "=", and any later "=" stays in the value.
    EXPECT_EQ(list.Names(3), "ab");
    EXPECT_EQ(list.ValueFromIndex(3), "c=d");
    // A leading "=" gives an empty name, with the rest of the line as the value.
    EXPECT_EQ(list.Names(4), "");
    EXPECT_EQ(list.ValueFromIndex(4), "v");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.Values("missing"), "");
}

TEST(StringList, SettingValues)
{
    TStringList list;
    list.SetText("x=1\ny=2\nX=3");
    list.SetValues("X", "5"); // first match, rewritten with the given name
    // "z" is not in the list yet, so its line is appended at the end.
    list.SetValues("z", "7");
    list.SetValues("q", ""); // nothing to delete, nothing added
    EXPECT_EQ(list.Lines(), QStringList({"X=5", "y=2", "X=3", "z=7"}));
    list.SetValues("x", ""); // an empty value deletes the first line of that name
    EXPECT_EQ(list.Lines(), QStringList({"y=2", "X=3", "z=7"}));
}

TEST(StringList, IndexErrors)
{
    TStringList list;
    list.Add("a");
    // Reading and deleting accept indexes from 0 to Count - 1 only.
    EXPECT_THROW(list.Strings(1), EStringListError);
    EXPECT_THROW(list.Strings(-1), EStringListError);
    EXPECT_THROW(list.Delete(1), EStringListError);
    // Insert also accepts Count itself, appending, so 2 is refused on a one-line list while
    // Insert(1, ...) below is allowed.
    EXPECT_THROW(list.Insert(2, "x"), EStringListError);
    try {
        list[5] = "x";
        FAIL();
    } catch (const EStringListError &e) {
        // The message carries the refused index in parentheses.
        EXPECT_EQ(e.Message(), "List index out of bounds (5)");
    }
    list.Insert(1, "b");
    list.Insert(0, "c");
    EXPECT_EQ(list.Lines(), QStringList({"c", "a", "b"}));
}

TEST(StringList, FilesAreUtf8WithCrLf)
{
    TempProgramDir dir;
    TStringList list;
    list.SetText(QString::fromUtf8("\xc4\x8d=1\nb="));
    list.SaveToFile(dir.file("v.txt"));
    // The save writes UTF-8 with no byte-order mark before the first line.
    EXPECT_EQ(dir.read("v.txt"), "\xc4\x8d=1\r\nb=\r\n");

    // On load one leading byte-order mark is dropped, and CR, CR LF and LF all end lines.
    dir.write("mixed.txt", "\xEF\xBB\xBFx=5\ry=2.5\r\nz=\n");
    TStringList loaded;
    loaded.LoadFromFile(dir.file("mixed.txt"));
    EXPECT_EQ(loaded.Lines(), QStringList({"x=5", "y=2.5", "z="}));

    dir.write("empty.txt", "");
    loaded.LoadFromFile(dir.file("empty.txt"));
    EXPECT_EQ(loaded.Count(), 0);

    // A first line that begins with a byte-order mark of its own keeps it.
    dir.write("marks.txt", "\xEF\xBB\xBF\xEF\xBB\xBFx=5\r\n");
    loaded.LoadFromFile(dir.file("marks.txt"));
    EXPECT_EQ(loaded.Lines(), QStringList({QChar(0xFEFF) + QStringLiteral("x=5")}));
    // Unlike the save above, this one writes a mark before the line, since the line itself begins
    // with U+FEFF; a later load drops that mark and returns the same line.
    loaded.SaveToFile(dir.file("marks.txt"));
    EXPECT_EQ(dir.read("marks.txt"), "\xEF\xBB\xBF\xEF\xBB\xBFx=5\r\n");
}

TEST(StringList, OneStrayByteChangesNoOtherCharacter)
{
    // A history with one line from an older 8-bit program: the valid lines
    // read as the UTF-8 they are, and a save writes every byte back.
    TempProgramDir dir;
    const QByteArray history = "\xcf\x80*2 = 6.28\r\ncaf\xe9 = 1\r\n\xce\xb1=3\r\n";
    dir.write("history.dat", history);
    TStringList list;
    list.LoadFromFile(dir.file("history.dat"));
    // All three lines are kept, the one with the stray byte included.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], QString::fromUtf8("\xcf\x80*2 = 6.28"));
    EXPECT_EQ(list[2], QString::fromUtf8("\xce\xb1=3"));
    // Look-up by a non-ASCII name works on the decoded text.
    EXPECT_EQ(list.Values(QString::fromUtf8("\xce\xb1")), "3");
    list.Add("1+1 = 2");
    list.SaveToFile(dir.file("history.dat"));
    // The appended line is the only change in the saved bytes.
    EXPECT_EQ(dir.read("history.dat"), history + "1+1 = 2\r\n");
}

TEST(StringList, LosslessUtf8KeepsEveryByteSequence)
{
    const char *samples[] = {
        "plain",
        "\xc4\x8d\xce\xb1\xe2\x82\xac\xf0\x9f\x98\x80", // valid: 2, 3, 4 bytes
        "\xc0\xaf",
        "\xe0\x80\xaf", // overlong
        "\xed\xa0\x80",
        "\xed\xbf\xbf", // encoded surrogates
        "\xf4\x90\x80\x80",
        "\xf8\x88\x80\x80\x80", // beyond Unicode
        "\xe2\x82",
        "a\xe2\x82",
        "\x80",
        "\xff\xfe",             // cut short, stray
        "\xe2\x82\xe2\x82\xac", // a cut sequence before a whole one
    };
    for (const char *sample : samples) {
        const QByteArray bytes(sample);
        const QString text = DecodeUtf8Lossless(bytes);
        EXPECT_EQ(EncodeUtf8Lossless(text), bytes) << sample;
        // Decoding is compared with Qt's only for samples Qt itself round-trips; for the rest only
        // the round trip through the lossless pair is required.
        if (QString::fromUtf8(bytes).toUtf8() == bytes) {
            EXPECT_EQ(text, QString::fromUtf8(bytes)) << sample;
        }
    }
    EXPECT_EQ(DecodeUtf8Lossless("a\xe2\x82\xac"), QString::fromUtf8("a\xe2\x82\xac"));
    // Three ASCII letters and the stray byte decode to four UTF-16 units, one unit for that byte.
    EXPECT_EQ(DecodeUtf8Lossless("caf\xe9").size(), 4);
    // A lone surrogate that stands for no byte is written as U+FFFD.
    const QString lone[] = {QString(QChar(0xD800)) + u'x', QStringLiteral("x") + QChar(0xD800),
                            QString(QChar(0xDC7F)) + u'x', QString(QChar(0xDD00)) + u'x'};
    // The U+FFFD bytes take the place of the surrogate, before "x" or after it, as the surrogate
    // stood.
    for (const QString &text : lone)
        EXPECT_EQ(EncodeUtf8Lossless(text), QByteArray(text.startsWith(u'x') ? "x\xef\xbf\xbd" : "\xef\xbf\xbdx"));
    // A file of lines encodes each line alike.
    QStringList lines;
    QByteArray file;
    for (const char *sample : samples) {
        lines << DecodeUtf8Lossless(sample);
        file += QByteArray(sample) + "\r\n";
    }
    for (const QString &text : lone) {
        lines << text;
        file += EncodeUtf8Lossless(text) + "\r\n";
    }
    // TextFileBytes gives each line encoded as EncodeUtf8Lossless does, followed by CR LF, lone
    // surrogates included.
    EXPECT_EQ(TextFileBytes(lines), file);
}

// A file's lines are decoded one by one: line ends and broken sequences
// next to them must give the lines the whole text gives.
TEST(StringList, DecodingLineByLineGivesTheWholeTextsLines)
{
    // Two multi-byte sequences are split into parts, so random joins put cut sequences next to CR,
    // LF and other pieces; each piece fits four chars with its terminator.
    const char pieces[][4] = {"\r", "\n", "a", "\xe2", "\x82", "\xac", "\xc4\x8d", "\xf0\x9f", "\x98\x80", "\xff"};
    std::mt19937 random(26);
    TStringList whole, byLine;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        // Up to eleven pieces a round from a fixed seed, so a failing round repeats; the bytes are
        // printed in hex on failure.
        for (int k = int(random() % 12); k > 0; --k)
            bytes += pieces[random() % std::size(pieces)];
        whole.SetText(DecodeUtf8Lossless(bytes));
        byLine.SetUtf8Text(bytes);
        ASSERT_EQ(byLine.Lines(), whole.Lines()) << bytes.toHex().constData();
    }
}

TEST(StringList, FilesAboveTheLimitAreRefusedUnread)
{
    TempProgramDir dir;
    TStringList list;
    list.Add("keep");
    dir.write("ten.txt", "0123456789");
    // The limit is inclusive: a 10-byte file loads with a limit of 10 and replaces the list, while
    // a limit of 9 throws EFileTooLarge and leaves the list as it was.
    list.LoadFromFile(dir.file("ten.txt"), 10);
    EXPECT_EQ(list.Lines(), QStringList({"0123456789"}));
    list.Clear();
    list.Add("keep");
    EXPECT_THROW(list.LoadFromFile(dir.file("ten.txt"), 9), EFileTooLarge);
    EXPECT_EQ(list.Lines(), QStringList({"keep"}));
    // The default limit (a sparse file here).
    {
        QFile big(dir.file("big.txt"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // resize makes a file one byte over MaxTextFileSize without writing content; the load
        // refuses it by its size, and the message names the file's path.
        ASSERT_TRUE(big.resize(MaxTextFileSize + 1));
    }
    try {
        list.LoadFromFile(dir.file("big.txt"));
        FAIL();
    } catch (const EFileTooLarge &e) {
        EXPECT_TRUE(e.Message().contains(dir.file("big.txt"))) << e.Message().toStdString();
    }
    EXPECT_EQ(list.Lines(), QStringList({"keep"}));
    // The refused file keeps its size.
    EXPECT_EQ(QFileInfo(dir.file("big.txt")).size(), MaxTextFileSize + 1);
    // A device without a size is read no further than the limit.
    EXPECT_THROW(list.LoadFromFile(QStringLiteral("/dev/zero"), 4096), EFileTooLarge);
}

TEST(StringList, FileErrorsRaiseAndChangeNothing)
{
    TempProgramDir dir;
    TStringList list;
    list.Add("keep");
    // A missing file raises EFOpenError with the list unchanged; a save into folders that do not
    // exist raises EFCreateError and creates no file there.
    EXPECT_THROW(list.LoadFromFile(dir.file("missing.txt")), EFOpenError);
    EXPECT_EQ(list.Lines(), QStringList({"keep"}));
    EXPECT_THROW(list.SaveToFile(dir.file("no/dir/v.txt")), EFCreateError);
    EXPECT_FALSE(dir.exists("no/dir/v.txt"));

    dir.write("v.txt", "old\r\n");
    // Saving over an existing file replaces its whole content.
    list.SaveToFile(dir.file("v.txt"));
    EXPECT_EQ(dir.read("v.txt"), "keep\r\n");
}

TEST(StringList, AUsersFileLeavesOutWhatIsNoTextOrLacksItsFields)
{
    TempProgramDir dir;
    // A line counts as named only when "=" comes after at least one character, so "=3" is refused
    // as well as "novalue".
    const auto named = [](const QString &line) { return line.indexOf(u'=') > 0; };
    const struct
    {
        QByteArray Text;
        QStringList Lines;
        // How many lines the load left out and counted; blank and whitespace-only lines are
        // dropped without being counted, as the second case shows.
        int LeftOut;
    } cases[] = {
        {"x=5\r\ny=2.5\r\n", {"x=5", "y=2.5"}, 0},
        {"\xEF\xBB\xBFx=5\n\n  \t\ny=\n", {"x=5", "y="}, 0}, // blank lines hold nothing
        // Only the file's own byte-order mark is dropped; one that starts a
        // later line is a character of that line.
        {"x=5\r\xEF\xBB\xBF"
         "a=1\r\n",
         {"x=5", QString(QChar(0xFEFF)) + "a=1"},
         0},
        {"x=5\r\nnovalue\r\n=3\r\n", {"x=5"}, 2},
        {QByteArrayLiteral("x=5\r\n\0\0\x01\x02=\r\ncaf\xe9=1\r\ny=\xcf\x80\r\n"),
         {"x=5", QString::fromUtf8("y=\xcf\x80")},
         2},
        {QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), {}, 4},
    };
    // In the fifth case the line of NUL and control bytes passes the "=" test but is left out as
    // not text, and the line with a stray byte goes too, giving 2; the last case splits at its
    // line ends into four lines, none kept.
    for (const auto &c : cases) {
        dir.write("variables.txt", c.Text);
        TStringList list;
        list.Add("before");
        // A load that reads the file replaces "before" with the kept lines.
        const TFileReading reading = list.LoadLinesFromFile(dir.file("variables.txt"), named);
        EXPECT_EQ(list.Lines(), c.Lines) << c.Text.toHex().constData();
        const TFileReading expected{c.LeftOut > 0 ? TFileReading::Damaged : TFileReading::Whole, c.LeftOut};
        EXPECT_EQ(reading, expected) << c.Text.toHex().constData();
        // NotedFileReading gives back what the last load of that path found: the Damaged reading
        // with its count when lines were left out, otherwise Whole.
        EXPECT_EQ(NotedFileReading(dir.file("variables.txt")),
                  c.LeftOut > 0 ? expected : TFileReading{TFileReading::Whole});
    }
    // Nothing read: the list stays as it was.
    QDir().mkpath(dir.file("folder.txt"));
    // mkpath made a folder named folder.txt; a missing file reports Missing, the folder Unread,
    // and neither changes the list.
    for (const char *name : {"missing.txt", "folder.txt"}) {
        TStringList list;
        list.Add("before");
        const TFileReading reading = list.LoadLinesFromFile(dir.file(name));
        EXPECT_EQ(list.Lines(), QStringList({"before"})) << name;
        EXPECT_EQ(reading.State, QString(name) == "missing.txt" ? TFileReading::Missing : TFileReading::Unread);
    }
    // The folder's reading is noted with EISDIR as its error number.
    EXPECT_EQ(NotedFileReading(dir.file("folder.txt")), (TFileReading{TFileReading::Unread, 0, EISDIR}));
}
