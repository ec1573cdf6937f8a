// The road of one calculation from the typed text to the display text or
// the error, in every number set and numeral system.
#include "core/uCalculation.h"
#include "core/uConstants.h"

#include "core/Analyzator.h"
#include "core/KomplexneCisla.h"
#include "core/PrevodySustav.h"
#include "core/uCommon.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "tests/support/EngineState.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

struct Case
{
    const char *Input;
    int NumberSet = 0;     // 0 real, 1 complex, 2 modulo
    int NumeralSystem = 2; // 0 bin, 1 oct, 2 dec, 3 hex
    bool Fractions = false;
    const char *Variables = ""; // "a=2;b=3"
    const char *Display = "";   // expected on success
    const char *History = "";   // expected history line ("" = not checked)
    int Code = 0;               // expected error code
    int Start = 0, End = 0;     // expected faulty part
    const char *ErrorText = "";
};

class Road : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KProgramSettings::Instance()->SetDefaults();
        KProgramSettings::Instance()->SetDecimalSeparator(1);
        KProgramState::Current()->SetDefaults();
        TVariableManager::Instance()->Clear();
        Constants.Clear();
        Constants.Add({QStringLiteral("$pi"), {}, QStringLiteral("3.14159265358979"), {}});
        Constants.Add({QStringLiteral("$ab"), {}, QStringLiteral("2"), {}});
        Constants.Add({QStringLiteral("$big"), {}, QStringLiteral("1E30"), {}});
        GivenConstants = &Constants;
    }
    void TearDown() override
    {
        GivenConstants = nullptr;
        KProgramState::Current()->SetDefaults();
        KProgramSettings::Instance()->SetDefaults();
        TVariableManager::Instance()->Clear();
    }
    TCalculationOutcome Run(const Case &c)
    {
        KProgramState *s = KProgramState::Current();
        s->NumberSet = TNumberSet(c.NumberSet);
        s->NumeralSystem = TNumeralSystem(c.NumeralSystem);
        s->Fractions = c.Fractions;
        TVariableManager::Instance()->Clear();
        for (const QString &v : QString::fromUtf8(c.Variables).split(u';', Qt::SkipEmptyParts))
            TVariableManager::Instance()->SetValue(v.section(u'=', 0, 0), v.section(u'=', 1));
        return CalculateExpression(QString::fromUtf8(c.Input), Context());
    }
    // What the controller hands a calculation, with the constants given.
    TEvaluationContext Context() const { return LiveContext(GivenConstants); }
    TConstantList Constants;
    const TConstantList *GivenConstants = nullptr;
};

