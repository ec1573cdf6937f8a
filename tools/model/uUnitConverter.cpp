/*
 * Reads unit categories from an XML document into owned lists, and converts values between two
 * units of one selected category. LoadFile clears everything, then LoadFromData walks the category
 * and unit elements. Units whose numbers parse and pass KUnitCategory::AddUnit are added; the
 * others are recorded in DroppedUnits. A caller then picks a category with SelectCategory and sets
 * the base and target units by index. Those calls copy each unit's coefficient and offset into the
 * converter, which Convert then uses.
 */
#include "tools/model/uUnitConverter.h"

#include "core/uCommon.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>

#include <cmath>

// ------------------------------------------------------------ KUnitCategory

KUnitCategory::KUnitCategory(const QString &name) : Name(name)
{
    Units.OwnsData = true;
}

bool KUnitCategory::AddUnit(const QString &nameText, bool isDefault, Extended coef, Extended offset)
{
    if (!std::isfinite(coef) || coef == 0 || !std::isfinite(offset))
        return false;
    const int index = Units.Add(new KUnit(nameText, coef, offset));
    // When several units are marked default, the last one wins; with none marked, DefaultIndex
    // stays 0.
    if (isDefault)
        DefaultIndex = index;
    return true;
}

Extended KUnitCategory::CoefAt(int index) const
{
    const KUnit *unit = Units.GetItem(index);
    // An index with no unit falls back to the reference unit's numbers, so a conversion still
    // yields a value.
    return unit ? unit->Coef : 1.0L;
}

Extended KUnitCategory::OffsetAt(int index) const
{
    const KUnit *unit = Units.GetItem(index);
    return unit ? unit->Offset : 0.0L;
}

void KUnitCategory::GetUnitNames(TStringList &lines)
{
    lines.Clear();
    TListIterator<KUnit> it(&Units);
    while (it.HasNext())
        lines.Add(it.Next()->NameText);
}

// ----------------------------------------------------------- KUnitConverter

KUnitConverter::KUnitConverter()
{
    Categories.OwnsData = true;
}

void KUnitConverter::Clear()
{
    Categories.Clear();
    // Current points into Categories, which were just freed, so it must be reset here.
    Current = nullptr;
    DroppedUnits.clear();
}

int KUnitConverter::AddCategory(const QString &name)
{
    return Categories.Add(new KUnitCategory(name));
}

bool KUnitConverter::AddUnit(int categoryIndex, const QString &nameText, bool isDefault, Extended coef, Extended offset)
{
    KUnitCategory *category = Categories.GetItem(categoryIndex);
    return category && category->AddUnit(nameText, isDefault, coef, offset);
}

bool KUnitConverter::LoadFile(const QString &fileName)
{
    // LoadFromFile only appends, so reloading without this Clear would duplicate every category.
    Clear();
    return LoadFromFile(fileName);
}

bool KUnitConverter::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromData(file.readAll());
}

namespace {

// A number attribute as the file writes it ("." or ","), read with the
// run-time separator; false when it is no number.
bool ReadNumber(QString text, Extended &value)
{
    // Lets "273,15" and "273.15" both parse, whatever the run-time separator is.
    NormalizeDecimalSeparators(text);
    return TryStrToFloat(text, value);
}

} // namespace

bool KUnitConverter::LoadFromData(const QByteArray &data)
{
    QDomDocument doc;
    if (!doc.setContent(data, false))
        return false;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QStringLiteral("tandorel_unit_file"))
        return false;
    for (QDomElement cat = root.firstChildElement(QStringLiteral("category")); !cat.isNull();
         cat = cat.nextSiblingElement(QStringLiteral("category"))) {
        const QString categoryName = cat.attribute(QStringLiteral("name"));
        // A nameless category is skipped together with its units, and none of them are recorded in
        // DroppedUnits.
        if (categoryName.isEmpty())
            continue;
        // The category is kept even if every unit in it is dropped, so it can have no units.
        const int index = AddCategory(categoryName);
        for (QDomElement unit = cat.firstChildElement(QStringLiteral("unit")); !unit.isNull();
             unit = unit.nextSiblingElement(QStringLiteral("unit"))) {
            const QString name = unit.attribute(QStringLiteral("name"));
            if (name.isEmpty())
                continue;
            QString offsetText = unit.attribute(QStringLiteral("offset"));
            // Only a missing offset defaults to 0; an offset that is present but not a number
            // drops the unit.
            if (offsetText.isEmpty())
                offsetText = QStringLiteral("0");
            Extended coef = 0, offset = 0;
            // The && chain stops at the first failure. The stored name joins name and acronym:
            // "kelvin" with acr "K" gives "kelvin=K", and a missing acr leaves "kelvin=". Only
            // default="1" marks the default unit.
            const bool added =
                ReadNumber(unit.attribute(QStringLiteral("coef")), coef) && ReadNumber(offsetText, offset)
                && AddUnit(index, name + u'=' + unit.attribute(QStringLiteral("acr")),
                           unit.attribute(QStringLiteral("default")) == QStringLiteral("1"), coef, offset);
            if (!added)
                DroppedUnits.append({categoryName, name});
        }
    }
    // Returns true even when units were dropped; callers inspect DroppedUnits for those.
    return true;
}

void KUnitConverter::GetCategoryNames(TStringList &lines)
{
    lines.Clear();
    TListIterator<KUnitCategory> it(&Categories);
    while (it.HasNext())
        lines.Add(it.Next()->Name);
}

void KUnitConverter::SelectCategory(int index)
{
    if (KUnitCategory *category = Categories.GetItem(index))
        Current = category;
}

void KUnitConverter::GetUnitNames(TStringList &lines)
{
    lines.Clear();
    if (Current)
        Current->GetUnitNames(lines);
}

int KUnitConverter::DefaultUnitIndex() const
{
    return Current ? Current->DefaultIndex : 0;
}

void KUnitConverter::SetBaseUnit(int index)
{
    // The numbers are copied, so after SelectCategory both SetBaseUnit and SetTargetUnit must be
    // called again.
    BaseCoef = Current ? Current->CoefAt(index) : 1.0L;
    BaseOffset = Current ? Current->OffsetAt(index) : 0.0L;
}

void KUnitConverter::SetTargetUnit(int index)
{
    TargetCoef = Current ? Current->CoefAt(index) : 1.0L;
    TargetOffset = Current ? Current->OffsetAt(index) : 0.0L;
}

Extended KUnitConverter::Convert(Extended value) const
{
    // From kelvin (1, 0) to °C (1, 273.15): 298.15 gives (298.15+0)·1/1 = 298.15, minus 273.15 =
    // 25.
    const Extended inTarget = (value + BaseOffset) * BaseCoef / TargetCoef;
    // At the target's zero point (32 °F in °C) the offset cancels the value,
    // and what is left is the rounding of the factors and offsets, a few
    // units in the last place of the offset: shown, it would read as a
    // temperature of 2.8E-17 °C. Three roundings of the steps above and one
    // of each stored number stay well below 2^-60 of the offset.
    if (TargetOffset != 0 && std::fabs(inTarget - TargetOffset) <= std::ldexp(std::fabs(TargetOffset), -60))
        return 0;
    return inTarget - TargetOffset;
}
