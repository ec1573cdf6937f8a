#include "tools/fPrehliadacVyrazov.h"
#include "ui_fPrehliadacVyrazov.h"

#include "core/uCommon.h"
#include "platform/Classes.h"
#include "shell/uAccessibility.h"
#include "shell/uDisk.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"
#include "shell/uShellCommon.h"
#include "tools/dPrehliadacVyrazov.h"
#include "tools/fUpravyKniznice.h"
#include "tools/fUpravyVyrazu.h"
#include "tools/model/uPrehliadacVyrazov.h"
#include "tools/uToolControls.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Only this program's own drags carry it.
const QString NodeMimeType = QStringLiteral("application/x-tandorel-library-node");

TXMLNodeItem *AsNodeItem(QTreeWidgetItem *item)
{
    return dynamic_cast<TXMLNodeItem *>(item);
}

} // namespace

// ============================================================ the tree view

TLibraryTreeView::TLibraryTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setAutoExpandDelay(700);
    // Long names scroll instead of being cut off.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

void TLibraryTreeView::BeginDrag(TXMLNodeItem *item)
{
    m_dragged = item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
}

void TLibraryTreeView::EndDrag()
{
    m_dragged = QPersistentModelIndex();
}

TXMLNodeItem *TLibraryTreeView::DraggedItem() const
{
    return m_dragged.isValid() ? AsNodeItem(itemFromIndex(m_dragged)) : nullptr;
}

TXMLNodeItem *TLibraryTreeView::ItemAt(const QPoint &pos) const
{
    return AsNodeItem(itemAt(pos));
}

void TLibraryTreeView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressed = index;
    QTreeWidget::mousePressEvent(event);
}

void TLibraryTreeView::startDrag(Qt::DropActions)
{
    TXMLNodeItem *item = m_pressed.isValid() ? AsNodeItem(itemFromIndex(m_pressed)) : nullptr;
    if (!item)
        return;
    // The move is carried out by the drop itself; the view must not remove
    // anything afterwards, so the drag is run here and not by the base class.
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData();
    mime->setData(NodeMimeType, QByteArray());
    drag->setMimeData(mime);
    drag->setPixmap(item->icon(0).pixmap(16, 16));
    BeginDrag(item);
    drag->exec(Qt::MoveAction);
    EndDrag();
}

bool TLibraryTreeView::Accepts(QDropEvent *event) const
{
    if (!event->mimeData() || !event->mimeData()->hasFormat(NodeMimeType))
        return false;
    if (event->source() && event->source() != this)
        return false;
    TXMLNodeItem *dragged = DraggedItem();
    TXMLNodeItem *target = ItemAt(event->position().toPoint());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    return dragged && target && CanDropOn && CanDropOn(dragged, target, shift);
}

void TLibraryTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(NodeMimeType) && DraggedItem())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TLibraryTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class scrolls and opens folded nodes; whether a drop is
    // allowed is decided here.
    QTreeWidget::dragMoveEvent(event);
    if (Accepts(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TLibraryTreeView::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    setState(NoState);
    if (!Accepts(event)) {
        event->ignore();
        return;
    }
    TXMLNodeItem *dragged = DraggedItem();
    TXMLNodeItem *target = ItemAt(event->position().toPoint());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (DropOn)
        DropOn(dragged, target, shift);
}

// ======================================================= the browser window

TPrehliadacVyrazovFrm::TPrehliadacVyrazovFrm(QWidget *parent)
    : KTandorelForm(parent), ui(new Ui::TPrehliadacVyrazovFrm), Viewer(std::make_unique<KExpressionViewer>()),
      Clipboard(std::make_unique<KNodeClipboard>()), m_dta(GetPrehliadacVyrazovDta()), m_loading(new TSlicedWork(this)),
      m_editing(new TSlicedWork(this)), m_dropped(std::make_unique<TTeardown>())
{
    ui->setupUi(this);
    KeepTextsWhole(this, minimumSize(), true);
    // A load that Escape or hiding stopped is finished at the next show.
    m_loading->Stopped = [this] {
        m_loadStopped = true;
        EnableActions();
    };
    m_editing->Stopped = [this] { m_pendingJob.reset(); };
    ui->kniznicaPnl->hide();
    ui->Splitter1->setStretchFactor(0, 2);
    ui->Splitter1->setStretchFactor(1, 3);

    TValueListEditor *grid = ui->premenneVle;
    grid->KeysEditable = false;
    grid->ValuesEditable = false;
    grid->CanAddRows = false;
    grid->CanDeleteRows = false;
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->SetTitles(QStringLiteral("Name"), QStringLiteral("Description"));

    RegisterTexts();
    BuildToolBar();

    // Opens beside the calculator, on its screen.
    if (ITandorelMainForm *main = TGUIManager::Instance()->GetMainForm()) {
        SetMainForm(main);
        PlaceNextToMainForm();
    }

    m_dta->Browser = this;
    ConnectMenuActions();
    ConnectTree();
    connect(ui->pouzitBtn, &QPushButton::clicked, this, [this] { UseSelected(); });
    connect(ui->zatvoritBtn, &QPushButton::clicked, this, [this] { close(); });
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Reload(); });
    ConnectLinkLabel(ui->webLbl, [this] {
        if (!ui->webLbl->text().isEmpty())
            OpenUrlLabel(ui->webLbl);
    });
    ConnectLinkLabel(ui->emailLbl, [this] {
        if (!ui->emailLbl->text().isEmpty())
            OpenMailtoLabel(ui->emailLbl);
    });

    EnableActions();
}