TEST_F(Road, TypedTextGivesDisplayTextOrError)
{
    const Case cases[] = {
        {.Input = "2+3", .Display = "5", .History = "2+3 = 5"},
        {.Input = "2+3*4", .Display = "14", .History = "2+3*4 = 14"},
        {.Input = "1234567.5", .Display = "1 234 567.5"},
        {.Input = "1/3", .Display = "0.333 333"},
        {.Input = "a*b", .Variables = "a=2;b=3", .Display = "6", .History = "a*b = 6 [a=2;b=3;]"},
        {.Input = "2*x", .Variables = "x=5", .Display = "10", .History = "2*x = 10 [x=5;]"},
        {.Input = "$pi*2", .Display = "6.283 185"},
        {.Input = "$big*2", .Display = "2E30"},
        {.Input = "$big*2", .NumberSet = 1, .Display = "2E30"},
        {.Input = "1/3+1/6", .Fractions = true, .Display = "1 / 2", .History = "1/3+1/6 = 1 / 2"},
        {.Input = "0.75", .Fractions = true, .Display = "3 / 4"},
        // decimals and powers stay exact; a variable beyond the 64-bit range
        // is no fault while the result fits
        {.Input = "9.48^4*5", .Fractions = true, .Display = "3 154 956 561 / 78 125"},
        {.Input = "x/10^20", .Fractions = true, .Variables = "x=3e25", .Display = "300 000"},
        {.Input = "x*2", .Variables = "x=1e300", .Display = "2E300"},
        // a value that no fraction of 64-bit parts holds, however small or
        // modest, is too high for the display, as 2^64/3 is, whichever
        // evaluator ran: never 0, never rounded as if exact
        {.Input = "2^64/3", .Fractions = true, .Code = 20},
        {.Input = "0.1^19", .Fractions = true, .Code = 20},
        {.Input = "175284.232^3", .Fractions = true, .Code = 20},
        {.Input = "13.83^6*9", .Fractions = true, .Code = 20},
        {.Input = "a-x*w1", .Fractions = true, .Variables = "a=-8.38e-21;x=1951;w1=-4.83e-8", .Code = 20},
        {.Input = "exp(-18.274065)/7", .Fractions = true, .Code = 20},
        {.Input = "sin(90)*1e-19", .Fractions = true, .Code = 20},
        {.Input = "1.65415563428571E-9", .Fractions = true, .Code = 20},
        {.Input = "-1E-50", .Fractions = true, .Code = 20},
        {.Input = "0.1^19", .NumeralSystem = 3, .Fractions = true, .Code = 20},
        {.Input = "827077817/500000000000000000",
         .Fractions = true,
         .Display = "827 077 817 / 500 000 000 000 000 000"},
        {.Input = "0.1^18", .Fractions = true, .Display = "1 / 1 000 000 000 000 000 000"},
        {.Input = "1+j2", .NumberSet = 1, .Display = "1+j2", .History = "1+j2 = (1+j2)"},
        {.Input = "(1+j)*(1-j)", .NumberSet = 1, .Display = "2"},
        {.Input = "3+4", .NumberSet = 2, .Display = "2"},
        // hexadecimal digits are no variables, also not in the history line
        {.Input = "ff+1", .NumeralSystem = 3, .Display = "1 00", .History = "ff+1 = 1 00"},
        {.Input = "x*a", .NumeralSystem = 3, .Variables = "x=2", .Display = "14", .History = "x*a = 14 [x=2;]"},
        {.Input = "101+1", .NumeralSystem = 0, .Display = "110"},
        {.Input = "11^10", .NumeralSystem = 0, .Display = "1001"},
        // a digit the base lacks is an illegal character, selected as typed
        {.Input = "11^2", .NumeralSystem = 0, .Code = 16, .Start = 3, .End = 4},
        {.Input = "102", .NumeralSystem = 0, .Code = 16, .Start = 2, .End = 3},
        {.Input = "1 + 89", .NumeralSystem = 1, .Code = 16, .Start = 4, .End = 5},
        // function names work in every base, their letters never digits
        {.Input = "cos(0)+abs(-5)+deg(1)+exp(0)", .NumeralSystem = 3, .Display = "8"},
        {.Input = "arcsin(1)-arccos(0)+cosh(0)+cotg(2D)+csc(1E)", .NumeralSystem = 3, .Display = "4"},
        {.Input = "abs(3+j4)", .NumberSet = 1, .NumeralSystem = 3, .Display = "5"},
        {.Input = "sin1E", .NumeralSystem = 3, .Display = "0.8"},
        {.Input = "5 mod x+2modA", .NumeralSystem = 3, .Variables = "x=3", .Display = "4"},
        // integers keep every digit up to the 64-bit range, in every set
        {.Input = "20000000000001", .NumeralSystem = 3, .Display = "20 00 00 00 00 00 01"},
        {.Input = "2^3E+1", .NumeralSystem = 3, .Display = "40 00 00 00 00 00 00 01"},
        {.Input = "7FFFFFFFFFFFFFFF", .NumeralSystem = 3, .Display = "7F FF FF FF FF FF FF FF"},
        {.Input = "2^3E+1", .NumberSet = 1, .NumeralSystem = 3, .Display = "40 00 00 00 00 00 00 01"},
        {.Input = "FFFFFFFFFFFFFFF", .NumeralSystem = 3, .Fractions = true, .Display = "F FF FF FF FF FF FF FF"},
        {.Input = "10^111110+1",
         .NumeralSystem = 0,
         .Display = "100 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0001"},
        // and no further: the range message
        {.Input = "2^40", .NumeralSystem = 3, .Code = 26},
        {.Input = "2^40", .NumberSet = 1, .NumeralSystem = 3, .Code = 26},
        // decimal as it was
        {.Input = "2^62+1", .Display = "4.61168601842739E18"},
        // a constant's name is no number, even when its letters are
        // hexadecimal digits
        {.Input = "$ab*3", .NumeralSystem = 3, .Display = "6"},
        {.Input = "a+$ab", .NumeralSystem = 3, .Display = "C"},
        {.Input = "17", .NumeralSystem = 1, .Display = "17"},
        // errors: code, faulty part as typed, "#1" text
        {.Input = "2+*3", .Code = 5, .Start = 2, .End = 3},
        {.Input = "1/0", .Code = 25},
        {.Input = "3/0", .NumberSet = 2, .Code = 25},
        // a modulo operand beyond the 16-bit residues is too high; the
        // complex engine's range error reaches the guard
        {.Input = "70000+1", .NumberSet = 2, .Code = 20},
        {.Input = "2^70000", .NumberSet = 1, .Code = 29},
        {.Input = "a+1", .Code = 15},
        // a variable "e" is checked and substituted wherever it stands
        {.Input = "ln(e)", .Code = 15},
        {.Input = "sin(e)", .Code = 15},
        {.Input = "ln(e)", .Variables = "e=1", .Display = "0", .History = "ln(e) = 0 [e=1;]"},
        {.Input = "2*x+e", .Variables = "x=2;e=3", .Display = "7"},
        // names that differ only in letter case are one variable, listed as
        // first written; the base of "logy" is the variable y
        {.Input = "E/aB*E", .Variables = "e=3;Ab=3", .Display = "3", .History = "E/aB*E = 3 [E=3;aB=3;]"},
        {.Input = " -logy8*aB",
         .Fractions = true,
         .Variables = "y=2;Ab=3",
         .Display = "-9",
         .History = " -logy8*aB = -9 [y=2;aB=3;]"},
        {.Input = "aB-Ab", .Variables = "ab=", .Code = 15},
        // an operator word between blanks stays apart from the names and
        // constants beside it, in every letter case
        {.Input = "5 mod x", .Variables = "x=3", .Display = "2", .History = "5 mod x = 2 [x=3;]"},
        {.Input = "x div 2", .Variables = "x=7", .Display = "3"},
        {.Input = "x xor 4", .Variables = "x=3", .Display = "7"},
        {.Input = "x  MOD  y", .Variables = "x=7;y=4", .Display = "3"},
        {.Input = "$ab mod 2", .Display = "0"},
        {.Input = "7 mod $ab", .Display = "1"},
        {.Input = "x mod 4", .Fractions = true, .Variables = "x=7", .Display = "3"},
        {.Input = "7 mod abs(x)", .Variables = "x=-4", .Display = "3"},
        {.Input = "5 mod x", .Code = 15},
        {.Input = "$no mod 2", .Code = 19, .Start = 0, .End = 3, .ErrorText = "$no"},
        // elsewhere blanks still join, as in a pasted grouped number, also
        // inside an operator word: "x or" spells "xor"
        {.Input = "1 234+1", .Display = "1 235"},
        {.Input = "6 x or 3", .Display = "5", .History = "6 x or 3 = 5"},
        {.Input = "(-(13 x or 189) a n d 800)", .Display = "-32"},
        {.Input = "x or 4", .Variables = "x=3", .Code = 1},
        {.Input = "a+1", .Variables = "a=1+j", .Code = 17, .ErrorText = "a"},
        {.Input = "a+1", .Variables = "a=x1", .Code = 31, .ErrorText = "a"},
        {.Input = "$foo*2", .Code = 19, .Start = 0, .End = 4, .ErrorText = "$foo"},
        {.Input = "2 + $x", .Code = 19, .Start = 4, .End = 6, .ErrorText = "$x"},
        // every name is checked, also right after a known one
        {.Input = "$pi$x", .Code = 19, .Start = 3, .End = 5, .ErrorText = "$x"},
        // the span is that of the unknown name, not of an earlier longer one
        {.Input = "$ab+$a", .Code = 19, .Start = 4, .End = 6, .ErrorText = "$a"},
        // what escapes the engine: an invalid operation while formatting a
        // real result as a fraction
        {.Input = "sin(90)*1e30", .Fractions = true, .Code = 20},
        // an overflow is a value too high, whichever evaluator ran into it
        {.Input = "9^9^9", .Code = 20},
        {.Input = "9^9^9", .Fractions = true, .Code = 20},
        {.Input = "2000!", .Fractions = true, .Code = 20},
        // a hexadecimal number beyond 64 bits cannot be converted
        {.Input = "ffffffffffffffffff", .NumeralSystem = 3, .Code = 26},
    };
    for (const Case &c : cases) {
        const TCalculationOutcome out = Run(c);
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(out.Error.ErrorCode, c.Code);
        if (c.Code == 0) {
            EXPECT_EQ(out.DisplayText, QString::fromUtf8(c.Display));
            if (*c.History) {
                EXPECT_EQ(out.HistoryLine, QString::fromUtf8(c.History));
            }
        } else {
            EXPECT_EQ(out.Error.ErrorStart, c.Start);
            EXPECT_EQ(out.Error.ErrorEnd, c.End);
            if (*c.ErrorText) {
                EXPECT_EQ(out.Error.ErrorText, QString::fromUtf8(c.ErrorText));
            }
            EXPECT_TRUE(out.DisplayText.isEmpty());
        }
    }
}

