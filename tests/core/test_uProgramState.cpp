/*
 * Tests the two shared program-state instances: their defaults, copying one into the other, the
 * radix each numeral system gives, and loading and saving the persisted fields through an ini
 * file. Each test gets a fresh temporary folder, and TearDown resets both instances because they
 * outlive each test. Load is checked key by key against range rules, with start values chosen so
 * that a refused value shows as an unchanged field. Save is checked for key order, for the fields
 * it leaves out, for keeping foreign content of an existing file, and for failing without
 * leftovers.
 */
#include "core/uProgramState.h"
#include "platform/IniFiles.h"
#include "tests/support/TempProgramDir.h"

#include <QDir>

#include <gtest/gtest.h>

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// Joins the list with commas so a mismatch in key order shows both lists in full.
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

class ProgramState : public ::testing::Test
{
protected:
    // Both instances are process-wide, so without this reset a value left by one test would leak
    // into the next test's expectations.
    void TearDown() override
    {
        KProgramState::Current()->SetDefaults();
        KProgramState::StartUp()->SetDefaults();
    }
    KProgramState *live() { return KProgramState::Current(); }
    // Temporary folder that holds the ini files each test writes and reads.
    TempProgramDir dir;
};

// Gives every field a value that differs from its default, so a copied or loaded value can be told
// from a reset one; Modulo reads back as 2, Grads as 2 and Hexadecimal as 3.
void fill(KProgramState *s)
{
    s->JustCalculated = true;
    s->NumberSet = NumberSet::Modulo;
    s->ModuloBase = 17;
    s->AngleMode = AngleMode::Grads;
    s->NumeralSystem = NumeralSystem::Hexadecimal;
    s->Ans = QStringLiteral("[42]");
    s->LastExpression = QStringLiteral("6*7");
    s->Hyp = true;
    s->Fractions = true;
    s->Decimals = 12;
}

} // namespace

TEST_F(ProgramState, TwoInstancesWithDefaults)
{
    KProgramState *a = KProgramState::Current();
    KProgramState *b = KProgramState::StartUp();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Repeated calls give the same pointer, while indices past the two instances, such as 2 or
    // 255, give null.
    EXPECT_EQ(KProgramState::Current(), a);
    EXPECT_EQ(KProgramState::GetInstance(2), nullptr);
    EXPECT_EQ(KProgramState::GetInstance(255), nullptr);

    fill(a);
    a->SetDefaults();
    EXPECT_FALSE(a->JustCalculated);
    EXPECT_EQ(a->NumberSet, 0);
    EXPECT_EQ(a->ModuloBase, 5);
    EXPECT_EQ(a->AngleMode, 0);
    EXPECT_EQ(a->NumeralSystem, 2);
    EXPECT_TRUE(a->Ans.isEmpty());
    EXPECT_TRUE(a->LastExpression.isEmpty());
    EXPECT_FALSE(a->Hyp);
    EXPECT_FALSE(a->Fractions);
    EXPECT_EQ(a->Decimals, 6);
}

TEST_F(ProgramState, AssignCopiesEveryFieldButNotFromItself)
{
    KProgramState *start = KProgramState::StartUp();
    fill(start);
    // Index 1 names the start-up instance, so this copies every field that fill set into the live
    // one.
    live()->Assign(1);
    EXPECT_TRUE(live()->JustCalculated);
    EXPECT_EQ(live()->NumberSet, 2);
    EXPECT_EQ(live()->ModuloBase, 17);
    EXPECT_EQ(live()->AngleMode, 2);
    EXPECT_EQ(live()->NumeralSystem, 3);
    EXPECT_EQ(live()->Ans, QStringLiteral("[42]"));
    EXPECT_EQ(live()->LastExpression, QStringLiteral("6*7"));
    EXPECT_TRUE(live()->Hyp);
    EXPECT_TRUE(live()->Fractions);
    EXPECT_EQ(live()->Decimals, 12);

    // Decimals changes after the copy so the next two calls can show they copy nothing: index 0 is
    // the live instance itself and 9 names no instance.
    live()->Decimals = 3;
    live()->Assign(0);
    live()->Assign(9);
    EXPECT_EQ(live()->Decimals, 3);
}