// The texts of the controls and the messages, with their English defaults.
void TPrehliadacVyrazovFrm::RegisterTexts()
{
    TValueListEditor *grid = ui->premenneVle;
    m_texts.Field(&LibraryPath, "Addresses", "LibraryPath", QStringLiteral("lib/"))
        .Field(&SaveChangesCaption, "ExpressionBrowser", "SaveChangesCaption", QStringLiteral("Save changes"))
        .Field(&SaveChanges, "ExpressionBrowser", "SaveChanges",
               QStringLiteral("Some libraries have been modified: #1 Save changes?"))
        .Field(&ReallyDeleteCaption, "ExpressionBrowser", "ReallyDeleteCaption", QStringLiteral("Delete item"))
        .Field(&ReallyDelete, "ExpressionBrowser", "ReallyDelete", QStringLiteral("Really delete selected item?"))
        .Field(&NewCategoryText, "ExpressionBrowser", "NewCategory", QStringLiteral("New category"))
        .Field(&LoadErrorCaption, "ExpressionBrowser", "LoadErrorCaption",
               QStringLiteral("Error while loading libraries"))
        .Field(&LoadError, "ExpressionBrowser", "LoadError",
               QStringLiteral("Some files in the library directory could not be loaded:"))
        .Field(&NoLibraries, "ExpressionBrowser", "NoLibraries",
               QStringLiteral("No libraries found in the library folder."))
        .Field(&ReallyReloadCaption, "ExpressionBrowser", "ReallyReloadCaption", QStringLiteral("Reload libraries"))
        .Field(&ReallyReload, "ExpressionBrowser", "ReallyReload",
               QStringLiteral("Reloading will cause loss of changes in these modified libraries:#1Really reload?"))
        .Field(&SaveErrorCaption, "ExpressionBrowser", "SaveErrorCaption",
               QStringLiteral("Error while saving libraries"))
        .Field(&SaveError, "ExpressionBrowser", "SaveError",
               QStringLiteral("These libraries could not be saved and keep their changes:"))
        .Caption(this, "ExpressionBrowser", "Caption")
        .Text(ui->pouzitBtn, "Common", "Use")
        .Text(ui->zatvoritBtn, "Common", "Close")
        .Text(ui->Button1, "Common", "Reload")
        .Text(ui->autorNadpisLbl, "Common", "Author")
        .Text(ui->webNadpisLbl, "Common", "Web")
        .Text(ui->emailNadpisLbl, "Common", "Email")
        .Column(grid, 0, "Common", "Name")
        .Text(ui->nazovKnizniceNadpisLbl, "ExpressionBrowser", "Library")
        .Text(ui->nazovSuboruNadpisLbl, "ExpressionBrowser", "FileName")
        .Text(ui->verziaNadpisLbl, "ExpressionBrowser", "FileVersion")
        .Text(ui->popisKnizniceNadpisLbl, "ExpressionBrowser", "Description")
        .Text(ui->popisLbl, "ExpressionBrowser", "Description")
        .Text(ui->nazovLbl, "ExpressionBrowser", "ExpressionName")
        .Text(ui->vyrazLbl, "ExpressionBrowser", "Expression")
        .Text(ui->premenneLbl, "ExpressionBrowser", "Variables")
        // Its default is the caption that the variables' label has then.
        .Entry(
            "ExpressionBrowser", "VariableDescritpion", [this] { return ui->premenneLbl->text(); },
            [grid](const QString &s) { grid->SetTitle(1, s); });
    m_texts.SetDefaultTexts();
}

// The hidden tool bar carries the menu's actions, as the menu does.
void TPrehliadacVyrazovFrm::BuildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->hide();
    const std::pair<const char *, QAction *> buttons[] = {
        {"newLibraryTBtn", m_dta->novaKniznicaMni}, {"newCategoryTbtn", m_dta->novaKategoriaMni},
        {"newExpressionTBtn", m_dta->novyVyrazMni}, {"modifyTBtn", m_dta->upravitMni},
        {"deleteTbtn", m_dta->odstranitMni},
    };
    for (const auto &[name, action] : buttons) {
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(QString::fromLatin1(name));
        button->setDefaultAction(action);
        ToolBar1->addWidget(button);
    }
}

void TPrehliadacVyrazovFrm::ConnectMenuActions()
{
    connect(m_dta->reloadMni, &QAction::triggered, this, [this] { AskReload(); });
    connect(m_dta->saveMni, &QAction::triggered, this, [this] { StartSaving(); });
    connect(m_dta->openLibraryDirectoryMni, &QAction::triggered, this, [this] { OpenLibraryDirectory(); });
    connect(m_dta->novaKniznicaMni, &QAction::triggered, this, [this] { NewLibrary(); });
    connect(m_dta->novaKategoriaMni, &QAction::triggered, this, [this] { NewCategory(); });
    connect(m_dta->novyVyrazMni, &QAction::triggered, this, [this] { NewExpression(); });
    connect(m_dta->premenovatMni, &QAction::triggered, this, [this] { Rename(); });
    connect(m_dta->odstranitMni, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(m_dta->upravitMni, &QAction::triggered, this, [this] { Modify(); });
}

void TPrehliadacVyrazovFrm::ConnectTree()
{
    TLibraryTreeView *tree = ui->stromVyrazovTrv;
    tree->CanDropOn = [this](TXMLNodeItem *d, TXMLNodeItem *t, bool shift) { return CanDropOn(d, t, shift); };
    tree->DropOn = [this](TXMLNodeItem *d, TXMLNodeItem *t, bool shift) { DropOnItem(d, t, shift); };
    tree->installEventFilter(this);
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { stromVyrazovTrvChange(current); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (auto *node = AsNodeItem(item); node && NodeKind(node->Ref.Node) == NodeExpression)
            UseSelected();
    });
    // Enter uses an expression as a double click does (UseSelected takes
    // expressions only); the in-place editor of a rename takes its own Enter.
    HandleEnterKey(tree, [this] { UseSelected(); });
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) { stromVyrazovPmnPopup(pos); });
    connect(tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (m_renamingItem)
            stromVyrazovTrvEdited(m_renamingItem);
    });
}

