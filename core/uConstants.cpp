/*
 * Reads constants files into TConstantLine records, keeps them in TConstantList and writes them
 * back. ReadConstantFile keeps only the lines that begin with "$" and splits each with
 * ReadConstantLine. LoadFromFile then appends "$pi" and "$e" where the file lacks them. SaveToFile
 * joins each record's fields again with ConstantLineText.
 */
#include "core/uConstants.h"

#include "core/uCommon.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

#include <cmath>

namespace {

// The values of the built-in constants are written with at most 19 decimals.
const QString BuiltInPattern = QStringLiteral("0.###################");
// Given to long double precision so that FormatFloat with BuiltInPattern can fill all 19 decimals.
constexpr Extended Pi = 3.141592653589793238462643383279502884L;

} // namespace

TConstantLine ReadConstantLine(const QString &line)
{
    // The fields up to the fourth "#"; what follows it is never split.
    QString fields[4];
    qsizetype from = 0;
    for (QString &field : fields) {
        // from passes the end only after a field ran to the end of the line, so the remaining
        // fields stay empty. "a#b" gives "a", then "b" with from = 4 > 3, then "" and "".
        if (from > line.size())
            break;
        qsizetype end = line.indexOf(u'#', from);
        // No further "#": the field takes the rest of the line.
        if (end < 0)
            end = line.size();
        field = line.mid(from, end - from);
        from = end + 1;
    }
    TConstantLine constant{fields[0], fields[1], fields[2], fields[3]};
    NormalizeDecimalSeparators(constant.Value);
    return constant;
}

QString ConstantLineText(const TConstantLine &constant)
{
    return constant.Id + u'#' + constant.Description + u'#' + constant.Value + u'#' + constant.Unit;
}

TFileReading ReadConstantFile(const QString &fileName, QList<TConstantLine> &constants)
{
    constants.clear();
    TStringList lines;
    const TFileReading reading =
        lines.LoadLinesFromFile(fileName, [](const QString &line) { return line.startsWith(u'$'); });
    constants.reserve(lines.Count());
    for (const QString &line : lines.Lines())
        constants.append(ReadConstantLine(line));
    return reading;
}

int TConstantList::LastIndexOf(const QString &Id) const
{
    // Searched from the end, so of duplicate IDs the last one is found.
    for (int i = Count() - 1; i >= 0; --i)
        if (m_constants.at(i).Id == Id)
            return i;
    return -1;
}

void TConstantList::Add(const TConstantLine &Constant)
{
    m_constants.append(Constant);
}

void TConstantList::Replace(int Index, const TConstantLine &Constant)
{
    m_constants[Index] = Constant;
}

void TConstantList::Remove(int Index)
{
    m_constants.removeAt(Index);
}

void TConstantList::Clear()
{
    m_constants.clear();
}

TFileReading TConstantList::LoadFromFile(const QString &FileName, const QString &PiDescription,
                                         const QString &EDescription)
{
    const TFileReading reading = ReadConstantFile(FileName, m_constants);
    const QString pi = QStringLiteral("$pi");
    const QString e = QStringLiteral("$e");
    // Both checks look only at the file's constants; the matching is case-sensitive, so "$PI" does
    // not keep "$pi" from being appended.
    const bool hasPi = LastIndexOf(pi) >= 0;
    const bool hasE = LastIndexOf(e) >= 0;
    if (!hasPi)
        Add({pi, PiDescription, FormatFloat(BuiltInPattern, Pi), QString()});
    if (!hasE)
        Add({e, EDescription, FormatFloat(BuiltInPattern, std::exp(Extended(1))), QString()});
    return reading;
}

void TConstantList::SaveToFile(const QString &FileName) const
{
    TStringList lines;
    for (const TConstantLine &constant : m_constants)
        lines.Add(ConstantLineText(constant));
    lines.SaveToFile(FileName);
}
