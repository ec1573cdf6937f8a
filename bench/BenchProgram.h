#pragma once
// The whole program started in a throw-away folder of its own, with the
// update check off, and ended with the object.
#include "bench/BenchProgramDir.h"
#include "shell/fMain.h"
#include "shell/uMainProgramStartup.h"
#include "tools/uToolWindows.h"

struct TProgram
{
    TProgram() : Dir("CheckUpdatesAtStart=0\r\n") {}
    bool Start() { return ProgramStartUp(&RegisterToolWindowClasses); }
    ~TProgram()
    {
        if (MainFrm)
            MainFrm->close();
        ProgramShutDown();
    }
    TBenchProgramDir Dir;
};
