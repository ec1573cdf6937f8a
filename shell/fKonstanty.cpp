#include "shell/fKonstanty.h"
#include "ui_fKonstanty.h"

#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "shell/fUpravyKonstant.h"
#include "shell/uAccessibility.h"
#include "shell/uDisk.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"
#include "shell/uProgramTranslator.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <cmath>

bool ConstantsChanged = false;

namespace {

enum Column {
    ColId = 0,
    ColDescription = 1,
    ColValue = 2,
    ColUnit = 3
};

const QString Pattern = QStringLiteral("0.###################");
constexpr Extended Pi = 3.141592653589793238462643383279502884L;

QString FirstReplaced(QString text, const QString &with)
{
    const int at = int(text.indexOf(QStringLiteral("#1")));
    if (at >= 0)
        text.replace(at, 2, with);
    return text;
}

bool AskYesNo(QWidget *parent, const QString &caption, const QString &text)
{
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

// An item complete before it joins the list: the list is told of it once,
// not of each of its texts.
QTreeWidgetItem *NewItem(const QString &id, const QString &description, const QString &value, const QString &unit)
{
    auto *item = new QTreeWidgetItem();
    item->setText(ColId, id);
    item->setText(ColDescription, description);
    item->setText(ColValue, value);
    item->setText(ColUnit, unit);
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
               QStringLiteral("Do you really want to rewrite constant #1 ?"))
        .Field(&msgLudolphsNumber, "ConstantForm", "LudolphsNumber", QStringLiteral("Ludolph's number"))
        .Field(&msgEulerNumber, "ConstantForm", "EulerNumber", QStringLiteral("Euler's number"))
        .Field(&ConstantFile, "Addresses", "ConstantFile", QStringLiteral("const.dat"));
    connect(ui->BtnPouzit, &QPushButton::clicked, this, [this] { BtnPouzitClick(); });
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
    return item ? item->text(ColId) : QString();
}

QString TkonstantyFrm::Value(int index) const
{
    const QTreeWidgetItem *item = ui->ListView1->topLevelItem(index);
    return item ? item->text(ColValue) : QString();
}

void TkonstantyFrm::AddItem(const QString &id, const QString &description, const QString &value, const QString &unit)
{
    ui->ListView1->addTopLevelItem(NewItem(id, description, value, unit));
}

TConstantLine ReadConstantLine(const QString &line)
{
    // The fields up to the fourth "#"; what follows it is never split.
    QString fields[4];
    qsizetype from = 0;
    for (QString &field : fields) {
        if (from > line.size())
            break;
        qsizetype end = line.indexOf(u'#', from);
        if (end < 0)
            end = line.size();
        field = line.mid(from, end - from);
        from = end + 1;
    }
    TConstantLine constant{fields[ColId], fields[ColDescription], fields[ColValue], fields[ColUnit]};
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

void TkonstantyFrm::NacitajKonstanty()
{
    ui->ListView1->clear();
    // Thousands of constants join the list at once: one insertion for the
    // view to take in instead of one per item and text.
    QList<QTreeWidgetItem *> items;
    bool hasPi = false;
    bool hasE = false;
    const QString pi = QStringLiteral("$pi");
    const QString e = QStringLiteral("$e");
    const QString fileName = FileName();
    if (!fileName.isEmpty()) {
        QList<TConstantLine> constants;
        const TFileReading reading = ReadConstantFile(fileName, constants);
        items.reserve(constants.size() + 2);
        for (const TConstantLine &constant : constants) {
            hasPi = hasPi || constant.Id == pi;
            hasE = hasE || constant.Id == e;
            items.append(NewItem(constant.Id, constant.Description, constant.Value, constant.Unit));
        }
        // The built-in constants below still join the list.
        KMainProgram::Instance()->ReportFileReadings({{fileName, reading}});
    }
    if (!hasPi)
        items.append(NewItem(pi, msgLudolphsNumber, FormatFloat(Pattern, Pi), QString()));
    if (!hasE)
        items.append(NewItem(e, msgEulerNumber, FormatFloat(Pattern, std::exp(Extended(1))), QString()));
    ui->ListView1->addTopLevelItems(items);
    FitColumns();
}

void TkonstantyFrm::UlozKonstanty()
{
    // A file that could not be read is never written over by a list that
    // lacks what it holds.
    if (Count() == 0 || !ConstantsChanged || FileName().isEmpty()
        || NotedFileReading(FileName()).State == TFileReading::Unread)
        return;
    TStringList lines;
    for (int i = 0; i < Count(); ++i) {
        const QTreeWidgetItem *item = ui->ListView1->topLevelItem(i);
        lines.Add(ConstantLineText(
            {item->text(ColId), item->text(ColDescription), item->text(ColValue), item->text(ColUnit)}));
    }
    lines.SaveToFile(FileName());
}

QString TkonstantyFrm::FileName() const
{
    // The language file names it; it may not lead out of the user's folder.
    return UserDataDirFile(ConstantFile, QStringLiteral("const.dat"));
}

void TkonstantyFrm::TranslateTexts()
{
    m_texts.Translate();
    if (!TProgramTranslator::Instance()->IsLoaded())
        return;
    NacitajKonstanty();
    if (TuprKonstFrm::Exists())
        TuprKonstFrm::Instance()->TranslateTexts();
}

void TkonstantyFrm::BtnPouzitClick()
{
    const QTreeWidgetItem *item = ui->ListView1->currentItem();
    if (!item || !item->isSelected())
        return;
    if (ITandorelMainForm *main = TGUIManager::Instance()->GetMainForm())
        main->InsertText(item->text(ColId));
}

void TkonstantyFrm::BtnNovaClick()
{
    TuprKonstFrm *dialog = TuprKonstFrm::Instance();
    const QTreeWidgetItem *selected = ui->ListView1->currentItem();
    if (selected && selected->isSelected()) {
        dialog->Edit1()->setText(selected->text(ColId));
        dialog->Edit2()->setText(selected->text(ColValue));
        dialog->Edit3()->setText(selected->text(ColDescription));
        dialog->Edit4()->setText(selected->text(ColUnit));
    }
    if (dialog->exec() != QDialog::Accepted)
        return;

    const QString id = dialog->Edit1()->text();
    QTreeWidgetItem *match = nullptr;
    for (int i = 0; i < Count(); ++i)
        if (Identifier(i) == id)
            match = ui->ListView1->topLevelItem(i);
    if (match) {
        if (AskYesNo(this, msgRewritingConstant, FirstReplaced(msgReallyRewrite, id))) {
            match->setText(ColId, id);
            match->setText(ColDescription, dialog->Edit3()->text());
            match->setText(ColValue, dialog->Edit2()->text());
            match->setText(ColUnit, dialog->Edit4()->text());
        }
    } else {
        AddItem(id, dialog->Edit3()->text(), dialog->Edit2()->text(), dialog->Edit4()->text());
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
        delete item;
        ConstantsChanged = true;
    }
}

void TkonstantyFrm::closeEvent(QCloseEvent *event)
{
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        raise();
    KTandorelForm::changeEvent(event);
}
