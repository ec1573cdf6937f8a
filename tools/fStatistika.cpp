/*
 * A window that computes statistics over a list of x values with weights y. The grid holds one row
 * per value. Calculate, or Enter in the grid, reads every row with ReadValues and passes them to
 * ComputeStatistics, then shows count, sum, product, mean, expected value, dispersion, deviation
 * and median. Parse errors and refused input both go through FailOnCell, which points at the cell
 * and reports. m_productOutOfRangeShown records that the product edit holds a message rather than
 * a number, so TranslateTexts can redo it in the new language.
 */
#include "tools/fStatistika.h"
#include "ui_fStatistika.h"

#include "core/uResultFormater.h"
#include "platform/SysUtils.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"
#include "shell/uProgramTranslator.h"
#include "tools/uToolControls.h"

TstatistikaFrm::TstatistikaFrm(QWidget *parent) : KTandorelForm(parent), ui(new Ui::TstatistikaFrm)
{
    ui->setupUi(this);
    // The window gets a title bar, a system menu, minimize and close, but no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The window is placed beside the main form only when there is one.
    if (ITandorelMainForm *main = TGUIManager::Instance()->GetMainForm()) {
        SetMainForm(main);
        PlaceBesideMainForm(DockCentred);
    }
    TValueListEditor *grid = ui->hodnotyVle;
    grid->SetTitles(QStringLiteral("x"), QStringLiteral("y"));
    grid->MapCalculatorKeys = true;
    grid->PlusIsDigit = true;
    grid->OnEnter = [this] { vypocetBtnClick(); };
    UseCompactRows(grid);
    grid->SetStrings({QStringLiteral("=")});

    // Every line edit of the result group is handled alike.
    for (QLineEdit *edit : ui->statistikaGpb->findChildren<QLineEdit *>())
        HandleEditKeys(edit, TEditTyping::Any);

    connect(ui->vypocetBtn, &QPushButton::clicked, this, [this] { vypocetBtnClick(); });
    connect(ui->novyBtn, &QPushButton::clicked, this, [this] { novyBtnClick(); });
    connect(ui->zmazatBtn, &QPushButton::clicked, this, [this] { zmazatBtnClick(); });
    connect(ui->zmazatVsetkoBtn, &QPushButton::clicked, this, [this] {
        // The empty row left is ready for the first value, as after Add.
        ui->hodnotyVle->Clear();
        ui->hodnotyVle->setFocus();
        ui->hodnotyVle->SetCurrentCell(0, 0);
    });

    m_texts.Text(ui->vypocetBtn, "Common", "Calculate")
        .Caption(this, "Statistics", "Caption")
        .Text(ui->Label1, "Statistics", "Count")
        .Text(ui->Label2, "Statistics", "Sum")
        .Text(ui->Label4, "Statistics", "Product")
        .Text(ui->Label5, "Statistics", "ArithmeticMean")
        .Text(ui->Label7, "Statistics", "ExpectedValue")
        .Text(ui->Label6, "Statistics", "WeightedMean")
        .Text(ui->Label8, "Statistics", "Dispersion")
        .Text(ui->Label9, "Statistics", "StandardDeviation")
        .Text(ui->Label21, "Statistics", "Median")
        .Text(ui->medianNoteLbl, "Statistics", "MedianIgnoresWeights")
        .Text(ui->novyBtn, "Common", "Add")
        .Text(ui->zmazatBtn, "Common", "Remove")
        .Text(ui->zmazatVsetkoBtn, "Common", "RemoveAll")
        .Field(&NoValues, "Statistics", "NoValues", QStringLiteral("Enter at least one value."))
        .Field(&NegativeWeight, "Statistics", "NegativeWeight", QStringLiteral("A weight must not be negative."))
        .Field(&ZeroTotalWeight, "Statistics", "ZeroTotalWeight", QStringLiteral("The weights must not add up to 0."))
        .Field(&ProductOutOfRange, "Statistics", "ProductOutOfRange", QStringLiteral("out of range"));
}

TstatistikaFrm::~TstatistikaFrm()
{
    delete ui;
}

TValueListEditor *TstatistikaFrm::hodnotyVle() const
{
    return ui->hodnotyVle;
}

QLineEdit *TstatistikaFrm::ResultEdit(const char *name) const
{
    return ui->statistikaGpb->findChild<QLineEdit *>(QLatin1String(name));
}

