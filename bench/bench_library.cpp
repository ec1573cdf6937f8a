// Loading the library folder: 20 files holding 5,000 expressions parsed,
// and the same folder loaded and shown as the browser's tree, when the
// browser opens and when it reloads. Then the worst cases of one large
// library (a category of 10,000 expressions, categories nested 250 deep):
// opening the browser on it, pasting into, dropping, expanding and saving
// it, and the expression dialog finding the variables of an expression as
// long as its field takes.
#include "bench/BenchMain.h"
#include "bench/EventLoopGaps.h"
#include "shell/uDisk.h"
#include "tools/fPrehliadacVyrazov.h"
#include "tools/fUpravyVyrazu.h"
#include "tools/model/uPrehliadacVyrazov.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <benchmark/benchmark.h>

namespace {

constexpr int FileCount = 20;
constexpr int CategoriesPerFile = 10;
constexpr int ExpressionsPerCategory = 25; // 20 x 10 x 25 = 5,000

// A program folder whose "lib/" holds the libraries, written once.
const QTemporaryDir &ProgramFolder()
{
    static QTemporaryDir dir;
    static bool written = false;
    if (!written) {
        written = true;
        QDir(dir.path()).mkdir(QStringLiteral("lib"));
        for (int f = 0; f < FileCount; ++f) {
            QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library name=\"Library "
                             + QByteArray::number(f)
                             + "\" version=\"1.0\" author=\"Bench\">\n  <desc>first|second</desc>\n";
            for (int c = 0; c < CategoriesPerFile; ++c) {
                xml += "  <category name=\"Category " + QByteArray::number(c) + "\">\n";
                for (int e = 0; e < ExpressionsPerCategory; ++e)
                    xml += "    <expr name=\"Expression " + QByteArray::number(e)
                           + "\" notation=\"V = a*b*c/3\">\n      <desc>A description|of two lines</desc>\n"
                             "      <var name=\"a\" description=\"length\"/>\n      <var name=\"b\" "
                             "description=\"width\"/>\n"
                             "      <var name=\"c\" description=\"height\"/>\n    </expr>\n";
                xml += "  </category>\n";
            }
            xml += "</library>\n";
            QFile file(dir.path() + QStringLiteral("/lib/library%1.xml").arg(f, 2, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
            file.write(xml);
        }
    }
    return dir;
}

constexpr int LargeCategory = 10000;
constexpr int NestedLevels = 250;

// A program folder whose "lib/" holds one large library and a small one.
const QTemporaryDir &LargeProgramFolder()
{
    static QTemporaryDir dir;
    static bool written = false;
    if (!written) {
        written = true;
        QDir(dir.path()).mkdir(QStringLiteral("lib"));
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library name=\"Large\">\n"
                         "  <category name=\"Flat\">\n";
        for (int e = 0; e < LargeCategory; ++e)
            xml += "    <expr name=\"Expression " + QByteArray::number(e)
                   + "\" notation=\"V = a*b*c/3\"><desc>A description|of two lines</desc>"
                     "<var name=\"a\" description=\"length\"/><var name=\"b\" description=\"width\"/>"
                     "<var name=\"c\" description=\"height\"/></expr>\n";
        xml += "  </category>\n";
        for (int d = 0; d < NestedLevels; ++d)
            xml += "<category name=\"Level " + QByteArray::number(d) + "\"><expr name=\"At " + QByteArray::number(d)
                   + "\" notation=\"x+1\"/>";
        for (int d = 0; d < NestedLevels; ++d)
            xml += "</category>";
        xml += "\n</library>\n";
        QFile large(dir.path() + QStringLiteral("/lib/large.xml"));
        large.open(QIODevice::WriteOnly);
        large.write(xml);
        QFile small(dir.path() + QStringLiteral("/lib/small.xml"));
        small.open(QIODevice::WriteOnly);
        small.write("<library name=\"Small\"><category name=\"Target\"/></library>\n");
    }
    return dir;
}

TXMLNodeItem *ItemNamed(TPrehliadacVyrazovFrm &window, const QString &name)
{
    for (QTreeWidgetItemIterator it(window.Tree()); *it; ++it)
        if ((*it)->text(0) == name)
            return static_cast<TXMLNodeItem *>(*it);
    return nullptr;
}

// The browser open on the large library, every load done.
struct TLargeBrowser
{
    TLargeBrowser()
    {
        SetProgramDir(LargeProgramFolder().path());
        Window.show();
        Window.Reload();
        WaitForLoad();
    }
    ~TLargeBrowser() { SetProgramDir(QString()); }
    void WaitForLoad()
    {
        while (Window.Loading())
            QCoreApplication::processEvents();
    }
    TPrehliadacVyrazovFrm Window;
};

// The longest stretch the event loop waited for while Work runs and what
// it leaves for the event loop, in milliseconds.
template <class TWork>
double LongestFreeze(TWork work, const std::function<bool()> &busy)
{
    TEventLoopGaps gaps;
    gaps.Start();
    work();
    while (busy())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return gaps.StopMs();
}

// Answers Yes to the question the next action asks.
void AnswerYes()
{
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
}

} // namespace

static void BM_LoadLibraries(benchmark::State &state)
{
    const QString folder = ProgramFolder().path() + QStringLiteral("/lib/");
    KExpressionViewer viewer;
    QString failed;
    for (auto _ : state) {
        viewer.LoadLibraries(folder, failed);
        benchmark::DoNotOptimize(viewer.Count());
    }
    if (viewer.Count() != FileCount || !failed.isEmpty())
        state.SkipWithError("the libraries did not load");
}
BENCHMARK(BM_LoadLibraries)->Unit(benchmark::kMillisecond);

// Opening the browser: the window's first texts load the folder and fill
// the tree.
static void BM_OpenBrowser(benchmark::State &state)
{
    SetProgramDir(ProgramFolder().path());
    int shown = 0;
    for (auto _ : state) {
        auto *window = new TPrehliadacVyrazovFrm();
        window->TranslateTexts();
        while (window->Loading())
            QCoreApplication::processEvents();
        shown = window->Tree()->topLevelItemCount();
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
    if (shown != FileCount)
        state.SkipWithError("the tree was not filled");
    SetProgramDir(QString());
}
BENCHMARK(BM_OpenBrowser)->Unit(benchmark::kMillisecond);

// A reload: the loaded libraries and the tree are dropped first.
static void BM_LoadAndFillTree(benchmark::State &state)
{
    SetProgramDir(ProgramFolder().path());
    TPrehliadacVyrazovFrm window;
    window.show();
    for (auto _ : state) {
        window.Reload();
        while (window.Loading())
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.Tree()->topLevelItemCount());
    }
    if (window.Tree()->topLevelItemCount() != FileCount)
        state.SkipWithError("the tree was not filled");
    SetProgramDir(QString());
}
BENCHMARK(BM_LoadAndFillTree)->Unit(benchmark::kMillisecond);

// Opening the browser on the large library: the longest the window does
// not answer, and the whole load.
static void BM_OpenBrowserOnLargeLibrary(benchmark::State &state)
{
    SetProgramDir(LargeProgramFolder().path());
    double longest = 0;
    int shown = 0;
    for (auto _ : state) {
        auto *window = new TPrehliadacVyrazovFrm();
        window->show();
        longest = qMax(longest,
                       LongestFreeze([window] { window->TranslateTexts(); }, [window] { return window->Loading(); }));
        shown = window->Tree()->topLevelItemCount();
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
    if (shown != 2)
        state.SkipWithError("the tree was not filled");
    state.counters["longest_freeze_ms"] = longest;
    SetProgramDir(QString());
}
BENCHMARK(BM_OpenBrowserOnLargeLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reload from the menu with the large library shown: the old tree and
// documents go, the files are read again.
static void BM_ReloadLargeLibrary(benchmark::State &state)
{
    TLargeBrowser browser;
    TPrehliadacVyrazovFrm &window = browser.Window;
    double longest = 0;
    for (auto _ : state)
        longest = qMax(longest, LongestFreeze([&window] { window.Reload(); }, [&window] { return window.Loading(); }));
    if (window.Tree()->topLevelItemCount() != 2)
        state.SkipWithError("the tree was not filled");
    state.counters["longest_freeze_ms"] = longest;
}
BENCHMARK(BM_ReloadLargeLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ctrl+V on the last expression of the 10,000: the copy goes before it.
static void BM_PasteIntoLargeCategory(benchmark::State &state)
{
    TLargeBrowser browser;
    TPrehliadacVyrazovFrm &window = browser.Window;
    TXMLNodeItem *flat = ItemNamed(window, QStringLiteral("Flat"));
    const auto editing = [&window] { return window.Editing(); };
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.Tree()->setCurrentItem(flat->child(flat->childCount() - 1));
        LongestFreeze([&window] { window.CopyNode(); }, editing);
        state.ResumeTiming();
        longest = qMax(longest, LongestFreeze([&window] { window.PasteNode(); }, editing));
    }
    if (flat->childCount() < LargeCategory + 1)
        state.SkipWithError("nothing was pasted");
    state.counters["longest_freeze_ms"] = longest;
}
BENCHMARK(BM_PasteIntoLargeCategory)->Unit(benchmark::kMillisecond)->Iterations(5);

// Dragging the category of 10,000 to and fro: within its library (onto the
// first nested category and back onto the library; argument 0), or into
// the other library and back (1).
static void BM_DropLargeCategory(benchmark::State &state)
{
    TLargeBrowser browser;
    TPrehliadacVyrazovFrm &window = browser.Window;
    const bool between = state.range(0) != 0;
    const QString away = between ? QStringLiteral("Target") : QStringLiteral("Level 0");
    double longest = 0;
    for (auto _ : state) {
        TXMLNodeItem *flat = ItemNamed(window, QStringLiteral("Flat"));
        const bool home = flat->parent()->text(0) == QStringLiteral("Large");
        TXMLNodeItem *target = ItemNamed(window, home ? away : QStringLiteral("Large"));
        longest = qMax(longest, LongestFreeze([&] { window.DropOnItem(flat, target, false); },
                                              [&window] { return window.Editing(); }));
    }
    TXMLNodeItem *flat = ItemNamed(window, QStringLiteral("Flat"));
    if (!flat || flat->childCount() != LargeCategory)
        state.SkipWithError("the category was not moved whole");
    state.counters["longest_freeze_ms"] = longest;
}
BENCHMARK(BM_DropLargeCategory)->Unit(benchmark::kMillisecond)->Iterations(4)->Arg(0)->Arg(1);

// Ctrl+C and Ctrl+V of the category of 10,000 (pasted before the first
// nested category), then Delete of the pasted copy, answered Yes.
static void BM_CopyPasteDeleteLargeCategory(benchmark::State &state)
{
    TLargeBrowser browser;
    TPrehliadacVyrazovFrm &window = browser.Window;
    const int phase = int(state.range(0));
    const auto editing = [&window] { return window.Editing(); };
    const auto select = [&window](const char *name) {
        window.Tree()->setCurrentItem(ItemNamed(window, QString::fromUtf8(name)));
    };
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        select("Flat");
        if (phase > 0)
            LongestFreeze([&window] { window.CopyNode(); }, editing);
        if (phase > 1) {
            select("Level 0");
            LongestFreeze([&window] { window.PasteNode(); }, editing);
            select("Flat");
            AnswerYes();
        }
        state.ResumeTiming();
        if (phase == 0)
            longest = qMax(longest, LongestFreeze([&window] { window.CopyNode(); }, editing));
        else if (phase == 1)
            longest = qMax(longest, LongestFreeze([&window] { window.PasteNode(); }, editing));
        else
            longest = qMax(longest, LongestFreeze([&window] { window.DeleteSelected(); }, editing));
        state.PauseTiming();
        if (phase == 1) {
            // The copy goes again, outside the timing.
            select("Flat");
            AnswerYes();
            window.DeleteSelected();
        }
        state.ResumeTiming();
    }
    if (ItemNamed(window, QStringLiteral("Flat"))->childCount() != LargeCategory)
        state.SkipWithError("the category did not stay whole");
    state.counters["longest_freeze_ms"] = longest;
}
BENCHMARK(BM_CopyPasteDeleteLargeCategory)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1)->Arg(2);

// Unfolding the category of 10,000 and painting it, then folding it.
static void BM_ExpandLargeCategory(benchmark::State &state)
{
    TLargeBrowser browser;
    TPrehliadacVyrazovFrm &window = browser.Window;
    TXMLNodeItem *flat = ItemNamed(window, QStringLiteral("Flat"));
    window.Tree()->expandItem(flat->parent());
    for (auto _ : state) {
        flat->setExpanded(!flat->isExpanded());
        window.Tree()->viewport()->repaint();
    }
}
BENCHMARK(BM_ExpandLargeCategory)->Unit(benchmark::kMillisecond)->Iterations(6);

// Typing a letter in the tree with the category of 10,000 unfolded: the
// view looks for the next caption starting with it.
static void BM_TypeAheadInLargeCategory(benchmark::State &state)
{
    TLargeBrowser browser;
    TPrehliadacVyrazovFrm &window = browser.Window;
    TXMLNodeItem *flat = ItemNamed(window, QStringLiteral("Flat"));
    window.Tree()->expandItem(flat->parent());
    window.Tree()->expandItem(flat);
    window.Tree()->setCurrentItem(flat->child(0));
    for (auto _ : state) {
        // "L" is found only past the 10,000, in the nested categories.
        window.Tree()->keyboardSearch(QStringLiteral("L"));
        state.PauseTiming();
        window.Tree()->setCurrentItem(flat->child(0));
        window.Tree()->keyboardSearch(QString()); // a new search each time
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeAheadInLargeCategory)->Unit(benchmark::kMillisecond)->Iterations(5);

// Save after a rename: the large library is written through the safe save,
// all at once as at the program's end (argument 0), or from the menu, its
// text made in slices (1).
static void BM_SaveLargeLibrary(benchmark::State &state)
{
    TLargeBrowser browser;
    TPrehliadacVyrazovFrm &window = browser.Window;
    TXMLNodeItem *flat = ItemNamed(window, QStringLiteral("Flat"));
    const bool fromMenu = state.range(0) != 0;
    int round = 0;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        flat->Ref.Library->RenameNode(flat->Ref.Node, QStringLiteral("Flat %1").arg(++round));
        state.ResumeTiming();
        longest = qMax(longest, LongestFreeze(
                                    [&] {
                                        if (fromMenu)
                                            window.StartSaving();
                                        else
                                            window.SaveLibraries(false);
                                    },
                                    [&window] { return window.Editing(); }));
        if (flat->Ref.Library->Modified)
            state.SkipWithError("the library was not saved");
    }
    state.counters["longest_freeze_ms"] = longest;
    // The file as the other benchmarks expect it.
    flat->Ref.Library->RenameNode(flat->Ref.Node, QStringLiteral("Flat"));
    window.SaveLibraries(false);
}
BENCHMARK(BM_SaveLargeLibrary)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);

// Leaving the expression field of the expression dialog with 32,767
// characters naming 8,000 variables: each gets its row.
static void BM_DialogFindsVariablesOfALongExpression(benchmark::State &state)
{
    QWidget owner;
    TUpravyVyrazuFrm *dialog = GetUpravyVyrazuFrm(&owner);
    QString text = QStringLiteral("F=");
    for (int i = 0; text.size() < 32767 - 5; ++i) {
        const QString name = QStringLiteral("v") + QString::number(i, 36);
        text += (i ? QStringLiteral("+") : QString()) + name;
    }
    for (auto _ : state) {
        state.PauseTiming();
        dialog->Clear();
        dialog->SetExpression(QStringLiteral("Sum"), text, {}, {});
        state.ResumeTiming();
        dialog->AddMissingVariables();
    }
    state.counters["rows"] = double(dialog->VariableLines().size());
}
BENCHMARK(BM_DialogFindsVariablesOfALongExpression)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
