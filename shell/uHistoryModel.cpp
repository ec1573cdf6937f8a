/*
 * Keeps the history lines in a list model that views read through rowCount and data, while every
 * change goes through AddIntoHistory, Delete or LoadFromFile, each wrapped in the model's
 * begin/end notifications and followed by Announce, which clamps the selection and always emits
 * ItemIndexChanged. Saving and loading pass the lines through a TStringList, and loading keeps
 * only lines that hold " = ". ExpressionOf and ResultOf split a line at that same separator.
 */
#include "shell/uHistoryModel.h"

#include "platform/Classes.h"

quint8 MaxHistoryCount = 200;

namespace {
const QString Separator = QStringLiteral(" = ");
}

THistoryModel::THistoryModel(QObject *parent) : QAbstractListModel(parent) {}

int THistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant THistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_items.at(index.row());
}

void THistoryModel::SetItemIndex(int index)
{
    // The index is clamped exactly as Announce clamps it, so the signal goes out only when the
    // stored selection would change; with 3 lines and nothing selected, SetItemIndex(7) emits
    // nothing.
    if ((index >= 0 && index < Count() ? index : -1) != m_selected)
        Announce(index);
}

void THistoryModel::Announce(int index)
{
    m_selected = index >= 0 && index < Count() ? index : -1;
    emit ItemIndexChanged(m_selected);
}

void THistoryModel::AddIntoHistory(const QString &line)
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items.at(i).compare(line, Qt::CaseInsensitive) == 0) {
            beginRemoveRows({}, i, i);
            m_items.removeAt(i);
            endRemoveRows();
            break;
        }
    }
    // Equal, not greater: a loaded file may hold more lines than MaxHistoryCount, and then adding
    // drops no old line.
    if (Count() == MaxHistoryCount) {
        beginRemoveRows({}, 0, 0);
        m_items.removeFirst();
        endRemoveRows();
    }
    beginInsertRows({}, Count(), Count());
    m_items.append(line);
    endInsertRows();
    // Lines moved under the selection: it is announced afresh.
    Announce(Count() - 1);
}

void THistoryModel::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    beginRemoveRows({}, index, index);
    m_items.removeAt(index);
    endRemoveRows();
    // qMin picks the line that moved into the removed place, else the new last line; an emptied
    // history gives -1, which Announce keeps as no selection.
    Announce(qMin(index, Count() - 1));
}

void THistoryModel::SaveToFile(const QString &fileName) const
{
    TStringList lines;
    for (const QString &line : m_items)
        lines.Add(line);
    lines.SaveToFile(fileName);
}

TFileReading THistoryModel::LoadFromFile(const QString &fileName)
{
    TStringList lines;
    const TFileReading reading =
        lines.LoadLinesFromFile(fileName, [](const QString &line) { return line.contains(Separator); });
    // Only a Whole or Damaged reading replaces the lines; any other state leaves the lines and the
    // selection as they were.
    if (reading.State != TFileReading::Whole && reading.State != TFileReading::Damaged)
        return reading;
    beginResetModel();
    m_items = lines.Lines();
    endResetModel();
    Announce(-1);
    return reading;
}

QString THistoryModel::ExpressionOf(const QString &line)
{
    const qsizetype sep = line.indexOf(Separator);
    return sep < 0 ? line : line.left(sep);
}

QString THistoryModel::ResultOf(const QString &line)
{
    QString result = line;
    const qsizetype sep = line.indexOf(Separator);
    if (sep >= 0)
        result.remove(0, sep + Separator.size());
    // The tail starts at the first '[', and bracket - 1 also drops the space before it: "x+y = 5
    // [x=2;y=3;]" becomes "5 [x=2;y=3;]" and then "5". qMax keeps a '[' at position 0 from giving
    // a negative length.
    const qsizetype bracket = result.indexOf(u'[');
    if (bracket >= 0)
        result.truncate(qMax<qsizetype>(0, bracket - 1));
    return result;
}
