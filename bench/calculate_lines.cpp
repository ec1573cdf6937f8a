// Runs every line of the standard input through the whole calculation, as
// the main window's "=" does, in one process, and writes each result (or
// "error N") on a line of its own: the calculator's side of
// scripts/arithmetic-speed.sh, whose other side is `bc -l` on the same lines.
// Default settings and state, "." as the decimal separator; with --radians
// the angles of sin and cos are radians, as bc's are.
//
// The other options choose the number set, the numeral system and the
// variables, and --full writes everything a calculation gives (display,
// answer, history line, the whole error record) and, at the end, the
// variables list (--const gives the user constants): two builds fed the
// same lines must write the same bytes.
#include "core/uCalculation.h"
#include "core/uConstants.h"

#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int Usage(const char *program)
{
    std::fprintf(stderr,
                 "usage: %s [--radians] [--grads] [--complex] [--modulo M] [--fractions]\n"
                 "       [--base 2|8|10|16] [--decimals N] [--scientific] [--var name=value]...\n"
                 "       [--const $name=value]... [--full]"
                 " < lines\n",
                 program);
    return 2;
}

std::string Utf8(const QString &s)
{
    return s.toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    KProgramSettings::Instance()->SetDefaults();
    KProgramSettings::Instance()->SetDecimalSeparator(1);
    KProgramState *state = KProgramState::Current();
    state->SetDefaults();
    bool full = false;
    TConstantList constants;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--radians") == 0) {
            state->AngleMode = AngleMode::Radians;
        } else if (std::strcmp(argv[i], "--grads") == 0) {
            state->AngleMode = AngleMode::Grads;
        } else if (std::strcmp(argv[i], "--complex") == 0) {
            state->NumberSet = NumberSet::Complex;
        } else if (std::strcmp(argv[i], "--modulo") == 0 && hasValue) {
            state->NumberSet = NumberSet::Modulo;
            state->ModuloBase = quint8(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--fractions") == 0) {
            state->Fractions = true;
        } else if (std::strcmp(argv[i], "--base") == 0 && hasValue) {
            const int radix = std::atoi(argv[++i]);
            state->NumeralSystem = radix == 2    ? NumeralSystem::Binary
                                   : radix == 8  ? NumeralSystem::Octal
                                   : radix == 16 ? NumeralSystem::Hexadecimal
                                                 : NumeralSystem::Decimal;
        } else if (std::strcmp(argv[i], "--decimals") == 0 && hasValue) {
            state->Decimals = quint8(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--scientific") == 0) {
            KProgramSettings::Instance()->ScientificNotation = true;
        } else if (std::strcmp(argv[i], "--var") == 0 && hasValue) {
            const QString line = QString::fromUtf8(argv[++i]);
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                return Usage(argv[0]);
            TVariableManager::Instance()->SetValue(line.left(eq), line.mid(eq + 1));
        } else if (std::strcmp(argv[i], "--const") == 0 && hasValue) {
            const QString line = QString::fromUtf8(argv[++i]);
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                return Usage(argv[0]);
            constants.Add({line.left(eq), {}, line.mid(eq + 1), {}});
        } else if (std::strcmp(argv[i], "--full") == 0) {
            full = true;
        } else {
            return Usage(argv[0]);
        }
    }
    const TEvaluationContext context = TEvaluationContext::Live(constants.Count() > 0 ? &constants : nullptr);
    std::ios::sync_with_stdio(false);
    std::string line;
    std::string out;
    while (std::getline(std::cin, line)) {
        const TCalculationOutcome result =
            CalculateExpression(QString::fromUtf8(line.data(), qsizetype(line.size())), context);
        if (full) {
            const TCalculationError &e = result.Error;
            out += Utf8(result.DisplayText) + '\t' + Utf8(result.AnswerText) + '\t' + Utf8(result.HistoryLine)
                   + "\terror " + std::to_string(e.ErrorCode) + ' ' + std::to_string(e.ErrorStart) + ' '
                   + std::to_string(e.ErrorEnd) + " [" + Utf8(e.ErrorText) + "] [" + Utf8(e.ErrorName) + "] "
                   + (result.VariableValueMissing ? "missing" : "-") + '\t' + Utf8(state->Ans) + '\t'
                   + Utf8(state->LastExpression);
        } else if (result.Ok()) {
            out += result.DisplayText.toStdString();
        } else {
            out += "error " + std::to_string(result.Error.ErrorCode);
        }
        out += '\n';
    }
    if (full) {
        const TStringList &vars = TVariableManager::Instance()->Variables;
        out += "variables " + std::to_string(vars.Count()) + '\n';
        for (int i = 0; i < vars.Count(); ++i)
            out += Utf8(vars[i]) + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
