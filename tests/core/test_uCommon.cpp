/*
 * Exercises the expression text routines: bracket checks and error positions, blank compaction,
 * tokenising, implicit multiplication, variable and constant substitution, number bracketing, sign
 * and parenthesis clean-up, small string helpers, factorial and keyboard mapping. The Common
 * fixture lets a test change the number set, the settings, the variables, the constant list and
 * the decimal separator, and TearDown puts them back, so tests don't depend on their order. The
 * one exception is the first test, which must run before anything builds the function-name list.
 * Routines that read outside state get it through a context that Context() builds anew at each
 * call, so a change takes effect at the next call. Three randomised tests check the name walk,
 * name collection and substitution against reference loops built here from NextToken and plain
 * string searches, with a fixed seed so every run sees the same texts.
 */
#include "core/uCommon.h"
#include "core/uConstants.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "platform/SysUtils.h"
#include "tests/support/EngineState.h"

#include <gtest/gtest.h>

// Readable failure messages for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// Joins the items with ", " inside braces, so a failed comparison of name lists shows every item.
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

#include <algorithm>
#include <cmath>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace {

// The user constants the routines are handed.
const TConstantList *Constants = nullptr;

// What the routines read from outside: the live number set, the imaginary
// unit of the settings, the variables and the constants.
TEvaluationContext Context()
{
    // Built at each call, so a number set, variable or constant list changed earlier in the test
    // is seen by the next routine; a null constant list means no constants are known.
    return LiveContext(Constants);
}

// Restores everything the routines read from outside and the separator.
class Common : public ::testing::Test
{
protected:
    // Runs after each test body, so whatever a test changed is back to its defaults before the
    // next test runs, in whatever order the tests run.
    void TearDown() override
    {
        KProgramState::Current()->SetDefaults();
        KProgramSettings::Instance()->SetDefaults();
        TVariableManager::Instance()->Clear();
        // Tests point this at a TConstantList that is local to the test body and is destroyed when
        // the body returns; resetting it keeps later tests from reading through a dangling
        // pointer.
        Constants = nullptr;
        // savedSeparator was taken when the fixture was constructed, before the test body could
        // change DecimalSeparator.
        DecimalSeparator = savedSeparator;
    }
    // The tests treat 0 as real mode and 1 and 2 as the other sets; the value is cast with no
    // range check.
    static void numberSet(quint8 set) { KProgramState::Current()->NumberSet = TNumberSet(set); }
    static void variables(std::initializer_list<const char *> lines)
    {
        // Clearing first makes the given lines the whole variable list; each line reads
        // "name=value", and an empty value is allowed.
        TVariableManager::Instance()->Clear();
        for (const char *l : lines)
            TVariableManager::Instance()->Variables.Add(QString::fromUtf8(l));
    }
    QChar savedSeparator = DecimalSeparator;
};

using Rewrite = std::function<void(QString &)>;

struct TextCase
{
    const char *in;
    const char *out;
};

// Each case rewrites its own fresh copy of the input, so cases can't affect one another, and a
// failure names the input.
void expectRewrites(const Rewrite &f, std::initializer_list<TextCase> cases)
{
    for (const TextCase &c : cases) {
        QString s = QString::fromUtf8(c.in);
        f(s);
        EXPECT_EQ(s, QString::fromUtf8(c.out)) << "input: " << c.in;
    }
}

// The characters that may follow an operator word in real mode for it to stay a word: with this
// set "mod5", "div.5" and "xor," are words, but "modx" and "ord" are not.
const TCharSet RealWordSet(u"+,-.0123456789");
// Letters and digits: the characters that join into one name-or-number run when deciding where a
// product starts.
const TCharSet RealRunSet = TCharSet::Digits() + TCharSet::Letters();

} // namespace

// Must stay the first test of this file: it is the first use of the list.
TEST(CommonFirstUse, FunctionNamesBuiltOnceWhenThreadsAskTogether)
{
    constexpr int threads = 8;
    // The latch holds each thread until all eight have arrived, so their first calls to
    // FunctionNames overlap and race on the one-time build of the list; each thread must still see
    // all 38 names.
    std::latch start(threads);
    // -1 marks a thread that never stored its count.
    std::vector<int> counts(threads, -1);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            start.arrive_and_wait();
            counts[t] = FunctionNames().Count();
        });
    for (std::thread &t : pool)
        t.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(counts[t], 38) << "thread " << t;
    EXPECT_EQ(FunctionNames().Count(), 38);
    EXPECT_EQ(FunctionNames().IndexOf("exp"), 37);
}

TEST_F(Common, ErrorRecordStartsEmpty)
{
    const TCalculationError err;
    // A zero ErrorCode is what the bracket check leaves for a well-formed text, as the odd-text
    // test below relies on.
    EXPECT_EQ(err.ErrorCode, 0);
    EXPECT_EQ(err.ErrorStart, 0);
    EXPECT_EQ(err.ErrorEnd, 0);
    EXPECT_TRUE(err.ErrorText.isEmpty());
    EXPECT_TRUE(err.ErrorName.isEmpty());
}

// Any name that contains another name must come before it; the double loop checks every pair, so a
// new name has to be placed before each name it contains.
TEST_F(Common, FunctionNamesPutEveryNameBeforeTheNamesInsideIt)
{
    const TStringList &names = FunctionNames();
    ASSERT_EQ(names.Count(), 38);
    EXPECT_EQ(names.Strings(0), QStringLiteral("arccoth"));
    EXPECT_EQ(names.Strings(37), QStringLiteral("exp"));
    // IndexOf ignores letter case here, since "COTAN" finds the lower-case entry.
    EXPECT_EQ(names.IndexOf("COTAN"), 10);
    EXPECT_EQ(names.IndexOf("logy"), 26);
    for (int i = 0; i < names.Count(); ++i)
        for (int j = 0; j < names.Count(); ++j)
            if (i != j && names.Strings(i).contains(names.Strings(j))) {
                EXPECT_LT(i, j) << names.Strings(i).toStdString() << " holds " << names.Strings(j).toStdString();
            }
    // Building the list again must not append a second copy of the names.
    BuildFunctionNameList();
    EXPECT_EQ(FunctionNames().Count(), 38);

    QStringList words;
    for (QStringView w : OperatorWords)
        words << w.toString();
    EXPECT_EQ(words, (QStringList{"div", "mod", "nad", "xor", "and", "or"}));
    EXPECT_EQ(TEvaluationContext().ImaginaryUnit.Char, QChar(u'j'));
}

