/*
 * A dialog for adding or changing a named expression: a name, its notation, a description and a
 * table of its variables with descriptions. Only one dialog exists at a time, made on first
 * request by GetUpravyVyrazuFrm and reached again through a guarded pointer. Callers fill it with
 * SetExpression or Clear, show it, and after it is accepted read the fields back through Name,
 * Notation, DescriptionLines and VariableLines. OK starts disabled on each show and is enabled by
 * any edit. Variables named in the notation are added to the table when the notation field loses
 * the focus and again on OK.
 */
#include "tools/fUpravyVyrazu.h"
#include "ui_fUpravyVyrazu.h"

#include "core/uCommon.h"
#include "platform/Classes.h"
#include "shell/uAccessibility.h"
#include "shell/uMainProgram.h"

#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSet>

namespace {
// The guarded pointer turns null when the dialog is destroyed, so the next request builds a new
// one instead of returning a dangling pointer.
QPointer<TUpravyVyrazuFrm> TheDialog;
} // namespace

TUpravyVyrazuFrm *GetUpravyVyrazuFrm(QWidget *owner)
{
    // Owner only counts when the dialog is created; later calls return the existing dialog
    // whatever owner they pass.
    if (!TheDialog)
        TheDialog = new TUpravyVyrazuFrm(owner);
    return TheDialog;
}

bool UpravyVyrazuFrmExists()
{
    return !TheDialog.isNull();
}

TUpravyVyrazuFrm::TUpravyVyrazuFrm(QWidget *parent) : QDialog(parent, Qt::Tool), ui(new Ui::TUpravyVyrazuFrm)
{
    ui->setupUi(this);
    KeepTextsWhole(this, minimumSize(), true);
    TValueListEditor *grid = ui->premenneVle;
    grid->SetTitles(QStringLiteral("Name"), QStringLiteral("Description"));

    m_texts
        .Field(&NoExpressionNameErr, "ExpressionBrowser", "NoExpressionNameErr",
               QStringLiteral("You must enter the expression name."))
        .Field(&NoExpressionErr, "ExpressionBrowser", "NoExpressionErr",
               QStringLiteral("You must enter the expression."))
        .Caption(this, "ExpressionBrowser", "AddModifyExpression")
        .Text(ui->nazovLbl, "ExpressionBrowser", "ExpressionName")
        .Text(ui->vyrazLbl, "ExpressionBrowser", "Expression")
        .Text(ui->popisLbl, "ExpressionBrowser", "Description")
        .Text(ui->premenneLbl, "ExpressionBrowser", "Variables")
        .Column(grid, 0, "Common", "Name")
        // Its default is the caption that the variables' label has then.
        .Entry(
            "ExpressionBrowser", "VariableDescritpion", [this] { return ui->premenneLbl->text(); },
            [grid](const QString &s) { grid->SetTitle(1, s); })
        .Text(ui->okBtn, "Common", "Ok")
        .Text(ui->zrusitBtn, "Common", "Cancel");

    connect(ui->nazovCmb, &QComboBox::editTextChanged, this, [this] { nazovCmbChange(); });
    connect(ui->vyrazEdt, &QLineEdit::textChanged, this, [this] { nazovCmbChange(); });
    connect(ui->PopisMmo, &QPlainTextEdit::textChanged, this, [this] { nazovCmbChange(); });
    connect(grid, &TValueListEditor::ListChanged, this, [this] { nazovCmbChange(); });
    connect(ui->okBtn, &QPushButton::clicked, this, [this] { okBtnClick(); });
    connect(ui->zrusitBtn, &QPushButton::clicked, this, [this] { reject(); });
    // Lets eventFilter see the notation field losing the focus, which is when missing variables
    // are added.
    ui->vyrazEdt->installEventFilter(this);

    // Applies the texts before the first show, so the grid titles set above are only defaults.
    TranslateTexts();
}

TUpravyVyrazuFrm::~TUpravyVyrazuFrm()
{
    delete ui;
}