TPrehliadacVyrazovFrm::~TPrehliadacVyrazovFrm()
{
    // A load going on holds items and a library of its own.
    m_loading->Stop();
    m_editing->Stop();
    m_pendingJob.reset();
    // Items first: they refer to the libraries.
    ui->stromVyrazovTrv->clear();
    if (m_dta->Browser == this)
        FreePrehliadacVyrazovDta();
    delete ui;
}

TLibraryTreeView *TPrehliadacVyrazovFrm::Tree() const
{
    return ui->stromVyrazovTrv;
}

QString TPrehliadacVyrazovFrm::LibraryFolder() const
{
    return LibraryFolderIn(UserDataDir(), LibraryPath);
}

void TPrehliadacVyrazovFrm::TranslateTexts()
{
    m_texts.Translate();
    if (PrehliadacVyrazovDtaExists())
        m_dta->TranslateTexts();
    if (UpravyKnizniceFrmExists())
        GetUpravyKnizniceFrm(this)->TranslateTexts();
    if (UpravyVyrazuFrmExists())
        GetUpravyVyrazuFrm(this)->TranslateTexts();
    // The libraries are read whatever the language; unsaved changes are
    // never dropped by a change of language.
    if (!Viewer->IsModified())
        Reload();
}

// ------------------------------------------------------------- the tree

QString TPrehliadacVyrazovFrm::LibraryCaption(const TKniznicaVyrazov *library) const
{
    TLibraryInfo info;
    library->ReadLibraryInfo(info);
    // A library without a name still needs a node to hold its contents.
    if (info.Name.isEmpty())
        return QFileInfo(library->FileName).completeBaseName();
    return info.Name;
}

TXMLNodeItem *TPrehliadacVyrazovFrm::MakeItem(const QDomElement &node, TKniznicaVyrazov *library) const
{
    auto *item = new TXMLNodeItem({node, library});
    const int kind = NodeKind(node);
    item->setText(0, kind == NodeLibrary ? LibraryCaption(library) : node.attribute(QStringLiteral("name")));
    item->setIcon(0, m_dta->KindImage(kind));
    return item;
}

// The items of one element and every shown element below it, built an
// element at a time, so that a large library is shown in slices.
struct TPrehliadacVyrazovFrm::TSubtreeBuild
{
    TSubtreeBuild(const TPrehliadacVyrazovFrm &form, const QDomElement &node, TKniznicaVyrazov *library)
        : Form(form), Library(library), Root(form.MakeItem(node, library)), Walk(node), Path{{node, Root.get()}}
    {}

    // The item of the next element; false when none is left.
    bool Step()
    {
        QDomElement element;
        QDomElement shownParent;
        if (!Walk.Next(element, shownParent))
            return false;
        while (Path.size() > 1 && Path.back().first != shownParent)
            Path.pop_back();
        TXMLNodeItem *item = Form.MakeItem(element, Library);
        Path.back().second->addChild(item);
        Path.emplace_back(element, item);
        return true;
    }

    // The finished items. Within a parent, categories come before
    // expressions; nodes of one kind keep their order in the file.
    TXMLNodeItem *Take()
    {
        std::vector<QTreeWidgetItem *> pending{Root.get()};
        while (!pending.empty()) {
            QTreeWidgetItem *item = pending.back();
            pending.pop_back();
            auto kind = [](QTreeWidgetItem *i) { return NodeKind(static_cast<TXMLNodeItem *>(i)->Ref.Node); };
            bool sorted = true;
            for (int i = 1; i < item->childCount() && sorted; ++i)
                sorted = kind(item->child(i - 1)) <= kind(item->child(i));
            if (!sorted) {
                QList<QTreeWidgetItem *> children = item->takeChildren();
                std::stable_sort(children.begin(), children.end(),
                                 [&kind](QTreeWidgetItem *a, QTreeWidgetItem *b) { return kind(a) < kind(b); });
                item->addChildren(children);
            }
            for (int i = 0; i < item->childCount(); ++i)
                if (item->child(i)->childCount() > 0)
                    pending.push_back(item->child(i));
        }
        return Root.release();
    }

    const TPrehliadacVyrazovFrm &Form;
    TKniznicaVyrazov *Library;
    std::unique_ptr<TXMLNodeItem> Root;
    TShownElementWalk Walk;
    // The shown ancestors of the element being visited, innermost last.
    std::vector<std::pair<QDomElement, TXMLNodeItem *>> Path;
};

// The items and libraries that a reload drops. The items are freed a few
// at a time between the slices of the load that replaces them: thousands
// freed at once would hold the window up. The documents, parsed on the
// thread pool, go back there to be freed once no item refers to them; the
// allocator gathers their freed blocks only in the arena of the thread
// that made them, all at once, and here that would stall the window.
struct TPrehliadacVyrazovFrm::TTeardown
{
    ~TTeardown()
    {
        for (QTreeWidgetItem *item : Items)
            delete item;
    }

