#pragma once
// The whole program started in a throw-away folder of its own, with the
// update check off, and ended with the object.
#include "bench/BenchProgramDir.h"
#include "shell/fMain.h"
#include "shell/uMainProgramStartup.h"
#include "tools/uToolWindows.h"

#include <benchmark/benchmark.h>

struct TProgram
{
    TProgram() : Dir("CheckUpdatesAtStart=0\r\n") {}
    // False, with the benchmark marked as failed, when the program did not start.
    bool Start(benchmark::State &state)
    {
        if (ProgramStartUp(&RegisterToolWindowClasses))
            return true;
        state.SkipWithError("no start");
        return false;
    }
    ~TProgram()
    {
        if (MainFrm)
            MainFrm->close();
        ProgramShutDown();
    }
    TBenchProgramDir Dir;
};
