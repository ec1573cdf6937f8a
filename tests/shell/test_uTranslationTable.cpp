/*
 * Checks that a TTranslationTable, filled by chained calls that tie a control's text, hint,
 * column, tab or a string field to a section and key, rewrites them on each Translate() from the
 * language file the TProgramTranslator singleton has loaded. The fixture writes language files
 * into a temporary program folder, loads them through the singleton, and frees it after each test
 * so every test starts with no language. Further tests check the accessible names and descriptions
 * that follow translated hints and labels, where accelerators are shown, and how up-down arrows
 * get their names.
 */
#include "shell/uTranslationTable.h"

#include "shell/uAccessibility.h"
#include "shell/uProgramTranslator.h"
#include "shell/uUpDown.h"
#include "shell/uValueListEditor.h"
#include "tests/support/TempProgramDir.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class TranslationTable : public ::testing::Test
{
protected:
    void TearDown() override { TProgramTranslator::FreeInstance(); }

    // Each Load replaces the current language with the new file's, which is how the tests switch
    // languages.
    void Load(const char *Name, const QByteArray &Text)
    {
        Dir.write(QLatin1String(Name), Text);
        TProgramTranslator::Instance()->LoadFile(Dir.file(QLatin1String(Name)));
    }

    TempProgramDir Dir;
};

TEST_F(TranslationTable, EveryKindOfTextFollowsTheLanguageAndMissingKeysKeepTheirText)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Window"));
    auto *button = new QPushButton(QStringLiteral("Use"), &window);
    button->setToolTip(QStringLiteral("Use it"));
    auto *group = new QGroupBox(QStringLiteral("Group"), &window);
    auto *label = new QLabel(QStringLiteral("Label"), &window);
    auto *grid = new TValueListEditor(&window);
    grid->SetTitles(QStringLiteral("Name"), QStringLiteral("Value"));
    auto *list = new QTreeWidget(&window);
    list->setHeaderLabels({QStringLiteral("ID")});
    auto *pages = new QTabWidget(&window);
    pages->addTab(new QWidget, QStringLiteral("Page"));
    QString message;

    TTranslationTable texts;
    // Field stores the English default in the string at once, which is why message holds it before
    // any Translate.
    texts.Caption(&window, "W", "Caption")
        .Text(button, "Common", "Use")
        .Hint(button, "W", "UseHint")
        .Text(group, "W", "Group")
        .Text(label, "W", "Missing")
        .Column(grid, 1, "Common", "Value")
        .Column(list, 0, "W", "ID")
        .Tab(pages, 0, "W", "Page")
        .Field(&message, "W", "Message", QStringLiteral("English message"));
    EXPECT_EQ(message, QStringLiteral("English message"));

    // No language file: fields get their defaults, controls keep theirs.
    message = QStringLiteral("changed");
    // With no language file, fields are reset to their English defaults while controls keep the
    // text they have.
    texts.Translate();
    EXPECT_EQ(message, QStringLiteral("English message"));
    EXPECT_EQ(button->text(), QStringLiteral("Use"));

    Load("a.txt", "[W]\nCaption=Okno\nUseHint=Pouzi\nGroup=Skupina\nID=Kod\nPage=Strana\nMessage=Sprava\n"
                  "[Common]\nUse=Pouzit\nValue=Hodnota\n");
    texts.Translate();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Okno"));
    EXPECT_EQ(button->text(), QStringLiteral("Pouzit"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Pouzi"));
    EXPECT_EQ(group->title(), QStringLiteral("Skupina"));
    // No "Missing" key exists, so the label keeps its text.
    EXPECT_EQ(label->text(), QStringLiteral("Label"));
    EXPECT_EQ(grid->Title(1), QStringLiteral("Hodnota"));
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Kod"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Strana"));
    EXPECT_EQ(message, QStringLiteral("Sprava"));

    // A language without the keys: controls keep the previous language's
    // text, fields go back to English.
    Load("b.txt", "[W]\nCaption=Fenster\n");
    texts.Translate();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fenster"));
    EXPECT_EQ(button->text(), QStringLiteral("Pouzit"));
    EXPECT_EQ(message, QStringLiteral("English message"));
}

