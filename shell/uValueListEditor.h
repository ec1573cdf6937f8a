#pragma once
// A grid of name/value rows, each row one 'name=value' line: the variables
// window, the self-test lists, the statistics data, the prefix values, the
// unit lists and the variable descriptions of the expression library use it.
//
// Keyboard, where the options allow it: Insert inserts an empty row above
// the current one, Down on a filled last row appends an empty row,
// Ctrl+Delete deletes the current row. Enter (in the grid or in a cell being
// edited) takes over the typed text and calls OnEnter when it is set.
//
// A list may hold millions of rows (a self-test file): the rows are kept as
// their lines, and the view lays out only the rows it shows.
#include <QStringList>
#include <QTableView>

#include <functional>

class TValueListModel;

class TValueListEditor : public QTableView
{
    Q_OBJECT

public:
    explicit TValueListEditor(QWidget *parent = nullptr);

    // Column titles; an empty pair hides the title row.
    void SetTitles(const QString &keyTitle, const QString &valueTitle);
    QString Title(int column) const;
    // One column's title; the title row stays shown or hidden.
    void SetTitle(int column, const QString &title);

    bool KeysEditable = true;
    bool ValuesEditable = true;
    bool CanAddRows = true;
    bool CanDeleteRows = true;
    // The grid always shows at least one row (empty when there is nothing).
    bool KeepOneRow = true;
    // Characters typed into a cell go through the calculator's keyboard
    // mapping (MapKeyboardChar), PlusIsDigit as given.
    bool MapCalculatorKeys = false;
    bool PlusIsDigit = false;

    // Called after Enter; the typed text is already in its cell.
    std::function<void()> OnEnter;

    // Rows as 'name=value' lines (a name without "=" gives an empty value).
    void SetStrings(const QStringList &lines);
    // Every row as 'name=value', empty rows included.
    QStringList Strings() const;
    // The rows whose name is not blank, as 'name=value', and their number.
    QStringList NamedStrings() const;
    int NamedRowCount() const;

    int RowCount() const;
    QString Key(int row) const;
    QString Value(int row) const;
    void SetValue(int row, const QString &value);
    // Appends a row; returns its index.
    int AppendRow(const QString &key, const QString &value);
    // Removes a row (none is kept in its place).
    void DeleteRow(int row);
    // The row of Key (exact), -1 when none.
    int FindRow(const QString &key) const;
    // All rows removed; with KeepOneRow one empty row stays.
    void Clear();

    // The row of the current cell, -1 when none.
    int CurrentRow() const;
    // Makes the cell current (and selected), as a click on it would.
    void SetCurrentCell(int row, int column);

    // Writes the text of a cell still being edited into the grid.
    void CommitEditor();

signals:
    // Rows or texts changed: typed, set, inserted, deleted or all replaced.
    void ListChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TValueListCellDelegate;
    friend class TValueListModel;
    void InsertEmptyRow(int row);
    void EnsureOneRow();
    void EditorEnter();
    void FitRowHeight();
    // True when Tab (Next) or Shift+Tab from the current cell goes past the
    // grid's last or before its first cell.
    bool TabLeavesGrid(bool next) const;

    TValueListModel *m_model;
};
