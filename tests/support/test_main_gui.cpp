/*
 * Starts the widget test program: it builds a full application, installs the shell's accessibility
 * and context-menu keys, a test web host and the network module folder, then runs every test.
 */
#include "shell/uAccessibility.h"
#include "shell/uNetworkModule.h"
#include "shell/uShellCommon.h"
#include "tests/support/RunAllTests.h"
#include "tests/support/TestWebHost.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // An offscreen platform is used only when no platform is already set, so tests need no
    // display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    InstallAccessibleInterfaces();
    InstallContextMenuKeys();
    SetMakerWebHost(TestWebHost());
    // The tests live one folder below the program and its modules.
    SetNetworkModuleFolder(qEnvironmentVariableIsEmpty("TANDOREL_BINARY_DIR")
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                               : qEnvironmentVariable("TANDOREL_BINARY_DIR"));
    ::testing::InitGoogleTest(&argc, argv);
    return RunAllTests();
}
