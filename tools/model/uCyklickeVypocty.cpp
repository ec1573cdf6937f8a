#include "tools/model/uCyklickeVypocty.h"

#include "core/Analyzator.h"
#include "platform/FloatMath.h"

#include <climits>
#include <cmath>

// Puts the calculation's decimal separator in force for as long as it lives
// and gives the program its own back afterwards.
class TCyklickeVypocty::TSeparatorInForce
{
public:
    explicit TSeparatorInForce(QChar separator) : m_separator(DecimalSeparator) { DecimalSeparator = separator; }
    ~TSeparatorInForce() { DecimalSeparator = m_separator; }
    TSeparatorInForce(const TSeparatorInForce &) = delete;
    TSeparatorInForce &operator=(const TSeparatorInForce &) = delete;

private:
    QChar m_separator;
};

void TCyklickeVypocty::SetExpression(const QString &text)
{
    Expression = text.isEmpty() ? QStringLiteral("0") : text;
    PrepareExpression(Context, Expression, VariableName);
}

void TCyklickeVypocty::SetVariableName(const QString &name)
{
    VariableName = name;
}

void TCyklickeVypocty::Calculate(qint64 from, qint64 to, QString &resultText, bool isProduct, TCalculationError &err)
{
    Begin(from, to, isProduct);
    err = TCalculationError();
    while (Step(err)) {}
    resultText = ResultText();
}

void TCyklickeVypocty::Begin(qint64 from, qint64 to, bool isProduct)
{
    m_context = Context;
    m_separator = DecimalSeparator;
    m_next = from;
    m_to = to;
    m_product = isProduct;
    m_finestPlace = INT_MAX;
    Result = isProduct ? 1 : 0;
}

bool TCyklickeVypocty::Step(TCalculationError &err)
{
    if (m_next > m_to)
        return false;
    const TSeparatorInForce separator(m_separator);
    Extended value;
    if (EvaluatePreparedAt(m_context, Expression, VariableName, Extended(m_next++), value, err) != ErrorCode::None)
        return false;
    try {
        Result = m_product ? FMul(Result, value) : FAdd(Result, value);
    } catch (...) {
        ClassifyCurrentException(err);
        return false;
    }
    if (m_product)
        return m_next <= m_to;
    // Every term is a decimal number of at most 18 digits, so the exact sum
    // is a whole multiple of the finest place among them. A sum of terms that
    // cancel (-0.45 ... 0.45) keeps only the binary rounding of its terms,
    // far below that place, and is 0 rather than a value such as 2.7E-20.
    TDecimalDigits digits;
    if (value != 0 && FloatToDecimalDigits(value, 18, digits))
        m_finestPlace = qMin(m_finestPlace, digits.Exponent - digits.Count);
    if (m_next <= m_to)
        return true;
    if (m_finestPlace != INT_MAX && std::fabs(Result) < std::pow(Extended(10), m_finestPlace) / 2)
        Result = 0;
    return false;
}

QString TCyklickeVypocty::ResultText() const
{
    const TSeparatorInForce separator(m_separator);
    return FormatFloat(QStringLiteral("0.##############################E-0"), Result);
}
