// Arbitrary text through the expression tree: parsing (with and without
// kept groups), printing, dependence, the derivative and the folding. A
// refusal (EVyrazError) is the tree's answer; a crash, a sanitizer report,
// any other exception or a hang is a finding, and so is a broken promise:
// what the tree prints must read back to the same value and, printed again
// and again, come to a text that stays; a derivative must read back as an
// expression. A text too long or too deep to read back is excused.
//
// The first byte chooses the surroundings: bit 0 kept groups, bit 1 the
// decimal separator ",", bits 2-3 the variable (x, y, X or none).
#include "fuzz/FuzzInput.h"
#include "tools/model/uVyraz.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *What, const QString &Text)
{
    std::fprintf(stderr, "%s: %s\n", What, Text.left(200).toUtf8().constData());
    std::abort();
}

bool TooBig(const EVyrazError &e)
{
    return e.Fault() == TVyrazFault::TooLong || e.Fault() == TVyrazFault::TooDeep;
}

void WriteValue(const TVyraz *Node, QString &Out);

bool IsSumOrDifference(const TVyraz *Node)
{
    return Node->Kind() == VyrazKind::Sum || Node->Kind() == VyrazKind::Difference;
}

// a+b% is a*(1+b/100): such a sum is no chain of terms, its left side is
// one term of its own.
bool IsPercentSum(const TVyraz *Node)
{
    return IsSumOrDifference(Node) && Node->Right()->Kind() == VyrazKind::Percent;
}

// The terms of a chain of "+" and "-", each with its sign.
void WriteTerms(const TVyraz *Node, bool Negated, QString &Out)
{
    if (Node->Kind() == VyrazKind::Group) {
        WriteTerms(Node->Left(), Negated, Out);
    } else if (IsSumOrDifference(Node) && !IsPercentSum(Node)) {
        WriteTerms(Node->Left(), Negated, Out);
        WriteTerms(Node->Right(), Negated != (Node->Kind() == VyrazKind::Difference), Out);
    } else {
        Out += Negated ? u'-' : u'+';
        WriteValue(Node, Out);
    }
}

// The factors of a chain of "*" and "/", each with its operator. A quotient
// that divides stays whole: a/(b/c) is a/b*c only where c is not 0.
void WriteFactors(const TVyraz *Node, bool Divided, QString &Out)
{
    if (Node->Kind() == VyrazKind::Group) {
        WriteFactors(Node->Left(), Divided, Out);
    } else if (Node->Kind() == VyrazKind::Product) {
        WriteFactors(Node->Left(), Divided, Out);
        WriteFactors(Node->Right(), Divided, Out);
    } else if (Node->Kind() == VyrazKind::Quotient && !Divided) {
        WriteFactors(Node->Left(), false, Out);
        WriteFactors(Node->Right(), true, Out);
    } else {
        Out += Divided ? u'/' : u'*';
        WriteValue(Node, Out);
    }
}

// What a tree computes, written so that two trees that differ only in how
// a chain of "+" and "-" (or of "*" and "/") is grouped, or in brackets
// kept as groups, write the same: a+(b-c) and (a+b)-c are both the terms
// +a +b -c.
void WriteValue(const TVyraz *Node, QString &Out)
{
    switch (Node->Kind()) {
    case VyrazKind::Leaf:
        Out += QStringLiteral("'%1:%2").arg(Node->Text().size()).arg(Node->Text());
        return;
    case VyrazKind::Group:
        WriteValue(Node->Left(), Out);
        return;
    case VyrazKind::Sum:
    case VyrazKind::Difference:
        if (IsPercentSum(Node)) {
            Out += QStringLiteral("sum%(");
            WriteValue(Node->Left(), Out);
            Out += Node->Kind() == VyrazKind::Sum ? u'+' : u'-';
            WriteValue(Node->Right()->Left(), Out);
        } else {
            Out += QStringLiteral("sum(");
            WriteTerms(Node, false, Out);
        }
        break;
    case VyrazKind::Product:
    case VyrazKind::Quotient:
        Out += QStringLiteral("product(");
        WriteFactors(Node, false, Out);
        break;
    case VyrazKind::Power:
        Out += QStringLiteral("power(");
        WriteValue(Node->Left(), Out);
        Out += u',';
        WriteValue(Node->Right(), Out);
        break;
    case VyrazKind::Factorial:
        Out += QStringLiteral("factorial(");
        WriteValue(Node->Left(), Out);
        break;
    case VyrazKind::Percent:
        Out += QStringLiteral("percent(");
        WriteValue(Node->Left(), Out);
        break;
    case VyrazKind::Function:
        Out += QStringLiteral("'%1:%2(").arg(Node->Text().size()).arg(Node->Text());
        WriteValue(Node->Right(), Out);
        break;
    default:
        Out += u'?';
        return;
    }
    Out += u')';
}