TEST_F(Road, OfSeveralFaultsThePassOrderTellsWhichIsShown)
{
    // Brackets go first, the last one first; then each kind of operator in
    // its turn (functions in their list order), each from its own end.
    const Case cases[] = {
        {.Input = "(1/0)+sqrt(-1)", .Code = 25},
        {.Input = "sqrt(-1)*ln(0)", .Code = 22, .ErrorText = "0"},
        {.Input = "ln(-1)+ln(0)", .Code = 22, .ErrorText = "-1"},
        {.Input = "10^5000+(-8)^0.5", .Code = 21},
        {.Input = "(-8)^0.5+10^5000", .Code = 20},
        {.Input = "2 nad 5+(-3)!", .Code = 24},
        {.Input = "2 nad 5+7.5 div 2", .Code = 28},
        {.Input = "7.5 div 2+7.5 mod 2", .Code = 27, .ErrorText = "div"},
        {.Input = "7.5 mod 2+7.5 div 2", .Code = 27, .ErrorText = "mod"},
        {.Input = "1.5 and 1+1.5 xor 1", .Code = 27, .ErrorText = "xor"},
        {.Input = "1/0+10^4000*10^4000", .Code = 25},
        {.Input = "10^4000*10^4000+1/0", .Code = 20},
        {.Input = "(1/0)+(2 nad 5)", .Code = 28},
        {.Input = "(2 nad 5)+(1/0)", .Code = 25},
        {.Input = "(1/0)+(2 nad 5)", .Fractions = true, .Code = 28},
        {.Input = "1/0+2.5!", .Fractions = true, .Code = 24},
        {.Input = "7.5 mod 2+7.5 div 2", .Fractions = true, .Code = 27, .ErrorText = "mod"},
        {.Input = "(1/0)+(2^0.5)", .NumberSet = 1, .Code = 20},
        {.Input = "(2^0.5)+(1/0)", .NumberSet = 1, .Code = 25},
        {.Input = "1/0+2^0.5", .NumberSet = 1, .Code = 20},
        {.Input = "(70000+1)+(4/0)", .NumberSet = 2, .Code = 25},
        {.Input = "(4/0)+(70000+1)", .NumberSet = 2, .Code = 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Input);
        const TCalculationOutcome out = Run(c);
        EXPECT_EQ(out.Error.ErrorCode, c.Code);
        EXPECT_EQ(out.Error.ErrorText, QString::fromUtf8(c.ErrorText));
        EXPECT_EQ(out.Error.ErrorStart, 0);
        EXPECT_EQ(out.Error.ErrorEnd, 0);
    }
}