TEST_F(Common, CheckBracketsReportsTheFirstFault)
{
    // CheckBrackets scans the text without blanks but reports positions in the typed text. In
    // these cases 11 marks an unclosed opening bracket and 10 a closing bracket with no partner.
    // In "())(" the stray ")" at 2 is reported rather than the "(" at 3, and in "((1)" the outer
    // bracket at 0 is the one named. For "  2 * ( 3+(4)" the unclosed "(" is at 2 in "2*(3+(4)"
    // and has four blanks before it, so it is reported at 6..7.
    const struct
    {
        const char *stripped, *typed;
        int code, start, end;
    } cases[] = {
        {"(1+2", "(1+2", 11, 0, 1},    {"1+2)", "1+2)", 10, 3, 4},    {"())(", "())(", 10, 2, 3},
        {"(1)(2", "(1)(2", 11, 3, 4},  {"((1)", "((1)", 11, 0, 1},    {")(", ")(", 10, 0, 1},
        {"(1+2", "( 1 + 2", 11, 0, 1}, {"1+2)", "1 + 2 )", 10, 6, 7}, {"2*(3+(4)", "  2 * ( 3+(4)", 11, 6, 7},
    };
    for (const auto &c : cases) {
        TCalculationError err;
        CheckBrackets(QString::fromLatin1(c.stripped), c.typed, err);
        EXPECT_EQ(err.ErrorCode, c.code) << c.typed;
        EXPECT_EQ(err.ErrorStart, c.start) << c.typed;
        EXPECT_EQ(err.ErrorEnd, c.end) << c.typed;
    }

    // A balanced text leaves an earlier error record untouched, both its code and its positions.
    TCalculationError kept;
    kept.ErrorCode = TErrorCode(12);
    kept.ErrorStart = 4;
    kept.ErrorEnd = 7;
    CheckBrackets(QStringLiteral("sin((1)+2)"), QStringLiteral("sin ((1)+2)"), kept);
    EXPECT_EQ(kept.ErrorCode, 12);
    EXPECT_EQ(kept.ErrorStart, 4);
    EXPECT_EQ(kept.ErrorEnd, 7);
}

// Positions counted in the text without blanks are moved onto the typed text by stepping over each
// blank. For "sin 30 + x", the "+" is at 5 in "sin30+x" and has two blanks before it, so it moves
// to 7.
TEST_F(Common, AdjustErrorPositionsSkipsBlanksOnly)
{
    const struct
    {
        const char *typed;
        int start, end, mappedStart, mappedEnd;
    } cases[] = {
        {"sin 30 + x", 5, 6, 7, 8}, // "+" of "sin30+x"
        {"  abc", 0, 3, 2, 5},      // the whole name, after leading blanks
        {"a\tb", 1, 2, 1, 2},       // only character 32 counts as a blank
        {"1 2", 0, 0, 0, 0},        // no faulty part stays none
    };
    for (const auto &c : cases) {
        TCalculationError err;
        err.ErrorStart = c.start;
        err.ErrorEnd = c.end;
        AdjustErrorPositions(c.typed, err);
        EXPECT_EQ(err.ErrorStart, c.mappedStart) << c.typed;
        EXPECT_EQ(err.ErrorEnd, c.mappedEnd) << c.typed;
    }
}

// The numbers in the input are already in square brackets, as BracketNumbers leaves them. A "*"
// goes between two operands that touch, also after the postfix "!" and "%". "mod" followed by a
// bracketed number stays an operator, while "modx" is one name and is multiplied.
TEST_F(Common, ImplicitMultiplicationInRealMode)
{
    expectRewrites([](QString &s) { InsertImplicitMultiplication(Context(), s, RealWordSet, RealRunSet); },
                   {{"[2]x", "[2]*x"},
                    {"([1])([2])", "([1])*([2])"},
                    {"[3]![2]", "[3]!*[2]"},
                    {"[5]sin[1]", "[5]*sin[1]"},
                    {"[5]mod[3]", "[5]mod[3]"},
                    {"[5]modx", "[5]*modx"},
                    {"[2]%[3]", "[2]%*[3]"},
                    {"[2]$pi", "[2]*$pi"},
                    {"[2](3)(4)", "[2]*(3)*(4)"},
                    {"[2]x(3)", "[2]*x(3)"},
                    {"x(", "x("},
                    {"sin[1]", "sin[1]"},
                    {"[1]+[2]", "[1]+[2]"},
                    {"", ""}});
}

TEST_F(Common, OperatorWordsAreNamesOutsideRealMode)
{
    // Here only digits are passed as the word set and 'E' is dropped from the run set; in both set
    // 1 and set 2, "mod" is then a name, multiplied by the number before it.
    const TCharSet complexRunSet = RealRunSet - TCharSet(u"E");
    for (quint8 set : {1, 2}) {
        numberSet(set);
        QString s = QStringLiteral("[5]mod");
        InsertImplicitMultiplication(Context(), s, TCharSet::Digits(), complexRunSet);
        EXPECT_EQ(s, QStringLiteral("[5]*mod")) << int(set);
        EXPECT_FALSE(IsOperatorWordAt(Context(), "mod", TCharSet::Digits()));
        EXPECT_TRUE(IsVariableName(Context(), "mod"));
    }
}

