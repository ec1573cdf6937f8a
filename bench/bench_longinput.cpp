// How the whole calculation grows with the length of the typed text, from
// 1k to 16k characters (and the 65,535-character limit): sums of numbers,
// bracketed sums, one variable used again and again, eight variables used
// by turns, many distinct variables, and nested functions, in real mode
// and, for the sums, in every number set, numeral system and angle unit;
// the variables also in fractions, complex and modulo.
#include "core/uCalculation.h"

#include "core/uCommon.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

enum Kind {
    Ones,
    SameVariable,
    DistinctVariables,
    NamesByTurns,
    NestedSine,
    BracketedSums
};

QString Input(Kind kind, int length)
{
    TVariableManager *vars = TVariableManager::Instance();
    vars->Clear();
    QString s;
    switch (kind) {
    case Ones:
        s = QStringLiteral("1");
        while (s.size() + 2 <= length)
            s += QStringLiteral("+1");
        break;
    case SameVariable:
        vars->SetValue(QStringLiteral("x"), QStringLiteral("2"));
        s = QStringLiteral("x");
        while (s.size() + 2 <= length)
            s += QStringLiteral("+x");
        break;
    case DistinctVariables: {
        vars->SetValue(QStringLiteral("v0"), QStringLiteral("0"));
        s = QStringLiteral("v0");
        for (int i = 1;; ++i) {
            const QString name = u'v' + QString::number(i);
            if (s.size() + 1 + name.size() > length)
                break;
            vars->SetValue(name, QString::number(i % 10));
            s += u'+' + name;
        }
        break;
    }
    case NamesByTurns: {
        // "p+q+...+w+p+...": eight names by turns, each used thousands of
        // times.
        const QString names = QStringLiteral("pqrstuvw");
        for (qsizetype k = 0; k < names.size(); ++k)
            vars->SetValue(names.at(k), QString::number(k + 2));
        s = names.left(1);
        for (qsizetype k = 1; s.size() + 2 <= length; ++k)
            s += u'+' + names.at(k % names.size());
        break;
    }
    case NestedSine: {
        // "sin(" and ")" per level around one number.
        const int levels = (length - 1) / 5;
        s = QStringLiteral("sin(").repeated(levels) + u'1' + QString(levels, u')');
        break;
    }
    case BracketedSums: {
        // (1+1)-(1+1)+(1+1)-...: 2 or 0 in every number set.
        const QString piece = QStringLiteral("(1+1)");
        s = piece;
        for (int i = 0; s.size() + 1 + piece.size() <= length; ++i)
            s += (i % 2 ? u'+' : u'-') + piece;
        break;
    }
    }
    return s;
}

// Numeral systems 0..3 (binary to hexadecimal), angle units 0..2.
void Calculate(benchmark::State &state, Kind kind, int numberSet, bool fractions, int numeralSystem = 2,
               int angleMode = 0)
{
    KProgramSettings::Instance()->SetDefaults();
    KProgramSettings::Instance()->SetDecimalSeparator(1);
    KProgramState *st = KProgramState::Current();
    st->SetDefaults();
    st->NumberSet = TNumberSet(numberSet);
    st->Fractions = fractions;
    st->NumeralSystem = TNumeralSystem(numeralSystem);
    st->AngleMode = TAngleMode(angleMode);
    st->ModuloBase = 97;
    const QString input = Input(kind, int(state.range(0)));
    // Up to 16k characters every input has a result. At the limit the real
    // evaluator's grown text (every number bracketed) passes the 16-bit
    // positions and the answer is an error: how soon it comes is measured
    // all the same, with its code as the label.
    const TEvaluationContext context = TEvaluationContext::Live(nullptr);
    const TCalculationError first = CalculateExpression(input, context).Error;
    if (first.ErrorCode != ErrorCode::None && input.size() <= (1 << 14)) {
        state.SkipWithError("the input gives an error");
        return;
    }
    if (first.ErrorCode != ErrorCode::None)
        state.SetLabel("code " + std::to_string(first.ErrorCode));
    for (auto _ : state) {
        TCalculationOutcome out = CalculateExpression(input, context);
        benchmark::DoNotOptimize(out.DisplayText);
    }
    state.SetComplexityN(input.size());
    TVariableManager::Instance()->Clear();
}

