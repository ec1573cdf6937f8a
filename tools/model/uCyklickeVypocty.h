#pragma once
// The sum or the product of an expression over a whole-number variable
// running from a lower to an upper bound, e.g. the sum of 1/n^2 for n from 1
// to 100. The expression is prepared once (constants and user variables
// substituted, numbers made tokens) and each term is one evaluation of the
// prepared text with the variable's value put in, by the real evaluator.
#include "core/uCommon.h"
#include "core/uEvaluationContext.h"
#include "platform/SysUtils.h"

#include <QString>

#include <climits>

class TCyklickeVypocty
{
public:
    // The prepared expression and the running variable.
    QString Expression = QStringLiteral("0");
    QString VariableName = QStringLiteral("n");
    // What the expression is prepared and its terms evaluated with: the
    // user constants and variables, the number set and the angle unit of
    // the calculation the series belongs to.
    TEvaluationContext Context;

    // Prepares Text ("0" when empty) with the constants and the user
    // variables' values of this moment; set the variable's name first.
    void SetExpression(const QString &text);
    void SetVariableName(const QString &name);

    // Sums (or multiplies) the terms for the variable from From to To; with
    // From above To no term runs (a sum gives 0, a product 1). The first
    // failing term stops the loop with its code in Err (an overflow of the
    // running sum or product is code 20). ResultText is the value reached, in
    // the exponent form "0.##############################E-0", also after an
    // error; Result the same as a number. A sum below half the finest
    // decimal place of its terms, which is no more than their binary
    // rounding, is 0.
    void Calculate(qint64 from, qint64 to, QString &resultText, bool isProduct, TCalculationError &err);
    Extended Result = 0;

    // The same calculation a term at a time, for a caller that lets other
    // work run between the terms: Begin, then Step until it returns false
    // (Err holds the failing term's code, or None when every term ran). The
    // context and the decimal separator of the moment of Begin hold for
    // every term and for ResultText, whatever changes in between.
    void Begin(qint64 from, qint64 to, bool isProduct);
    bool Step(TCalculationError &err);
    QString ResultText() const;

private:
    class TSeparatorInForce;

    // What the calculation keeps from its start.
    TEvaluationContext m_context;
    QChar m_separator;
    qint64 m_next = 0;
    qint64 m_to = -1;
    bool m_product = false;
    // The finest decimal place (10^m_finestPlace) among the terms summed.
    int m_finestPlace = INT_MAX;
};