TEST_F(ProgramState, Radix)
{
    // Systems 0 to 3 map to radix 2, 8, 10 and 16; any other value, such as 4 or 255, falls back
    // to 10.
    const struct
    {
        quint8 system;
        int radix;
    } cases[] = {{0, 2}, {1, 8}, {2, 10}, {3, 16}, {4, 10}, {255, 10}};
    for (const auto &c : cases) {
        live()->NumeralSystem = TNumeralSystem(c.system);
        EXPECT_EQ(live()->GetRadix(), c.radix) << int(c.system);
    }
}

TEST_F(ProgramState, LoadTakesValuesInRangeKeyByKey)
{
    struct Case
    {
        const char *file;
        quint8 numberSet, angle, numeral, modulo;
        bool hyp, fractions;
        quint8 decimals;
    };
    // Start state for every case: NumberSet 1, AngleMode 2, NumeralSystem 1,
    // ModuloBase 9, Hyp true, Fractions false, Decimals 4.
    const Case cases[] = {
        {"[ProgramState]\nNumberSet=7\nAngleMode=1\n", 1, 1, 1, 9, true, false, 4},
        {"[ProgramState]\nNumberSet=2\nAngleMode=3\nNumeralSystem=3\n", 2, 2, 3, 9, true, false, 4},
        {"[ProgramState]\nNumberSet=-1\nNumeralSystem=4\nModuloBase=256\nDecimals=-1\n", 1, 2, 1, 9, true, false, 4},
        {"[ProgramState]\nModuloBase=255\nDecimals=0\nHyp=0\nFractions=7\n", 1, 2, 1, 255, false, true, 0},
        // A damaged modulus below 2 is refused; 2 is the smallest one.
        {"[ProgramState]\nModuloBase=0\nAngleMode=1\n", 1, 1, 1, 9, true, false, 4},
        {"[ProgramState]\nModuloBase=1\n", 1, 2, 1, 9, true, false, 4},
        {"[ProgramState]\nModuloBase=2\n", 1, 2, 1, 2, true, false, 4},
        {"[programstate]\nnumberset=0\nanglemode=0\n", 0, 0, 1, 9, true, false, 4},
        {"[ProgramState]\nNumberSet=abc\nAngleMode=\n", 1, 2, 1, 9, true, false, 4},
        {"[Other]\nNumberSet=2\n", 1, 2, 1, 9, true, false, 4},
    };
    // Fields are reset before each load, so an expected value equal to the start value means the
    // key was refused or absent. NumberSet=7 keeps 1 while AngleMode=1 is taken, and AngleMode=3
    // is refused beside an accepted NumberSet=2, so one bad key does not block the others.
    // Accepted ranges: NumberSet and AngleMode 0 to 2, NumeralSystem 0 to 3, ModuloBase 2 to 255,
    // Decimals from 0. Names match regardless of case, Fractions=7 counts as true, and text, empty
    // values or other sections change nothing.
    for (const Case &c : cases) {
        KProgramState *s = live();
        s->NumberSet = NumberSet::Complex;
        s->AngleMode = AngleMode::Grads;
        s->NumeralSystem = NumeralSystem::Octal;
        s->ModuloBase = 9;
        s->Hyp = true;
        s->Fractions = false;
        s->Decimals = 4;
        // The same file is overwritten each round, so each load sees only its own case.
        dir.write("programState.ini", c.file);
        s->LoadFromFile(dir.file("programState.ini"));
        EXPECT_EQ(s->NumberSet, c.numberSet) << c.file;
        EXPECT_EQ(s->AngleMode, c.angle) << c.file;
        EXPECT_EQ(s->NumeralSystem, c.numeral) << c.file;
        EXPECT_EQ(s->ModuloBase, c.modulo) << c.file;
        EXPECT_EQ(s->Hyp, c.hyp) << c.file;
        EXPECT_EQ(s->Fractions, c.fractions) << c.file;
        EXPECT_EQ(s->Decimals, c.decimals) << c.file;
    }
}

