// The manual that ships with the program, in each language: the file the
// language names, well-formed markup, and every window, menu item and
// calculation error of the program described by the texts the program shows.
#include "shell/fMain.h"
#include "shell/uDisk.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"
#include "shell/uMainProgramStartup.h"
#include "shell/uProgramTranslator.h"
#include "shell/uShellCommon.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TestWebHost.h"
#include "tests/support/UrlCatcher.h"
#include "tools/uToolWindows.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QShortcut>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Collects, in one pass over a manual page, what the tests check: markup errors, the page
// language, the title, the body text, every id and every link.
struct TManual
{
    QString Error; // of the markup; empty when well-formed
    QString Language;
    QString Title;
    QString Text; // every text of the body, blanks collapsed
    // Every id attribute found anywhere in the page, so each internal link can be checked against
    // it.
    QSet<QString> Ids;
    // Targets of hrefs that start with '#', stored without the '#'.
    QStringList InternalLinks;
    QStringList FileLinks; // relative to the manual (its stylesheet)
};

// Streams the file once with QXmlStreamReader. If the file cannot be opened, only Error is set and
// every other field stays empty.
TManual ReadManual(const QString &FileName)
{
    TManual manual;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        manual.Error = QStringLiteral("cannot be read");
        return manual;
    }
    QXmlStreamReader xml(&file);
    QString text, title;
    bool inTitle = false, inBody = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == u"html")
                manual.Language = attributes.value(QStringLiteral("lang")).toString();
            // Any start element clears inTitle, so only characters that lie directly inside
            // <title>, before any child element, count as the title.
            inTitle = xml.name() == u"title";
            // Once <body> starts this stays true, because nothing clears it.
            inBody = inBody || xml.name() == u"body";
            if (attributes.hasAttribute(QStringLiteral("id")))
                manual.Ids.insert(attributes.value(QStringLiteral("id")).toString());
            const QString href = attributes.value(QStringLiteral("href")).toString();
            if (href.startsWith(u'#'))
                manual.InternalLinks << href.mid(1);
            else if (!href.isEmpty() && !href.contains(u':'))
                manual.FileLinks << href;
            // Cells and list items are words of their own.
            text += u' ';
        } else if (xml.isEndElement()) {
            inTitle = false;
        } else if (xml.isCharacters()) {
            if (inTitle)
                title += xml.text();
            else if (inBody)
                text += xml.text();
        }
    }
    // Title and Text are still filled below from whatever was read before the error.
    if (xml.hasError())
        manual.Error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    manual.Title = title.simplified();
    // simplified() trims the text and turns each run of blanks into one blank, so the blank added
    // at every start element never doubles.
    manual.Text = text.simplified();
    return manual;
}

// Whether Text holds Message, with "#1" and "#2" standing for the names the
// program puts there.
bool Describes(const QString &Text, const QString &Message)
{
    // Splits the message at "#1" and "#2", simplifies each piece and escapes it as literal regex
    // text.
    QStringList parts;
    for (const QString &part : Message.split(QRegularExpression(QStringLiteral("#[12]"))))
        parts << QRegularExpression::escape(part.simplified());
    // The pieces are joined by a pattern that stands for one run of characters containing no
    // blanks and no double quotes.
    return QRegularExpression(parts.join(QStringLiteral("[^\"\\s]+"))).match(Text).hasMatch();
}

// Strips the '&' mnemonic markers and collapses blanks, so "&File" becomes "File", the form the
// manual uses.
QString Caption(QString Text)
{
    return Text.remove(u'&').simplified();
}

// Copies every file under From, including files in subfolders. Each copy's relative path is the
// found path with the length of From cut off, and the copy's parent folders are created first.
void CopyFolder(const QString &From, const QString &To)
{
    QDirIterator files(From, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = To + file.mid(From.size());
        QDir().mkpath(QFileInfo(copy).absolutePath());
        QFile::copy(file, copy);
    }
}

// Each test starts the whole program in a temporary program folder, in the language named by the
// parameter.
class Manual : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // The program's data folder from the sources gives this instance its language files and
        // manuals.
        CopyFolder(qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data"), QDir::cleanPath(Dir.path()));
        // Turns off the update check at start and selects the language file, for example
        // "lang/English.txt".
        Dir.write(QStringLiteral("settings.ini"),
                  "[Settings]\r\nCheckUpdatesAtStart=0\r\nLanguageFile=lang/" + QByteArray(GetParam()) + "\r\n");
        SetProgramDir(Dir.path());
        ASSERT_TRUE(ProgramStartUp(&RegisterToolWindowClasses));
        ASSERT_TRUE(TProgramTranslator::Instance()->IsLoaded());
    }
    // Restoring the web host and clearing the program folder leaves the next test instance
    // starting fresh.
    void TearDown() override
    {
        if (MainFrm)
            MainFrm->close();
        ProgramShutDown();
        SetMakerWebHost(TestWebHost());
        SetProgramDir(QString());
    }

    // The file the program opens for "Show manual..." (when the maker's
    // online manual cannot be reached).
    static QString ManualFile()
    {
        SetMakerWebHost(QStringLiteral("tandorel.invalid"));
        TUrlCatcher catcher;
        // TUrlCatcher records the URLs the program opens. If none is recorded, value(0) is an
        // empty QUrl and the returned path is empty, so the file checks fail.
        KMainProgram::Instance()->ShowManual();
        EXPECT_EQ(catcher.Opened.size(), 1);
        return catcher.Opened.value(0).toLocalFile();
    }

    // The temporary program folder, alive for as long as the fixture.
    TempProgramDir Dir;
};

} // namespace

