#pragma once
// What reading a file came to, readable in test failure messages.
#include "platform/IOUtils.h"

#include <QString>

#include <ostream>

inline void PrintTo(const TFileReading &r, std::ostream *os)
{
    static const char *const states[] = {"Missing", "Whole", "Damaged", "Unread"};
    *os << states[r.State] << " (" << r.DamagedLines << " lines left out, "
        << qt_error_string(r.ErrorCode).toStdString() << ')';
}