// The button is deleted while the table still lists it. Translate has to pass over it, so the test
// passes simply by running to its end.
TEST_F(TranslationTable, AControlFreedBeforeTheTableIsSkipped)
{
    TTranslationTable texts;
    auto *button = new QPushButton(QStringLiteral("Use"));
    texts.Text(button, "Common", "Use");
    delete button;
    Load("a.txt", "[Common]\nUse=Pouzit\n");
    texts.Translate();
}

} // namespace

namespace {

// Reads the name a screen reader gets, through Qt's accessibility interface rather than through
// the widget's own property.
QString NameOf(QWidget *Control)
{
    return QAccessible::queryAccessibleInterface(Control)->text(QAccessible::Name);
}

// As the cases show, a glyph button is named by its hint, a worded button by its text, an
// unlabelled edit by its hint, and a labelled edit by the label text without its '&'. An own name
// wins, and a name or description carrying a key is translated under that key.
TEST_F(TranslationTable, ControlsWithoutWordsOrLabelsAreNamedByTheirHintInTheLanguageShown)
{
    QWidget window;
    auto *glyph = new QPushButton(QStringLiteral("^"), &window);
    glyph->setToolTip(QStringLiteral("Insert power symbol"));
    auto *worded = new QPushButton(QStringLiteral("P + Q"), &window);
    worded->setToolTip(QStringLiteral("Addition"));
    auto *edit = new QLineEdit(&window);
    edit->setToolTip(QStringLiteral("Enter expression here"));
    auto *labelled = new QLineEdit(&window);
    labelled->setToolTip(QStringLiteral("A hint"));
    auto *label = new QLabel(QStringLiteral("&Order:"), &window);
    label->setBuddy(labelled);
    auto *named = new QLineEdit(&window);
    named->setToolTip(QStringLiteral("A hint"));
    named->setAccessibleName(QStringLiteral("Own name"));
    auto *keyed = new QLineEdit(&window);
    keyed->setAccessibleName(QStringLiteral("Lower bound"));
    // The property holds a section/key pair that Translate uses for this edit's name, although the
    // table has no entry for the edit.
    keyed->setProperty(AccessibleNameKey, QStringLiteral("Sum/LowerBound"));
    keyed->setAccessibleDescription(QStringLiteral("Enter first polynomial here"));
    keyed->setProperty(AccessibleDescriptionKey, QStringLiteral("Polynomials/EnterFirstPolynomial"));
    auto *coded = new QPushButton(QStringLiteral("("), &window);
    // Sets the default name now and keeps the key, so the name can follow later languages.
    NameByKey(coded, QStringLiteral("MainWindow/OpeningBracket"), QStringLiteral("Opening bracket"));

    TTranslationTable texts;
    texts.Hint(glyph, "Polynomials", "InsertPowerChar").Text(label, "Derivatives", "Order");
    texts.Translate();
    EXPECT_EQ(NameOf(glyph), QStringLiteral("Insert power symbol"));
    EXPECT_EQ(NameOf(worded), QStringLiteral("P + Q"));
    EXPECT_EQ(NameOf(edit), QStringLiteral("Enter expression here"));
    EXPECT_EQ(NameOf(labelled), QStringLiteral("Order:"));
    EXPECT_EQ(NameOf(named), QStringLiteral("Own name"));
    EXPECT_EQ(NameOf(keyed), QStringLiteral("Lower bound"));
    EXPECT_EQ(keyed->accessibleDescription(), QStringLiteral("Enter first polynomial here"));
    EXPECT_EQ(NameOf(coded), QStringLiteral("Opening bracket"));

    Load("sk.txt", "[Polynomials]\nInsertPowerChar=Vložiť znak mocniny\n"
                   "EnterFirstPolynomial=Sem zadajte prvý mnohočlen\n[Derivatives]\nOrder=&Rád:\n"
                   "[Sum]\nLowerBound=&Dolná hranica\n[MainWindow]\nOpeningBracket=Ľavá zátvorka\n");
    // After this load, keyed names and the label-derived name lose their '&', while the edit's own
    // name stays as it was.
    texts.Translate();
    EXPECT_EQ(keyed->accessibleDescription(), QString::fromUtf8("Sem zadajte prvý mnohočlen"));
    EXPECT_EQ(NameOf(coded), QString::fromUtf8("Ľavá zátvorka"));
    EXPECT_EQ(NameOf(glyph), QString::fromUtf8("Vložiť znak mocniny"));
    EXPECT_EQ(NameOf(labelled), QString::fromUtf8("Rád:"));
    EXPECT_EQ(NameOf(keyed), QString::fromUtf8("Dolná hranica"));
    EXPECT_EQ(NameOf(named), QStringLiteral("Own name"));
    // A hint set elsewhere (as the main window's hint thread does) is
    // followed at once.
    edit->setToolTip(QStringLiteral("Sem zadajte výraz"));
    // Setting the tooltip directly changes the name at once, with no further Translate.
    EXPECT_EQ(NameOf(edit), QStringLiteral("Sem zadajte výraz"));
}

// The '&' is kept only on the button and on the label that has a buddy, where it can be used. The
// hint, the label without a buddy and the column title show the text without it.
TEST_F(TranslationTable, AnAcceleratorShowsOnlyWhereItCanBeUsed)
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Remove all"), &window);
    auto *hinted = new QPushButton(&window);
    auto *caption = new QLabel(QStringLiteral("Author"), &window);
    auto *field = new QLabel(QStringLiteral("Author"), &window);
    field->setBuddy(new QLineEdit(&window));
    auto *grid = new TValueListEditor(&window);
    grid->SetTitles(QStringLiteral("Value"), QString());
    TTranslationTable texts;
    texts.Text(button, "Common", "RemoveAll")
        .Hint(hinted, "Common", "RemoveAll")
        .Text(caption, "Common", "Author")
        .Text(field, "Common", "Author")
        .Column(grid, 0, "Common", "Value");
    Load("a.txt", "[Common]\nRemoveAll=R&emove all\nAuthor=&Author\nValue=&Value\n");
    texts.Translate();
    EXPECT_EQ(button->text(), QStringLiteral("R&emove all"));
    EXPECT_EQ(hinted->toolTip(), QStringLiteral("Remove all"));
    EXPECT_EQ(caption->text(), QStringLiteral("Author"));
    EXPECT_EQ(field->text(), QStringLiteral("&Author"));
    EXPECT_EQ(grid->Title(0), QStringLiteral("Value"));
}

} // namespace

