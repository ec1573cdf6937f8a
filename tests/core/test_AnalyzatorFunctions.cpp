/*
 * Checks the evaluator's built-in functions end to end. Each case is typed text that Shown runs
 * through the syntax check and evaluation, under an angle unit set on the shared program state.
 * The test then compares either the shown text or the error code, argument text and function name
 * with the expected values. A few tests call ApplyFunction, Gamma, Power and the conversion
 * helpers directly. The fixture resets the decimal separator, the program state and the variables
 * before and after each test, so the angle unit and the variable y never carry over from one test
 * to the next.
 */
#include "core/Analyzator.h"

#include "core/uCommon.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "platform/FloatMath.h"
#include "tests/support/EngineState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Functions : public ::testing::Test
{
protected:
    // The decimal separator is fixed to '.' because every expected text below is written with it.
    // SetDefaults and Clear undo any angle unit or variable that an earlier test left behind.
    void SetUp() override
    {
        DecimalSeparator = u'.';
        KProgramState::Current()->SetDefaults();
        TVariableManager::Instance()->Clear();
    }
    // Restoring the defaults again here leaves the shared singletons clean for whatever test runs
    // next, in this fixture or outside it.
    void TearDown() override
    {
        KProgramState::Current()->SetDefaults();
        TVariableManager::Instance()->Clear();
    }

    // Mode 0 is degrees, 1 is radians and 2 is grads, as the cases bear out: sin30 is 0.5 in mode
    // 0, arcsin(1)*2 is pi in mode 1 and sin(100) is 1 in mode 2.
    static void SetAngleMode(quint8 mode) { KProgramState::Current()->AngleMode = TAngleMode(mode); }

    // The value the evaluator shows for a typed text.
    static QString Shown(const QString &text, int *code = nullptr, TCalculationError *error = nullptr)
    {
        TCalculationError err;
        // Evaluation runs only when the syntax check leaves ErrorCode 0, so a syntax fault comes
        // back as its code with an empty value.
        CheckRealSyntax(text, err, FunctionNames());
        QString value;
        if (err.ErrorCode == 0) {
            // TEvaluation is built on the live context, so the trig functions read the angle unit
            // that SetAngleMode just wrote.
            TEvaluation evaluation(LiveContext());
            EvaluateReal(evaluation, text, err, FunctionNames(), value);
        }
        if (code)
            *code = err.ErrorCode;
        if (error)
            *error = err;
        // Brackets are stripped from the result so the expected texts hold only the digits, sign
        // and separator.
        value.remove(u'[');
        value.remove(u']');
        return value;
    }
};

// One table row: the angle unit to set, the typed text and the text expected back with brackets
// removed.
struct Case
{
    quint8 angleMode;
    const char16_t *text;
    const char16_t *shown;
};

} // namespace