TEST_F(ProgramState, MissingOrUnreadableFileChangesNothing)
{
    // fill gives values distinct from defaults, so any field a failed load touched would show.
    fill(live());
    live()->LoadFromFile(dir.file("missing.ini"));
    dir.write("folder/x", "");
    live()->LoadFromFile(dir.file("folder")); // a folder cannot be read as a file
    // Content that is not a readable ProgramState section must leave every field as it was.
    dir.write("programState.ini", QByteArray("\xff\xfe\x00[Program", 12));
    live()->LoadFromFile(dir.file("programState.ini"));
    EXPECT_EQ(live()->NumberSet, 2);
    EXPECT_EQ(live()->ModuloBase, 17);
    EXPECT_EQ(live()->AngleMode, 2);
    EXPECT_EQ(live()->NumeralSystem, 3);
    EXPECT_TRUE(live()->Hyp);
    EXPECT_TRUE(live()->Fractions);
    EXPECT_EQ(live()->Decimals, 12);
}

TEST_F(ProgramState, SaveWritesTheSavedFieldsInOrderAndRoundTrips)
{
    fill(live());
    const QString name = dir.file("programState.ini");
    live()->SaveToFile(name);

    TIniFile ini(name);
    QStringList keys;
    ini.ReadSection(QStringLiteral("ProgramState"), keys);
    // Exactly seven keys are written, in this order; Ans and LastExpression stay out, which the
    // checks for 42 and 6*7 in the raw text confirm.
    EXPECT_EQ(keys,
              (QStringList{"NumberSet", "ModuloBase", "AngleMode", "NumeralSystem", "Hyp", "Fractions", "Decimals"}));
    EXPECT_EQ(ini.ReadString("ProgramState", "Hyp", ""), QStringLiteral("1"));
    EXPECT_FALSE(dir.read("programState.ini").contains("42"));
    EXPECT_FALSE(dir.read("programState.ini").contains("6*7"));

    // The start-up instance is at its defaults here, so loading into it shows the round trip
    // restores every saved field while the unsaved texts stay empty.
    KProgramState *start = KProgramState::StartUp();
    start->LoadFromFile(name);
    EXPECT_EQ(start->NumberSet, 2);
    EXPECT_EQ(start->ModuloBase, 17);
    EXPECT_EQ(start->AngleMode, 2);
    EXPECT_EQ(start->NumeralSystem, 3);
    EXPECT_TRUE(start->Hyp);
    EXPECT_TRUE(start->Fractions);
    EXPECT_EQ(start->Decimals, 12);
    EXPECT_TRUE(start->Ans.isEmpty());
    EXPECT_TRUE(start->LastExpression.isEmpty());
}

TEST_F(ProgramState, SaveUpdatesAnExistingFileInPlace)
{
    // The existing file holds a comment line, a foreign section, CRLF line ends and a key the
    // state does not own.
    dir.write("programState.ini", "; kept\r\n[Extra]\r\nA=1\r\n[ProgramState]\r\nDecimals=9\r\nOwn=x\r\n");
    live()->SaveToFile(dir.file("programState.ini"));
    const QByteArray text = dir.read("programState.ini");
    EXPECT_TRUE(text.startsWith("; kept")) << text.constData();
    TIniFile ini(dir.file("programState.ini"));
    EXPECT_EQ(ini.ReadString("Extra", "A", ""), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString("ProgramState", "Own", ""), QStringLiteral("x"));
    // The live state is at its defaults, so Decimals is rewritten as 6 in its old place rather
    // than appended, and the unknown key Own survives.
    EXPECT_EQ(ini.ReadInteger("ProgramState", "Decimals", -1), 6);
    QStringList keys;
    ini.ReadSection("ProgramState", keys);
    EXPECT_EQ(keys.first(), QStringLiteral("Decimals"));
}

TEST_F(ProgramState, UnwritableFileIsReportedAndLeavesNothingBehind)
{
    dir.write("blocker", "not a folder");
    // A path below a plain file cannot be created, and the save reports that as EIniFileException.
    EXPECT_THROW(live()->SaveToFile(dir.file("blocker/programState.ini")), EIniFileException);
    // A folder in the file's place cannot be replaced: the save fails and the
    // folder, with what it holds, stays.
    dir.write("programState.ini/inside", "x");
    EXPECT_THROW(live()->SaveToFile(dir.file("programState.ini")), EIniFileException);
    EXPECT_EQ(dir.read("programState.ini/inside"), QByteArray("x"));
    // Listing files, hidden ones included, finds only blocker, so neither failed save left a
    // partial or temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(','), QStringLiteral("blocker"));
}