namespace {

// The up-down's arrows carry a translated name until their window names
// them itself, as the main window does after its hints.
TEST_F(TranslationTable, ATranslatedNameGivesWayToOneTheWindowGives)
{
    QWidget window;
    auto *plain = new TUpDown(&window);
    auto *named = new TUpDown(&window);
    named->UpButton()->setAccessibleName(QStringLiteral("Number of decimal places +"));
    TTranslationTable texts;
    // The hint is registered on plain only, yet the arrows of both up-downs are named from
    // Common's Increase and Decrease keys.
    texts.Hint(plain, "Hints", "hntDec");
    Load("sk.txt", "[Common]\nIncrease=&Zvýšiť\nDecrease=Znížiť\n");
    texts.Translate();
    EXPECT_EQ(plain->UpButton()->accessibleName(), QString::fromUtf8("Zvýšiť"));
    EXPECT_EQ(plain->DownButton()->accessibleName(), QString::fromUtf8("Znížiť"));
    // The up arrow was given its own name before Translate, so it keeps it; its down arrow still
    // takes the translation.
    EXPECT_EQ(named->UpButton()->accessibleName(), QStringLiteral("Number of decimal places +"));
    EXPECT_EQ(named->DownButton()->accessibleName(), QString::fromUtf8("Znížiť"));
    // Named after the translation: it stays so in the next language.
    plain->DownButton()->setAccessibleName(QStringLiteral("Own"));
    Load("en.txt", "[Common]\nIncrease=Increase\nDecrease=Decrease\n");
    texts.Translate();
    EXPECT_EQ(plain->UpButton()->accessibleName(), QStringLiteral("Increase"));
    EXPECT_EQ(plain->DownButton()->accessibleName(), QStringLiteral("Own"));
}

} // namespace
