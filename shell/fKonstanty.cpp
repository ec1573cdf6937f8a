/*
 * Shows the controller's constants in a four-column list and lets the user insert, add, rewrite
 * and delete them. Row i of the list always stands for constant i of KMainProgram::Constants():
 * every edit changes the controller's list and the view together, at the same index. Adding and
 * rewriting go through the TuprKonstFrm dialog, and deleting or rewriting asks first. Each edit
 * sets ConstantsChanged, and closing the window writes the file through UlozKonstanty.
 */
#include "shell/fKonstanty.h"
#include "ui_fKonstanty.h"

#include "core/uConstants.h"
#include "platform/IOUtils.h"
#include "shell/fUpravyKonstant.h"
#include "shell/uAccessibility.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"
#include "shell/uProgramTranslator.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>

bool ConstantsChanged = false;

namespace {

enum Column {
    ColId = 0,
    ColDescription = 1,
    ColValue = 2,
    ColUnit = 3
};

// Replaces only the first "#1", and a text without one comes back as it was: "Do you really want
// to delete constant #1 ?" with "pi" gives "Do you really want to delete constant pi ?".
QString FirstReplaced(QString text, const QString &with)
{
    const int at = int(text.indexOf(QStringLiteral("#1")));
    if (at >= 0)
        text.replace(at, 2, with);
    return text;
}

bool AskYesNo(QWidget *parent, const QString &caption, const QString &text)
{
    // Yes is the default button; any other way of leaving the box counts as No.
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

void SetTexts(QTreeWidgetItem *item, const TConstantLine &constant)
{
    item->setText(ColId, constant.Id);
    item->setText(ColDescription, constant.Description);
    item->setText(ColValue, constant.Value);
    item->setText(ColUnit, constant.Unit);
}

// An item complete before it joins the list: the list is told of it once,
// not of each of its texts.
QTreeWidgetItem *NewItem(const TConstantLine &constant)
{
    auto *item = new QTreeWidgetItem();
    SetTexts(item, constant);
    return item;
}

} // namespace

TkonstantyFrm::TkonstantyFrm(QWidget *parent) : KTandorelForm(parent), ui(new Ui::TkonstantyFrm)
{
    ui->setupUi(this);
    KeepTextsWhole(this, minimumSize(), true);
    m_texts.Caption(this, "ConstantForm", "Caption")
        .Column(ui->ListView1, ColId, "ConstantForm", "ID")
        .Column(ui->ListView1, ColDescription, "ConstantForm", "Description")
        .Column(ui->ListView1, ColValue, "Common", "Value")
        .Column(ui->ListView1, ColUnit, "ConstantForm", "Unit")
        .Text(ui->BtnPouzit, "Common", "Use")
        .Text(ui->BtnNova, "ConstantForm", "AddModify")
        .Text(ui->BtnOdstranit, "Common", "Delete")
        .Text(ui->BtnZavriet, "Common", "Close")
        .Field(&msgDeletingConstant, "ConstantForm", "DeletingConstant", QStringLiteral("Deleting a constant"))
        .Field(&msgReallyDelete, "ConstantForm", "ReallyDelete",
               QStringLiteral("Do you really want to delete constant #1 ?"))
        .Field(&msgRewritingConstant, "ConstantForm", "RewritingConstant", QStringLiteral("Rewriting a constant"))
        .Field(&msgReallyRewrite, "ConstantForm", "ReallyRewrite",
               QStringLiteral("Do you really want to rewrite constant #1 ?"));
    connect(ui->BtnPouzit, &QPushButton::clicked, this, [this] { BtnPouzitClick(); });
    // A double click on a row does what the Use button does: it inserts the row's ID into the main
    // window.
    connect(ui->ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { BtnPouzitClick(); });
    connect(ui->BtnNova, &QPushButton::clicked, this, [this] { BtnNovaClick(); });
    connect(ui->BtnOdstranit, &QPushButton::clicked, this, [this] { BtnOdstranitClick(); });
    connect(ui->BtnZavriet, &QPushButton::clicked, this, [this] { close(); });
}

TkonstantyFrm::~TkonstantyFrm()
{
    delete ui;
}

QTreeWidget *TkonstantyFrm::ListView1() const
{
    return ui->ListView1;
}

int TkonstantyFrm::Count() const
{
    return ui->ListView1->topLevelItemCount();
}

QString TkonstantyFrm::Identifier(int index) const
{
    const QTreeWidgetItem *item = ui->ListView1->topLevelItem(index);
    // An index out of range gives an empty string rather than failing.
    return item ? item->text(ColId) : QString();
}

QString TkonstantyFrm::Value(int index) const
{
    const QTreeWidgetItem *item = ui->ListView1->topLevelItem(index);
    return item ? item->text(ColValue) : QString();
}

void TkonstantyFrm::ShowConstants()
{
    // Clearing deletes the old items, so the rows built below are the only ones and keep the same
    // order as the controller's list.
    ui->ListView1->clear();
    // Thousands of constants join the list at once: one insertion for the
    // view to take in instead of one per item and text.
    const TConstantList &constants = KMainProgram::Instance()->Constants();
    QList<QTreeWidgetItem *> items;
    items.reserve(constants.Count());
    for (int i = 0; i < constants.Count(); ++i)
        items.append(NewItem(constants.At(i)));
    ui->ListView1->addTopLevelItems(items);
    FitColumns();
}

void TkonstantyFrm::NacitajKonstanty()
{
    KMainProgram::Instance()->ReadConstants();
    ShowConstants();
}

void TkonstantyFrm::UlozKonstanty()
{
    // A file that could not be read is never written over by a list that
    // lacks what it holds.
    const TConstantList &constants = KMainProgram::Instance()->Constants();
    // Nothing is written when the list is empty, nothing was changed, there is no file name, or
    // the file's reading is noted as Unread.
    if (constants.Count() == 0 || !ConstantsChanged || FileName().isEmpty()
        || NotedFileReading(FileName()).State == TFileReading::Unread)
        return;
    constants.SaveToFile(FileName());
}

QString TkonstantyFrm::FileName() const
{
    return KMainProgram::Instance()->ConstantsFileName();
}

void TkonstantyFrm::TranslateTexts()
{
    m_texts.Translate();
    // Without a loaded language file, only the window's own texts change and the constants are not
    // read again.
    if (!TProgramTranslator::Instance()->IsLoaded())
        return;
    NacitajKonstanty();
    if (TuprKonstFrm::Exists())
        TuprKonstFrm::Instance()->TranslateTexts();
}

void TkonstantyFrm::BtnPouzitClick()
{
    const QTreeWidgetItem *item = ui->ListView1->currentItem();
    // A current item that is not selected does not count, so "Use" does nothing until the user
    // selects a row.
    if (!item || !item->isSelected())
        return;
    if (ITandorelMainForm *main = TGUIManager::Instance()->GetMainForm())
        main->InsertText(item->text(ColId));
}

void TkonstantyFrm::BtnNovaClick()
{
    TuprKonstFrm *dialog = TuprKonstFrm::Instance();
    const QTreeWidgetItem *selected = ui->ListView1->currentItem();
    // The dialog's fields are filled only from a selected row; otherwise it keeps whatever they
    // already held. Edit1 holds the ID, Edit2 the value, Edit3 the description and Edit4 the unit.
    if (selected && selected->isSelected()) {
        dialog->Edit1()->setText(selected->text(ColId));
        dialog->Edit2()->setText(selected->text(ColValue));
        dialog->Edit3()->setText(selected->text(ColDescription));
        dialog->Edit4()->setText(selected->text(ColUnit));
    }
    if (dialog->exec() != QDialog::Accepted)
        return;

    // TConstantLine takes the ID, description, value and unit in that order, so Edit3 comes before
    // Edit2 here.
    const TConstantLine constant{dialog->Edit1()->text(), dialog->Edit3()->text(), dialog->Edit2()->text(),
                                 dialog->Edit4()->text()};
    // The row of each constant is its place in the list.
    TConstantList &constants = KMainProgram::Instance()->Constants();
    // With duplicate IDs, the last one is found. Its index is also the row to update, because rows
    // and constants share positions.
    const int match = constants.LastIndexOf(constant.Id);
    if (match >= 0) {
        if (AskYesNo(this, msgRewritingConstant, FirstReplaced(msgReallyRewrite, constant.Id))) {
            constants.Replace(match, constant);
            SetTexts(ui->ListView1->topLevelItem(match), constant);
        }
    } else {
        // A new constant goes at the end of both lists, so the invariant that row i stands for
        // constant i still holds.
        constants.Add(constant);
        ui->ListView1->addTopLevelItem(NewItem(constant));
    }
    ConstantsChanged = true;
    FitColumns();
}

void TkonstantyFrm::FitColumns()
{
    // Every column but the last (which takes the rest) as wide as its
    // widest text, so that no ID, name or value is cut short.
    for (int c = 0; c + 1 < ui->ListView1->columnCount(); ++c)
        ui->ListView1->resizeColumnToContents(c);
}

void TkonstantyFrm::BtnOdstranitClick()
{
    QTreeWidgetItem *item = ui->ListView1->currentItem();
    if (!item || !item->isSelected())
        return;
    if (AskYesNo(this, msgDeletingConstant, FirstReplaced(msgReallyDelete, item->text(ColId)))) {
        // The index is read before the item is deleted, because deleting it takes it out of the
        // view and shifts the rows after it.
        KMainProgram::Instance()->Constants().Remove(ui->ListView1->indexOfTopLevelItem(item));
        delete item;
        ConstantsChanged = true;
    }
}

void TkonstantyFrm::closeEvent(QCloseEvent *event)
{
    // Only EStreamError is caught and shown, with the file name, its code and the number of rows.
    // The window closes either way.
    try {
        UlozKonstanty();
    } catch (const EStreamError &e) {
        KMainProgram *program = KMainProgram::Instance();
        program->ShowMessage(program->msgError,
                             program->NotSavedText(program->msgConstantsNotSaved, FileName(), e.Code(), Count()));
    }
    KTandorelForm::closeEvent(event);
}

void TkonstantyFrm::changeEvent(QEvent *event)
{
    // Each time the window becomes the active one, it also raises itself above the other windows.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        raise();
    KTandorelForm::changeEvent(event);
}