TEST_F(Road, SuccessSetsAnswerAndFailureLeavesItAlone)
{
    KProgramState *s = KProgramState::Current();
    TCalculationOutcome ok = Run({.Input = "2+3"});
    ASSERT_TRUE(ok.Ok());
    EXPECT_EQ(s->Ans, QStringLiteral("5"));
    EXPECT_EQ(s->LastExpression, QStringLiteral("2+3"));
    EXPECT_TRUE(s->JustCalculated);
    s->JustCalculated = false;
    TCalculationOutcome bad = Run({.Input = "1/0"});
    EXPECT_FALSE(bad.Ok());
    EXPECT_EQ(s->Ans, QStringLiteral("5"));
    EXPECT_EQ(s->LastExpression, QStringLiteral("2+3"));
    EXPECT_FALSE(s->JustCalculated);
    EXPECT_TRUE(bad.HistoryLine.isEmpty());
    // A complex answer is kept in brackets.
    Run({.Input = "1+j2", .NumberSet = 1});
    EXPECT_EQ(s->Ans, QStringLiteral("(1+j2)"));
}

TEST_F(Road, TheAnswerKeepsItsValueAcrossNumeralSystems)
{
    KProgramState *s = KProgramState::Current();
    // As the controller changes the system: the system and places first.
    const auto switchTo = [this, s](quint8 system) {
        const quint8 from = quint8(s->GetRadix());
        s->NumeralSystem = TNumeralSystem(system);
        s->Decimals = DigitCountForBase(from, quint8(s->GetRadix()), s->Decimals);
        return ConvertAnswerBase(from, Context());
    };
    struct Cycle
    {
        Case Calculation;
        const char *Hexadecimal, *Binary, *Octal, *Decimal;
    };
    const Cycle cycles[] = {
        {{.Input = "1/3"}, "0.55 55 1", "0.0101 0101 0101 0101 0101", "0.252 525 2", "0.333 333"},
        {{.Input = "1/3+j", .NumberSet = 1},
         "0.55 55 1+j",
         "0.0101 0101 0101 0101 0101+j",
         "0.252 525 2+j",
         "0.333 333+j"},
        {{.Input = "1/3", .Fractions = true}, "1 / 3", "1 / 11", "1 / 3", "1 / 3"},
        // one the new system cannot write is left out there, and comes back
        {{.Input = "2^64"}, "", "", "", "1.84467440737096E19"},
    };
    for (const Cycle &c : cycles) {
        SCOPED_TRACE(c.Calculation.Input);
        ASSERT_TRUE(Run(c.Calculation).Ok());
        for (const auto &[system, shown] : {std::pair{3, c.Hexadecimal}, {0, c.Binary}, {1, c.Octal}, {2, c.Decimal}}) {
            const TAnswerInBase answer = switchTo(quint8(system));
            EXPECT_EQ(answer.Display, QString::fromUtf8(shown)) << system;
            EXPECT_EQ(answer.Error.ErrorCode, *shown ? 0 : 26) << system;
            const QString ans = QString::fromUtf8(shown);
            EXPECT_EQ(s->Ans, c.Calculation.NumberSet == 1 ? u'(' + ans + u')' : ans) << system;
        }
    }
    // An answer set otherwise is converted from its text, as it reads.
    s->Ans = QStringLiteral("0.5");
    EXPECT_EQ(switchTo(3).Display, QStringLiteral("0.8"));
    EXPECT_EQ(switchTo(2).Display, QStringLiteral("0.5"));
}

