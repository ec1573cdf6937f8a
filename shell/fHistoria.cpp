#include "shell/fHistoria.h"
#include "ui_fHistoria.h"

#include "shell/uAccessibility.h"
#include "shell/uHistoryModel.h"
#include "shell/uMainProgram.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// "Text file|*.txt" -> "Text file (*.txt)", the form file dialogs take.
QString DialogFilter(const QString &filter)
{
    const int bar = int(filter.indexOf(u'|'));
    if (bar < 0)
        return filter;
    return filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + u')';
}

// A history line is as long as the longest input, and measuring one costs
// its length; the list measures every line whenever one comes or goes, or
// the selection moves. A line's size is measured once, while the list's
// font and style stay.
class TLineSizes : public QStyledItemDelegate
{
public:
    explicit TLineSizes(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view)
    {
        view->installEventFilter(this);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString line = index.data(Qt::DisplayRole).toString();
        const auto known = m_sizes.constFind(line);
        if (known != m_sizes.cend())
            return *known;
        // Lines gone from the history are not kept for ever.
        if (m_sizes.size() > 2 * qMax(m_view->model()->rowCount(), 100))
            m_sizes.clear();
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        m_sizes.insert(line, size);
        return size;
    }

    // Drawing a line lays out all of it, also the part beyond the list's
    // right edge; only the characters that can reach into the list are
    // drawn. No character is narrower than the narrowest of the line's.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString line = index.data(Qt::DisplayRole).toString();
        const int right = m_view->viewport()->width() - option.rect.left();
        if (line.size() < 256 || right <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QFontMetricsF metrics(option.font);
        qreal narrowest = metrics.horizontalAdvance(line.at(0));
        QSet<QChar> seen;
        for (const QChar c : line) {
            // Scripts drawn right to left or joined are laid out whole.
            if (c.unicode() > 0x24F) {
                QStyledItemDelegate::paint(painter, option, index);
                return;
            }
            if (!seen.contains(c)) {
                seen.insert(c);
                narrowest = qMin(narrowest, metrics.horizontalAdvance(c));
            }
        }
        const qsizetype reach = narrowest > 0 ? qsizetype(right / narrowest) + 16 : line.size();
        if (reach >= line.size()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cut = option;
        initStyleOption(&cut, index);
        cut.text = line.left(reach);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cut, painter, widget);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The list itself is no editor: only its font and style are watched.
        if (watched == m_view) {
            if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
                m_sizes.clear();
            return false;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    QAbstractItemView *m_view;
    mutable QHash<QString, QSize> m_sizes;
};

} // namespace

ThistoriaFrm::ThistoriaFrm(THistoryModel *model, QWidget *parent)
    : KTandorelForm(parent), SaveDialogFilter(QStringLiteral("Text file|*.txt")),
      History(model ? model : KMainProgram::Instance()->History()), ui(new Ui::ThistoriaFrm)
{
    ui->setupUi(this);
    KeepTextsWhole(this, minimumSize(), true);
    m_texts.Caption(this, "HistoryForm", "Caption")
        .Text(ui->BtnPouzit, "Common", "Use")
        .Text(ui->BtnKopirovat, "Common", "Copy")
        .Text(ui->BtnZmazat, "Common", "Delete")
        .Text(ui->BtnUlozit, "Common", "Save")
        .Text(ui->BtnZatvorit, "Common", "Close")
        .Field(&SaveDialogTitle, "HistoryForm", "SaveDialogCaption", QStringLiteral("Save history"))
        .Field(&SaveDialogFileName, "HistoryForm", "DefaultFileName", QStringLiteral("history.txt"))
        // The filter's translation starts from its own default, not from
        // the text it has.
        .Entry(
            "Common", "TextFile", [] { return QStringLiteral("Textový súbor"); },
            [this](const QString &s) { SaveDialogFilter = s + QStringLiteral("|*.txt"); });
    ui->historyLb->setModel(History);
    ui->historyLb->setItemDelegate(new TLineSizes(ui->historyLb));
    ui->historyLb->installEventFilter(this);
    ui->historyLb->viewport()->installEventFilter(this);
    ui->Edit1->installEventFilter(this);

    connect(History, &THistoryModel::ItemIndexChanged, this, &ThistoriaFrm::ShowSelection);
    // A click shows the line even when it was selected already; the
    // selection changes cover the arrow keys.
    connect(ui->historyLb, &QListView::clicked, this, [this] { historyLbClick(); });
    connect(ui->historyLb->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_following)
            return;
        History->SetItemIndex(ui->historyLb->currentIndex().row());
        historyLbClick();
    });
    connect(ui->historyLb, &QListView::doubleClicked, this, [this] { BtnPouzitClick(); });
    connect(ui->BtnPouzit, &QPushButton::clicked, this, [this] { BtnPouzitClick(); });
    connect(ui->BtnKopirovat, &QPushButton::clicked, this, [this] { BtnKopirovatClick(); });
    connect(ui->BtnZmazat, &QPushButton::clicked, this, [this] { BtnZmazatClick(); });
    connect(ui->BtnUlozit, &QPushButton::clicked, this, [this] { BtnUlozitClick(); });
    connect(ui->BtnZatvorit, &QPushButton::clicked, this, [this] { close(); });
    ShowSelection(History->ItemIndex());
}