TEST_F(Functions, AngleUnits)
{
    // Each trig function is checked alongside its aliases (tg/tan, cotg/cotan, arctg/arctan,
    // arccot/arccotg) in all three units. Radian results show 15 significant digits; for example,
    // arcsin(1)*2 gives 3.14159265358979.
    const Case cases[] = {
        {0, u"sin30", u"0.5"},
        {0, u"cos(60)", u"0.5"},
        {0, u"tg(45)", u"1"},
        {0, u"tan(45)", u"1"},
        {0, u"cotg(45)", u"1"},
        {0, u"cotan(45)", u"1"},
        {0, u"sec(60)", u"2"},
        {0, u"csc(30)", u"2"},
        {0, u"arcsin(1)", u"90"},
        {0, u"arccos(0)", u"90"},
        {0, u"arccos(-1)", u"180"},
        {0, u"arctg(1)", u"45"},
        {0, u"arctan(1)", u"45"},
        {0, u"arccot(0)", u"90"},
        {0, u"arccotg(-1)", u"-45"},
        {1, u"cos(0)", u"1"},
        {1, u"arcsin(1)*2", u"3.14159265358979"},
        {2, u"sin(100)", u"1"},
        {2, u"arcsin(1)", u"100"},
        {0, u"sec(180)", u"-1"},
        {0, u"cos(90)", u"0"}, // below the function-result precision
        {0, u"arcsin(-0.5)", u"-30"},
        {0, u"arctan(0-1)", u"-45"},
        {1, u"sin(0)", u"0"},
        {1, u"arctan(1)*4", u"3.14159265358979"},
        {1, u"arccos(-1)", u"3.14159265358979"},
        {1, u"arccot(1)*4", u"3.14159265358979"},
        {1, u"arccotg(0)*2", u"3.14159265358979"},
        {1, u"sin(arcsin(0.5))", u"0.5"},
        {1, u"cos(arccos(0.5))", u"0.5"},
        {1, u"tg(arctg(2))", u"2"},
        {1, u"tan(arctan(2))", u"2"},
        {1, u"cotg(arccotg(2))", u"2"},
        {1, u"cotan(arccot(2))", u"2"},
        {1, u"sec(0)", u"1"},
        {1, u"csc(arcsin(0.5))", u"2"},
        {2, u"cos(200)", u"-1"},
        {2, u"tg(50)", u"1"},
        {2, u"tan(50)", u"1"},
        {2, u"cotg(50)", u"1"},
        {2, u"cotan(50)", u"1"},
        {2, u"sec(200)", u"-1"},
        {2, u"csc(100)", u"1"},
        {2, u"arccos(0)", u"100"},
        {2, u"arcsin(-1)", u"-100"},
        {2, u"arctg(1)", u"50"},
        {2, u"arctan(1)", u"50"},
        {2, u"arccot(1)", u"50"},
        {2, u"arccotg(-1)", u"-50"},
        {2, u"sinh(1)-sinh(1)+cosh(0)", u"1"}, // hyperbolic ones ignore the angle unit
        {1, u"sinh(1)", u"1.1752011936438"},
        {2, u"sinh(1)", u"1.1752011936438"},
    };
    for (const Case &c : cases) {
        // The mode is set for every row because rows for different units are interleaved.
        SetAngleMode(c.angleMode);
        int code = -1;
        EXPECT_EQ(Shown(QString::fromUtf16(c.text), &code), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.text).toStdString() << " mode " << int(c.angleMode);
        EXPECT_EQ(code, 0);
    }
}