void TstatistikaFrm::TranslateTexts()
{
    m_texts.Translate();
    // The group's title follows the window caption only when a translation is loaded; otherwise
    // the designer's title stays.
    if (TProgramTranslator::Instance()->IsLoaded())
        ui->statistikaGpb->setTitle(windowTitle());
    // Numbers do not depend on the language, but this message does, so only it is set again.
    if (m_productOutOfRangeShown)
        ui->sucinEdt->setText(ProductOutOfRange);
}

// A negative row stands for an error of the whole list, such as no values or weights that add up
// to 0, and leaves the current cell where it is. An empty message gives the generic input error;
// any other message is shown under the InputError caption. Focus goes back to the grid so the
// value can be corrected.
void TstatistikaFrm::FailOnCell(int row, int column, const QString &message)
{
    TValueListEditor *grid = ui->hodnotyVle;
    if (row >= 0)
        grid->SetCurrentCell(row, column);
    KMainProgram *program = KMainProgram::Instance();
    if (message.isEmpty())
        program->ShowInputError();
    else
        program->ShowMessage(program->InputError, message);
    grid->setFocus();
}

bool TstatistikaFrm::ReadValues(std::vector<TWeightedValue> &values)
{
    TValueListEditor *grid = ui->hodnotyVle;
    // Committing first makes a cell that is still being edited count with the text typed into it.
    grid->CommitEditor();
    values.clear();
    for (int row = 0; row < grid->RowCount(); ++row) {
        TWeightedValue v;
        // One faulty x aborts the whole read. For example, with rows (2, 1) and (abc, 1), it fails
        // at row 1, column 0, and Values is left partial.
        if (!TryStrToDouble(grid->Key(row), v.X)) {
            FailOnCell(row, 0, QString());
            return false;
        }
        // An empty weight is 1, and the table shows it.
        if (grid->Value(row).isEmpty())
            grid->SetValue(row, QStringLiteral("1"));
        if (!TryStrToDouble(grid->Value(row), v.W)) {
            FailOnCell(row, 1, QString());
            return false;
        }
        values.push_back(v);
    }
    return true;
}

void TstatistikaFrm::vypocetBtnClick()
{
    std::vector<TWeightedValue> values;
    if (!ReadValues(values))
        return;
    TStatisticsResult r;
    // Row starts at −1, and ComputeStatistics may set it so that a negative weight can be pointed
    // at.
    int row = -1;
    switch (ComputeStatistics(values, r, row)) {
    case TStatisticsError::NoValues:
        FailOnCell(-1, 0, NoValues);
        return;
    case TStatisticsError::NegativeWeight:
        FailOnCell(row, 1, NegativeWeight);
        return;
    case TStatisticsError::ZeroTotalWeight:
        FailOnCell(-1, 1, ZeroTotalWeight);
        return;
    case TStatisticsError::None:
        break;
    }
    const auto show = [](QLineEdit *edit, const QString &text) {
        edit->setText(text);
        edit->setCursorPosition(0);
    };
    show(ui->pocetEdt, IntToStr(r.Count));
    show(ui->sucetEdt, TResultFormater::FormatResult(r.Sum));
    // An out-of-range product shows the message text, and the flag below records that for
    // TranslateTexts.
    show(ui->sucinEdt, r.ProductInRange ? TResultFormater::FormatResult(r.Product) : ProductOutOfRange);
    m_productOutOfRangeShown = !r.ProductInRange;
    show(ui->APriemerEdt, TResultFormater::FormatResult(r.Mean));
    show(ui->strednaHodnotaEdt, TResultFormater::FormatResult(r.ExpectedValue));
    show(ui->rozptylEdt, TResultFormater::FormatResult(r.Dispersion));
    show(ui->odchylkaEdt, TResultFormater::FormatResult(r.Deviation));
    show(ui->medianEdt, TResultFormater::FormatResult(r.Median));
}

void TstatistikaFrm::novyBtnClick()
{
    TValueListEditor *grid = ui->hodnotyVle;
    // The new row starts with weight 1 and becomes current at its x cell, ready for typing.
    const int row = grid->AppendRow(QStringLiteral(" "), QStringLiteral("1"));
    grid->SetCurrentCell(row, 0);
    grid->setFocus();
}

void TstatistikaFrm::zmazatBtnClick()
{
    TValueListEditor *grid = ui->hodnotyVle;
    // This removes the current row; when it was the last one, the grid is cleared rather than left
    // with no row.
    grid->DeleteRow(grid->CurrentRow());
    // The last row gone, one empty row stays to type into.
    if (grid->RowCount() == 0)
        grid->Clear();
    grid->setFocus();
}