ThistoriaFrm::~ThistoriaFrm()
{
    delete ui;
}

QListView *ThistoriaFrm::historyLb() const
{
    return ui->historyLb;
}

void ThistoriaFrm::ShowSelection(int index)
{
    m_following = true;
    QListView *list = ui->historyLb;
    if (index < 0) {
        list->selectionModel()->clear();
        // Through the view: a list that has been told "no line" does not
        // choose its first line itself when it gets the focus.
        list->setCurrentIndex(QModelIndex());
    } else {
        const QModelIndex at = History->index(index);
        list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        list->scrollTo(at);
    }
    m_following = false;
    PovolTlacitka(index >= 0);
}

void ThistoriaFrm::PovolTlacitka(bool enable)
{
    ui->BtnPouzit->setEnabled(enable);
    ui->BtnKopirovat->setEnabled(enable);
    ui->BtnZmazat->setEnabled(enable);
    ui->BtnUlozit->setEnabled(enable);
}

void ThistoriaFrm::TranslateTexts()
{
    m_texts.Translate();
}

void ThistoriaFrm::historyLbClick()
{
    const int index = History->ItemIndex();
    if (index >= 0)
        ui->Edit1->setText(History->Lines(index));
}

void ThistoriaFrm::BtnPouzitClick()
{
    const int index = History->ItemIndex();
    if (index >= 0)
        KMainProgram::Instance()->UseHistoryLine(History->Lines(index));
}

void ThistoriaFrm::BtnKopirovatClick()
{
    if (!ui->Edit1->hasSelectedText())
        ui->Edit1->selectAll();
    if (!ui->Edit1->text().isEmpty())
        QApplication::clipboard()->setText(ui->Edit1->selectedText());
    ui->Edit1->setFocus();
}

void ThistoriaFrm::BtnZmazatClick()
{
    History->Delete(History->ItemIndex());
    const int index = History->ItemIndex();
    if (index >= 0)
        ui->Edit1->setText(History->Lines(index));
    else
        ui->Edit1->clear();
}

void ThistoriaFrm::BtnUlozitClick()
{
    if (History->Count() == 0)
        return;
    QFileDialog dialog(this, SaveDialogTitle);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilter(DialogFilter(SaveDialogFilter));
    dialog.selectFile(SaveDialogFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    History->SaveToFile(dialog.selectedFiles().constFirst());
}

void ThistoriaFrm::Edit1Click()
{
    const QString text = ui->Edit1->text();
    if (text.isEmpty())
        return;
    for (int i = 0; i < History->Count(); ++i) {
        if (History->Lines(i).compare(text, Qt::CaseInsensitive) == 0) {
            History->SetItemIndex(i);
            return;
        }
    }
}

bool ThistoriaFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->historyLb && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnPouzitClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            BtnZmazatClick();
            return true;
        }
    } else if (watched == ui->historyLb->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A click below the last line keeps the selection, as a list box does.
        if (!ui->historyLb->indexAt(mouse->position().toPoint()).isValid())
            return true;
    } else if (watched == ui->Edit1 && event->type() == QEvent::MouseButtonRelease) {
        Edit1Click();
    }
    return KTandorelForm::eventFilter(watched, event);
}

void ThistoriaFrm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        raise();
    KTandorelForm::changeEvent(event);
}