TEST_P(Manual, IsTheLanguagesOwnAndValidMarkup)
{
    const QString file = ManualFile();
    ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    // Each language has a manual of its own.
    const QString language = TProgramTranslator::Instance()->Translate("Info", "LanguageIsoCode", QString());
    // The manual lies in a folder named by the ISO code that the loaded translation gives.
    EXPECT_EQ(QFileInfo(file).dir().dirName(), language);

    const TManual manual = ReadManual(file);
    ASSERT_EQ(manual.Error, QString());
    EXPECT_EQ(manual.Language, language);
    EXPECT_TRUE(manual.Title.contains(QStringLiteral("Tandorel"))) << manual.Title.toStdString();
    for (const QString &target : manual.InternalLinks)
        EXPECT_TRUE(manual.Ids.contains(target)) << "a link to the missing #" << target.toStdString();
    EXPECT_FALSE(manual.FileLinks.isEmpty());
    // File links are resolved against the manual's own folder.
    for (const QString &target : manual.FileLinks)
        EXPECT_TRUE(QFileInfo(QFileInfo(file).dir().filePath(target)).isFile()) << target.toStdString();
}

TEST_P(Manual, DescribesEveryWindowAndMenuItem)
{
    const TManual manual = ReadManual(ManualFile());
    ASSERT_EQ(manual.Error, QString());
    TGUIManager *gui = TGUIManager::Instance();
    // Each form is fetched from the GUI manager by id and must have a non-empty title that appears
    // in the manual text.
    for (int id = 0; id < TGUIManager::FormCount; ++id) {
        // The self-test window has no way in for the user.
        if (id == FormId::SelfTest)
            continue;
        const QString title = gui->Form(id)->windowTitle().simplified();
        ASSERT_FALSE(title.isEmpty()) << id;
        EXPECT_TRUE(manual.Text.contains(title)) << "window " << id << ": " << title.toStdString();
    }
    EXPECT_TRUE(manual.Text.contains(MainWindowCaption));

    int items = 0;
    // Every top-level action of the menu bar must open a submenu. Its caption and every item's
    // caption must appear in the manual.
    for (QAction *menu : MainFrm->menuBar()->actions()) {
        ASSERT_TRUE(menu->menu());
        EXPECT_TRUE(manual.Text.contains(Caption(menu->text()))) << Caption(menu->text()).toStdString();
        for (QAction *item : menu->menu()->actions()) {
            // Separators and hidden items are neither checked nor counted.
            if (item->isSeparator() || !item->isVisible())
                continue;
            ++items;
            EXPECT_TRUE(manual.Text.contains(Caption(item->text()))) << Caption(item->text()).toStdString();
        }
    }
    // The visible items of all menus together. Adding or hiding an item changes this count.
    EXPECT_EQ(items, 24);
}

TEST_P(Manual, DescribesEveryCalculationError)
{
    const TManual manual = ReadManual(ManualFile());
    ASSERT_EQ(manual.Error, QString());
    // Error codes 1 to 34. Translate falls back to the program's built-in message when the
    // language file lacks one.
    for (int code = 1; code <= 34; ++code) {
        const QString message = TProgramTranslator::Instance()->Translate(
            "ErrorMessages", QStringLiteral("err%1").arg(code), KMainProgram::DefaultErrorMessage(code));
        ASSERT_FALSE(message.isEmpty()) << code;
        EXPECT_TRUE(Describes(manual.Text, message)) << code << ": " << message.toStdString();
    }
}

// The keyboard table names every shortcut of the main window, and the keys
// that open a context menu anywhere, as the program writes them (in its
// hints and menus) in the language shown.
TEST_P(Manual, ItsKeyboardTableListsEveryShortcut)
{
    QFile file(ManualFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    // The table is found by its id. Everything up to the next "</table>" is taken; if there is
    // none, mid() with a negative length takes the rest of the page.
    const qsizetype start = page.indexOf(QStringLiteral("id=\"keyboard\""));
    ASSERT_GE(start, 0);
    QString table = page.mid(start, page.indexOf(QStringLiteral("</table>"), start) - start);
    // With the <kbd> tags removed, a key sequence written as separate tagged keys reads as one
    // string, as NativeText formats it.
    table.remove(QStringLiteral("<kbd>")).remove(QStringLiteral("</kbd>"));

    // Shift+F10 and the Menu key open context menus. They are not shortcuts of any action, so they
    // are added here.
    QList<QKeySequence> keys = {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)};
    for (const QAction *action : MainFrm->findChildren<QAction *>())
        keys << action->shortcuts();
    for (const QShortcut *shortcut : MainFrm->findChildren<QShortcut *>())
        keys << shortcut->key();
    EXPECT_GE(keys.size(), 6);
    for (const QKeySequence &key : std::as_const(keys))
        EXPECT_TRUE(table.contains(key.toString(QKeySequence::NativeText)))
            << key.toString(QKeySequence::NativeText).toStdString();
}

// Runs every test once for each of the two shipped language files.
INSTANTIATE_TEST_SUITE_P(EachLanguage, Manual, ::testing::Values("English.txt", "Slovensky.txt"));
