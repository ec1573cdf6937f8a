// The name/value grid at its largest: a self-test file of 16 MB of short
// tests (over two million rows), a million failure lines, 100,000
// variables. Each figure is one user action from the press to the window
// drawn again, on the interface thread.
#include "bench/BenchMain.h"
#include "bench/BenchProgram.h"
#include "core/uVariableManager.h"
#include "platform/Classes.h"
#include "shell/fKontrola.h"
#include "shell/fMain.h"
#include "shell/fVariables.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgramStartup.h"
#include "shell/uValueListEditor.h"
#include "tools/uToolWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace {

// The resident memory of the process in MB.
double ResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Short tests of the self-test window up to the largest file it loads.
QString WriteLargeTestFile(const QString &folder)
{
    constexpr qsizetype bytes = 16 * 1024 * 1024;
    QByteArray text;
    text.reserve(bytes);
    for (int k = 0;; ++k) {
        const QByteArray line = QByteArray::number(k % 10) + "+1=" + QByteArray::number(k % 10 + 1) + "\r\n";
        if (text.size() + line.size() > bytes)
            break;
        text += line;
    }
    const QString file = QDir(folder).filePath(QStringLiteral("tests.txt"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(text);
    return file;
}

// A key as the user presses it: down and up.
void Press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text), up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

int Rows(const TValueListEditor *grid)
{
    return grid->model()->rowCount();
}

TkontrolaFrm *ShownSelfTestWindow()
{
    auto *window = static_cast<TkontrolaFrm *>(TGUIManager::Instance()->GetForm(FormId::SelfTest));
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// Loading the largest test file: the time to the list drawn, and the memory
// the loaded list holds.
void BM_SelfTestLoadLargestFile(benchmark::State &state)
{
    TProgram program;
    if (!program.Start(state))
        return;
    const QString file = WriteLargeTestFile(program.Dir.Dir.path());
    TkontrolaFrm *window = ShownSelfTestWindow();
    const double before = ResidentMb();
    for (auto _ : state) {
        window->LoadTests(file);
        QCoreApplication::processEvents();
    }
    state.counters["rss_mb"] = ResidentMb() - before;
    state.counters["rows"] = Rows(window->vyrazyVle());
}
BENCHMARK(BM_SelfTestLoadLargestFile)->Unit(benchmark::kMillisecond)->Iterations(1);

// A run that fails a million tests shows them in the failures grid.
void BM_SelfTestMillionFailuresShown(benchmark::State &state)
{
    TProgram program;
    if (!program.Start(state))
        return;
    QStringList failures;
    for (int k = 0; k < 1000000; ++k)
        failures << QStringLiteral("%1+1=3=Nespravny vysledok : %2").arg(k % 10).arg(k % 10 + 1);
    TkontrolaFrm *window = ShownSelfTestWindow();
    for (auto _ : state) {
        window->nespravneVle()->SetStrings(failures);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = Rows(window->nespravneVle());
}
BENCHMARK(BM_SelfTestMillionFailuresShown)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the user does in the loaded largest list.
enum TGridAction {
    TypeAndCommit,
    InsertRow,
    DeleteRow,
    ScrollToEnd,
    WholeList,
    FindLastName,
    EnterStartsRun,
    SaveList,
    ActionCount
};

const char *const ActionNames[] = {"type_and_commit", "insert",   "ctrl_delete", "scroll_to_end",
                                   "strings",         "find_row", "enter",       "save"};

void BM_SelfTestLoadedList(benchmark::State &state)
{
    TProgram program;
    if (!program.Start(state))
        return;
    const QString file = WriteLargeTestFile(program.Dir.Dir.path());
    TkontrolaFrm *window = ShownSelfTestWindow();
    window->LoadTests(file);
    TValueListEditor *grid = window->vyrazyVle();
    grid->setFocus();
    const int middle = Rows(grid) / 2;
    const QString missingKey = QStringLiteral("no such test");
    const QString savedFile = QDir(program.Dir.Dir.path()).filePath(QStringLiteral("saved.txt"));
    QCoreApplication::processEvents();
    const auto action = TGridAction(state.range(0));
    state.SetLabel(ActionNames[action]);
    qsizetype sink = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grid->setCurrentIndex(grid->model()->index(middle, action == TypeAndCommit ? 1 : 0));
        QCoreApplication::processEvents();
        // The cell editor opened by the move has the focus.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (action != TypeAndCommit && editor)
            grid->setFocus(); // the grid's own keys, not the cell editor's
        state.ResumeTiming();
        switch (action) {
        case TypeAndCommit:
            if (editor)
                Press(editor, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
            grid->CommitEditor();
            break;
        case InsertRow:
            Press(grid, Qt::Key_Insert);
            break;
        case DeleteRow:
            Press(grid, Qt::Key_Delete, Qt::ControlModifier);
            break;
        case ScrollToEnd:
            Press(grid, Qt::Key_End, Qt::ControlModifier);
            break;
        case WholeList:
            sink += grid->Strings().size();
            break;
        case FindLastName:
            sink += grid->FindRow(missingKey);
            break;
        case EnterStartsRun:
            Press(grid, Qt::Key_Return);
            break;
        case SaveList:
            if (!window->SaveTests(savedFile))
                state.SkipWithError("not saved");
            break;
        case ActionCount:
            break;
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (window->Busy())
            Press(window, Qt::Key_Escape);
        window->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sink);
    // The typed digit reached the list.
    if (action == TypeAndCommit && !grid->Value(middle).contains(u'7'))
        state.SkipWithError("nothing typed");
    state.counters["rows"] = Rows(grid);
}
BENCHMARK(BM_SelfTestLoadedList)->DenseRange(0, ActionCount - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 variables (a variables file can hold them): the window filled
// at its activation, stored when it is left, and its Refresh (both).
void BM_VariablesWindowLargestList(benchmark::State &state)
{
    TProgram program;
    if (!program.Start(state))
        return;
    TStringList lines;
    for (int k = 0; k < 100000; ++k)
        lines.Add(QStringLiteral("v%1=%1").arg(k));
    TVariableManager::Instance()->Merge(lines);
    auto *window = static_cast<TVariablesFrm *>(TGUIManager::Instance()->GetForm(FormId::Variables));
    window->show();
    QCoreApplication::processEvents();
    auto *refresh = window->findChild<QToolButton *>(QStringLiteral("refreshBtn"));
    const char *const labels[] = {"fill", "store", "refresh"};
    state.SetLabel(labels[state.range(0)]);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            window->FillFromManager();
            break;
        case 1:
            window->StoreToManager();
            break;
        default:
            refresh->click();
            break;
        }
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = Rows(window->variablesVle());
}
BENCHMARK(BM_VariablesWindowLargestList)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
