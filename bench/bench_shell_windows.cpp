// The shell's smaller windows at their largest: the history at its 200
// lines of the longest expressions, thousands of variables and constants,
// a long self-test list. Each figure is one user action from the press to
// its end, on the interface thread.
#include "bench/BenchMain.h"
#include "bench/BenchProgram.h"
#include "bench/EventLoopGaps.h"
#include "core/uVariableManager.h"
#include "platform/SysUtils.h"
#include "shell/fKonstanty.h"
#include "shell/fKontrola.h"
#include "shell/fMain.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"
#include "shell/uMainProgramStartup.h"
#include "shell/uProgramTranslator.h"
#include "shell/uValueListEditor.h"
#include "tools/uToolWindows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

template <class T>
T *Child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// The history at its 200 lines, each an expression of 65,535 characters:
// showing the window, choosing a line, using it, deleting it, and a new
// line arriving from a calculation.
void BM_HistoryAtItsLimit(benchmark::State &state)
{
    TProgram program;
    if (!program.Start(state))
        return;
    QString expression;
    while (expression.size() < 65535 - 8)
        expression += QStringLiteral("1+");
    expression += u'1';
    for (int k = 0; k < 200; ++k)
        KMainProgram::Instance()->AddToHistory(expression + QStringLiteral("+%1 = %2").arg(k).arg(k + 32768));
    QWidget *window = TGUIManager::Instance()->GetForm(FormId::History);
    auto *list = Child<QListView>(window, "historyLb");
    const int action = int(state.range(0));
    const char *names[] = {"show", "choose", "use", "delete", "add"};
    state.SetLabel(names[action]);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window->hide();
        if (action > 0) {
            window->show();
            QCoreApplication::processEvents();
        }
        const QModelIndex row = list->model()->index(100, 0);
        state.ResumeTiming();
        switch (action) {
        case 0:
            window->show();
            break;
        case 1:
            // What a click on the line does.
            list->scrollTo(row);
            list->setCurrentIndex(row);
            emit list->clicked(row);
            break;
        case 2:
            list->setCurrentIndex(row);
            Child<QPushButton>(window, "BtnPouzit")->click();
            break;
        case 3:
            list->setCurrentIndex(row);
            Child<QPushButton>(window, "BtnZmazat")->click();
            break;
        case 4:
            KMainProgram::Instance()->AddToHistory(expression + QStringLiteral("+%1 = 1").arg(++k));
            break;
        }
        QCoreApplication::processEvents();
        if (action == 3) {
            state.PauseTiming();
            KMainProgram::Instance()->AddToHistory(expression + QStringLiteral("+x%1 = 1").arg(++k));
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_HistoryAtItsLimit)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(5);

// Thousands of variables (an input of 65,535 characters holds up to about
// 13,000 names): the window's Refresh (the grid stored, the input's names
// registered, the grid filled again) and Remove all.
void BM_VariablesWindowManyVariables(benchmark::State &state)
{
    TProgram program;
    if (!program.Start(state))
        return;
    const int count = int(state.range(0));
    QString input;
    TStringList lines;
    for (int k = 0; k < count; ++k) {
        const QString name = QStringLiteral("v%1").arg(k);
        input += (k ? QStringLiteral("+") : QString()) + name;
        lines.Add(name + QStringLiteral("=%1").arg(k));
    }
    MainFrm->SetInput(input);
    QWidget *window = TGUIManager::Instance()->GetForm(FormId::Variables);
    window->show();
    QCoreApplication::processEvents();
    const bool clear = state.range(1) != 0;
    state.SetLabel(clear ? "remove_all" : "refresh");
    for (auto _ : state) {
        state.PauseTiming();
        TVariableManager::Instance()->Clear();
        TVariableManager::Instance()->Merge(lines);
        Child<QToolButton>(window, "refreshBtn")->click();
        state.ResumeTiming();
        Child<QToolButton>(window, clear ? "clearAllBtn" : "refreshBtn")->click();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_VariablesWindowManyVariables)
    ->Args({13000, 0})
    ->Args({13000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A constants file of 1 MiB (about 30,000 constants): reading it as the
// window does when it opens, a switch of the language (which reads it
// again), and closing the window after a change (which writes it).
void BM_ConstantsWindowManyConstants(benchmark::State &state)
{
    TProgram program;
    {
        QFile file(program.Dir.Dir.filePath(QStringLiteral("const.dat")));
        if (file.open(QIODevice::WriteOnly))
            for (int k = 0; file.size() < 1000000; ++k)
                file.write(QStringLiteral("$c%1#constant number %1#%1.5#m\r\n").arg(k).toUtf8());
    }
    if (!program.Start(state))
        return;
    const int action = int(state.range(0));
    const char *labels[] = {"open", "language_switch", "close_after_change"};
    state.SetLabel(labels[action]);
    const QString files[] = {program.Dir.Dir.filePath(QStringLiteral("lang/Slovensky.txt")),
                             program.Dir.Dir.filePath(QStringLiteral("lang/English.txt"))};
    int next = 0;
    TGUIManager *gui = TGUIManager::Instance();
    for (auto _ : state) {
        if (action == 0) {
            // What the window does when it is created.
            static_cast<TkonstantyFrm *>(gui->GetForm(FormId::Constants))->NacitajKonstanty();
            gui->ShowForm(FormId::Constants);
        } else if (action == 2) {
            state.PauseTiming();
            gui->ShowForm(FormId::Constants);
            QCoreApplication::processEvents();
            ConstantsChanged = true;
            state.ResumeTiming();
            gui->GetForm(FormId::Constants)->close();
        } else {
            gui->ShowForm(FormId::Constants);
            TProgramTranslator::Instance()->LoadFile(files[next]);
            KMainProgram::Instance()->LoadTexts();
            next = 1 - next;
        }
        QCoreApplication::processEvents();
    }
    auto *list = Child<QTreeWidget>(gui->GetForm(FormId::Constants), "ListView1");
    state.counters["constants"] = list ? list->topLevelItemCount() : -1;
}
BENCHMARK(BM_ConstantsWindowManyConstants)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

// A self-test list of many tests, loaded from its file and run.
void BM_SelfTestRun(benchmark::State &state)
{
    TProgram program;
    if (!program.Start(state))
        return;
    QStringList tests;
    // Each test a formula of every kind of operation, its expected text
    // wrong for one in ten.
    for (int k = 0; k < state.range(0); ++k)
        tests << QStringLiteral("sin(%1)*ln(%1+1)/sqrt(%1+2)+%1 mod 7+(%1 mod 4)!+%1%=%2")
                     .arg(k)
                     .arg(k % 10 ? QStringLiteral("") : QStringLiteral("0"));
    auto *window = static_cast<TkontrolaFrm *>(TGUIManager::Instance()->GetForm(FormId::SelfTest));
    window->show();
    const QString file = program.Dir.Dir.filePath(QStringLiteral("tests.txt"));
    {
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(TextFileBytes(tests));
    }
    if (state.range(1) != 0) {
        // The list loaded from its file.
        state.SetLabel("load");
        for (auto _ : state)
            window->LoadTests(file);
        state.counters["rows"] = window->vyrazyVle()->RowCount();
        return;
    }
    state.SetLabel("run");
    window->LoadTests(file);
    // "stall_ms": the longest time the event loop could not run (a timer of
    // interval 0 measures the gaps) from the press to the failures shown.
    TEventLoopGaps gaps;
    double stalls = 0;
    for (auto _ : state) {
        gaps.Start();
        window->kontrolaBtnClick();
        while (window->Busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        stalls += gaps.StopMs();
    }
    state.counters["stall_ms"] = benchmark::Counter(stalls, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = window->vyrazyVle()->RowCount();
    state.counters["failed"] = window->nespravneVle()->RowCount();
}
BENCHMARK(BM_SelfTestRun)
    ->Args({100, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
