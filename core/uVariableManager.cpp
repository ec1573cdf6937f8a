#include "core/uVariableManager.h"

#include <QHash>
#include <QList>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace {
TVariableManager *TheInstance = nullptr;

bool IsAsciiText(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() > 127)
            return false;
    return true;
}

// The key of an ASCII name in the indexes: its lower case. The calculation
// asks in lower case already, and then the name itself is the key and is
// looked up without a copy; otherwise Lowered holds the key.
QStringView IndexKey(QStringView asciiName, QString &lowered)
{
    for (const QChar c : asciiName)
        if (c >= u'A' && c <= u'Z') {
            lowered = asciiName.toString().toLower();
            return lowered;
        }
    return asciiName;
}
} // namespace

TVariableManager *TVariableManager::Instance()
{
    return SingleInstance(TheInstance, [] { return new TVariableManager(); });
}

void TVariableManager::FreeInstance()
{
    FreeSingleInstance(TheInstance);
}

int TVariableManager::Count() const
{
    return Variables.Count();
}

bool TVariableManager::Exists(const QString &Name) const
{
    return IndexOfName(Name) >= 0;
}

QString TVariableManager::GetValue(const QString &Name) const
{
    const int i = IndexOfName(Name);
    return i < 0 ? QString() : Variables.ValueFromIndex(i);
}

void TVariableManager::SetValue(const QString &Name, const QString &Value)
{
    if (Name.isEmpty())
        return;
    const int i = IndexOfName(Name);
    if (i >= 0) {
        // An empty value would delete the line: a known variable keeps its value.
        if (Value.isEmpty())
            return;
        // The line keeps its place and, written in ASCII before and after,
        // its place in the index.
        const bool stays = IsAsciiText(Name) && !m_otherNames.contains(i);
        Variables.SetStrings(i, Name + QLatin1Char('=') + Value);
        if (stays)
            m_indexStamp = Variables.Stamp();
        return;
    }
    const QString line = Name + QLatin1Char('=') + Value;
    const int added = Variables.Add(line);
    QString lowered;
    if (IsAsciiText(Name))
        m_index.emplace(IndexKey(Name, lowered).toString(), added);
    else
        m_otherNames.append(added);
    m_indexStamp = Variables.Stamp();
}

int TVariableManager::IndexOfName(const QString &Name) const
{
    if (m_indexStamp != Variables.Stamp())
        MakeIndex();
    const QStringList &lines = Variables.Lines();
    auto sameName = [&lines, &Name](int i) {
        const QString &line = lines.at(i);
        const qsizetype eq = line.indexOf(u'=');
        return eq >= 0 && QStringView(line).left(eq).compare(Name, Qt::CaseInsensitive) == 0;
    };
    if (!IsAsciiText(Name)) {
        for (int i = 0; i < int(lines.size()); ++i)
            if (sameName(i))
                return i;
        return -1;
    }
    QString lowered;
    const auto found = m_index.find(IndexKey(Name, lowered));
    const int first = found == m_index.end() ? -1 : found->second;
    for (const int i : m_otherNames)
        if (first >= 0 && i > first)
            break;
        else if (sameName(i))
            return i;
    return first;
}

void TVariableManager::MakeIndex() const
{
    m_index.clear();
    m_otherNames.clear();
    const QStringList &lines = Variables.Lines();
    m_index.reserve(lines.size());
    // From the end, so that a name's first line is the last written.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        const QString &line = lines.at(i);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView name = QStringView(line).left(eq);
        QString lowered;
        if (IsAsciiText(name))
            m_index.insert_or_assign(IndexKey(name, lowered).toString(), i);
        else
            m_otherNames.append(i);
    }
    std::reverse(m_otherNames.begin(), m_otherNames.end());
    m_indexStamp = Variables.Stamp();
}

