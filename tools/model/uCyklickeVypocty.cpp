#include "tools/model/uCyklickeVypocty.h"

#include "core/Analyzator.h"
#include "core/uProgramState.h"
#include "platform/FloatMath.h"

#include <climits>
#include <cmath>

// Puts the calculation's settings in force for as long as it lives and
// gives the program its own back afterwards, with the evaluator's flag of a
// preprocessed text as found.
class TCyklickeVypocty::TSettingsInForce
{
public:
    explicit TSettingsInForce(const TSettings &settings)
        : m_state(KProgramState::Current()), m_angleMode(m_state->AngleMode), m_separator(DecimalSeparator),
          m_preprocessed(RealPreprocessed)
    {
        m_state->AngleMode = settings.AngleMode;
        DecimalSeparator = settings.DecimalSeparator;
    }
    ~TSettingsInForce()
    {
        m_state->AngleMode = m_angleMode;
        DecimalSeparator = m_separator;
        RealPreprocessed = m_preprocessed;
    }
    TSettingsInForce(const TSettingsInForce &) = delete;
    TSettingsInForce &operator=(const TSettingsInForce &) = delete;

private:
    KProgramState *m_state;
    TAngleMode m_angleMode;
    QChar m_separator;
    bool m_preprocessed;
};

void TCyklickeVypocty::SetExpression(const QString &text)
{
    Expression = text.isEmpty() ? QStringLiteral("0") : text;
    PrepareExpression(Expression, VariableName);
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
    m_settings.AngleMode = KProgramState::Current()->AngleMode;
    m_settings.DecimalSeparator = DecimalSeparator;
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
    const TSettingsInForce settings(m_settings);
    Extended value;
    if (EvaluatePreparedAt(Expression, VariableName, Extended(m_next++), value, err) != 0)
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
    const TSettingsInForce settings(m_settings);
    return FormatFloat(QStringLiteral("0.##############################E-0"), Result);
}
