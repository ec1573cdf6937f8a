// Speed of the expression tree: parse plus derivative of a 2,000-character
// expression (the figure to meet: under 5 ms), the printing and folding of
// the same tree, and the deepest tower x^x^...^x. Each run checks that the
// derivative is the one the tree gives for that text, so a faster tree that
// computes less fails here.
#include "tools/model/uVyraz.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A sum of mixed terms: products, quotients, powers, functions of inner
// expressions and signs, about 2,000 characters long.
QString LongExpression()
{
    const QString terms[] = {
        QStringLiteral("3*x^2*sin(2*x+1)/(x^2+1)"), QStringLiteral("-ln(x^2+4)*cos(x)^3"),
        QStringLiteral("2^x*arctg(x/3)"),           QStringLiteral("sqrt(1+x^4)/(x-5)"),
        QStringLiteral("x^x*exp(-x^2/2)"),          QStringLiteral("1e-3*x^-2*tanh(x)"),
    };
    QString text;
    for (int i = 0; text.size() < 2000; ++i)
        text += (i == 0 ? QString() : i % 3 == 2 ? QStringLiteral("-") : QStringLiteral("+")) + terms[i % 6];
    return text;
}

void BM_ParseAndDerivative(benchmark::State &state)
{
    const QString text = LongExpression();
    const QString expected = TVyraz::CreateFromText(text)->Derivative(QStringLiteral("x"), TEvaluationContext());
    qsizetype size = 0;
    for (auto _ : state) {
        const QString derivative = TVyraz::CreateFromText(text)->Derivative(QStringLiteral("x"), TEvaluationContext());
        size = derivative.size();
        if (derivative != expected) {
            state.SkipWithError("the derivative changed between runs");
            break;
        }
    }
    state.counters["input"] = double(text.size());
    state.counters["output"] = double(size);
}
BENCHMARK(BM_ParseAndDerivative)->Unit(benchmark::kMillisecond);

void BM_PrintAndFold(benchmark::State &state)
{
    const auto tree = TVyraz::CreateFromText(LongExpression());
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree->ToText());
        benchmark::DoNotOptimize(tree->EvaluateToText());
    }
}
BENCHMARK(BM_PrintAndFold)->Unit(benchmark::kMillisecond);

// The deepest tower x^x^...^x: every level prints the levels above it, so a
// tree that built each level's text anew would copy the text once per
// level. Folded whole, the derivative refused as too long.
void BM_DeepTower(benchmark::State &state)
{
    QString text = QStringLiteral("x");
    for (int i = 1; i < TVyraz::MaxTreeDepth - 10; ++i)
        text += QStringLiteral("^x");
    for (auto _ : state) {
        const auto tree = TVyraz::CreateFromText(text);
        benchmark::DoNotOptimize(tree->EvaluateToText());
        try {
            tree->Derivative(QStringLiteral("x"), TEvaluationContext());
            state.SkipWithError("the derivative of the tower was given");
            break;
        } catch (const EVyrazError &) {}
    }
    state.counters["input"] = double(text.size());
}
BENCHMARK(BM_DeepTower)->Unit(benchmark::kMillisecond);

// Expressions of the derivatives window (up to 32,767 characters) whose
// derivative grows fastest, each at its worst: as large as the tree's depth
// and the result limit let it be written, or just beyond, where it is
// refused as too long.
QString Repeated(const QString &head, const QString &piece, const QString &tail, int length)
{
    QString text = head;
    while (text.size() + piece.size() + tail.size() <= length)
        text += piece;
    return text + tail;
}

// Nested functions around an argument: every level prints the levels below
// it, and the chain rule writes their derivatives again.
QString Nested(const QString &function, int depth, const QString &argument)
{
    return function.repeated(depth) + argument + QString(u')').repeated(depth);
}

QString Polynomial(int length)
{
    return Repeated(QStringLiteral("x"), QStringLiteral("+3*x^2"), QString(), length);
}

struct TWorstCase
{
    const char *Name;
    QString Text;
    QString Variable;
};

const std::vector<TWorstCase> &WorstCases()
{
    static const std::vector<TWorstCase> cases = {
        {"product of 1000 factors", Repeated(QStringLiteral("x"), QStringLiteral("*x"), QString(), 2000),
         QStringLiteral("x")},
        {"product of 1990 factors of 16 characters",
         Repeated(QStringLiteral("x"), QStringLiteral("*sin(x^2+1+x)^2"), QString(), 1990 * 15), QStringLiteral("x")},
        {"quotient of 1000 factors", Repeated(QStringLiteral("x"), QStringLiteral("/x"), QString(), 2000),
         QStringLiteral("x")},
        {"sum of 1990 powers of sums",
         Repeated(QStringLiteral("x"), QStringLiteral("+(x+1)^2*(x+2)^3"), QString(), 1990 * 16), QStringLiteral("x")},
        {"sin nested 255 deep", Nested(QStringLiteral("sin("), 254, QStringLiteral("x")), QStringLiteral("x")},
        {"sin nested 255 deep over a polynomial", Nested(QStringLiteral("sin("), 254, Polynomial(1500)),
         QStringLiteral("x")},
        {"sin nested 255 deep over a longer polynomial", Nested(QStringLiteral("sin("), 254, Polynomial(3000)),
         QStringLiteral("x")},
        {"ln nested 100 deep over a polynomial", Nested(QStringLiteral("ln("), 100, Polynomial(4500)),
         QStringLiteral("x")},
        {"logy nested 120 deep by y", Nested(QStringLiteral("logy("), 120, QStringLiteral("y")), QStringLiteral("y")},
        {"squares nested 255 deep", Nested(QStringLiteral("("), 254, QStringLiteral("x")).replace(u')', "^2)"),
         QStringLiteral("x")},
        {"sum of 1990 products of functions",
         Repeated(QStringLiteral("x"), QStringLiteral("+x*sin(x)*ln(x)"), QString(), 1990 * 15), QStringLiteral("x")},
        {"tower (x+1)^(x+1)^... 1990 high",
         Repeated(QStringLiteral("(x+1)"), QStringLiteral("^(x+1)"), QString(), 1990 * 6), QStringLiteral("x")},
    };
    return cases;
}

void BM_DerivativeWorstCase(benchmark::State &state)
{
    const TWorstCase &c = WorstCases()[size_t(state.range(0))];
    qsizetype size = 0;
    bool refused = false;
    for (auto _ : state) {
        try {
            size = TVyraz::CreateFromText(c.Text)->Derivative(c.Variable, TEvaluationContext()).size();
        } catch (const EVyrazError &e) {
            if (e.Fault() != TVyrazFault::ResultTooLong) {
                state.SkipWithError("the expression was not differentiated");
                break;
            }
            refused = true;
        }
    }
    state.SetLabel(std::string(c.Name) + (refused ? " (refused)" : ""));
    state.counters["input"] = double(c.Text.size());
    state.counters["output"] = double(size);
}
BENCHMARK(BM_DerivativeWorstCase)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