    // Frees one leaf item, or hands the documents over; false when nothing
    // is left.
    bool Step()
    {
        if (!Items.empty()) {
            QTreeWidgetItem *item = Items.back();
            if (item->childCount() > 0) {
                const QList<QTreeWidgetItem *> children = item->takeChildren();
                Items.insert(Items.end(), children.begin(), children.end());
            } else {
                Items.pop_back();
                delete item;
            }
            return true;
        }
        if (Libraries.empty())
            return false;
        auto dropped = std::make_shared<std::vector<std::unique_ptr<TKniznicaVyrazov>>>(std::move(Libraries));
        Libraries.clear();
        QThreadPool::globalInstance()->start([dropped] { dropped->clear(); });
        return true;
    }

    // Out of the tree; every item below them is freed with them.
    std::vector<QTreeWidgetItem *> Items;
    std::vector<std::unique_ptr<TKniznicaVyrazov>> Libraries;
};

TXMLNodeItem *TPrehliadacVyrazovFrm::BuildSubtree(const QDomElement &node, TKniznicaVyrazov *library) const
{
    TSubtreeBuild build(*this, node, library);
    while (build.Step()) {}
    return build.Take();
}

void TPrehliadacVyrazovFrm::InsertSorted(QTreeWidgetItem *parent, QTreeWidgetItem *item)
{
    // The children are kept in that order, so the place is found by halving:
    // each comparison walks the document, and a category may hold thousands.
    const QDomElement node = static_cast<TXMLNodeItem *>(item)->Ref.Node;
    int low = 0;
    int high = parent->childCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        auto *sibling = AsNodeItem(parent->child(middle));
        if (sibling && ShownOrderLess(node, sibling->Ref.Node))
            high = middle;
        else
            low = middle + 1;
    }
    parent->insertChild(low, item);
}

TXMLNodeItem *TPrehliadacVyrazovFrm::FindItem(const QDomElement &node) const
{
    QTreeWidgetItemIterator it(ui->stromVyrazovTrv);
    for (; *it; ++it)
        if (auto *item = AsNodeItem(*it); item && item->Ref.Node == node)
            return item;
    return nullptr;
}

TXMLNodeItem *TPrehliadacVyrazovFrm::SelectedItem() const
{
    return AsNodeItem(ui->stromVyrazovTrv->currentItem());
}

void TPrehliadacVyrazovFrm::Select(QTreeWidgetItem *item)
{
    TLibraryTreeView *tree = ui->stromVyrazovTrv;
    if (!item) {
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
        stromVyrazovTrvChange(nullptr);
        return;
    }
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
}

// ------------------------------------------------------ loading and saving

namespace {

// How long one look for the next parsed file may wait, and how many items
// are built between two looks at the clock.
constexpr int ParseWaitMs = 5;
constexpr int ItemsPerStep = 64;

} // namespace

void TPrehliadacVyrazovFrm::Reload()
{
    // A copy or paste going on is dropped with the libraries.
    m_editing->Stop();
    m_pendingJob.reset();
    m_loading->Stop();
    m_loadStopped = false;
    m_renamingItem = nullptr;
    const QList<QTreeWidgetItem *> items = ui->stromVyrazovTrv->invisibleRootItem()->takeChildren();
    m_dropped->Items.insert(m_dropped->Items.end(), items.begin(), items.end());
    for (auto &library : Viewer->TakeLibraries())
        m_dropped->Libraries.push_back(std::move(library));
    Select(nullptr);

    // A library joins the set once its items are all built, so the tree
    // and the set agree whenever the user acts between two slices; a stop
    // drops the library being shown with its items.
    struct TLoadState
    {
        TLoadState(const QString &folder, TTeardown *dropped) : Load(folder), Dropped(dropped) {}
        // A stopped load leaves its part-built library to be freed later.
        ~TLoadState()
        {
            if (Build)
                Dropped->Items.push_back(Build->Root.release());
            Build.reset();
            if (Library)
                Dropped->Libraries.push_back(std::move(Library));
        }
        TLibraryLoad Load;
        TTeardown *Dropped;
        QString Failed;
        std::unique_ptr<TKniznicaVyrazov> Library;
        std::unique_ptr<TSubtreeBuild> Build;
    };
    auto state = std::make_shared<TLoadState>(LibraryFolder(), m_dropped.get());
    auto step = [this, state] {
        TLoadState &load = *state;
        if (m_dropped->Step())
            return true;
        if (load.Build) {
            for (int i = 0; i < ItemsPerStep; ++i) {
                if (!load.Build->Step()) {
                    TXMLNodeItem *item = load.Build->Take();
                    load.Build.reset();
                    Viewer->AddLoaded(std::move(load.Library));
                    ui->stromVyrazovTrv->addTopLevelItem(item);
                    EnableActions();
                    break;
                }
            }
            return true;
        }
        std::unique_ptr<TKniznicaVyrazov> library;
        QString fileName;
        if (load.Load.TakeNext(library, fileName, ParseWaitMs)) {
            if (library) {
                load.Library = std::move(library);
                load.Build =
                    std::make_unique<TSubtreeBuild>(*this, load.Library->GetDocumentElement(), load.Library.get());
            } else {
                load.Failed += u'\n' + fileName;
            }
        }
        return !load.Load.AtEnd() || load.Build != nullptr;
    };
    auto done = [this, state] {
        if (!state->Failed.isEmpty())
            KMainProgram::Instance()->ShowMessage(LoadErrorCaption, LoadError + u'\n' + state->Failed);
        else if (ui->stromVyrazovTrv->topLevelItemCount() == 0)
            KMainProgram::Instance()->ShowMessage(LoadErrorCaption, NoLibraries);
        EnableActions();
    };
    m_loading->Start(step, done);
}