TEST_F(Functions, HyperbolicLogarithmicAndOthers)
{
    // rnd rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 and 0.5
    // gives 0, while 2.6 gives 3. deg reads d.mmss, so 30.3045 becomes 30 + 30/60 + 45/3600 =
    // 30.5125, and dms converts back.
    const Case cases[] = {
        {0, u"sinh(0)", u"0"},
        {0, u"cosh(0)", u"1"},
        {0, u"tanh(0)", u"0"},
        {0, u"tgh(1)-tanh(1)", u"0"},
        {0, u"coth(1)*tanh(1)", u"1"},
        {0, u"cotgh(1)*tgh(1)", u"1"},
        {0, u"arcsinh(sinh(2))", u"2"},
        // an odd function: a large negative argument is as exact as its positive twin
        {0, u"arcsinh(1e8)", u"19.1138279245123"},
        {0, u"arcsinh(-1e8)", u"-19.1138279245123"},
        {0, u"arcsinh(-1e10)", u"-23.7189981105004"},
        {0, u"arcsinh(-1)", u"-0.881373587019543"},
        {0, u"arccosh(cosh(2))", u"2"},
        {0, u"arctgh(tanh(0.5))", u"0.5"},
        {0, u"arctanh(0)", u"0"},
        {0, u"arccoth(coth(2))", u"2"},
        {0, u"arccotgh(2)-arctgh(0.5)", u"0"},
        {0, u"abs(-2.5)", u"2.5"},
        {0, u"sign(-3)", u"-1"},
        {0, u"sign(0)", u"0"},
        {0, u"sign(1e-4000)", u"0"}, // taken as a 64-bit value
        {0, u"exp(1)", u"2.71828182845905"},
        {0, u"ln(1)", u"0"},
        {0, u"log(1000)", u"3"},
        {0, u"sqrt(2)^2", u"2"},
        {0, u"sqr(-3)", u"9"},
        {0, u"rnd(2.5)", u"2"},
        {0, u"rnd(3.5)", u"4"},
        {0, u"rnd(-2.5)", u"-2"},
        {0, u"rnd(2.6)", u"3"},
        {0, u"deg(30.3045)", u"30.5125"},
        {0, u"dms(30.5125)", u"30.3045"},
        {0, u"deg(-30.3045)", u"-30.5125"},
        {0, u"dms(10)", u"10"},
        {0, u"rnd(-3.5)", u"-4"},
        {0, u"rnd(0.5)", u"0"},
        {0, u"sign(0.5)", u"1"},
        {0, u"sqrt(0)", u"0"},
        {0, u"arccosh(1)", u"0"},
        {0, u"exp(0)*ln(exp(1))", u"1"},
        {0, u"log(0.01)", u"-2"},
        {0, u"gamma(1)", u"0.999627513845015"}, // the approximation, not 1
    };
    // The angle mode stays at the fixture default here; another test shows that these functions
    // ignore it.
    for (const Case &c : cases) {
        int code = -1;
        EXPECT_EQ(Shown(QString::fromUtf16(c.text), &code), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(code, 0) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(Functions, DomainErrorsNameTheFunctionAndItsArgument)
{
    // For code 22, errorText is the offending argument and errorName the function. For code 23,
    // the rows instead expect the function name in ErrorText and an empty ErrorName. A null
    // errorText skips the text check.
    struct ErrorCase
    {
        const char16_t *text;
        int code;
        const char16_t *errorText;
        const char16_t *errorName;
    };
    // ErrorText formats the argument with spaces between thousands and at most two decimals, so
    // -1234567.891 shows as -1 234 567.89. A value too small for two places switches to exponent
    // form, as -1E-3 does.
    const ErrorCase cases[] = {
        {u"arcsin(2)", 22, u"2", u"arcsin"},
        {u"arccos(-1.5)", 22, u"-1.5", u"arccos"},
        {u"ln(0)", 22, u"0", u"ln"},
        {u"log(-1)", 22, u"-1", u"log"},
        {u"sqrt(-1)", 22, u"-1", u"sqrt"},
        {u"cotg(0)", 22, u"0", u"cotg"},
        {u"csc(0)", 22, u"0", u"csc"},
        {u"coth(0)", 22, u"0", u"coth"},
        {u"arccosh(0)", 22, u"0", u"arccosh"},
        {u"arctgh(2)", 22, u"2", u"arctgh"},
        {u"arccoth(0.5)", 22, u"0.5", u"arccoth"},
        {u"gamma(0)", 22, u"0", u"gamma"},
        {u"gamma(-1.5)", 22, u"-1.5", u"gamma"},
        {u"log(0-1234567.891)", 22, u"-1 234 567.89", u"log"},
        {u"rnd(1e30)", 22, nullptr, u"rnd"}, // beyond the 64-bit range
        {u"exp(20000)", 23, u"exp", u""},
        {u"sinh(20000)", 23, u"sinh", u""},
        {u"cosh(0-20000)", 23, u"cosh", u""},
        {u"tanh(20000)", 23, u"tanh", u""},
        {u"sqr(1e3000)", 23, u"sqr", u""},
        {u"gamma(2000)", 23, u"gamma", u""},
        {u"arccos(2)", 22, u"2", u"arccos"},
        {u"arccosh(0.5)", 22, u"0.5", u"arccosh"},
        {u"arctgh(0-2)", 22, u"-2", u"arctgh"},
        {u"arctanh(2)", 22, u"2", u"arctanh"},
        {u"arccotgh(0)", 22, u"0", u"arccotgh"},
        {u"cotgh(0)", 22, u"0", u"cotgh"},
        {u"cotan(0)", 22, u"0", u"cotan"},
        {u"ln(0-0.001)", 22, u"-1E-3", u"ln"}, // too small for two places
        {u"sqrt(0-1234.5)", 22, u"-1 234.5", u"sqrt"},
        {u"log(0)", 22, u"0", u"log"},
        {u"gamma(0-3)", 22, u"-3", u"gamma"},
        {u"tgh(20000)", 23, u"tgh", u""},
        {u"cosh(20000)", 23, u"cosh", u""},
    };
    for (const ErrorCase &c : cases) {
        int code = -1;
        TCalculationError err;
        Shown(QString::fromUtf16(c.text), &code, &err);
        EXPECT_EQ(code, c.code) << QString::fromUtf16(c.text).toStdString();
        if (c.errorText) {
            EXPECT_EQ(err.ErrorText, QString::fromUtf16(c.errorText)) << QString::fromUtf16(c.text).toStdString();
        }
        EXPECT_EQ(err.ErrorName, QString::fromUtf16(c.errorName)) << QString::fromUtf16(c.text).toStdString();
    }
    // The same faults in the other angle units.
    for (quint8 mode : {quint8(1), quint8(2)}) {
        SetAngleMode(mode);
        for (const char16_t *text : {u"cotg(0)", u"csc(0)", u"arcsin(2)", u"arccos(0-2)"}) {
            int code = -1;
            Shown(QString::fromUtf16(text), &code);
            EXPECT_EQ(code, 22) << QString::fromUtf16(text).toStdString() << " mode " << int(mode);
        }
    }
    // The poles of degrees and grads are whole numbers, met exactly; radians
    // never meet one.
    const struct
    {
        quint8 angleMode;
        const char16_t *text, *errorText, *errorName;
    } poles[] = {
        {0, u"tan(90)", u"90", u"tan"},       {0, u"tg(0-90)", u"-90", u"tg"},         {0, u"tan(270)", u"270", u"tan"},
        {0, u"tan(450)", u"450", u"tan"},     {0, u"sec(90)", u"90", u"sec"},          {0, u"sec(270)", u"270", u"sec"},
        {0, u"cotg(180)", u"180", u"cotg"},   {0, u"cotan(0-360)", u"-360", u"cotan"}, {0, u"csc(180)", u"180", u"csc"},
        {0, u"cotg(9e20)", nullptr, u"cotg"}, {2, u"tan(100)", u"100", u"tan"},        {2, u"tg(300)", u"300", u"tg"},
        {2, u"sec(0-100)", u"-100", u"sec"},  {2, u"cotg(200)", u"200", u"cotg"},      {2, u"csc(400)", u"400", u"csc"},
    };
    // Each row sets its own unit, so the order of the rows does not matter.
    for (const auto &c : poles) {
        SetAngleMode(c.angleMode);
        int code = -1;
        TCalculationError err;
        Shown(QString::fromUtf16(c.text), &code, &err);
        EXPECT_EQ(code, 22) << QString::fromUtf16(c.text).toStdString() << " mode " << int(c.angleMode);
        if (c.errorText) {
            EXPECT_EQ(err.ErrorText, QString::fromUtf16(c.errorText)) << QString::fromUtf16(c.text).toStdString();
        }
        EXPECT_EQ(err.ErrorName, QString::fromUtf16(c.errorName)) << QString::fromUtf16(c.text).toStdString();
    }
    // Beside a pole, in radians at the number nearest to one, and at the
    // zeros the functions keep their values.
    const Case finite[] = {
        {0, u"tan(90.000001)", u"-57295779.513175"},
        {0, u"tan(180)", u"0"},
        {0, u"sec(180)", u"-1"},
        {0, u"cotg(90)", u"0"},
        {0, u"csc(90)", u"1"},
        {2, u"cotg(100)", u"0"},
        {2, u"tan(200)", u"0"},
        {1, u"tan(1.5707963267949)", u"-295789353043847"},
    };
    // tan(90.000001) in degrees is about -1/(0.000001·π/180) = -57295779.5. This shows the pole
    // check is met only by the exact pole, not by a nearby value. The radian row near π/2 stays
    // finite as well.
    for (const Case &c : finite) {
        SetAngleMode(c.angleMode);
        int code = -1;
        EXPECT_EQ(Shown(QString::fromUtf16(c.text), &code), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.text).toStdString() << " mode " << int(c.angleMode);
        EXPECT_EQ(code, 0) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(Functions, InverseHyperbolicTangentsAreInfiniteAtOne)
{
    // r and err are reused across every call below rather than reset between names.
    Extended r = 0;
    TCalculationError err;
    for (const char16_t *name : {u"arctgh", u"arctanh", u"arccotgh", u"arccoth"}) {
        // At exactly 1, the result is +infinity with ErrorCode 0, not the domain fault that
        // arctgh(2) raises.
        ApplyFunction(LiveContext(), QString::fromUtf16(name), r, err, 1);
        EXPECT_EQ(err.ErrorCode, 0);
        EXPECT_TRUE(std::isinf(r) && r > 0) << QString::fromUtf16(name).toStdString();
        // An argument just above -1 still yields -infinity for all four names.
        ApplyFunction(LiveContext(), QString::fromUtf16(name), r, err, -1 + 1e-17L);
        EXPECT_TRUE(std::isinf(r) && r < 0);
    }
    // A name outside the table leaves the result alone.
    r = 7;
    // An unknown name neither writes r nor sets an error code.
    ApplyFunction(LiveContext(), QStringLiteral("nosuch"), r, err, 1);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(err.ErrorCode, 0);
}

TEST_F(Functions, LogyTakesItsBaseFromTheVariableY)
{
    // logy takes its base from the variable y at evaluation time, so with y = 2, logy(8) shows 3.
    TVariableManager::Instance()->SetValue(QStringLiteral("y"), QStringLiteral("2"));
    int code = -1;
    EXPECT_EQ(Shown(QStringLiteral("logy(8)"), &code), QStringLiteral("3"));
    EXPECT_EQ(code, 0);
    TVariableManager::Instance()->Clear();
    // A base of 1 is a domain fault, code 22, reported under the name logy.
    TVariableManager::Instance()->SetValue(QStringLiteral("y"), QStringLiteral("1"));
    TCalculationError err;
    Shown(QStringLiteral("logy(8)"), &code, &err);
    EXPECT_EQ(code, 22);
    EXPECT_EQ(err.ErrorName, QStringLiteral("logy"));
    TVariableManager::Instance()->Clear();
    TVariableManager::Instance()->SetValue(QStringLiteral("y"), QStringLiteral("abc"));
    // A y that is not a number escapes as an EConvertError exception instead of being stored in
    // err.
    EXPECT_THROW(Shown(QStringLiteral("logy(8)")), EConvertError);
    // A base or an argument of 0 or below has no logarithm.
    const struct
    {
        const char16_t *y, *text;
    } faults[] = {{u"0", u"logy(8)"}, {u"-2", u"logy(8)"}, {u"2", u"logy(0)"}, {u"2", u"logy(0-4)"}};
    for (const auto &f : faults) {
        // The variables are cleared before each SetValue so that only this row's y is defined.
        TVariableManager::Instance()->Clear();
        TVariableManager::Instance()->SetValue(QStringLiteral("y"), QString::fromUtf16(f.y));
        Shown(QString::fromUtf16(f.text), &code, &err);
        EXPECT_EQ(code, 22) << QString::fromUtf16(f.text).toStdString()
                            << " y=" << QString::fromUtf16(f.y).toStdString();
    }
    TVariableManager::Instance()->Clear();
    TVariableManager::Instance()->SetValue(QStringLiteral("y"), QStringLiteral("10"));
    // With a base of 10, log of 0.001 is -3, which shows that a negative result from a valid base
    // is accepted.
    EXPECT_EQ(Shown(QStringLiteral("logy(0.001)"), &code), QStringLiteral("-3"));
}

TEST_F(Functions, GammaIsAnApproximation)
{
    // The exact value would be 4! = 24. The approximation gives about 23.999995, so the test pins
    // both that the result differs from 24 and how close it is.
    const Extended g = Gamma(5);
    EXPECT_NE(g, 24);
    EXPECT_NEAR(double(g), 23.999995, 5e-6);
    int code = -1;
    const QString shown = Shown(QStringLiteral("gamma(5)"), &code);
    EXPECT_EQ(code, 0);
    // Only the prefix is compared, because the trailing digits of the approximation are not fixed
    // here.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("23.99999"))) << shown.toStdString();
}

TEST_F(Functions, PowerRules)
{
    // Whole exponents, positive or negative, give exact results, and both 0^0 and (-5)^0 are 1.
    EXPECT_EQ(Power(2, 10), 1024);
    EXPECT_EQ(Power(2, -2), 0.25L);
    EXPECT_EQ(Power(-2, 3), -8);
    EXPECT_EQ(Power(0, 0), 1);
    EXPECT_EQ(Power(-5, 0), 1);
    EXPECT_EQ(Power(0, 0.5L), 0);
    EXPECT_EQ(Power(0, -0.5L), 0); // a base of 0 with a non-whole exponent is 0
    EXPECT_NEAR(double(Power(2, 0.5L)), std::sqrt(2.0), 1e-15);
    // A zero base with a negative whole exponent raises EZeroDivide, while a negative base with a
    // non-whole exponent raises EInvalidOp.
    EXPECT_THROW(Power(0, -1), EZeroDivide);
    EXPECT_THROW(Power(-8, 1.0L / 3), EInvalidOp);
    EXPECT_THROW(Power(10, 5000), EOverflow);
    EXPECT_THROW(Power(10, -5000), EOverflow); // the product itself is out of range
    EXPECT_THROW(Power(2, 1e10L), EOverflow);  // whole, but beyond the repeated-squaring range
    // A negative base with the same out-of-range whole exponent raises EInvalidOp rather than
    // EOverflow.
    EXPECT_THROW(Power(-2, 1e10L), EInvalidOp);
}

TEST_F(Functions, SexagesimalConversions)
{
    // 10.3 in d.mmss is 10°30', which is 10.5 degrees. The sign carries through, so -10.5 converts
    // back to -10.3.
    EXPECT_NEAR(double(DmsToDegrees(30.3045L)), 30.5125, 1e-15);
    EXPECT_NEAR(double(DegreesToDms(30.5125L)), 30.3045, 1e-15);
    EXPECT_NEAR(double(DmsToDegrees(10.3L)), 10.5, 1e-15);
    EXPECT_NEAR(double(DegreesToDms(-10.5)), -10.3, 1e-15);
    // In grads, 200 is π radians, and π/2 radians converts back to 100.
    SetAngleMode(2);
    EXPECT_NEAR(double(AngleToRadians(200, LiveContext().AngleMode)), M_PI, 1e-15);
    EXPECT_NEAR(double(RadiansToAngle(M_PI / 2, LiveContext().AngleMode)), 100, 1e-12);
}

TEST_F(Functions, OnlyTheTrigonometricFunctionsReadTheAngleUnit)
{
    // clang-format off
    const char16_t *texts[] = {
        u"sinh(1)",   u"cosh(1)",   u"tgh(1)",     u"tanh(1)",    u"cotgh(1)", u"coth(1)",
        u"arcsinh(1)", u"arccosh(2)", u"arctgh(0.5)", u"arctanh(0.5)", u"arccotgh(2)", u"arccoth(2)",
        u"abs(0-1)",  u"sign(0-1)", u"exp(1)",     u"ln(2)",      u"log(2)",   u"sqrt(2)",
        u"sqr(2)",    u"deg(1.3)",  u"dms(1.5)",   u"rnd(1.5)",   u"gamma(2)",
    };
    // clang-format on
    for (const char16_t *text : texts) {
        // The degree result is the reference. It must be non-empty so that a function failing in
        // every unit cannot pass by matching empty texts.
        SetAngleMode(0);
        const QString inDegrees = Shown(QString::fromUtf16(text));
        EXPECT_FALSE(inDegrees.isEmpty()) << QString::fromUtf16(text).toStdString();
        // Radians and grads must give exactly the same shown text as degrees.
        for (quint8 mode : {quint8(1), quint8(2)}) {
            SetAngleMode(mode);
            EXPECT_EQ(Shown(QString::fromUtf16(text)), inDegrees) << QString::fromUtf16(text).toStdString();
        }
    }
    SetAngleMode(0);
    // deg and dms swap 1.3 and 1.5, since 1°30' is 1.5 degrees.
    EXPECT_EQ(Shown(QStringLiteral("deg(1.3)")), QStringLiteral("1.5"));
    EXPECT_EQ(Shown(QStringLiteral("dms(1.5)")), QStringLiteral("1.3"));
}
