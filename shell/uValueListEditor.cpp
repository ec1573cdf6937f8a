/*
 * Implements a grid of name/value rows on a table model that stores each row as one 'name=value'
 * string plus the length of its name, so a typed name may itself hold '='. The view owns the model
 * and a delegate: a cell edit goes through the delegate to setData and SetCell, and each model
 * change signal is forwarded as ListChanged. The model keeps a running count of rows with blank
 * names, so the named-row queries need no scan when there are none. Keys are handled in two
 * places: the view's keyPressEvent (Insert, Ctrl+Delete, Down, Enter) and the delegate's editor
 * filter (Enter, Escape, Tab at the edges, calculator mapping).
 */
#include "shell/uValueListEditor.h"

#include "core/uCommon.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

// The cell editor: Enter ends editing and reaches the grid's OnEnter, and
// typed characters may become the calculator's keys.
class TValueListCellDelegate : public QStyledItemDelegate
{
public:
    // The grid is the delegate's parent, and its options and callbacks are read through m_owner.
    explicit TValueListCellDelegate(TValueListEditor *owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only the newest editor is tracked; the QPointer turns null if that editor is deleted,
        // and mutable lets the const overrides set it.
        m_editor = editor;
        return editor;
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // An older editor being destroyed leaves the tracked one in place.
        if (m_editor == editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // Writes the open editor's text into the model and leaves the editor open.
    void CommitOpenEditor()
    {
        if (m_editor)
            emit commitData(m_editor);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The filter runs for the delegate's editors; only line edits get the special keys.
        auto *editor = qobject_cast<QLineEdit *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The commit comes first so the text is in its cell before OnEnter runs; returning
                // true keeps Enter from the base handling.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_editor = nullptr;
                m_owner->EditorEnter();
                return true;
            }
            // An editor with nothing typed into it has nothing to undo:
            // Escape closes it and goes on to the window, which closes.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !editor->isModified()) {
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                m_editor = nullptr;
                return false;
            }
            // Past the last cell Tab leaves the grid, as Shift+Tab does
            // before the first: a keyboard user is never kept inside.
            const bool tab = key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier;
            if ((tab || key->key() == Qt::Key_Backtab) && m_owner->TabLeavesGrid(tab)) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_editor = nullptr;
                // The current cell is still at the edge, so the grid's focusNextPrevChild moves
                // the focus out of the grid.
                m_owner->focusNextPrevChild(tab);
                return true;
            }
            // MapKeyboardChar may rewrite c; a changed character is inserted in place of the typed
            // one, and an unchanged one is typed normally.
            if (m_owner->MapCalculatorKeys && key->text().size() == 1) {
                QChar c = key->text().at(0);
                const QChar typed = c;
                MapKeyboardChar(c, m_owner->PlusIsDigit);
                if (c != typed) {
                    editor->insert(QString(c));
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TValueListEditor *m_owner;
    mutable QPointer<QWidget> m_editor;
};

namespace {

// What a name of only blanks is: no name (trimmed() without its copy).
bool IsBlank(QStringView text)
{
    // An empty view has no non-space character, so an empty name counts as blank.
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

// The rows as their 'name=value' lines and the length of each name (a typed
// name may hold "="): a loaded list shares its lines with the caller, and
// the whole list goes out without a copy of each row.
class TValueListModel : public QAbstractTableModel
{
public:
    explicit TValueListModel(TValueListEditor *owner) : QAbstractTableModel(owner), m_owner(owner) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_lines.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool HasRow(int row) const { return row >= 0 && row < m_lines.size(); }
    // KeyView and ValueView do not check the row, so callers must. The value starts after the '='
    // at the key length: "a=b" typed as the name with value "c" is stored as "a=b=c" with key
    // length 3.
    QStringView KeyView(int row) const { return QStringView(m_lines.at(row)).left(m_keyLengths.at(row)); }
    QStringView ValueView(int row) const { return QStringView(m_lines.at(row)).mid(m_keyLengths.at(row) + 1); }
    QString Key(int row) const { return HasRow(row) ? m_lines.at(row).left(m_keyLengths.at(row)) : QString(); }
    QString Value(int row) const { return HasRow(row) ? m_lines.at(row).mid(m_keyLengths.at(row) + 1) : QString(); }
    const QStringList &Lines() const { return m_lines; }
    // Kept as the rows change: counting them would read every line.
    qsizetype BlankKeys() const { return m_blankKeys; }

    // A text written over the same text is no change: an editor closed
    // without typing tells nobody.
    void SetCell(int row, int column, const QString &text);
    void ReplaceRow(int row, const QString &key, const QString &value);
    void SetLines(const QStringList &lines);
    void InsertRow(int row, const QString &key, const QString &value);
    void RemoveRow(int row);

    QString Title(int column) const { return column >= 0 && column < 2 ? m_titles[column] : QString(); }
    void SetTitle(int column, const QString &title);

private:
    void SetRow(int row, const QString &key, const QString &value);

    TValueListEditor *m_owner;
    QStringList m_lines;
    QList<qsizetype> m_keyLengths;
    // Equals the number of rows whose key IsBlank; each insert, removal, row rewrite and reload
    // adjusts it.
    qsizetype m_blankKeys = 0;
    QString m_titles[2];
};

QVariant TValueListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Display and edit text are the same, so an editor opens holding the shown text.
    return index.column() == 0 ? Key(index.row()) : Value(index.row());
}

bool TValueListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Reports success even when SetCell ignored an unchanged text or a missing row.
    SetCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags TValueListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The owner's flags are read at each query, so changing KeysEditable later takes effect
    // without a signal.
    const bool editable = index.column() == 0 ? m_owner->KeysEditable : m_owner->ValuesEditable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

QVariant TValueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
        return m_titles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TValueListModel::SetCell(int row, int column, const QString &text)
{
    if (!HasRow(row) || (column == 0 ? KeyView(row) : ValueView(row)) == text)
        return;
    if (column == 0)
        SetRow(row, text, Value(row));
    else
        SetRow(row, Key(row), text);
    // Only the edited cell is reported, though the whole line was rebuilt.
    emit dataChanged(index(row, column), index(row, column));
}

void TValueListModel::ReplaceRow(int row, const QString &key, const QString &value)
{
    // Has no HasRow check; AppendRow calls it only for row 0 of a one-row list.
    if (KeyView(row) == key && ValueView(row) == value)
        return;
    SetRow(row, key, value);
    emit dataChanged(index(row, 0), index(row, 1));
}

void TValueListModel::SetLines(const QStringList &lines)
{
    // A reset makes views re-read everything and yields one ListChanged through modelReset.
    beginResetModel();
    m_lines = lines;
    m_keyLengths.resize(lines.size());
    m_blankKeys = 0;
    for (qsizetype row = 0; row < lines.size(); ++row) {
        // A loaded line splits at its first '=', so "x" becomes "x=" with key length 1 and an
        // empty value.
        qsizetype eq = lines.at(row).indexOf(u'=');
        if (eq < 0) {
            eq = lines.at(row).size();
            m_lines[row] += u'=';
        }
        m_keyLengths[row] = eq;
        m_blankKeys += IsBlank(QStringView(lines.at(row)).left(eq));
    }
    endResetModel();
}

void TValueListModel::InsertRow(int row, const QString &key, const QString &value)
{
    // row may equal the row count, which appends.
    beginInsertRows(QModelIndex(), row, row);
    m_lines.insert(row, key + u'=' + value);
    m_keyLengths.insert(row, key.size());
    m_blankKeys += IsBlank(key);
    endInsertRows();
}

void TValueListModel::RemoveRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    // Adjusted before removal, while KeyView still reads the old line.
    m_blankKeys -= IsBlank(KeyView(row));
    m_lines.remove(row);
    m_keyLengths.remove(row);
    endRemoveRows();
}

void TValueListModel::SetTitle(int column, const QString &title)
{
    if (column < 0 || column >= 2)
        return;
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TValueListModel::SetRow(int row, const QString &key, const QString &value)
{
    // Both sides are read before the overwrite: a blank key replaced by "a" gives 0 - 1, lowering
    // the count by one.
    m_blankKeys += qsizetype(IsBlank(key)) - qsizetype(IsBlank(KeyView(row)));
    m_lines[row] = key + u'=' + value;
    m_keyLengths[row] = key.size();
}

TValueListEditor::TValueListEditor(QWidget *parent) : QTableView(parent), m_model(new TValueListModel(this))
{
    setModel(m_model);
    setItemDelegate(new TValueListCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing, clicking or a key press on a cell starts editing it.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    horizontalHeader()->setStretchLastSection(true);
    // Every row as high as the font makes a line: the view places a row by
    // arithmetic and never measures one, however many there are.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FitRowHeight();
    verticalHeader()->setVisible(false);
    // A committed cell edit reaches ListChanged through dataChanged.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TValueListEditor::ListChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TValueListEditor::ListChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TValueListEditor::ListChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TValueListEditor::ListChanged);
    SetTitles(QStringLiteral("Name"), QStringLiteral("Value"));
    // Runs with KeepOneRow at its default true, so the grid starts with one empty row even if the
    // owner clears the flag afterwards.
    EnsureOneRow();
}

void TValueListEditor::SetTitles(const QString &keyTitle, const QString &valueTitle)
{
    m_model->SetTitle(0, keyTitle);
    m_model->SetTitle(1, valueTitle);
    // SetTitle alone never changes this visibility.
    horizontalHeader()->setVisible(!keyTitle.isEmpty() || !valueTitle.isEmpty());
}

QString TValueListEditor::Title(int column) const
{
    return m_model->Title(column);
}

void TValueListEditor::SetTitle(int column, const QString &title)
{
    m_model->SetTitle(column, title);
}

void TValueListEditor::EnsureOneRow()
{
    // Only fills an empty grid and never removes surplus rows.
    if (KeepOneRow && RowCount() == 0)
        m_model->InsertRow(0, QString(), QString());
}

void TValueListEditor::SetStrings(const QStringList &lines)
{
    m_model->SetLines(lines);
    EnsureOneRow();
}

QStringList TValueListEditor::Strings() const
{
    return m_model->Lines();
}

QStringList TValueListEditor::NamedStrings() const
{
    const QStringList &all = m_model->Lines();
    // With no blank names the stored list is returned as it is.
    if (m_model->BlankKeys() == 0)
        return all;
    QStringList lines;
    lines.reserve(all.size());
    for (int row = 0; row < all.size(); ++row)
        if (!IsBlank(m_model->KeyView(row)))
            lines << all.at(row);
    return lines;
}

int TValueListEditor::NamedRowCount() const
{
    return int(RowCount() - m_model->BlankKeys());
}

int TValueListEditor::RowCount() const
{
    return m_model->rowCount();
}

QString TValueListEditor::Key(int row) const
{
    return m_model->Key(row);
}

QString TValueListEditor::Value(int row) const
{
    return m_model->Value(row);
}

void TValueListEditor::SetValue(int row, const QString &value)
{
    m_model->SetCell(row, 1, value);
}

int TValueListEditor::AppendRow(const QString &key, const QString &value)
{
    // The one empty row kept for typing is taken first.
    const int row = RowCount();
    // A fresh grid's empty row is reused: AppendRow("a","1") fills row 0 and returns 0, and the
    // next append inserts at 1. With KeepOneRow false nothing is reused.
    if (row == 1 && KeepOneRow && Key(0).isEmpty() && Value(0).isEmpty()) {
        m_model->ReplaceRow(0, key, value);
        return 0;
    }
    m_model->InsertRow(row, key, value);
    return row;
}

void TValueListEditor::DeleteRow(int row)
{
    // An out-of-range row is ignored, and no empty row is restored here.
    if (m_model->HasRow(row))
        m_model->RemoveRow(row);
}

int TValueListEditor::FindRow(const QString &key) const
{
    // Linear scan with an exact, case-sensitive comparison; the first match wins.
    for (int row = 0; row < RowCount(); ++row)
        if (m_model->KeyView(row) == key)
            return row;
    return -1;
}

void TValueListEditor::Clear()
{
    m_model->SetLines({});
    EnsureOneRow();
}

int TValueListEditor::CurrentRow() const
{
    return currentIndex().row();
}

void TValueListEditor::SetCurrentCell(int row, int column)
{
    setCurrentIndex(m_model->index(row, column));
}

void TValueListEditor::CommitEditor()
{
    // Relies on the delegate installed in the constructor still being the item delegate.
    static_cast<TValueListCellDelegate *>(itemDelegate())->CommitOpenEditor();
}

void TValueListEditor::InsertEmptyRow(int row)
{
    m_model->InsertRow(row, QString(), QString());
    // The new row's name cell becomes current, so the name is typed first.
    SetCurrentCell(row, 0);
}

void TValueListEditor::EditorEnter()
{
    if (OnEnter)
        OnEnter();
}

void TValueListEditor::FitRowHeight()
{
    // The style's row height is a fixed number of pixels, and the header
    // keeps the height it had when it was made, so a larger font set later
    // would be cut off. A cell needs a line of the font, the focus frame's
    // margins and the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this) + 1;
    // With a margin metric of 1, a font height of 16 and the grid shown, 16 + 2*2 + 1 = 21 pixels
    // are needed; the style's default wins if it is larger.
    const int needed = fontMetrics().height() + 2 * margin + (showGrid() ? 1 : 0);
    const int usual = style()->pixelMetric(QStyle::PM_HeaderDefaultSectionSizeVertical, nullptr, verticalHeader());
    verticalHeader()->setDefaultSectionSize(qMax(usual, needed));
}

void TValueListEditor::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // Fonts and styles change the measures used, so the height is fitted again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitRowHeight();
}

bool TValueListEditor::TabLeavesGrid(bool next) const
{
    const QModelIndex current = currentIndex();
    // With no current cell, Tab always leaves.
    if (!current.isValid())
        return true;
    // A read-only column is no stop. With 3 rows and ValuesEditable, Tab from (2,0) stays in the
    // grid and from (2,1) leaves it; with values read-only, (2,0) already leaves.
    if (next)
        return current.row() >= RowCount() - 1 && (current.column() == 1 || !ValuesEditable);
    return current.row() <= 0 && (current.column() == 0 || !KeysEditable);
}

bool TValueListEditor::focusNextPrevChild(bool next)
{
    // QWidget's version skips QTableView's cell-by-cell moving.
    if (TabLeavesGrid(next))
        return QWidget::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

void TValueListEditor::keyPressEvent(QKeyEvent *event)
{
    const int row = CurrentRow();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without an OnEnter, Enter gets the table's default handling.
        if (OnEnter) {
            OnEnter();
            return;
        }
        break;
    case Qt::Key_Insert:
        if (CanAddRows) {
            // With no current row (-1) the row goes to the top; otherwise it goes above the
            // current row.
            InsertEmptyRow(qMax(0, row));
            return;
        }
        break;
    case Qt::Key_Delete:
        // A plain Delete falls through; EnsureOneRow refills a grid whose last row was deleted.
        if (CanDeleteRows && (event->modifiers() & Qt::ControlModifier) && row >= 0) {
            DeleteRow(row);
            EnsureOneRow();
            return;
        }
        break;
    case Qt::Key_Down:
        // Down on a last row with an empty name adds nothing, so repeated presses never stack
        // empty rows.
        if (CanAddRows && row == RowCount() - 1 && !Key(row).isEmpty()) {
            InsertEmptyRow(row + 1);
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}