bool TPrehliadacVyrazovFrm::Loading() const
{
    return m_loading->Busy();
}

bool TPrehliadacVyrazovFrm::Editing() const
{
    return m_editing->Busy();
}

// ------------------------------------------------ copies made in slices

namespace {

// How many nodes are copied between two looks at the clock.
constexpr int NodesPerStep = 64;

} // namespace

// Work on the libraries that takes effect whole when it ends.
struct TPrehliadacVyrazovFrm::TPendingJob
{
    virtual ~TPendingJob() = default;
    // A few nodes; false once all is done.
    virtual bool Step() = 0;
    virtual void Finish() = 0;
};

struct TPrehliadacVyrazovFrm::TCopyJob : TPendingJob
{
    TCopyJob(const TPrehliadacVyrazovFrm &form, const QDomDocument &into, const QDomNode &source)
        : Form(form), Copy(into, source)
    {}
    // Items first: they refer to the copy.
    ~TCopyJob() override
    {
        Build.reset();
        DiscardNode(Whole);
    }
    bool Step() override
    {
        for (int i = 0; i < NodesPerStep; ++i) {
            if (Build) {
                if (!Build->Step())
                    return false;
            } else if (!Copy.Step()) {
                if (!ItemsFor)
                    return false;
                // The items of a pasted copy are built before it goes into
                // its library, so the library and the tree change together.
                Whole = Copy.Take();
                Build = std::make_unique<TSubtreeBuild>(Form, Whole.toElement(), ItemsFor);
            }
        }
        return true;
    }
    void Finish() override { Done(*this); }

    const TPrehliadacVyrazovFrm &Form;
    TNodeCopy Copy;
    // Set for a paste: the library whose items are built for the copy.
    TKniznicaVyrazov *ItemsFor = nullptr;
    QDomNode Whole;
    std::unique_ptr<TSubtreeBuild> Build;
    // Takes the whole copy (and its items), to keep or insert them.
    std::function<void(TCopyJob &)> Done;
};

// The texts of the modified libraries are made in slices; the files are
// written, each through the safe write, once all are whole.
struct TPrehliadacVyrazovFrm::TSaveJob : TPendingJob
{
    TSaveJob(TPrehliadacVyrazovFrm &form, bool report) : Form(form), Save(*form.Viewer), Report(report) {}
    bool Step() override
    {
        for (int i = 0; i < NodesPerStep; ++i)
            if (!Save.Step())
                return false;
        return true;
    }
    void Finish() override
    {
        Succeeded = Form.ShowSaveResult(Save.Finish(), Report);
        if (Then)
            Then(Succeeded);
    }

    TPrehliadacVyrazovFrm &Form;
    KExpressionViewer::TSaveAll Save;
    bool Report;
    bool Succeeded = false;
    // What follows a save that ended after the click that began it.
    std::function<void(bool saved)> Then;
};

void TPrehliadacVyrazovFrm::StartJob(const std::shared_ptr<TPendingJob> &job)
{
    m_pendingJob = job;
    m_editing->Start([job] { return job->Step(); },
                     [this, job] {
                         if (m_pendingJob == job)
                             m_pendingJob.reset();
                         job->Finish();
                     });
}

void TPrehliadacVyrazovFrm::StartCopy(const QDomDocument &into, const QDomNode &source, TKniznicaVyrazov *itemsFor,
                                      std::function<void(TCopyJob &)> done)
{
    auto job = std::make_shared<TCopyJob>(*this, into, source);
    job->ItemsFor = itemsFor;
    job->Done = std::move(done);
    StartJob(job);
}

void TPrehliadacVyrazovFrm::FinishPendingWork()
{
    if (!m_editing->Busy() || !m_pendingJob)
        return;
    const std::shared_ptr<TPendingJob> job = std::exchange(m_pendingJob, nullptr);
    m_editing->Stop();
    while (job->Step()) {}
    job->Finish();
}

void TPrehliadacVyrazovFrm::showEvent(QShowEvent *event)
{
    KTandorelForm::showEvent(event);
    // The libraries a stopped load left out are read now; changes made in
    // the meantime are never dropped.
    if (m_loadStopped && !Viewer->IsModified())
        Reload();
}

QString TPrehliadacVyrazovFrm::WithModifiedList(const QString &text) const
{
    QString withList = text;
    const qsizetype mark = withList.indexOf(QStringLiteral("#1"));
    if (mark >= 0)
        withList.replace(mark, 2, u'\n' + Viewer->GetModifiedList() + QStringLiteral("\n\n"));
    return withList;
}