TEST_F(Road, NewVariablesAreRegisteredEvenWhenTheyLackAValue)
{
    const TCalculationOutcome out = Run({.Input = "A+b1"});
    EXPECT_EQ(out.Error.ErrorCode, 15);
    EXPECT_TRUE(out.VariableValueMissing);
    TVariableManager *v = TVariableManager::Instance();
    EXPECT_TRUE(v->Exists(QStringLiteral("a")));
    EXPECT_TRUE(v->Exists(QStringLiteral("b1")));
    EXPECT_EQ(v->GetValue(QStringLiteral("a")), QString());
}

TEST_F(Road, LongInputsGiveTheirResults)
{
    // Thousands of names, occurrences and operations in one input, in every
    // number set: each answers with its value (the evaluators rewrite the
    // text step by step, and these steps reach far into it).
    TVariableManager *vars = TVariableManager::Instance();
    QString distinct = QStringLiteral("v0");
    vars->SetValue(QStringLiteral("v0"), QStringLiteral("0"));
    int sum = 0;
    for (int i = 1; i < 3000; ++i) {
        const QString name = u'v' + QString::number(i);
        vars->SetValue(name, QString::number(i % 7));
        distinct += u'+' + name;
        sum += i % 7;
    }
    const QString same = QStringLiteral("x") + QStringLiteral("+x").repeated(4999);
    vars->SetValue(QStringLiteral("x"), QStringLiteral("3"));
    const QString nested = QStringLiteral("abs(").repeated(2000) + QStringLiteral("-2") + QString(2000, u')');
    const QString mixed = QStringLiteral("1") + QStringLiteral("+2*3-4/2").repeated(2000);
    struct LongCase
    {
        const QString &input;
        int numberSet;
        bool fractions;
        QString display;
    };
    // clang-format off
    const LongCase cases[] = {
        {distinct, 0, false, QString::number(sum).insert(1, u' ')}, {distinct, 0, true, QString::number(sum).insert(1, u' ')},
        {same, 0, false, QStringLiteral("15 000")},  {same, 0, true, QStringLiteral("15 000")},
        {same, 1, false, QStringLiteral("15 000")},  {same, 2, false, QStringLiteral("62")},
        {nested, 0, false, QStringLiteral("2")},     {mixed, 0, true, QStringLiteral("8 001")},
        {mixed, 1, false, QStringLiteral("8 001")},  {mixed, 2, false, QStringLiteral("47")},
    };
    // clang-format on
    for (const LongCase &c : cases) {
        KProgramState *state = KProgramState::Current();
        state->NumberSet = TNumberSet(c.numberSet);
        state->Fractions = c.fractions;
        state->ModuloBase = 97;
        const TCalculationOutcome out = CalculateExpression(c.input, Context());
        EXPECT_EQ(out.Error.ErrorCode, 0) << c.input.left(20).toStdString() << " in set " << c.numberSet;
        EXPECT_EQ(out.DisplayText, c.display) << c.input.left(20).toStdString() << " in set " << c.numberSet;
    }
}

