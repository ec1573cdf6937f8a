#pragma once
// The user variables: lines of name, "=" and value text (possibly empty,
// meaning "no value yet"); name look-ups ignore letter case.
#include "core/uCommon.h"
#include "core/uSingleton.h"
#include "platform/Classes.h"
#include "platform/IOUtils.h"

#include <QList>
#include <QString>

#include <functional>
#include <unordered_map>

class TVariableManager : public TSingleton
{
public:
    TStringList Variables;

    // The single object, created on first use.
    static TVariableManager *Instance();
    // Destroys the single object when it exists.
    static void FreeInstance();

    int Count() const;
    bool Exists(const QString &Name) const;
    // The value text, "" for a name not in the list.
    QString GetValue(const QString &Name) const;
    // Nothing for an empty Name; a known name gets Value unless Value is
    // empty; an unknown name is added as Name + "=" + Value.
    void SetValue(const QString &Name, const QString &Value);
    // Each line: a known name takes its value (an empty value removes the
    // variable); the line of an unknown name is added unchanged.
    void Merge(const TStringList &Lines);
    void Clear();
    // Clears Lines and adds every line.
    void CopyTo(TStringList &Lines) const;

    // The file's variables replace the list: its lines of a name, "=" and a
    // value; a line that is no text or has no name is left out (Damaged). A
    // missing or unreadable file leaves the list as it was. What reading
    // came to is returned (and noted for the save routine).
    TFileReading LoadFromFile(const QString &FileName);
    // Raises EFCreateError when the file cannot be written; the old file
    // then stays as it was.
    void SaveToFile(const QString &FileName) const;

protected:
    TVariableManager() = default;
    ~TVariableManager() override = default;

private:
    // The line IndexOfName of Variables gives, found through m_index.
    int IndexOfName(const QString &Name) const;
    void MakeIndex() const;

    // Where each name's first line is, as Variables stood at m_indexStamp:
    // with thousands of variables a search line by line per name asked costs
    // the square of their number. Names of ASCII characters are found by
    // their lower case; a line whose name holds any other character (some
    // of which match ASCII letters when case is ignored) is compared line by
    // line, as the list does.
    mutable std::unordered_map<QString, int, TTextHash, std::equal_to<>> m_index;
    mutable QList<int> m_otherNames;
    // The empty index is right for every list never changed (stamp 0).
    mutable quint64 m_indexStamp = 0;
};