void TPrehliadacVyrazovFrm::AskReload()
{
    if (Viewer->IsModified()) {
        QMessageBox box(QMessageBox::Warning, ReallyReloadCaption, WithModifiedList(ReallyReload),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    Reload();
}

bool TPrehliadacVyrazovFrm::SaveLibraries(bool report)
{
    FinishPendingWork();
    auto job = std::make_shared<TSaveJob>(*this, report);
    while (job->Step()) {}
    job->Finish();
    return job->Succeeded;
}

void TPrehliadacVyrazovFrm::StartSaving()
{
    FinishPendingWork();
    StartJob(std::make_shared<TSaveJob>(*this, true));
}

bool TPrehliadacVyrazovFrm::ShowSaveResult(const QList<TSaveFailure> &failures, bool report)
{
    EnableActions();
    if (failures.isEmpty())
        return true;
    if (!report)
        return false;
    QString text = SaveError + u'\n';
    for (const TSaveFailure &f : failures)
        text += QStringLiteral("\n- %1 (%2): %3").arg(f.Name, f.FileName, f.Reason);
    KMainProgram::Instance()->ShowMessage(SaveErrorCaption, text);
    return false;
}

int TPrehliadacVyrazovFrm::AskSaveChanges()
{
    QMessageBox box(QMessageBox::Warning, SaveChangesCaption, WithModifiedList(SaveChanges),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    return box.exec();
}

bool TPrehliadacVyrazovFrm::OfferUnsavedChanges(bool canAsk)
{
    if (!Viewer->IsModified())
        return true;
    if (!canAsk) {
        SaveLibraries(false);
        return true;
    }
    switch (AskSaveChanges()) {
    case QMessageBox::Yes:
        return SaveLibraries();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void TPrehliadacVyrazovFrm::closeEvent(QCloseEvent *event)
{
    FinishPendingWork();
    if (Viewer->IsModified()) {
        const int answer = AskSaveChanges();
        // No closes and keeps the changes in memory: they are offered again
        // at the next close and when the program ends.
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            // Saved as from the menu; the window closes once every file is
            // written, and stays open when one fails or the save is stopped.
            auto job = std::make_shared<TSaveJob>(*this, true);
            StartJob(job);
            if (Editing()) {
                job->Then = [this](bool saved) {
                    if (saved)
                        QTimer::singleShot(0, this, [this] { close(); });
                };
                event->ignore();
                return;
            }
            if (!job->Succeeded) {
                event->ignore();
                return;
            }
        }
    }
    KTandorelForm::closeEvent(event);
}

void TPrehliadacVyrazovFrm::OpenLibraryDirectory()
{
    OpenURL(LibraryFolder());
}

// --------------------------------------------------------- the selection

void TPrehliadacVyrazovFrm::ClearDetails()
{
    ui->nazovEdt->clear();
    ui->vyrazEdt->clear();
    ui->PopisMmo->clear();
    ui->premenneVle->Clear();
    ui->nazovKnizniceEdt->clear();
    ui->suborEdt->clear();
    ui->verziaLbl->clear();
    ui->autorLbl->clear();
    ui->webLbl->clear();
    ui->emailLbl->clear();
    ui->popisKnizniceMmo->clear();
    ui->pouzitBtn->setEnabled(false);
}

void TPrehliadacVyrazovFrm::stromVyrazovTrvChange(QTreeWidgetItem *current)
{
    if (auto *item = AsNodeItem(current)) {
        SelectedNode = item->Ref.Node;
        SelectedLibrary = item->Ref.Library;
        ShowSelection();
    } else {
        // Nothing selected (a deletion, a reload): no stale details, and
        // nothing for Use.
        SelectedNode = QDomElement();
        SelectedLibrary = nullptr;
        ClearDetails();
    }
    EnableActions();
}

void TPrehliadacVyrazovFrm::ShowSelection()
{
    if (SelectedNode.isNull() || !SelectedLibrary)
        return;
    QStringList lines;
    switch (NodeKind(SelectedNode)) {
    case NodeExpression: {
        QString name;
        QString notation;
        TStringList variables;
        ReadSelectedExpression(name, notation, lines, variables);
        ui->nazovEdt->setText(name);
        ui->vyrazEdt->setText(notation);
        ui->vyrazEdt->setCursorPosition(0);
        ui->PopisMmo->setPlainText(lines.join(u'\n'));
        ui->premenneVle->SetStrings(variables.Lines());
        ui->kniznicaPnl->hide();
        ui->vyrazPnl->show();
        ui->pouzitBtn->setEnabled(true);
        break;
    }
    case NodeLibrary: {
        TLibraryInfo info;
        SelectedLibrary->ReadLibraryInfo(info);
        ui->nazovKnizniceEdt->setText(info.Name);
        ui->suborEdt->setText(info.FileName);
        ui->verziaLbl->setText(info.Version);
        ui->autorLbl->setText(info.Author);
        ui->webLbl->setText(info.AuthorWeb);
        ui->emailLbl->setText(info.AuthorEmail);
        SplitLines(info.Description, lines, u'|');
        ui->popisKnizniceMmo->setPlainText(lines.join(u'\n'));
        ui->vyrazPnl->hide();
        ui->kniznicaPnl->show();
        ui->pouzitBtn->setEnabled(false);
        break;
    }
    default:
        break;
    }
}

void TPrehliadacVyrazovFrm::ReadSelectedExpression(QString &name, QString &notation, QStringList &description,
                                                   TStringList &variables) const
{
    QString joined;
    SelectedLibrary->ReadExpressionNode(SelectedNode, name, notation, joined, variables);
    SplitLines(joined, description, u'|');
}

void TPrehliadacVyrazovFrm::EnableActions()
{
    const int kind = SelectedNode.isNull() ? -1 : NodeKind(SelectedNode);
    const bool container = kind == NodeLibrary || kind == NodeCategory;
    m_dta->novaKategoriaMni->setEnabled(container);
    m_dta->novyVyrazMni->setEnabled(container);
    m_dta->premenovatMni->setEnabled(container);
    m_dta->odstranitMni->setEnabled(kind >= 0);
    m_dta->upravitMni->setEnabled(kind == NodeLibrary || kind == NodeExpression);
    m_dta->saveMni->setEnabled(Viewer->IsModified());
    m_dta->reloadMni->setEnabled(true);
    m_dta->novaKniznicaMni->setEnabled(true);
    m_dta->openLibraryDirectoryMni->setEnabled(true);
}

void TPrehliadacVyrazovFrm::stromVyrazovPmnPopup(const QPoint &pos)
{
    EnableActions();
    m_dta->stromVyrazovPmn->popup(ui->stromVyrazovTrv->viewport()->mapToGlobal(pos));
}

void TPrehliadacVyrazovFrm::UseSelected()
{
    if (SelectedNode.isNull() || NodeKind(SelectedNode) != NodeExpression)
        return;
    // Library files are shared between users of either decimal separator.
    QString text = ui->vyrazEdt->text();
    NormalizeDecimalSeparators(text);
    KMainProgram::Instance()->SetExpression(text, true);
}

// ------------------------------------------------------------- editing

void TPrehliadacVyrazovFrm::NewLibrary()
{
    FinishPendingWork();
    TUpravyKnizniceFrm *dialog = GetUpravyKnizniceFrm(this);
    dialog->Clear();
    dialog->FileNameInUse = [this](const QString &fileName) { return Viewer->FindByFileName(fileName) != nullptr; };
    if (dialog->exec() != QDialog::Accepted)
        return;
    TKniznicaVyrazov *library = Viewer->AddLibrary(dialog->GetLibraryInfo());
    TXMLNodeItem *item = BuildSubtree(library->GetDocumentElement(), library);
    ui->stromVyrazovTrv->addTopLevelItem(item);
    Select(item);
    EnableActions();
}

void TPrehliadacVyrazovFrm::NewCategory()
{
    FinishPendingWork();
    TXMLNodeItem *parent = SelectedItem();
    if (!parent || SelectedNode.isNull())
        return;
    ShowNewChild(parent, SelectedLibrary->AddCategory(SelectedNode, NewCategoryText));
    // The user types the name at once.
    Rename();
}

void TPrehliadacVyrazovFrm::NewExpression()
{
    FinishPendingWork();
    TXMLNodeItem *parent = SelectedItem();
    if (!parent || SelectedNode.isNull())
        return;
    TUpravyVyrazuFrm *dialog = GetUpravyVyrazuFrm(this);
    dialog->Clear();
    if (dialog->exec() != QDialog::Accepted)
        return;
    TStringList variables;
    variables.Lines() = dialog->VariableLines();
    ShowNewChild(parent, SelectedLibrary->AddExpression(SelectedNode, dialog->Name(), dialog->Notation(),
                                                        JoinLines(dialog->DescriptionLines(), u'|'), variables));
}

void TPrehliadacVyrazovFrm::Rename()
{
    FinishPendingWork();
    TXMLNodeItem *item = SelectedItem();
    if (!item)
        return;
    m_renamingItem = item;
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ui->stromVyrazovTrv->editItem(item, 0);
}

void TPrehliadacVyrazovFrm::stromVyrazovTrvEdited(QTreeWidgetItem *item)
{
    FinishPendingWork();
    m_renamingItem = nullptr;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    auto *nodeItem = AsNodeItem(item);
    if (!nodeItem)
        return;
    const QString oldName = nodeItem->Ref.Node.attribute(QStringLiteral("name"));
    const QString newName = nodeItem->text(0);
    if (newName.trimmed().isEmpty()) {
        // A node without a caption could not be found in the tree again.
        nodeItem->setText(0, NodeKind(nodeItem->Ref.Node) == NodeLibrary ? LibraryCaption(nodeItem->Ref.Library)
                                                                         : oldName);
        return;
    }
    if (newName != oldName)
        nodeItem->Ref.Library->RenameNode(nodeItem->Ref.Node, newName);
    if (nodeItem == SelectedItem())
        ShowSelection();
    EnableActions();
}

void TPrehliadacVyrazovFrm::Modify()
{
    FinishPendingWork();
    TXMLNodeItem *item = SelectedItem();
    if (!item || SelectedNode.isNull())
        return;
    switch (NodeKind(SelectedNode)) {
    case NodeLibrary: {
        TUpravyKnizniceFrm *dialog = GetUpravyKnizniceFrm(this);
        TLibraryInfo info;
        SelectedLibrary->ReadLibraryInfo(info);
        dialog->SetLibraryInfo(info);
        TKniznicaVyrazov *library = SelectedLibrary;
        dialog->FileNameInUse = [this, library](const QString &fileName) {
            return Viewer->FindByFileName(fileName, library) != nullptr;
        };
        if (dialog->exec() != QDialog::Accepted)
            return;
        SelectedLibrary->WriteLibraryInfo(dialog->GetLibraryInfo());
        item->setText(0, LibraryCaption(SelectedLibrary));
        break;
    }
    case NodeExpression: {
        QString name;
        QString notation;
        QStringList lines;
        TStringList variables;
        ReadSelectedExpression(name, notation, lines, variables);
        TUpravyVyrazuFrm *dialog = GetUpravyVyrazuFrm(this);
        dialog->SetExpression(name, notation, lines, variables.Lines());
        if (dialog->exec() != QDialog::Accepted)
            return;
        variables.Lines() = dialog->VariableLines();
        SelectedLibrary->UpdateExpression(SelectedNode, dialog->Name(), dialog->Notation(),
                                          JoinLines(dialog->DescriptionLines(), u'|'), variables);
        item->setText(0, dialog->Name());
        break;
    }
    default:
        return;
    }
    ShowSelection();
    EnableActions();
}

void TPrehliadacVyrazovFrm::DeleteSelected()
{
    TXMLNodeItem *item = SelectedItem();
    if (!item || SelectedNode.isNull())
        return;
    // A copy going on (a cut) goes on while the question is open; a paste
    // that ends meanwhile only adds items.
    QMessageBox box(QMessageBox::Warning, ReallyDeleteCaption, ReallyDelete, QMessageBox::Yes | QMessageBox::No, this);
    if (box.exec() != QMessageBox::Yes)
        return;
    FinishPendingWork();
    QDomElement removed;
    if (NodeKind(SelectedNode) == NodeLibrary && SelectedNode == SelectedLibrary->GetDocumentElement()) {
        SelectedLibrary->MarkDeleted(true);
    } else {
        removed = SelectedNode;
        SelectedLibrary->RemoveNode(removed);
    }
    if (item == m_renamingItem)
        m_renamingItem = nullptr;
    // The items go first, while the removed element still holds its
    // subtree: then they only let go of it, and it is freed in one piece
    // away from the window.
    delete item;
    Select(nullptr);
    DiscardNode(removed);
}

void TPrehliadacVyrazovFrm::CopyNode()
{
    FinishPendingWork();
    if (SelectedNode.isNull())
        return;
    // The clipboard keeps the node as it is now: no action changes a
    // library before the copy is done.
    StartCopy(QDomDocument(), SelectedNode, nullptr,
              [this](TCopyJob &job) { Clipboard->Hold(job.Copy.Document(), job.Copy.Take()); });
}

void TPrehliadacVyrazovFrm::CutNode()
{
    if (SelectedNode.isNull())
        return;
    CopyNode();
    DeleteSelected();
}

void TPrehliadacVyrazovFrm::PasteNode()
{
    FinishPendingWork();
    TXMLNodeItem *target = SelectedItem();
    if (Clipboard->IsEmpty() || !target)
        return;
    const QDomNode held = Clipboard->HeldNode();
    if (!CanPaste(target->Ref.Node, held)) {
        const bool libraryOntoLibrary =
            NodeKind(held.toElement()) == NodeLibrary && NodeKind(target->Ref.Node) == NodeLibrary;
        if (!libraryOntoLibrary)
            QApplication::beep();
        return;
    }
    // A category of thousands is copied once, straight into the target's
    // library, and inserted whole when the copy is done.
    TKniznicaVyrazov *library = target->Ref.Library;
    const QDomElement targetNode = target->Ref.Node;
    StartCopy(library->Document, held, library, [this, library, targetNode](TCopyJob &job) {
        TXMLNodeItem *item = FindItem(targetNode);
        if (!item || ::PasteNode(library, targetNode, job.Whole).isNull())
            return; // the job frees what it made
        InsertSorted(item->parent(), job.Build->Take());
        job.Build.reset();
        job.Whole = QDomNode();
        EnableActions();
    });
}

bool TPrehliadacVyrazovFrm::CanDropOn(TXMLNodeItem *dragged, TXMLNodeItem *target, bool shift) const
{
    return dragged && target && CanDrop(dragged->Ref.Node, target->Ref.Node, shift);
}

void TPrehliadacVyrazovFrm::DropOnItem(TXMLNodeItem *dragged, TXMLNodeItem *target, bool shift)
{
    if (!CanDropOn(dragged, target, shift))
        return;
    FinishPendingWork();
    TKniznicaVyrazov *destination = target->Ref.Library;
    const QDomElement moved = DropNode(dragged->Ref.Library, dragged->Ref.Node, destination, target->Ref.Node, shift);
    if (moved.isNull())
        return;
    // Into the target, or beside it (into the element that holds it).
    QTreeWidgetItem *parent = moved.parentNode() == target->Ref.Node ? target : target->parent();
    // The element moved itself, so its items still show it; a category of
    // thousands need not be built again, only told its new library.
    if (dragged->Ref.Library != destination) {
        std::vector<QTreeWidgetItem *> pending{dragged};
        while (!pending.empty()) {
            auto *item = static_cast<TXMLNodeItem *>(pending.back());
            pending.pop_back();
            item->Ref.Library = destination;
            for (int i = 0; i < item->childCount(); ++i)
                pending.push_back(item->child(i));
        }
    }
    dragged->parent()->removeChild(dragged);
    InsertSorted(parent, dragged);
    parent->setExpanded(true);
    // The moved node is selected, so that what is shown and what the
    // actions work on are one node.
    Select(dragged);
    EnableActions();
}

void TPrehliadacVyrazovFrm::ShowNewChild(QTreeWidgetItem *parent, const QDomElement &node)
{
    TXMLNodeItem *item = BuildSubtree(node, static_cast<TXMLNodeItem *>(parent)->Ref.Library);
    InsertSorted(parent, item);
    parent->setExpanded(true);
    Select(item);
    EnableActions();
}

// ---------------------------------------------------------------- events

bool TPrehliadacVyrazovFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->stromVyrazovTrv && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            DeleteSelected();
            return true;
        }
        if (key->modifiers() & Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_C:
                CopyNode();
                return true;
            case Qt::Key_V:
                PasteNode();
                return true;
            case Qt::Key_X:
                CutNode();
                return true;
            default:
                break;
            }
        }
    }
    return KTandorelForm::eventFilter(watched, event);
}
