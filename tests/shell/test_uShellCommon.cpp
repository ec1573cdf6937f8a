/*
 * Checks the shared shell helpers through their visible results: URL encoding and the query string
 * built from it, the numeric key filter, and the Ctrl edit shortcuts on Qt edit widgets. It also
 * covers program-folder paths, which addresses may be opened and how links are passed on, the
 * maker host setting, link label colours, small rectangle and key helpers, and how escaped
 * exceptions are reported. Several tests change process-wide state and put it back at the end, so
 * later tests see the defaults. That state includes LanguageCode, DecimalSeparator, the program
 * folder, the web host, the clipboard and the exception hook. Opened addresses are read back from
 * a TUrlCatcher's Opened list.
 */
#include "core/uProgramSettings.h"

#include "platform/IniFiles.h"
#include "shell/uDisk.h"
#include "shell/uShellCommon.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TestWebHost.h"
#include "tests/support/UrlCatcher.h"
#include "tests/support/UserHome.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// Runs the filter on a copy of the key and returns what the filter left in it: the key itself, a
// replacement character, or QChar(0) when the key is refused, as the cases below expect.
QChar Filtered(const QString &text, int caret, QChar key)
{
    NumericEditFilter(text, caret, key);
    return key;
}
} // namespace

// Letters, digits and . - _ ! $ ' ( ) * @ pass through unchanged. A space becomes '+', and every
// other character becomes %XX of its UTF-8 bytes in upper-case hex, so "š" gives two escapes. An
// embedded NUL ends the text, so only "ab" is encoded.
TEST(ShellCommon, URLEncodeKeepsOnlyItsSafeCharacters)
{
    const struct
    {
        QString In, Out;
    } cases[] = {
        {QStringLiteral("x^2 + 1"), QStringLiteral("x%5E2+%2B+1")},
        {QStringLiteral("a.b-c_d"), QStringLiteral("a.b-c_d")},
        {QStringLiteral("!$'()*@AZaz09"), QStringLiteral("!$'()*@AZaz09")},
        {QStringLiteral("a&b=c/d?%~#"), QStringLiteral("a%26b%3Dc%2Fd%3F%25%7E%23")},
        {QStringLiteral(""), QStringLiteral("")},
        {QString::fromUtf8("š"), QStringLiteral("%C5%A1")},
        {QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), QStringLiteral("ab")},
        {QStringLiteral("\n"), QStringLiteral("%0A")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(URLEncode(c.In), c.Out) << c.In.toStdString();
}

// In every case shown, the query starts with the build number, adds the language only when
// LanguageCode passes its check, and adds the uid only when asked for it.
TEST(ShellCommon, BuildQueryStringCarriesBuildLanguageAndUid)
{
    // The language code and the settings singleton's UID are process-wide, so both are saved here
    // and restored at the end for the tests that follow.
    const QString savedCode = LanguageCode, savedUid = KProgramSettings::Instance()->UID;
    LanguageCode = QStringLiteral("e2");
    EXPECT_EQ(BuildQueryString(false), QStringLiteral("build=26&language=e2"));
    LanguageCode = QStringLiteral("sk");
    KProgramSettings::Instance()->UID = QStringLiteral("261210101500");
    EXPECT_EQ(BuildQueryString(true), QStringLiteral("build=26&language=sk&uid=261210101500"));
    KProgramSettings::Instance()->UID = QStringLiteral("a b&c=d"); // a hand-edited id stays one value
    // The UID is encoded like URLEncode output: the space becomes '+', '&' becomes %26 and '='
    // becomes %3D, so the UID cannot split into extra parameters.
    EXPECT_EQ(BuildQueryString(true), QStringLiteral("build=26&language=sk&uid=a+b%26c%3Dd"));
    // Each of these codes is dropped rather than encoded. The accepted codes above are two ASCII
    // characters starting with a letter, so a symbol, a leading digit, one letter, a non-ASCII
    // letter, nothing, a line break or a third letter leaves just the build.
    for (const char *code : {"s&", "1x", "s", "šk", "", "sk\n", "skk"}) {
        LanguageCode = QString::fromUtf8(code);
        EXPECT_EQ(BuildQueryString(false), QStringLiteral("build=26")) << code;
    }
    LanguageCode = savedCode;
    KProgramSettings::Instance()->UID = savedUid;
}

// The filter judges a key from the text and the caret position. It answers with the key, a
// replacement, or QChar(0) to drop it. Backspace and Tab pass, except that at caret 0 in front of
// a leading minus even Backspace is refused.
TEST(ShellCommon, NumericEditFilter)
{
    // DecimalSeparator is a global that the filter reads. It is forced to '.' so the cases do not
    // depend on the locale, and the saved value is restored afterwards.
    const QChar saved = DecimalSeparator;
    DecimalSeparator = QLatin1Char('.');
    // QChar(0) is the filter's answer for a refused key.
    const QChar none(0);
    const struct
    {
        const char *Text;
        int Caret;
        char Key;
        QChar Expected;
    } cases[] = {
        {"1.5E", 4, '-', u'-'}, // the exponent's sign
        {"1.5E", 4, 'E', none}, // a second exponent
        {"1.5e", 4, 'e', none}, // letter case does not matter
        {"15", 2, 'e', u'E'},   // typed in lower case, kept in upper case
        {"1.5", 3, '.', none},  // a second separator
        {"15", 1, ',', u'.'},   // the other separator key types the current one
        {"15", 2, '+', u'1'},   // the plus key is the digit 1
        {"15", 2, 'a', none},   {"15", 2, ' ', none},  {"15", 2, '\b', u'\b'},
        {"15", 2, '\t', u'\t'}, {"", 0, '-', u'-'},    // a leading minus
        {"15", 0, '-', u'-'},   {"-15", 0, '7', none}, // nothing goes before a leading minus
        {"-15", 0, '\b', none}, {"15", 1, '-', none},  // a minus inside the number
        {"1E5", 2, '-', u'-'},                         // right after the exponent
        {"1E-5", 2, '-', none},                        // ... but not a second one
        {"1E5", 3, '-', none},                         // not after the exponent's digits
        {"15", 2, '7', u'7'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Filtered(QString::fromLatin1(c.Text), c.Caret, QLatin1Char(c.Key)), c.Expected)
            << c.Text << " caret " << c.Caret << " key " << c.Key;
    // With ',' as the separator, the '.' key is turned into ',' and a second ',' is refused,
    // mirroring the '.' cases above.
    DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(Filtered(QStringLiteral("1"), 1, QLatin1Char('.')), QChar(u','));
    EXPECT_EQ(Filtered(QStringLiteral("1,5"), 3, QLatin1Char(',')), none);
    DecimalSeparator = saved;

    // NumericEditKeyPress takes the text and caret from the edit itself. "2E" with the caret at
    // its end accepts the exponent's minus.
    QLineEdit edit(QStringLiteral("2E"));
    edit.setCursorPosition(2);
    QChar key(u'-');
    NumericEditKeyPress(&edit, key);
    EXPECT_EQ(key, QChar(u'-'));

    // A key typed over a selection is judged against what the selection leaves.
    const struct
    {
        const char *Text;
        int Start, Length;
        char Key;
        QChar Expected;
    } selected[] = {
        {"-3", 0, 2, '0', u'0'},                           // the whole "-3" typed over
        {"-3", 0, 1, '4', u'4'},                           // the minus alone
        {"-3", 1, 1, '4', u'4'},  {"-3", 1, 1, '-', none}, // still a minus in front
        {"1.5", 1, 1, '.', u'.'},                          // the separator typed over by another
        {"1.5", 2, 1, '.', none}, {"2E5", 1, 2, 'E', u'E'}, {"2E5", 2, 1, 'E', none},
    };
    // Set again because it was restored to the saved value just above.
    DecimalSeparator = QLatin1Char('.');
    // Worked example: "2E5" with "E5" selected leaves "2", so a new E is accepted. With only "5"
    // selected, the E remains and a second one is refused.
    for (const auto &c : selected) {
        edit.setText(QString::fromLatin1(c.Text));
        edit.setSelection(c.Start, c.Length);
        QChar typed = QLatin1Char(c.Key);
        NumericEditKeyPress(&edit, typed);
        EXPECT_EQ(typed, c.Expected) << c.Text << " selected from " << c.Start << " key " << c.Key;
    }
    DecimalSeparator = saved;
}

// EditShortcutKeyDown acts only with Ctrl held. It sets the key to 0 when it consumed it, and
// leaves an unhandled key such as B untouched for normal handling.
TEST(ShellCommon, EditShortcutsWorkOnlyWithCtrl)
{
    QLineEdit edit(QStringLiteral("abc"));
    int key = Qt::Key_A;
    EditShortcutKeyDown(&edit, key, Qt::NoModifier);
    EXPECT_EQ(key, int(Qt::Key_A));
    EXPECT_FALSE(edit.hasSelectedText());
    EditShortcutKeyDown(&edit, key, Qt::ControlModifier);
    EXPECT_EQ(key, 0); // consumed
    EXPECT_EQ(edit.selectedText(), QStringLiteral("abc"));
    // Ctrl+X after Ctrl+A cuts all of "abc" to the clipboard. The Ctrl+Shift+V below pastes it
    // back, so Shift held alongside Ctrl does not stop the shortcut.
    key = Qt::Key_X;
    EditShortcutKeyDown(&edit, key, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QString());
    key = Qt::Key_V;
    EditShortcutKeyDown(&edit, key, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
    key = Qt::Key_B;
    EditShortcutKeyDown(&edit, key, Qt::ControlModifier);
    EXPECT_EQ(key, int(Qt::Key_B));
}

TEST(ShellCommon, EditShortcutsNeverChangeAReadOnlyEdit)
{
    // Result fields are read-only: cutting copies without deleting, pasting does nothing.
    QLineEdit line(QStringLiteral("42"));
    QTextEdit text(QStringLiteral("42"));
    QPlainTextEdit plain(QStringLiteral("42"));
    line.setReadOnly(true);
    text.setReadOnly(true);
    plain.setReadOnly(true);
    // Each widget class keeps its text differently, so the lambda picks the matching getter by
    // comparing addresses.
    const auto textOf = [&](QWidget *w) {
        if (w == &line)
            return line.text();
        if (w == &text)
            return text.toPlainText();
        return plain.toPlainText();
    };
    for (QWidget *edit :
         {static_cast<QWidget *>(&line), static_cast<QWidget *>(&text), static_cast<QWidget *>(&plain)}) {
        // The clipboard is reset before each widget so a copy left by the previous widget cannot
        // make the check below pass.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        for (int key : {int(Qt::Key_A), int(Qt::Key_X)})
            EditShortcutKeyDown(edit, key, Qt::ControlModifier);
        EXPECT_EQ(textOf(edit), QStringLiteral("42")) << edit->metaObject()->className();
        // Ctrl+A then Ctrl+X still put the whole "42" on the clipboard, though nothing is deleted.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("42")) << edit->metaObject()->className();
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        int key = Qt::Key_V;
        EditShortcutKeyDown(edit, key, Qt::ControlModifier);
        EXPECT_EQ(textOf(edit), QStringLiteral("42")) << edit->metaObject()->className();
    }
}

// Only the first line of the clipboard is pasted at the caret between "a" and "b". CR LF, LF and a
// lone CR all end the line, a leading break pastes nothing, and inner spaces are kept.
TEST(ShellCommon, PastingIntoAOneLineEditStopsAtTheFirstLineBreak)
{
    const struct
    {
        QString Clip, Expected;
    } cases[] = {
        {QStringLiteral("12\r\n34"), QStringLiteral("a12b")}, {QStringLiteral("12\n34"), QStringLiteral("a12b")},
        {QStringLiteral("12\r34"), QStringLiteral("a12b")},   {QStringLiteral("\n34"), QStringLiteral("ab")},
        {QStringLiteral("1 2"), QStringLiteral("a1 2b")},
    };
    for (const auto &c : cases) {
        QLineEdit edit(QStringLiteral("ab"));
        edit.setCursorPosition(1);
        QGuiApplication::clipboard()->setText(c.Clip);
        int key = Qt::Key_V;
        EditShortcutKeyDown(&edit, key, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), c.Expected) << c.Clip.toStdString();
    }
}

// MakeRelativePath removes the program folder only as an exact, case-sensitive prefix. Other
// paths, a copy of the folder in other letter case, and the empty string come back unchanged.
TEST(ShellCommon, MakeRelativePathStripsOnlyTheExactProgramFolder)
{
    TempProgramDir dir;
    SetProgramDir(dir.path());
    // The folder carries its trailing slash, which is why relative names are appended to it
    // directly.
    EXPECT_EQ(ProgramDir(), dir.path());
    EXPECT_EQ(MakeRelativePath(dir.path() + QStringLiteral("lang/sk.txt")), QStringLiteral("lang/sk.txt"));
    EXPECT_EQ(MakeRelativePath(QStringLiteral("/elsewhere/lang/sk.txt")), QStringLiteral("/elsewhere/lang/sk.txt"));
    const QString otherCase = dir.path().toUpper() + QStringLiteral("lang/sk.txt");
    EXPECT_EQ(MakeRelativePath(otherCase), otherCase);
    EXPECT_EQ(MakeRelativePath(QString()), QString());
    // The settings file's location follows the program folder.
    EXPECT_EQ(SettingsIniFile()->FileName(), dir.path() + QStringLiteral("settings.ini"));
    // An empty folder falls back to the executable's folder plus a trailing slash.
    SetProgramDir(QString());
    EXPECT_EQ(ProgramDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

// IsOpenableAddress accepts http and https in any letter case, and mailto, when something follows
// the scheme. It also accepts existing files or folders inside the program folder, written as
// paths, backslash paths or file URLs. Links leading out, .. escapes, missing files, other
// schemes, bare names, and files the desktop would run are refused.
TEST(ShellCommon, OpensOnlyWebMailAndOwnFiles)
{
    TempProgramDir dir;
    dir.write(QStringLiteral("manual/en/manual.html"), "<html></html>");
    SetProgramDir(dir.path());
    const QString manual = dir.file(QStringLiteral("manual/en/manual.html"));
    // The symlink sits inside the folder but points out of it, so it is refused by its target
    // rather than by where it lies.
    QFile::link(QStringLiteral("/etc/hostname"), dir.file(QStringLiteral("link.txt"))); // leads outside
    // Files of the folder that the desktop would run rather than show.
    dir.write(QStringLiteral("run.desktop"), "[Desktop Entry]\nExec=xterm\n");
    // A second desktop file whose extension differs only in letter case; it is refused too, so the
    // extension is matched regardless of letter case.
    dir.write(QStringLiteral("Run.DESKTOP"), "[Desktop Entry]\nExec=xterm\n");
    dir.write(QStringLiteral("tool.sh"), "#!/bin/sh\n");
    // Made executable so the case covers a runnable file, not just a name ending in .sh.
    QFile::setPermissions(dir.file(QStringLiteral("tool.sh")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct
    {
        QString Address;
        bool Opens;
    } cases[] = {
        {QStringLiteral("http://www.tandorel.org/index.php?page=home&build=26"), true},
        {QStringLiteral("https://example.org/"), true},
        {QStringLiteral("HTTP://example.org/"), true},
        {QStringLiteral("mailto:someone@example.org"), true},
        {manual, true},
        {QUrl::fromLocalFile(manual).toString(), true},
        {dir.path() + QStringLiteral("manual\\en\\manual.html"), true},
        {dir.path() + QStringLiteral("manual/en/missing.html"), false},
        {dir.path() + QStringLiteral("manual"), true}, // a folder of the program's own
        {QStringLiteral("/tmp"), false},
        {dir.file(QStringLiteral("link.txt")), false},
        {dir.path() + QStringLiteral("manual/../../outside.html"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("ftp://example.org/x"), false},
        {QStringLiteral("smb://server/share"), false},
        {QStringLiteral("calc.exe"), false},
        {dir.file(QStringLiteral("run.desktop")), false},
        {QUrl::fromLocalFile(dir.file(QStringLiteral("Run.DESKTOP"))).toString(), false},
        {dir.file(QStringLiteral("tool.sh")), false},
        {QStringLiteral("http://"), false},
        {QStringLiteral("mailto:"), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsOpenableAddress(c.Address), c.Opens) << c.Address.toStdString();

    // From here, opened addresses are collected in catcher.Opened. A refused address adds nothing,
    // so five open calls below leave three entries.
    TUrlCatcher catcher;
    EXPECT_FALSE(OpenURL(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(OpenURL(manual));
    // The wiki page is built on the configured host: the page name becomes the id parameter of
    // /wiki/doku.php on that host.
    SetMakerWebHost(QStringLiteral("127.0.0.1:8080"));
    EXPECT_TRUE(OpenWikiPage(QStringLiteral("tandorel:translation")));
    QLabel mail(QStringLiteral("author@example.org"));
    // A bare mail address in a label is opened with mailto: put in front.
    OpenMailtoLabel(&mail);
    QLabel web(QStringLiteral("javascript:alert(1)"));
    OpenUrlLabel(&web); // refused
    ASSERT_EQ(catcher.Opened.size(), 3);
    // A local path is opened as a file URL.
    EXPECT_EQ(catcher.Opened[0], QUrl::fromLocalFile(manual));
    EXPECT_EQ(catcher.Opened[1].toString(),
              QStringLiteral("http://127.0.0.1:8080/wiki/doku.php?id=tandorel:translation"));
    EXPECT_EQ(catcher.Opened[2].toString(), QStringLiteral("mailto:author@example.org"));
    // Puts back the test host and the default folder for the tests that follow.
    SetMakerWebHost(TestWebHost());
    SetProgramDir(QString());
}

// When the program folder is bin inside an installed tree, the manual in the program's share
// subfolder and the user's library data can be opened. Another share folder, bin itself and the
// user's config folder are refused.
TEST(ShellCommon, AnInstalledProgramOpensItsManualAndTheUsersLibrariesButNothingElseOfItsTree)
{
    UserHome user;
    TempProgramDir tree;
    tree.write(QStringLiteral("share/tandorel/lang/English.txt"), "[Info]\r\n");
    tree.write(QStringLiteral("share/tandorel/manual/en/manual.html"), "<html></html>");
    tree.write(QStringLiteral("share/tandorel/lib/geometry.xml"), "<library/>");
    tree.write(QStringLiteral("share/other/readme.txt"), "x");
    tree.write(QStringLiteral("bin/readme.txt"), "x");
    SetProgramDir(tree.file(QStringLiteral("bin")));
    const struct
    {
        QString Address;
        bool Opens;
    } cases[] = {
        {tree.file(QStringLiteral("share/tandorel/manual/en/manual.html")), true},
        {user.Data() + QStringLiteral("lib"), true},
        {user.Data() + QStringLiteral("lib/geometry.xml"), true},
        {tree.file(QStringLiteral("share/other/readme.txt")), false},
        {tree.file(QStringLiteral("bin/readme.txt")), false},
        {user.Home.file(QStringLiteral("config/tandorel")), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsOpenableAddress(c.Address), c.Opens) << c.Address.toStdString();
    SetProgramDir(QString());
}

// IsMakerAddress accepts only http or https addresses whose host is the maker domain or a
// subdomain of it, in any letter case. A lookalike host, the domain placed in the query, path or
// user part, another scheme, or a bare host name are all refused.
TEST(ShellCommon, MakerAddressesAndBareMailAddresses)
{
    TRealWebHost real;
    const struct
    {
        const char *Address;
        bool Maker;
    } addresses[] = {
        {"http://www.tandorel.org/wiki/doku.php?id=en:documentation", true},
        {"https://TANDOREL.org/", true},
        {"http://wiki.tandorel.org/x", true},
        {"http://tandorel.org.evil.example/x", false},
        {"http://eviltandorel.org/", false},
        {"http://evil.example/?tandorel.org", false},
        {"http://user@evil.example/tandorel.org", false},
        {"ftp://www.tandorel.org/", false},
        {"www.tandorel.org", false},
    };
    for (const auto &a : addresses)
        EXPECT_EQ(IsMakerAddress(QString::fromLatin1(a.Address)), a.Maker) << a.Address;

    // clang-format off
    const struct { const char *Text; bool Bare; } mails[] = {
        {"author@example.org", true},        {"first.last+tag@mail.example.co.uk", true},
        {"author@example.org?subject=x", false}, {"a@b@example.org", false},
        {"author@localhost", false},         {"author", false},
        {"<author@example.org>", false},     {"author@example.org\nbcc", false},
        {"author@-example.org", false},      {"", false},
    };
    // clang-format on
    for (const auto &m : mails)
        EXPECT_EQ(IsBareEmailAddress(QString::fromLatin1(m.Text)), m.Bare) << m.Text;

    TUrlCatcher catcher;
    QLabel mail(QStringLiteral("author@example.org?body=hello"));
    // Text with a query after the address is not a bare address, so nothing is opened.
    OpenMailtoLabel(&mail);
    EXPECT_TRUE(catcher.Opened.isEmpty());
}

// The web host is one setting from which the domain, the server name and full addresses are all
// derived. Setting it empty brings back the default host.
TEST(ShellCommon, MakerHostIsOneSetting)
{
    TRealWebHost real;
    EXPECT_EQ(MakerDomainName(), QStringLiteral("tandorel.org"));
    SetMakerWebHost(QStringLiteral("127.0.0.1:4567"));
    EXPECT_EQ(MakerWebAddress(QStringLiteral("manual/?")), QStringLiteral("http://127.0.0.1:4567/manual/?"));
    // The server name is the host without its port.
    EXPECT_EQ(MakerServerName(), QStringLiteral("127.0.0.1"));
    SetMakerWebHost(QString());
    EXPECT_EQ(MakerWebHost(), QStringLiteral("www.tandorel.org"));
}

TEST(ShellCommon, LinkLabelColours)
{
    // Entering a link label paints its text bright blue (0,0,255); leaving it paints it dark blue
    // (0,0,128).
    QLabel label(QStringLiteral("x"));
    LinkLabelEnter(&label);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    LinkLabelLeave(&label);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 128));
}

TEST(ShellCommon, RectSizesAndKeyCodes)
{
    // Both end points count: x from 10 to 19 gives a width of 10, and y from 20 to 49 gives a
    // height of 30. A width that does not fit in int throws EIntOverflow.
    EXPECT_EQ(RectWidth(QRect(QPoint(10, 20), QPoint(19, 49))), 10);
    EXPECT_EQ(RectHeight(QRect(QPoint(10, 20), QPoint(19, 49))), 30);
    EXPECT_THROW(RectWidth(QRect(QPoint(INT_MIN, 0), QPoint(INT_MAX, 0))), EIntOverflow);
    // Key codes outside 0..255 throw ERangeError. For a non-modifier key the answer is false.
    EXPECT_THROW(IsKeyDown(256), ERangeError);
    EXPECT_THROW(IsKeyDown(-1), ERangeError);
    EXPECT_FALSE(IsKeyDown('A')); // only modifiers can be asked
    // UtcNow must agree with Qt's UTC clock to within five seconds and carry the UTC time spec.
    EXPECT_LE(qAbs(UtcNow().secsTo(QDateTime::currentDateTimeUtc())), 5);
    EXPECT_EQ(UtcNow().timeSpec(), Qt::UTC);
}

// GuardedDelivery runs a callable and returns its result. An exception is caught, its text is
// passed to ShowExceptionMessage, and false is returned. The program's Exception and std
// exceptions show their own message; anything else shows "Unknown exception".
TEST(ShellCommon, EscapedExceptionsAreShownNotFatal)
{
    QStringList shown;
    // The hook is a replaceable function object. It is swapped for one that records the texts, and
    // restored before the check so later tests get the normal hook.
    auto saved = TTandorelApplication::ShowExceptionMessage;
    TTandorelApplication::ShowExceptionMessage = [&](const QString &text) { shown << text; };
    EXPECT_FALSE(TTandorelApplication::GuardedDelivery(
        []() -> bool { throw Exception(QStringLiteral("Unspecified form class: 12")); }));
    EXPECT_FALSE(TTandorelApplication::GuardedDelivery([]() -> bool { throw std::runtime_error("plain failure"); }));
    EXPECT_FALSE(TTandorelApplication::GuardedDelivery([]() -> bool { throw 42; }));
    EXPECT_TRUE(TTandorelApplication::GuardedDelivery([] { return true; }));
    TTandorelApplication::ShowExceptionMessage = saved;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Unspecified form class: 12"), QStringLiteral("plain failure"),
                                  QStringLiteral("Unknown exception")}));
}