// In real mode one blank is kept on each side of an operator word that stands between two runs, so
// "5 mod x" doesn't turn into the name "modx". The blank goes where the word touches a bracket. In
// the other number sets every blank is removed.
TEST_F(Common, CompactBlanksKeepsOperatorWordsApart)
{
    const struct
    {
        const char *text, *real, *other;
    } cases[] = {
        {"5 mod x", "5 mod x", "5modx"},
        {"x  XOR   4", "x XOR 4", "xXOR4"},
        {"$c mod $d", "$c mod $d", "$cmod$d"},
        {"x2 div y", "x2 div y", "x2divy"},
        {"(x) mod (y)", "(x)mod(y)", "(x)mod(y)"},
        {"1 234 + a b", "1234+ab", "1234+ab"},
        {"modal x", "modalx", "modalx"},
        // letters that together spell an operator word are that word
        {" x or ", "xor", "xor"},
        {"6 x  OR 3", "6xOR 3", "6xOR3"},
        {"(-(13 x or 189) a n d 800)", "(-(13xor 189)and 800)", "(-(13xor189)and800)"},
        {"a x or b", "ax or b", "axorb"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        numberSet(0);
        EXPECT_EQ(CompactBlanks(Context(), c.text), QString::fromUtf8(c.real)) << c.text;
        numberSet(1);
        EXPECT_EQ(CompactBlanks(Context(), c.text), QString::fromUtf8(c.other)) << c.text;
    }
    numberSet(0);
}

// True when the run begins with an operator word and the word either ends the run or is followed
// by a character of the word set. A longer name ("andy", "ord"), a bare prefix ("mo") or an empty
// run is no word.
TEST_F(Common, IsOperatorWordAt)
{
    const struct
    {
        const char *run;
        bool word;
    } cases[] = {
        {"mod", true},   {"mod5", true}, {"modx", false}, {"or", true}, {"ord", false}, {"nad2", true},
        {"div.5", true}, {"xor,", true}, {"andy", false}, {"x", false}, {"", false},    {"mo", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsOperatorWordAt(Context(), c.run, RealWordSet), c.word) << c.run;
}

// NextToken skips numbers and counts an 'e' or 'E' right after a digit as part of the number, so
// "2e5+y" gives "y" and "2ex" gives "x", while a leading "e" is a name. A name may carry digits
// after its letters ("sin30", "x1y2"), a "$" starts a name, and "_" ends one.
TEST_F(Common, NextTokenFindsTheFirstName)
{
    // clang-format off
    const struct { const char *text, *token; } cases[] = {
        {"", ""},          {"2+x", "x"},       {"2e5+y", "y"},    {"e+1", "e"},      {"2.5E3", ""},
        {"1,5e2e", ""},    {"(E)", "E"},       {"2ex", "x"},      {"$pi*2", "$pi"},  {"3$a$b", "$a"},
        {"sin30+x", "sin30"}, {"12", ""},      {"x1y2+3", "x1y2"}, {"$", "$"},       {"Ab_c", "Ab"},
    };
    // clang-format on
    for (const auto &c : cases) {
        // The token starts out non-empty, so each case also checks that NextToken empties it when
        // no name is found.
        QString token = QStringLiteral("stale");
        NextToken(c.text, token);
        EXPECT_EQ(token, QString::fromUtf8(c.token)) << c.text;
    }
}

// In real mode none of these is a variable: a function name in any letter case, with or without
// digits after it, a "$" name, or an operator word. "sinx" and "sin30x" are ordinary names. In set
// 1, "e", "E" and the imaginary unit with digits after it are not variables, but "mod" is. Set 2
// accepts "e", "j3" and "xor".
TEST_F(Common, IsVariableNameByNumberSet)
{
    // clang-format off
    const struct { quint8 set; const char *token; bool variable; } cases[] = {
        {0, "x", true},      {0, "sin", false},   {0, "SIN", false},   {0, "sin30", false}, {0, "ln2", false},
        {0, "Log10", false}, {0, "sinx", true},   {0, "sin30x", true}, {0, "$pi", false},   {0, "e", true},
        {0, "mod", false},   {0, "Mod3", false},  {0, "modx", true},   {0, "j3", true},     {0, "x2", true},
        {0, "", false},
        {1, "e", false},     {1, "E", false},     {1, "j", false},     {1, "j12", false},   {1, "jx", true},
        {1, "mod", true},    {1, "x", true},      {1, "sin2", false},
        {2, "e", true},      {2, "j3", true},     {2, "xor", true},
    };
    // clang-format on
    for (const auto &c : cases) {
        numberSet(c.set);
        EXPECT_EQ(IsVariableName(Context(), c.token), c.variable) << int(c.set) << " " << c.token;
    }
    numberSet(1);
    // With format 0 the unit being checked changes: "i2" is rejected and "j2" becomes an ordinary
    // name. TearDown restores the settings afterwards.
    KProgramSettings::Instance()->ComplexNumberFormat = 0;
    EXPECT_FALSE(IsVariableName(Context(), "i2"));
    EXPECT_TRUE(IsVariableName(Context(), "j2"));
}

// Each whole name is replaced by its value in parentheses, with blanks removed, and a name with no
// value or no definition becomes "()". Names match in any letter case. "$" names and function
// names with digits are skipped, and the "e" of "2e3" is not the variable "e". In "s*2", "x" never
// occurs in the original text, so no pass replaces the "x" inside the inserted "x+1".
TEST_F(Common, SubstituteVariablesReplacesWholeNames)
{
    variables({"x=5", "xy=2", "a=3", "ab=4", "e=7", "z=", "w=1 000", "s=x+1", "n=2n"});
    expectRewrites([](QString &s) { SubstituteVariables(Context(), s); },
                   {{"2x+xy", "2(5)+(2)"},
                    {"a*ab", "(3)*(4)"},
                    {"ab*a", "(4)*(3)"},
                    {"a+ab", "(3)+(4)"},
                    {"X+1", "(5)+1"},
                    {"sin(x)", "sin((5))"},
                    {"2e3+x", "2e3+(5)"},
                    {"e+2e3", "(7)+2e3"},
                    {"x+e", "(5)+(7)"},
                    {"z*2", "()*2"},
                    {"w/2", "(1000)/2"},
                    {"$x+x", "$x+(5)"},
                    {"sin30+ln2", "sin30+ln2"},
                    {"q+1", "()+1"},
                    {"s*2", "(x+1)*2"},
                    {"n+1", "(2n)+1"}, // a value holding its own name cannot make the search run forever
                    {"3+4", "3+4"}});
}

TEST_F(Common, SubstitutionPassesTakeTheNamesInTextOrder)
{
    // Each pass takes the first name left in the text and deletes its first
    // occurrence there; what a pass inserts is seen by the passes after it.
    variables({"x=5", "ex=4", "e=2", "e2=7", "aa=1", "w=x+1", "y=3", "xy=2"});
    struct Case
    {
        const char *expr, *substituted;
        QStringList collected;
    };
    const Case cases[] = {
        {"x+ex", "(5)+e(5)", {"x", "ex"}},                                  // "x" after an "e" is whole
        {"ex+x", "(4)+(5)", {"ex", "x"}},        {"2e+e", "2e+(2)", {"e"}}, // an exponent mark is no name
        {"3e2+e2", "3e2+(7)", {"e2"}},           {"aaa+aa", "()+(1)", {"aaa", "aa"}},
        {"w*x", "((5)+1)*(5)", {"w", "x"}}, // a later pass sees an earlier value
        {"x*w", "(5)*(x+1)", {"x", "w"}},        {"logy8+xy", "logy8+(2)", {"y", "xy"}},
        {"1ex+ex", "1e(5)+e(5)", {"x", "ex"}},   {"X+Ex", "(5)+e(5)", {"X", "Ex"}},
        {"aa2aa+aa", "()+(1)", {"aa2aa", "aa"}}, {"x1x+x", "()+(5)", {"x1x", "x"}},
    };
    for (const Case &c : cases) {
        QString s = QString::fromUtf8(c.expr);
        SubstituteVariables(Context(), s);
        EXPECT_EQ(s, QString::fromUtf8(c.substituted)) << c.expr;
        TStringList names;
        // The names are collected in the same pass order the substitution uses, so both results
        // are checked for each case.
        CollectVariables(Context(), QString::fromUtf8(c.expr), names, QString());
        EXPECT_EQ(names.Lines(), c.collected) << c.expr;
    }

    // The walk itself: the token, then what deleting its first occurrence
    // leaves (which may lie before the token, at an exponent mark).
    TNameWalk walk(QStringLiteral("3e2+e2*x"));
    EXPECT_EQ(walk.Next(), "e2");
    EXPECT_TRUE(walk.DeleteFirst(QStringLiteral("e2")));
    EXPECT_EQ(walk.Text(), "3+e2*x");
    EXPECT_EQ(walk.Next(), "e2");
    EXPECT_TRUE(walk.DeleteFirst(QStringLiteral("e2")));
    EXPECT_TRUE(walk.DeleteFirst(QStringLiteral("x")));
    EXPECT_EQ(walk.Text(), "3+*");
    EXPECT_EQ(walk.Next(), "");
    // Once the text holds no "x", DeleteFirst reports failure and changes nothing.
    EXPECT_FALSE(walk.DeleteFirst(QStringLiteral("x")));
}

TEST_F(Common, SubstituteVariablesWithoutVariablesLeavesTheText)
{
    variables({});
    expectRewrites([](QString &s) { SubstituteVariables(Context(), s); }, {{"X+1", "X+1"}});
}

// CollectVariables replaces whatever the list held, as the "stale" entry shows. It keeps the first
// spelling of names that differ only in case and takes "y" out of "logy" with or without digits
// after it. It skips the except name only on an exact match, so "B" does not remove "b".
TEST_F(Common, CollectVariables)
{
    struct Case
    {
        quint8 set;
        const char *expr, *except;
        QStringList names;
    };
    const Case cases[] = {
        {0, "x+y*x", "", {"x", "y"}},
        {0, "X+x", "", {"X"}},
        {0, "sin(x)+logy(8)", "", {"x", "y"}},
        {0, "LOGY(2)", "", {"y"}},
        {0, "logy8", "", {"y"}},
        {0, "sin30+ln2", "", {}},
        {0, "a + b", "b", {"a"}},
        {0, "a + b", "B", {"a", "b"}},
        {0, "$pi*r", "", {"r"}},
        {0, "2e5*k", "", {"k"}},
        {0, "x + e", "", {"x", "e"}},
        {0, "e+x", "", {"e", "x"}},
        {0, "5 mod 3", "", {}},
        {0, "5 MOD 3", "", {}},
        {1, "j3+e+z", "", {"z"}},
        {2, "mod+1", "", {"mod"}},
        {0, "", "", {}},
    };
    for (const Case &c : cases) {
        numberSet(c.set);
        TStringList names;
        names.Add("stale");
        CollectVariables(Context(), c.expr, names, c.except);
        EXPECT_EQ(names.Lines(), c.names) << c.expr;
    }
}

// Names match in any letter case, and the whole text is lower-cased even when no constant list is
// set. Each known name becomes its value in parentheses. "$pi2" is a name of its own, so it is not
// read as "$pi" followed by 2.
TEST_F(Common, SubstituteConstants)
{
    TConstantList constants;
    constants.Add({"$pi", {}, "3.14159", {}});
    constants.Add({"$e", {}, "2.71828", {}});
    constants.Add({"$G", {}, "9.81", {}});
    constants.Add({"$million", {}, "1e6", {}});
    constants.Add({"$k", {}, "1000", {}});
    constants.Add({"$pi2", {}, "6.28", {}});
    constants.Add({"$big", {}, "1E30", {}});

    expectRewrites([](QString &s) { SubstituteConstants(Context(), s); },
                   {{"$pi*2", "$pi*2"}, {"X", "x"}}); // no list set yet
    Constants = &constants;
    expectRewrites([](QString &s) { SubstituteConstants(Context(), s); },
                   {{"$pi*2", "(3.14159)*2"},
                    {"$PI*2", "(3.14159)*2"},
                    {"2*$pi", "2*(3.14159)"},
                    {"$pi$e", "(3.14159)(2.71828)"},
                    {"$g*2", "(9.81)*2"},
                    {"$x+1", "$x+1"},
                    {"$million*$k", "(1e6)*(1000)"},
                    {"$big*2", "(1e30)*2"}, // the value joins the lower-cased text
                    {"$pi2*$pi", "(6.28)*(3.14159)"},
                    {"$pi3*$pi", "$pi3*(3.14159)"}, // an unknown longer name is no occurrence of "$pi"
                    {"sin($pi)", "sin((3.14159))"},
                    {"2$", "2$"},
                    {"X+1", "x+1"}});
}

// Each number becomes one bracketed item, together with its point or comma and an exponent with
// its sign. Pairs already in brackets are not wrapped again, letters are lower-cased, and a
// leading minus stays outside the brackets. "1.2.3" and "1e5e-2" each count as a single number.
TEST_F(Common, BracketNumbers)
{
    expectRewrites(BracketNumbers, {{"2e-3+1", "[2e-3]+[1]"},
                                    {"sin30", "sin[30]"},
                                    {"2.5x", "[2.5]x"},
                                    {"1.2.3", "[1.2.3]"},
                                    {"[2]+3", "[2]+[3]"},
                                    {"2-3", "[2]-[3]"},
                                    {"X1", "x[1]"},
                                    {",5", "[,5]"},
                                    {"2E+5", "[2e+5]"},
                                    {"1e5e-2", "[1e5e-2]"},
                                    {"(-3)", "(-[3])"},
                                    {"x", "x"},
                                    {"", ""}});
}

TEST_F(Common, OddAndVeryLongTextsPassThrough)
{
    // Only "x" is defined, so "e" and "E" below are undefined names and become "()".
    variables({"x=5"});
    TConstantList constants;
    constants.Add({"$pi", {}, "3.14159", {}});
    Constants = &constants;
    // Texts made of nothing but the characters the routines look around.
    expectRewrites([](QString &s) { SubstituteVariables(Context(), s); },
                   {{"", ""}, {"$", "$"}, {"[[", "[["}, {"e", "()"}, {"E", "()"}, {"$e", "$e"}});
    // In "$$pi" the first "$" stays and "$pi" is replaced.
    expectRewrites([](QString &s) { SubstituteConstants(Context(), s); },
                   {{"", ""}, {"$", "$"}, {"$$", "$$"}, {"$$pi", "$(3.14159)"}, {"E", "e"}});
    // Runs of "[" or "]" shrink to one, and an item that is already bracketed is not wrapped
    // again.
    expectRewrites(
        BracketNumbers,
        {{"$", "$"}, {"[[", "["}, {"]]", "]"}, {"[[[1]]]", "[1]"}, {"e", "e"}, {".", "[.]"}, {"e5", "e[5]"}});
    expectRewrites([](QString &s) { InsertImplicitMultiplication(Context(), s, RealWordSet, RealRunSet); },
                   {{"]", "]"}, {"]$", "]*$"}, {")(", ")*("}, {"!", "!"}, {"$", "$"}});
    // A lone "+" is dropped, while a lone "-" stays.
    expectRewrites(NormalizeSigns, {{"+", ""}, {"*-", "-*"}, {"-", "-"}});
    // An empty pair is deleted, but a bracket without a partner is left as it is.
    expectRewrites(RemoveRedundantParentheses, {{"()", ""}, {")(", ")("}, {"(", "("}, {")", ")"}});
    const struct
    {
        const char *text, *token;
        int collected;
        const char *left;
    } odd[] = {
        {"", "", 0, ""}, {"$", "$", 0, ""}, {"e", "e", 1, ""}, {"E", "E", 1, ""}, {"[[", "", 0, ""}, {"]", "", 0, "]"},
    };
    // CheckBrackets does not count square brackets, so "[[" and "]" pass as well-formed.
    // ExtractAdjacentTokens at position 1 must give an empty right side for every one of these
    // texts.
    for (const auto &c : odd) {
        QString token = QStringLiteral("stale");
        NextToken(c.text, token);
        EXPECT_EQ(token, QString::fromUtf8(c.token)) << c.text;
        TStringList names;
        CollectVariables(Context(), c.text, names, "");
        EXPECT_EQ(names.Count(), c.collected) << c.text;
        TCalculationError err;
        CheckBrackets(QString::fromLatin1(c.text), QString::fromLatin1(c.text), err);
        EXPECT_EQ(err.ErrorCode, 0) << c.text;
        QString left = QStringLiteral("stale"), right = QStringLiteral("stale");
        ExtractAdjacentTokens(c.text, 1, left, right);
        EXPECT_EQ(left, QString::fromUtf8(c.left)) << c.text;
        EXPECT_TRUE(right.isEmpty()) << c.text;
    }

    // 70000 characters, beyond the longest expression the input takes.
    const int n = 70000;
    // 70000 opening brackets, none of them closed: the first one must be the one reported.
    QString opens(n, u'(');
    TCalculationError err;
    CheckBrackets(opens, opens, err);
    EXPECT_EQ(err.ErrorCode, 11);
    EXPECT_EQ(err.ErrorEnd, 1);

    // "x" followed by 69999 digits is a single name; it is undefined, so the whole of it becomes
    // "()".
    QString name = QStringLiteral("x") + QString(n - 1, u'1');
    SubstituteVariables(Context(), name);
    EXPECT_EQ(name, QStringLiteral("()")); // one undefined name, replaced whole

    QString sums = QStringLiteral("1+").repeated(n / 2);
    BracketNumbers(sums);
    EXPECT_EQ(sums, QStringLiteral("[1]+").repeated(n / 2));

    QString tokens = QStringLiteral("[1]x").repeated(n / 4);
    InsertImplicitMultiplication(Context(), tokens, RealWordSet, RealRunSet);
    EXPECT_EQ(tokens, QStringLiteral("[1]*x").repeated(n / 4));

    // No 'e' here follows a digit, so the whole text is one name of full length.
    QString es(n, u'e');
    QString token;
    NextToken(es, token);
    EXPECT_EQ(token.size(), n);
    QString dollars(n, u'$');
    SubstituteConstants(Context(), dollars);
    EXPECT_EQ(dollars.size(), n);
}

// From these cases: left is the text before pos when that text ends in "]", reaching back to its
// "[" or to the start. Right is the text after pos up to and including the next "]", or to the
// end. A position on the last character gives two empty strings.
TEST_F(Common, ExtractAdjacentTokens)
{
    const struct
    {
        const char *s;
        int pos;
        const char *left, *right;
    } cases[] = {
        {"[2]+[3]", 3, "[2]", "[3]"}, {"[-2]*[3]", 4, "[-2]", "[3]"}, {"[2]+[3]", 0, "", "2]"},
        {"[2]+[3]", 6, "", ""},       {"sin[30]", 3, "", "30]"},      {"2]+[3]", 2, "2]", "[3]"},
        {"[2]+3", 3, "[2]", "3"},     {"[1]![2]", 3, "[1]", "[2]"},
    };
    for (const auto &c : cases) {
        QString left = QStringLiteral("stale"), right = QStringLiteral("stale");
        ExtractAdjacentTokens(c.s, c.pos, left, right);
        EXPECT_EQ(left, QString::fromUtf8(c.left)) << c.s << " @" << c.pos;
        EXPECT_EQ(right, QString::fromUtf8(c.right)) << c.s << " @" << c.pos;
    }
}

// A new text that contains the old one is not searched again ("aXa" gives "aaXaa"). A match formed
// by the new text and its neighbours is replaced again: "+++" ends as "+" and "aab" as "b". An
// empty old text changes nothing.
TEST_F(Common, ReplaceAndDelete)
{
    const struct
    {
        const char *s, *old, *with, *all, *first;
    } cases[] = {
        {"a+b+c", "+", "-", "a-b-c", "a-b+c"},
        {"aXa", "a", "aa", "aaXaa", "aaXa"}, // the new text holds the old
        {"#1 and #1", "#1", "x#1y", "x#1y and x#1y", "x#1y and #1"},
        {"+++", "++", "+", "+", "++"},
        {"aab", "ab", "b", "b", "ab"},
        {"abc", "", "x", "abc", "abc"},
        {"", "a", "b", "", ""},
        {"abc", "x", "y", "abc", "abc"},
    };
    for (const auto &c : cases) {
        QString all = QString::fromUtf8(c.s), first = all;
        ReplaceAll(all, c.old, c.with);
        ReplaceFirst(first, c.old, c.with);
        EXPECT_EQ(all, QString::fromUtf8(c.all)) << c.s << " " << c.old << " " << c.with;
        EXPECT_EQ(first, QString::fromUtf8(c.first)) << c.s << " " << c.old << " " << c.with;
    }
    expectRewrites([](QString &s) { DeleteAll(s, "a"); }, {{"aaab", "b"}, {"", ""}});
    // Deletion goes on over what is left: removing "bc" from "xbbccy" leaves "xbcy", and that "bc"
    // goes too.
    expectRewrites([](QString &s) { DeleteAll(s, "bc"); }, {{"xabcbcy", "xay"}, {"xbbccy", "xy"}});
    expectRewrites([](QString &s) { DeleteAll(s, ""); }, {{"abc", "abc"}});

    // Gives the index of the first character of the text that is in the set, or -1 when there is
    // none or the text is empty.
    EXPECT_EQ(FindFirstOf(u"+-", u"ab+c-"), 2);
    EXPECT_EQ(FindFirstOf(u"+-", u"-"), 0);
    EXPECT_EQ(FindFirstOf(u"+-", u""), -1);
    EXPECT_EQ(FindFirstOf(u"x", u"abc"), -1);
}

// MoveMinusBeforeProduct moves a minus from inside a product to the front of that product, also
// inside brackets. NormalizeSigns does the same and then merges sign pairs: two minus signs
// cancel, "+-" becomes "-", and repeated "+" collapse into one. RemoveRedundantParentheses drops
// brackets around a single operand, around the whole text and around a function argument, but
// keeps a bracketed sum used as an operand.
TEST_F(Common, SignsAndParenthesesOfGeneratedTexts)
{
    expectRewrites(MoveMinusBeforeProduct,
                   {{"2*x*-3", "-2*x*3"}, {"a+b*-c", "a+-b*c"}, {"(a)*-b", "-(a)*b"}, {"x^(2*-y)", "x^(-2*y)"}});
    expectRewrites(NormalizeSigns, {{"a*-b*-c", "a*b*c"},
                                    {"-x+-y", "-x-y"},
                                    {"2*x*-3", "-2*x*3"},
                                    {"a+b*-c", "a-b*c"},
                                    {"(a+b)*-c", "-(a+b)*c"},
                                    {"+a", "a"},
                                    {"a--b", "a+b"},
                                    {"a+++b", "a+b"},
                                    {"", ""}});
    expectRewrites(RemoveRedundantParentheses, {{"((a+b))", "a+b"},
                                                {"(x)*(y+1)", "x*(y+1)"},
                                                {"sin(x)", "sinx"},
                                                {"(a+b)*(c)", "(a+b)*c"},
                                                {"2*(a*(b))", "2*(a*b)"},
                                                {"(a)+(b)", "a+b"},
                                                {"(a+b)+(c+d)", "(a+b)+(c+d)"},
                                                {"(a", "(a"}});
}

// Deletes the whole letter-or-digit run that holds the character before the cursor, even when the
// cursor is inside it, and moves the cursor to where the run began. At position 0 the first run
// goes. Just after an operator nothing is deleted, and a cursor past the end counts as the end.
TEST_F(Common, DeleteElementAtCursor)
{
    // clang-format off
    const struct { const char *s; int pos; const char *out; int newPos; } cases[] = {
        {"12+345", 5, "12+", 3},  {"12+345", 3, "12+345", 3}, {"12+345", 6, "12+", 3}, {"12+345", 99, "12+", 3},
        {"12+345", 2, "+345", 0}, {"12+345", 0, "+345", 0},   {"sin(30)", 3, "(30)", 0}, {"sin(30)", 6, "sin()", 4},
        {"", 0, "", 0},
    };
    // clang-format on
    for (const auto &c : cases) {
        QString s = QString::fromUtf8(c.s);
        int pos = c.pos;
        DeleteElementAtCursor(s, pos);
        EXPECT_EQ(s, QString::fromUtf8(c.out)) << c.s << " @" << c.pos;
        EXPECT_EQ(pos, c.newPos) << c.s << " @" << c.pos;
    }
}

// Both '.' and ',' become the current DecimalSeparator, and other characters such as ';' stay.
TEST_F(Common, NormalizeDecimalSeparators)
{
    DecimalSeparator = QChar(u'.');
    expectRewrites(NormalizeDecimalSeparators, {{"1,5;2.5", "1.5;2.5"}});
    DecimalSeparator = QChar(u',');
    expectRewrites(NormalizeDecimalSeparators, {{"1,5;2.5", "1,5;2,5"}});
}

TEST_F(Common, FactorialAndFractionalPart)
{
    EXPECT_EQ(Factorial(0), 1.0L);
    EXPECT_EQ(Factorial(1), 1.0L);
    EXPECT_EQ(Factorial(5), 120.0L);
    EXPECT_EQ(Factorial(20), 2432902008176640000.0L);
    // Checked as a ratio within 1e-15 rather than for exact equality.
    EXPECT_NEAR(double(Factorial(40) / 8.15915283247897734345611269596e47L), 1.0, 1e-15);
    EXPECT_TRUE(std::isfinite(Factorial(1754)));
    // 1754 still gives a finite result, while 1755 must throw EOverflow rather than return
    // infinity.
    EXPECT_THROW(Factorial(1755), EOverflow);

    const struct
    {
        Extended x;
        bool fractional;
    } cases[] = {
        {2.5L, true}, {-2.5L, true}, {0.1L, true}, {3.0L, false}, {-0.0L, false}, {1e30L, false}, {-7.0L, false},
    };
    // Negative zero, whole negatives and 1e30 have no fractional part.
    for (const auto &c : cases)
        EXPECT_EQ(HasFractionalPart(c.x), c.fractional) << double(c.x);
}

// The typed character is rewritten in place. '&' becomes '*', '.' and ',' both become the current
// DecimalSeparator, '+' becomes '1' only when plusIsDigit is set, and each listed letter becomes
// the digit or sign shown. Anything else stays as it is.
TEST_F(Common, MapKeyboardChar)
{
    DecimalSeparator = QChar(u',');
    const struct
    {
        char16_t in;
        bool plusIsDigit;
        char16_t out;
    } cases[] = {
        {u'&', false, u'*'},
        {u'+', true, u'1'},
        {u'+', false, u'+'},
        {u',', false, u','},
        {u'.', false, u','},
        {u'š', false, u'3'},
        {u'ť', false, u'5'},
        {u'ž', false, u'6'},
        {u'§', false, u'!'},
        {u'ľ', false, u'2'},
        {u'á', false, u'8'},
        {u'ä', false, u'('},
        {u'č', false, u'4'},
        {u'é', false, u'0'},
        {u'ě', false, u'2'},
        {u'í', false, u'9'},
        {u'ň', false, u')'},
        {u'ř', false, u'5'},
        {u'ú', false, u'/'},
        {u'ý', false, u'7'},
        // Latin-1 characters that share a byte value with the table but not its letter stay.
        {u'è', false, u'è'},
        {u'x', true, u'x'},
        {u'7', false, u'7'},
    };
    for (const auto &c : cases) {
        QChar key(c.in);
        MapKeyboardChar(key, c.plusIsDigit);
        EXPECT_EQ(key, QChar(c.out)) << int(c.in);
    }
    DecimalSeparator = QChar(u'.');
    QChar comma(u',');
    // With '.' as the separator the comma now maps to '.', and plusIsDigit has no effect on it.
    MapKeyboardChar(comma, true);
    EXPECT_EQ(comma, QChar(u'.'));
}

// The walk against the rule it keeps, applied to the text itself: random
// texts rich in exponent marks, "$" names, digits after letters and names
// that differ only in letter case; and texts without exponent marks, which
// the walk goes along, now and then deleting something other than the name
// it found (as "logy" deletes "y"), which makes it walk in full from there.
TEST_F(Common, NameWalkMatchesTakingNamesFromTheText)
{
    const QString withExponents = QStringLiteral("eeEExXyY12.,+*$(a$lnog ");
    const QString withoutExponents = QStringLiteral("xXyYab12+*$(lnog e");
    quint32 seed = 12345;
    // A linear congruential step. The low eight bits, which have the shortest periods under a
    // power-of-two modulus, are dropped before the value is reduced to 0..n-1.
    auto random = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    for (int round = 0; round < 6000; ++round) {
        const bool exponents = round < 3000;
        const QString &alphabet = exponents ? withExponents : withoutExponents;
        QString text;
        // The last 100 of each 3000 rounds use texts of up to 400 characters instead of 24.
        const int length = 1 + random(round % 3000 < 2900 ? 24 : 400);
        for (int k = 0; k < length; ++k)
            text += alphabet.at(random(int(alphabet.size())));
        // In these rounds "1e" and "2e" are split, so no 'e' follows a digit and NextToken never
        // meets an exponent mark.
        if (!exponents)
            text.replace(QStringLiteral("1e"), QStringLiteral("1+e"))
                .replace(QStringLiteral("2e"), QStringLiteral("2*e"));
        // What each step deletes: the name found, or (without exponents,
        // one time in seven) its last letter.
        auto deleted = [&](const QString &token, int step) {
            // Deleting only the last letter, such as the "y" of "logy", leaves the rest of the
            // name in the text for a later step to find again.
            return !exponents && (step + round) % 7 == 3 ? token.right(1) : token;
        };
        QStringList expected;
        QString rest = text;
        for (int step = 0;; ++step) {
            QString token;
            NextToken(rest, token);
            if (token.isEmpty())
                break;
            expected << token;
            const QString gone = deleted(token, step);
            // The reference deletes the first occurrence anywhere in the remaining text, which can
            // lie before the token it found.
            const qsizetype at = rest.indexOf(gone);
            ASSERT_GE(at, 0) << text.toStdString();
            rest.remove(at, gone.size());
        }
        QStringList walked;
        TNameWalk walk(text);
        int step = 0;
        for (QString token = walk.Next(); !token.isEmpty(); token = walk.Next(), ++step) {
            walked << token;
            // DeleteFirst must find what the reference found. The tokens and the remaining text of
            // the walk are then compared with the reference.
            ASSERT_TRUE(walk.DeleteFirst(deleted(token, step))) << text.toStdString();
        }
        EXPECT_EQ(walked, expected) << text.toStdString();
        EXPECT_EQ(walk.Text(), rest) << text.toStdString();
    }
}

// The names the variable passes share, read once, against the walk over
// the text itself (NextToken, then its first occurrence deleted), and the
// variables collected from them against the same walk: texts with and
// without exponent marks, "$" names, names ending in digits, names that end
// other names, and "logy" in its letter cases and with digits after it.
TEST_F(Common, DistinctNamesAndCollectedVariablesFollowTheWalkOverTheText)
{
    // Pieces are joined at random, so names also form across piece borders: "x" followed by "y"
    // gives "xy".
    const QStringList pieces = {"x",    "X",    "y",     "xy",  "ax",  "e",   "E",  "1e", "2E", "3",
                                "logy", "LoGy", "logy2", "log", "sin", "$",   "$a", "+",  "*",  "(",
                                ")",    " ",    ".",     ",",   "b2",  "mod", "j",  "j2", "ee", "1"};
    quint32 seed = 4242;
    auto random = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    for (int round = 0; round < 5000; ++round) {
        numberSet(quint8(round % 3));
        QString text;
        const int count = 1 + random(round < 4900 ? 16 : 300);
        for (int k = 0; k < count; ++k)
            text += pieces.at(random(int(pieces.size())));

        // DistinctNames is given the compacted text, while CollectVariables below gets the raw
        // text.
        const QString compact = CompactBlanks(Context(), text);
        QStringList expected;
        for (QString rest = compact;;) {
            QString token;
            NextToken(rest, token);
            if (token.isEmpty())
                break;
            // Each name is kept once, in the order first found, but every occurrence found is
            // still deleted from the rest.
            if (!expected.contains(token))
                expected << token;
            rest.remove(rest.indexOf(token), token.size());
        }
        EXPECT_EQ(TNameWalk::DistinctNames(compact), expected) << text.toStdString();

        // Every fourth round excludes "y", which also checks the except name against the "y" taken
        // out of "logy".
        const QString except = round % 4 == 0 ? QStringLiteral("y") : QString();
        QStringList collected;
        for (const QString &token : expected) {
            const QString lower = token.toLower();
            const QString after = lower.mid(4);
            const bool digits = std::all_of(after.cbegin(), after.cend(), [](QChar c) { return c.isDigit(); });
            // "logy" followed by nothing or by digits only yields "y": mid(4) of "logy" is empty,
            // and all_of over an empty range is true.
            const QString name = lower.startsWith(QStringLiteral("logy")) && digits ? QStringLiteral("y") : token;
            bool known = false;
            for (const QString &c : collected)
                known = known || c.compare(name, Qt::CaseInsensitive) == 0;
            // The except name is compared exactly, and only names that IsVariableName accepts in
            // the current number set are collected.
            if (!known && name != except && IsVariableName(Context(), name))
                collected << name;
        }
        TStringList names;
        CollectVariables(Context(), text, names, except);
        QStringList got;
        for (int k = 0; k < names.Count(); ++k)
            got << names[k];
        EXPECT_EQ(got, collected) << text.toStdString();
    }
}

// The substitution against its rule applied pass by pass to the text
// itself: each pass takes the next name of what is left of the text, and
// replaces each whole occurrence of it, from left to right, by its value in
// brackets. Random texts and values, with and without letters in the values
// and with names that end other names, in both number sets that differ.
TEST_F(Common, SubstituteVariablesMatchesPassesOverTheText)
{
    using ExpressionChars::IsAsciiDigit;
    using ExpressionChars::IsAsciiLetter;
    const QString alphabet = QStringLiteral("xyab2e.,+*$(xxyy ");
    const QStringList values = {"2", "1e3", "3/4", "-1", "2e", "b", "1+2j", "x", "ab", ""};
    quint32 seed = 777;
    auto random = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    auto isRunChar = [](QChar c) { return IsAsciiLetter(c) || IsAsciiDigit(c); };
    auto isNumberPart = [](QChar c) { return c == u',' || c == u'.' || IsAsciiDigit(c) || c == u'e' || c == u'E'; };
    for (int round = 0; round < 4000; ++round) {
        numberSet(round % 2 == 0 ? 0 : 1);
        TVariableManager::Instance()->Clear();
        // Two rounds in three use only the first four values, which hold no letters; the other
        // rounds may insert names or an empty value.
        const bool plain = round % 3 != 0; // values without letters
        // Each name gets a value with a chance of three in four, so texts also hold undefined
        // names.
        for (const char *name : {"x", "y", "xy", "ab", "e", "b2", "ye"})
            if (random(4) != 0)
                TVariableManager::Instance()->SetValue(QString::fromLatin1(name),
                                                       values.at(random(plain ? 4 : int(values.size()))));
        QString text;
        const int length = 1 + random(round < 3900 ? 30 : 500);
        for (int k = 0; k < length; ++k)
            text += alphabet.at(random(int(alphabet.size())));

        QString expected = text.toLower();
        if (TVariableManager::Instance()->Count() > 0) {
            QString rest = expected;
            for (;;) {
                QString name;
                NextToken(rest, name);
                if (name.isEmpty())
                    break;
                // Names that are not variables, such as function names or "$" names, are only
                // deleted from the rest.
                if (IsVariableName(Context(), name)) {
                    const QString replacement =
                        (u'(' + TVariableManager::Instance()->GetValue(name).remove(u' ') + u')').toLower();
                    for (qsizetype at = expected.indexOf(name); at >= 0;) {
                        const QChar before = at > 0 ? expected.at(at - 1) : QChar();
                        const qsizetype end = at + name.size();
                        // An occurrence is whole when three things hold: no "$" or letter other
                        // than 'e' comes before it; no letter or digit follows it; and, for a name
                        // beginning with 'e', no digit, point, comma or 'e' of a number comes
                        // before it. So in "2ex" the "x" after the exponent 'e' is whole, but the
                        // "e" of "2e" is not.
                        const bool whole = !(before == u'$' || (IsAsciiLetter(before) && before.toLower() != u'e'))
                                           && !(end < expected.size() && isRunChar(expected.at(end)))
                                           && !(name.at(0) == u'e' && !before.isNull() && isNumberPart(before));
                        if (whole)
                            expected.replace(at, name.size(), replacement);
                        // The search resumes after the inserted value, so a value that holds the
                        // name is not replaced again. After an occurrence that isn't whole, it
                        // moves on by one character.
                        at = expected.indexOf(name, whole ? at + replacement.size() : at + 1);
                    }
                }
                // As in the walk, the first occurrence of the name is deleted from the rest, even
                // when it lies inside an earlier number or name.
                rest.remove(rest.indexOf(name), name.size());
            }
        }
        QString substituted = text;
        SubstituteVariables(Context(), substituted);
        EXPECT_EQ(substituted, expected) << text.toStdString() << " " << round;
    }
}

// A function name, in any letter case and with digits after it, is no
// variable; anything else made of other letters is, in real mode.
TEST_F(Common, FunctionNamesAndTheirDigitFormsAreNoVariables)
{
    KProgramState::Current()->NumberSet = NumberSet::Real;
    const TStringList &names = FunctionNames();
    // True for a listed name, or for a listed name followed by one or more digits, compared in
    // lower case.
    auto functionLike = [&names](const QString &token) {
        const QString t = token.toLower();
        if (names.IndexOf(t) >= 0)
            return true;
        for (int k = 0; k < names.Count(); ++k) {
            const QString &name = names.Strings(k);
            if (t.size() <= name.size() || !t.startsWith(name))
                continue;
            bool digits = true;
            for (const QChar c : t.mid(name.size()))
                digits = digits && c >= u'0' && c <= u'9';
            if (digits)
                return true;
        }
        return false;
    };
    const QStringList tails = {"", "0", "30", "2a", "x", "h", "h2", "y8", "7"};
    quint32 seed = 99;
    for (int k = 0; k < names.Count(); ++k)
        for (const QString &tail : tails)
            for (int cut = 0; cut < 2; ++cut) {
                // cut 1 drops the last letter of the name, so near-misses with each tail are tried
                // as well; the random upper-casing covers letter case.
                QString token = names.Strings(k).left(names.Strings(k).size() - cut) + tail;
                seed = seed * 1103515245u + 12345u;
                if (seed & 0x100)
                    token = token.toUpper();
                ASSERT_FALSE(token.isEmpty());
                EXPECT_EQ(IsVariableName(Context(), token), !functionLike(token)) << token.toStdString();
                // The test expects a token with 'q' put in front of it always to be a variable.
                const QString other = QStringLiteral("q") + token;
                EXPECT_TRUE(IsVariableName(Context(), other)) << other.toStdString();
            }
    // Letters that fold to ASCII ones only without the ASCII rule.
    EXPECT_EQ(IsVariableName(Context(), QStringLiteral(u"\u017Fin")), names.IndexOf(QStringLiteral(u"\u017Fin")) < 0);
}