namespace {

// The variables' lines while a list is merged into them: each name's lines
// are found through a table instead of a search of every line, which for
// the thousands of lines of a window's grid costs the square of their
// number. Names compare as TStringList's do (letter case ignored); a name
// of other than ASCII characters, whose case rules are Unicode's, is looked
// for line by line.
class TMergedLines
{
public:
    // Expected: how many lines it will hold, so that its index of names is
    // made large enough at once instead of hashing every name again as it
    // grows.
    TMergedLines(const QStringList &lines, qsizetype expected)
    {
        m_byName.reserve(expected);
        m_lines.reserve(expected);
        m_gone.reserve(expected);
        for (const QString &line : lines)
            Append(line);
    }
    const QString &Line(int i) const { return m_lines.at(i); }
    // The first line of Name as IndexOfName finds it, -1 when none.
    int IndexOfName(const QString &name) const
    {
        if (!IsAsciiText(name)) {
            for (int i = 0; i < int(m_lines.size()); ++i)
                if (!m_gone.at(i) && SameName(i, name))
                    return i;
            return -1;
        }
        QString lowered;
        const auto found = m_byName.find(IndexKey(name, lowered));
        const int first = found == m_byName.end() || found->second.isEmpty() ? -1 : found->second.front();
        // Some other characters fold to ASCII letters.
        for (const int i : m_otherNames)
            if (first >= 0 && i > first)
                break;
            else if (SameName(i, name))
                return i;
        return first;
    }
    // The line's name may change its letter case, and with it whether it is
    // written in ASCII.
    void Replace(int i, const QString &line)
    {
        Positions(NameOf(m_lines.at(i))).removeOne(i);
        m_lines[i] = line;
        TPositions &positions = Positions(NameOf(line));
        positions.insert(std::lower_bound(positions.begin(), positions.end(), i), i);
    }
    void Remove(int i)
    {
        m_gone[i] = true;
        Positions(NameOf(m_lines.at(i))).removeOne(i);
    }
    void Append(const QString &line)
    {
        const int i = int(m_lines.size());
        m_lines.append(line);
        m_gone.append(false);
        if (line.indexOf(u'=') < 0)
            return;
        Positions(NameOf(line)).append(i);
    }
    TStringList Lines() const
    {
        QStringList out;
        out.reserve(m_lines.size());
        for (int i = 0; i < int(m_lines.size()); ++i)
            if (!m_gone.at(i))
                out.append(m_lines.at(i));
        TStringList list;
        list.Lines() = std::move(out);
        return list;
    }

private:
    // Most names have one line: it is kept in the table's entry itself.
    using TPositions = QVarLengthArray<int, 1>;

    // The named lines with this name, in their order.
    TPositions &Positions(QStringView name)
    {
        if (!IsAsciiText(name))
            return m_otherNames;
        QString lowered;
        const QStringView key = IndexKey(name, lowered);
        auto found = m_byName.find(key);
        if (found == m_byName.end())
            found = m_byName.emplace(key.toString(), TPositions()).first;
        return found->second;
    }
    static QStringView NameOf(const QString &line)
    {
        const qsizetype eq = line.indexOf(u'=');
        return QStringView(line).left(eq < 0 ? 0 : eq);
    }
    bool SameName(int i, const QString &name) const
    {
        const QString &line = m_lines.at(i);
        return line.indexOf(u'=') >= 0 && NameOf(line).compare(name, Qt::CaseInsensitive) == 0;
    }

    QStringList m_lines;
    QList<bool> m_gone;
    std::unordered_map<QString, TPositions, TTextHash, std::equal_to<>> m_byName;
    TPositions m_otherNames;
};

} // namespace

void TVariableManager::Merge(const TStringList &Lines)
{
    TMergedLines merged(Variables.Lines(), Variables.Count() + Lines.Count());
    for (int i = 0; i < Lines.Count(); ++i) {
        const QString name = Lines.Names(i);
        const int at = name.isEmpty() ? -1 : merged.IndexOfName(name);
        if (at < 0) {
            merged.Append(Lines.Strings(i));
            continue;
        }
        // As TStringList::SetValues: an empty value removes the line. A line
        // stored again as it stands (the usual case when a window hands back
        // its list) is no change.
        const QString value = Lines.ValueFromIndex(i);
        if (value.isEmpty())
            merged.Remove(at);
        else if (merged.Line(at) != Lines.Strings(i))
            merged.Replace(at, name + u'=' + value);
    }
    Variables.Assign(merged.Lines());
}

void TVariableManager::Clear()
{
    Variables.Clear();
}

void TVariableManager::CopyTo(TStringList &Lines) const
{
    Lines.Clear();
    Lines.AddStrings(Variables);
}

TFileReading TVariableManager::LoadFromFile(const QString &FileName)
{
    // Read into a separate list first so that a failed read keeps the variables.
    TStringList loaded;
    const TFileReading reading =
        loaded.LoadLinesFromFile(FileName, [](const QString &line) { return line.indexOf(u'=') > 0; });
    if (reading.State == TFileReading::Whole || reading.State == TFileReading::Damaged)
        Variables.Assign(loaded);
    return reading;
}

void TVariableManager::SaveToFile(const QString &FileName) const
{
    Variables.SaveToFile(FileName);
}
