// The text rewriting that runs before every evaluation, on a typical input
// and on a long one with many variables, constants and literals.
#include "core/uCommon.h"
#include "core/uConstants.h"
#include "core/uVariableManager.h"

#include <benchmark/benchmark.h>

namespace {

// Builds terms copies of one piece, each ending with its own index before "!-", then appends "1"
// so the last minus has an operand; for terms = 1 the text is "2.5e-3x(y+$pi)sin30+ab*0!-1".
QString Expression(int terms)
{
    QString s;
    for (int i = 0; i < terms; ++i)
        s += QStringLiteral("2.5e-3x(y+$pi)sin30+ab*%1!-").arg(i);
    return s + QStringLiteral("1");
}

void Preprocess(benchmark::State &state)
{
    // The piece uses the names x, y and ab, so they are given values here; clearing before and
    // after leaves no variables behind for other runs.
    TVariableManager::Instance()->Clear();
    TVariableManager::Instance()->SetValue("x", "5");
    TVariableManager::Instance()->SetValue("y", "-2.25");
    TVariableManager::Instance()->SetValue("ab", "1/3");
    TConstantList constants;
    constants.Add({"$pi", {}, "3.14159265358979", {}});
    constants.Add({"$e", {}, "2.71828182845905", {}});
    const TEvaluationContext context = TEvaluationContext::Live(&constants);
    const TCharSet words(u"+,-.0123456789");
    const TCharSet run = TCharSet::Digits() + TCharSet::Letters();
    const QString input = Expression(int(state.range(0)));
    // Each pass starts from a fresh copy of input, so every iteration rewrites the same text.
    for (auto _ : state) {
        QString s = input;
        s.remove(QChar(u' '));
        s += QStringLiteral("+0");
        SubstituteVariables(context, s);
        SubstituteConstants(context, s);
        BracketNumbers(s);
        InsertImplicitMultiplication(context, s, words, run);
        benchmark::DoNotOptimize(s);
    }
    // The complexity figure is the text's length in characters, not the number of terms.
    state.SetComplexityN(input.size());
    TVariableManager::Instance()->Clear();
}

} // namespace

BENCHMARK(Preprocess)->Arg(1)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