TEST_F(Road, FractionModeWithAFunctionStillShowsAFraction)
{
    const TCalculationOutcome out = Run({.Input = "sin(30)/2", .Fractions = true});
    ASSERT_TRUE(out.Ok()) << int(out.Error.ErrorCode);
    EXPECT_EQ(out.DisplayText, QStringLiteral("1 / 4"));
}

TEST_F(Road, ScientificNotationAppliesToRealButNotToModuloResults)
{
    KProgramSettings::Instance()->ScientificNotation = true;
    EXPECT_EQ(Run({.Input = "1500"}).DisplayText, QStringLiteral("1.5E3"));
    EXPECT_EQ(Run({.Input = "3", .NumberSet = 2}).DisplayText, QStringLiteral("3"));
}

TEST_F(Road, WithoutConstantListEveryDollarNameIsUnknown)
{
    GivenConstants = nullptr;
    const TCalculationOutcome out = Run({.Input = "$pi"});
    EXPECT_EQ(out.Error.ErrorCode, 19);
    EXPECT_EQ(out.Error.ErrorText, QStringLiteral("$pi"));
}

TEST_F(Road, HandOverChecksEmptyTextSyntaxAndConvertsToDecimal)
{
    QString blank = QStringLiteral("   ");
    EXPECT_EQ(CheckHandOverExpression(Context(), blank, ErrorCode::NoExpression, false).Error.ErrorCode, 34);
    QString bad = QStringLiteral("2+");
    EXPECT_EQ(CheckHandOverExpression(Context(), bad, ErrorCode::NoFunction, false).Error.ErrorCode, 3);
    KProgramState::Current()->NumeralSystem = NumeralSystem::Hexadecimal;
    QString hex = QStringLiteral("x*ff");
    EXPECT_TRUE(CheckHandOverExpression(Context(), hex, ErrorCode::NoFunction, true).Ok());
    EXPECT_EQ(hex, QStringLiteral("x*255"));
    QString constant = QStringLiteral("$ab*ff");
    EXPECT_TRUE(CheckHandOverExpression(Context(), constant, ErrorCode::NoFunction, false).Ok());
    EXPECT_EQ(constant, QStringLiteral("$ab*255"));
    QString withVariable = QStringLiteral("x*y");
    const THandOverCheck check = CheckHandOverExpression(Context(), withVariable, ErrorCode::NoFunction, true);
    EXPECT_EQ(check.Error.ErrorCode, 15);
    EXPECT_TRUE(check.VariableValueMissing);
    EXPECT_TRUE(TVariableManager::Instance()->Exists(QStringLiteral("y")));
    EXPECT_FALSE(TVariableManager::Instance()->Exists(QStringLiteral("x")));
}