void BM_Ones(benchmark::State &state)
{
    Calculate(state, Ones, 0, false);
}
void BM_SameVariable(benchmark::State &state)
{
    Calculate(state, SameVariable, 0, false);
}
void BM_DistinctVariables(benchmark::State &state)
{
    Calculate(state, DistinctVariables, 0, false);
}
void BM_NestedSine(benchmark::State &state)
{
    Calculate(state, NestedSine, 0, false);
}
void BM_OnesFractions(benchmark::State &state)
{
    Calculate(state, Ones, 0, true);
}
void BM_SameVariableFractions(benchmark::State &state)
{
    Calculate(state, SameVariable, 0, true);
}
void BM_SameVariableComplex(benchmark::State &state)
{
    Calculate(state, SameVariable, 1, false);
}
void BM_SameVariableModulo(benchmark::State &state)
{
    Calculate(state, SameVariable, 2, false);
}

void BM_OnesComplex(benchmark::State &state)
{
    Calculate(state, Ones, 1, false);
}
void BM_OnesModulo(benchmark::State &state)
{
    Calculate(state, Ones, 2, false);
}
void BM_OnesBinary(benchmark::State &state)
{
    Calculate(state, Ones, 0, false, 0);
}
void BM_OnesOctal(benchmark::State &state)
{
    Calculate(state, Ones, 0, false, 1);
}
void BM_OnesHexadecimal(benchmark::State &state)
{
    Calculate(state, Ones, 0, false, 3);
}
void BM_BracketedSums(benchmark::State &state)
{
    Calculate(state, BracketedSums, 0, false);
}
void BM_BracketedSumsFractions(benchmark::State &state)
{
    Calculate(state, BracketedSums, 0, true);
}
void BM_BracketedSumsComplex(benchmark::State &state)
{
    Calculate(state, BracketedSums, 1, false);
}
void BM_BracketedSumsModulo(benchmark::State &state)
{
    Calculate(state, BracketedSums, 2, false);
}
void BM_NestedSineRadians(benchmark::State &state)
{
    Calculate(state, NestedSine, 0, false, 2, 1);
}
void BM_NamesByTurns(benchmark::State &state)
{
    Calculate(state, NamesByTurns, 0, false);
}
void BM_NamesByTurnsFractions(benchmark::State &state)
{
    Calculate(state, NamesByTurns, 0, true);
}
void BM_NamesByTurnsComplex(benchmark::State &state)
{
    Calculate(state, NamesByTurns, 1, false);
}
void BM_NamesByTurnsModulo(benchmark::State &state)
{
    Calculate(state, NamesByTurns, 2, false);
}
void BM_NestedSineGrads(benchmark::State &state)
{
    Calculate(state, NestedSine, 0, false, 2, 2);
}

// 1k to 16k characters and the longest input at all.
#define LIMIT RangeMultiplier(2)->Range(1 << 10, 1 << 14)->Arg(65535)->Complexity()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Ones)->LIMIT;
BENCHMARK(BM_SameVariable)->LIMIT;
BENCHMARK(BM_DistinctVariables)->LIMIT;
BENCHMARK(BM_NamesByTurns)->LIMIT;
BENCHMARK(BM_NamesByTurnsFractions)->LIMIT;
BENCHMARK(BM_NamesByTurnsComplex)->LIMIT;
BENCHMARK(BM_NamesByTurnsModulo)->LIMIT;
BENCHMARK(BM_NestedSine)->LIMIT;
BENCHMARK(BM_OnesFractions)->LIMIT;
BENCHMARK(BM_SameVariableFractions)->LIMIT;
BENCHMARK(BM_SameVariableComplex)->LIMIT;
BENCHMARK(BM_SameVariableModulo)->LIMIT;
BENCHMARK(BM_OnesComplex)->LIMIT;
BENCHMARK(BM_OnesModulo)->LIMIT;
BENCHMARK(BM_OnesBinary)->LIMIT;
BENCHMARK(BM_OnesOctal)->LIMIT;
BENCHMARK(BM_OnesHexadecimal)->LIMIT;
BENCHMARK(BM_BracketedSums)->LIMIT;
BENCHMARK(BM_BracketedSumsFractions)->LIMIT;
BENCHMARK(BM_BracketedSumsComplex)->LIMIT;
BENCHMARK(BM_BracketedSumsModulo)->LIMIT;
BENCHMARK(BM_NestedSineRadians)->LIMIT;
BENCHMARK(BM_NestedSineGrads)->LIMIT;

} // namespace

BENCHMARK_MAIN();
