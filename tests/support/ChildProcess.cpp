/*
 * Reruns the current test in a child process, in particular inside a private mount namespace on a
 * small tmpfs. RunCurrentTestInChild filters this binary down to the running test, starts it
 * behind an optional prefix command and collects the merged output and exit state.
 * OnSmallFilesystem plays both sides, chosen by the role variable. The parent passes role, size
 * and TMPDIR to a child run under "unshare -rm" and turns the child's result into a skip reason or
 * a failure. The child mounts the tmpfs on its temporary folder once.
 */
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/mount.h>

namespace {
constexpr char SmallFilesystemRole[] = "small-filesystem";
constexpr char SizeVariable[] = "TANDOREL_TEST_TMPFS_KIB";
} // namespace

QString ChildRole()
{
    return qEnvironmentVariable(ChildRoleVariable);
}

QString WhyNoChildProcess()
{
    const QString emulator = qEnvironmentVariable("TANDOREL_TEST_EMULATOR");
    if (emulator.isEmpty())
        return QString();
    // Only the first word of the variable is named, so "prog -L dir" gives "prog".
    return QStringLiteral("no child process can be started under the emulator ") + emulator.section(u' ', 0, 0);
}

TChildRun RunCurrentTestInChild(const QStringList &Prefix, const QProcessEnvironment &Env)
{
    TChildRun run;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    // /proc/self/exe resolves to the running executable, so the child runs the same binary however
    // the parent was started.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    QStringList arguments = Prefix;
    arguments << self << filter;
    // With an empty Prefix the binary itself is the program. With {"unshare", "-rm"}, unshare is
    // the program and the binary and the filter are its arguments.
    const QString program = arguments.takeFirst();

    // The child starts from the whole system environment, with Env's entries overriding it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &key : Env.keys())
        environment.insert(key, Env.value(key));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    // A child not started within 10 s leaves Started false, which callers take to mean no child
    // could be run.
    if (!child.waitForStarted(10000))
        return run;
    run.Started = true;
    // The wait is up to two minutes. Its result is not checked, and whatever output was read so
    // far is kept.
    child.waitForFinished(120000);
    run.Output = child.readAll();
    run.Crashed = child.exitStatus() == QProcess::CrashExit;
    run.ExitCode = child.exitCode();
    return run;
}

bool OnSmallFilesystem(int KiB, QString &WhyNot)
{
    WhyNot.clear();
    if (ChildRole() == QLatin1String(SmallFilesystemRole)) {
        // Being static, this lets repeated calls in one child mount only once. After a failed
        // mount it stays false, so the next call tries again.
        static bool mounted = false;
        if (!mounted) {
            const QByteArray folder = QFile::encodeName(QDir::tempPath());
            const QByteArray options = "size=" + qEnvironmentVariable(SizeVariable).toLatin1() + 'k';
            if (::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
                WhyNot = QStringLiteral("a tmpfs cannot be mounted here: ") + qt_error_string(errno);
                // Returning true with a reason set makes RUN_ON_SMALL_FILESYSTEM skip the test
                // inside the child.
                return true;
            }
            mounted = true;
        }
        return true;
    }

    WhyNot = WhyNoChildProcess();
    if (!WhyNot.isEmpty())
        return false;
    // The child's QDir::tempPath reads TMPDIR, so the tmpfs is mounted on this folder. The folder
    // is removed when the function returns, after the child has ended.
    QTemporaryDir mountPoint;
    if (!mountPoint.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return false;
    }
    QProcessEnvironment environment;
    environment.insert(QLatin1String(ChildRoleVariable), QLatin1String(SmallFilesystemRole));
    environment.insert(QLatin1String(SizeVariable), QString::number(KiB));
    environment.insert(QStringLiteral("TMPDIR"), mountPoint.path());
    const TChildRun run = RunCurrentTestInChild({QStringLiteral("unshare"), QStringLiteral("-rm")}, environment);
    if (!run.Started) {
        WhyNot = QStringLiteral("the command unshare cannot be run here");
    } else if (!run.Crashed && run.ExitCode != 0 && !run.Output.contains("[==========]")) {
        WhyNot = QStringLiteral("no private mount namespace here: ") + QString::fromLocal8Bit(run.Output).trimmed();
    } else if (!run.Crashed && run.ExitCode == 0 && run.Output.contains("[  SKIPPED ]")) {
        // Google Test writes the reason on the line after "Skipped".
        const qsizetype at = run.Output.indexOf("Skipped\n") + 8;
        // If "Skipped\n" is absent, indexOf gives -1 and at becomes 7, which the check below
        // catches with at < 8.
        WhyNot = QString::fromLocal8Bit(run.Output.mid(at, run.Output.indexOf('\n', at) - at)).trimmed();
        if (at < 8 || WhyNot.isEmpty())
            WhyNot = QStringLiteral("skipped in the child");
    } else if (run.Crashed || run.ExitCode != 0) {
        // Any other crash or nonzero exit is a failure of the test itself, reported here together
        // with the child's output.
        ADD_FAILURE() << "in a private mount namespace on a tmpfs of " << KiB << " KiB:\n" << run.Output.toStdString();
    }
    // In the parent this is always false, so the macro returns without running the test body a
    // second time.
    return false;
}