// The values are checked name by name in the order of the walk over the
// text itself (NextToken, then its first occurrence deleted; "logy" checked
// for its base "y", of which only the "y" is deleted): the first name whose
// own check fails gives the error. Random texts and values in every number
// set, with and without a name left out.
TEST_F(Road, VariableValuesAreCheckedInTheOrderOfTheWalkOverTheText)
{
    const QStringList pieces = {"x",   "X",   "y",   "Y", "xy", "ab", "e", "1e", "2", "logy", "LOGY", "logy2",
                                "log", "sin", "$ab", "+", "*",  "(",  ")", " ",  "j", "j2",   "b",    "ee"};
    const QStringList values = {"2", "", "1+2j", "3/4", "abc", "-0", "1e15", "j", "2/0"};
    quint32 seed = 99;
    auto random = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    for (int round = 0; round < 3000; ++round) {
        KProgramState::Current()->NumberSet = TNumberSet(round % 3);
        TVariableManager::Instance()->Clear();
        for (const char *name : {"x", "y", "xy", "ab", "e", "j2", "b", "ee", "log"})
            if (random(5) != 0)
                TVariableManager::Instance()->SetValue(QString::fromLatin1(name),
                                                       values.at(random(int(values.size()))));
        QString text;
        const int count = 1 + random(round < 2950 ? 14 : 300);
        for (int k = 0; k < count; ++k)
            text += pieces.at(random(int(pieces.size())));
        const QString exempt = round % 5 == 0 ? QStringLiteral("x") : QString();

        TCalculationError expected;
        QStringList checked;
        for (QString rest = CompactBlanks(Context(), text);;) {
            QString name;
            NextToken(rest, name);
            if (name.isEmpty())
                break;
            if (name.compare(QStringLiteral("logy"), Qt::CaseInsensitive) == 0)
                name = name.right(1);
            if (!checked.contains(name)) {
                checked << name;
                CheckVariableValues(Context(), QStringList{name}, expected, exempt);
                if (expected.ErrorCode != 0)
                    break;
            }
            const qsizetype at = rest.indexOf(name);
            if (at < 0)
                break;
            rest.remove(at, name.size());
        }
        TCalculationError err;
        const bool valid = CheckVariableValues(Context(), text, err, exempt);
        EXPECT_EQ(err.ErrorCode, expected.ErrorCode) << text.toStdString();
        EXPECT_EQ(err.ErrorText, expected.ErrorText) << text.toStdString();
        EXPECT_EQ(valid, expected.ErrorCode == 0) << text.toStdString();
    }
}

TEST(CleanResult, StripsTheTokenBrackets)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"[14]", "14"}, {"[ -3 ]", "-3"}, {"", "0"}, {"[]", "0"}, {"[+3|4]", "+3|4"},
    };
    for (const auto &c : cases) {
        QString s = QString::fromUtf8(c.in);
        CleanResultText(s);
        EXPECT_EQ(s, QString::fromUtf8(c.out)) << c.in;
    }
}

} // namespace

// The text is checked and read as the calculator does in the live number
// set: "e" is a complex literal only among complex numbers, and the modulo
// numbers have no powers.
TEST_F(Road, PreviewTextIsTheTypedTextWithItsMultiplicationSignsOrAMark)
{
    const struct
    {
        const char *Input, *Preview;
        int NumberSet = 0;
    } cases[] = {
        {"", "0"},
        {"2(", "???"},
        {"2x+3(1+x)", "2*x+3*(1+x)"},
        {"2 x", "2*x"},
        {"sin(2pi)", "sin(2*pi)"},
        {"e^(x)", "e^(x)"},
        {"e^(x/2)", "e^(x/2)"},
        {"e^(2/3)", "e^(2/3)"},
        {"2e^(x)", "2e^(x)"},
        {"1.5E-3X(Y+1)", "1.5E-3*X(Y+1)"},
        {"e^(x)", "???", 2},
        {"2x+3(1+x)", "2*x+3*(1+x)", 2},
        {"3+j4", "3+j4", 1},
        {"2j(1+j)", "2j*(1+j)", 1},
        {"2.5e^-j30", "2.5e^-j30", 1},
        {"e^(x)", "e^*(x)", 1},
    };
    for (const auto &c : cases) {
        KProgramState::Current()->NumberSet = TNumberSet(c.NumberSet);
        EXPECT_EQ(PreviewText(Context(), QString::fromUtf8(c.Input)), QString::fromUtf8(c.Preview))
            << c.Input << " in number set " << c.NumberSet;
    }
}
