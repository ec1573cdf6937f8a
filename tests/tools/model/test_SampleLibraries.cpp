// The libraries shipped in data/lib: every one loads with its header, and
// every expression is one the calculator accepts and computes.
#include "tools/model/uPrehliadacVyrazov.h"

#include "core/Analyzator.h"
#include "core/uCalculation.h"
#include "core/uCommon.h"
#include "core/uConstants.h"
#include "core/uVariableManager.h"
#include "platform/Classes.h"
#include "tests/support/EngineState.h"

#include <QDir>
#include <QDomNodeList>

#include <gtest/gtest.h>

namespace {

// When TANDOREL_SOURCE_DIR is unset, qEnvironmentVariable gives an empty string and the path
// starts at "/data/lib/".
QString SampleFolder()
{
    return qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data/lib/");
}

class Samples : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test begins from a reset engine, so constants, variables and state from an earlier
        // test cannot change what an expression computes.
        ResetEngineState();
        // The constants every program has, whatever the user's file holds.
        Constants.Add({QStringLiteral("$pi"), {}, QStringLiteral("3.14159265358979"), {}});
        Constants.Add({QStringLiteral("$e"), {}, QStringLiteral("2.71828182845905"), {}});
        QString failed;
        // Every library file in the folder is loaded into the viewer, and any that fails is named
        // in failed.
        viewer.LoadLibraries(SampleFolder(), failed);
        // ASSERT in SetUp skips the test body when any library fails to load.
        ASSERT_EQ(failed, "");
    }
    void TearDown() override { ResetEngineState(); }

    TConstantList Constants;
    KExpressionViewer viewer;
};

} // namespace

TEST_F(Samples, EveryLibraryHasItsHeader)
{
    // At least two libraries must load, because both Geometry and Physics are looked for by name
    // below.
    ASSERT_GE(viewer.Count(), 2);
    QStringList names;
    for (int i = 0; i < viewer.Count(); ++i) {
        TLibraryInfo info;
        viewer.Library(i)->ReadLibraryInfo(info);
        EXPECT_FALSE(info.Name.isEmpty()) << info.FileName.toStdString();
        EXPECT_FALSE(info.Author.isEmpty()) << info.FileName.toStdString();
        EXPECT_FALSE(info.Description.isEmpty()) << info.FileName.toStdString();
        names << info.Name;
    }
    EXPECT_TRUE(names.contains("Geometry"));
    EXPECT_TRUE(names.contains("Physics"));
}

TEST_F(Samples, EveryExpressionChecksAndComputes)
{
    int count = 0;
    for (int i = 0; i < viewer.Count(); ++i) {
        TKniznicaVyrazov *lib = viewer.Library(i);
        const QDomNodeList exprs = lib->GetDocumentElement().elementsByTagName(QStringLiteral("expr"));
        // count grows with k across all libraries, so it ends as the total of expr elements in
        // every file.
        for (int k = 0; k < exprs.count(); ++k, ++count) {
            QString name, notation, description;
            TStringList vars;
            lib->ReadExpressionNode(exprs.item(k).toElement(), name, notation, description, vars);
            const std::string where = (name + QStringLiteral(": ") + notation).toStdString();
            // What the calculator receives: the text after the first "=".
            const QString text = notation.mid(notation.indexOf(u'=') + 1);

            TCalculationError err;
            // EXPECT keeps the loop going, so each expression with a syntax error is reported, not
            // only the first.
            CheckRealSyntax(text, err, FunctionNames());
            EXPECT_EQ(err.ErrorCode, 0) << where;

            // Every variable it needs is described.
            TStringList needed;
            CollectVariables(LiveContext(&Constants), text, needed, QString());
            // ASSERT ends the test at the first expression that needs no variable at all.
            ASSERT_GT(needed.Count(), 0) << where;
            for (const QString &var : needed.Lines())
                EXPECT_GE(vars.IndexOfName(var), 0) << where << " lacks " << var.toStdString();

            // Clearing first means only this expression's own variables are set, each to 0.5.
            TVariableManager::Instance()->Clear();
            for (const QString &var : needed.Lines())
                TVariableManager::Instance()->SetValue(var, QStringLiteral("0.5"));
            // Constants supplies $pi and $e, so expressions using them compute as they do in the
            // program.
            const TCalculationOutcome outcome = CalculateExpression(text, LiveContext(&Constants));
            EXPECT_TRUE(outcome.Ok()) << where << " gives code " << int(outcome.Error.ErrorCode);
        }
    }
    // A total of at least 50 expressions makes an emptied or missing library fail the test.
    EXPECT_GE(count, 50);
}