void TUpravyVyrazuFrm::TranslateTexts()
{
    m_texts.Translate();
}

void TUpravyVyrazuFrm::Clear()
{
    ui->nazovCmb->setEditText(QString());
    ui->vyrazEdt->clear();
    ui->PopisMmo->clear();
    ui->premenneVle->Clear();
}

void TUpravyVyrazuFrm::SetExpression(const QString &name, const QString &notation, const QStringList &description,
                                     const QStringList &variables)
{
    ui->nazovCmb->setEditText(name);
    ui->vyrazEdt->setText(notation);
    ui->PopisMmo->setPlainText(description.join(u'\n'));
    ui->premenneVle->SetStrings(variables);
}

QString TUpravyVyrazuFrm::Name() const
{
    return ui->nazovCmb->currentText();
}

QString TUpravyVyrazuFrm::Notation() const
{
    return ui->vyrazEdt->text();
}

QStringList TUpravyVyrazuFrm::DescriptionLines() const
{
    const QString text = ui->PopisMmo->toPlainText();
    // Splitting an empty text would give one empty line; an empty description gives no lines
    // instead.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QStringList TUpravyVyrazuFrm::VariableLines() const
{
    // A cell still being edited is written into the grid first, so its text is not lost.
    ui->premenneVle->CommitEditor();
    return ui->premenneVle->Strings();
}

QStringList TUpravyVyrazuFrm::KnownNames() const
{
    QStringList names;
    for (int i = 0; i < ui->nazovCmb->count(); ++i)
        names << ui->nazovCmb->itemText(i);
    return names;
}

void TUpravyVyrazuFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filling the fields through SetExpression before showing fires the change signals that enable
    // OK; disabling it after the show means OK stays off until the user edits something.
    ui->okBtn->setEnabled(false);
    ui->nazovCmb->setFocus();
}

bool TUpravyVyrazuFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->vyrazEdt && event->type() == QEvent::FocusOut)
        AddMissingVariables();
    return QDialog::eventFilter(watched, event);
}

void TUpravyVyrazuFrm::nazovCmbChange()
{
    ui->okBtn->setEnabled(true);
}

void TUpravyVyrazuFrm::AddMissingVariables()
{
    QString text = ui->vyrazEdt->text();
    const qsizetype eq = text.indexOf(u'=');
    // Only the part after the first "=" is searched, so for "f(x)=x+y" the names come from "x+y"
    // alone.
    if (eq >= 0)
        text.remove(0, eq + 1);
    TStringList names;
    CollectVariables(KMainProgram::Instance()->EvaluationContext(), text, names, QString());
    TValueListEditor *grid = ui->premenneVle;
    // Names are matched without regard to letter case; a set keeps an
    // expression of thousands of names from comparing each with every row.
    QSet<QString> known;
    for (int row = 0; row < grid->RowCount(); ++row)
        known.insert(grid->Key(row).trimmed().toCaseFolded());
    for (const QString &found : names.Lines()) {
        // New rows get the name in lower case. Existing keys are trimmed and case folded, so a row
        // "X " stops "x" being added, and a name found twice is added once.
        const QString name = found.toLower();
        if (!known.contains(name.toCaseFolded())) {
            grid->AppendRow(name, QString());
            known.insert(name.toCaseFolded());
        }
    }
}

void TUpravyVyrazuFrm::okBtnClick()
{
    // The check is on the trimmed name, but the untrimmed Name() is what is added to the list
    // below.
    if (Name().trimmed().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), NoExpressionNameErr, QMessageBox::Ok);
        ui->nazovCmb->setFocus();
        return;
    }
    if (Notation().trimmed().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), NoExpressionErr, QMessageBox::Ok);
        ui->vyrazEdt->setFocus();
        return;
    }
    // Enter in the expression field confirms without leaving it.
    AddMissingVariables();
    // The match is exact and case-sensitive: "Area" beside an existing "area" becomes a separate
    // item.
    if (ui->nazovCmb->findText(Name(), Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        ui->nazovCmb->addItem(Name());
    accept();
}