QString Value(const TVyraz &Tree)
{
    QString value;
    WriteValue(&Tree, value);
    return value;
}

int Depth(const TVyraz *Node)
{
    if (!Node)
        return 0;
    return 1 + std::max(Depth(Node->Left()), Depth(Node->Right()));
}

// Printing leaves out the brackets of a chain of "+" and "-" (of "*" and
// "/") that stands as the right operand of "+" (of "*"): x+(y-1) prints as
// x+y-1, which reads back grouped the other way, (x+y)-1, with the same
// value (a chain that holds a percentage keeps them). A chain kept in brackets inside such a chain comes up one level
// with each printing: y+(x-1-2) prints as y+(x-1)-2, then (y+x-1)-2, then
// ((y+x)-1)-2, which stays. So every printing reads back to the value of
// the tree, and the text stays the same after at most one printing per
// level of the tree.
void CheckPrinting(const TVyraz &Tree, const QString &Text, bool KeepGroups)
{
    const QString value = Value(Tree);
    QString printed = Tree.ToText();
    const int rounds = Depth(&Tree) + 1;
    for (int round = 0; round < rounds; ++round) {
        TVyraz again;
        try {
            again.Parse(printed, VyrazKind::Root, KeepGroups);
        } catch (const EVyrazError &e) {
            if (!TooBig(e))
                Fail("the printed text does not read back", Text);
            return;
        }
        if (Value(again) != value)
            Fail("the printed text reads back to another value", Text);
        const QString next = again.ToText();
        if (next == printed)
            return;
        printed = next;
    }
    Fail("printing does not come to a text that stays", Text);
}

void Exercise(const QString &Text, bool KeepGroups, const QString &Variable)
{
    TVyraz tree;
    try {
        tree.Parse(Text, VyrazKind::Root, KeepGroups);
    } catch (const EVyrazError &) {
        if (tree.Kind() != VyrazKind::Empty)
            Fail("a refused text left a tree", Text);
        return;
    }

    CheckPrinting(tree, Text, KeepGroups);

    tree.IsConstant(Variable, TEvaluationContext());
    try {
        const QString derivative = tree.Derivative(Variable, TEvaluationContext());
        try {
            TVyraz::CreateFromText(derivative);
        } catch (const EVyrazError &e) {
            if (!TooBig(e))
                Fail("the derivative does not read back", Text);
        }
    } catch (const EVyrazError &e) {
        if (e.Fault() != TVyrazFault::CannotDifferentiate && e.Fault() != TVyrazFault::ResultTooLong)
            Fail("the derivative failed oddly", Text);
    }
    tree.EvaluateToText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<TFuzzInput> input = ReadFuzzInput(data, size);
    if (!input)
        return 0;
    const auto &[mode, text] = *input;
    static const QString variables[] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("X"), QString()};
    DecimalSeparator = (mode & 2) ? u',' : u'.';
    Exercise(text, mode & 1, variables[mode >> 2 & 3]);
    DecimalSeparator = u'.';
    return 0;
}
