/*
 * Tests the unit converter window through its widgets, as a user would, and reads back the result
 * in the target field. Each test gets a fresh window in a temporary program directory that holds a
 * copy of the English unit file from the source tree. SetUp and TearDown reset the engine state
 * and free the translator, so a language loaded by one test never reaches the next. The helpers
 * find a grid row by its abbreviation and pick the category before the units, because choosing a
 * category refills both grids.
 */
#include "tools/fUnitConverter.h"

#include "shell/uDisk.h"
#include "shell/uGUIManager.h"
#include "shell/uProgramTranslator.h"
#include "shell/uValueListEditor.h"
#include "tests/support/ClippedTexts.h"
#include "tests/support/EngineState.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/ModalHelper.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempProgramDir.h"
#include "tools/model/uUnitConverter.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads the English unit file from the source tree named by TANDOREL_SOURCE_DIR. If the file
// cannot be opened it returns an empty array, so the tests that rely on it then find no categories
// instead of failing in this helper.
QByteArray ShippedUnits()
{
    QFile f(qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data/units/en/units.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class UnitConverterWindow : public ::testing::Test
{
protected:
    // The unit file is written before the program directory is set, and Open reads it only later,
    // so each test may overwrite it first, as the damaged-file test does.
    void SetUp() override
    {
        ResetEngineState();
        TProgramTranslator::FreeInstance();
        // This is the path the window uses when no language file names another; a language's
        // [Addresses] UnitFile entry replaces it.
        Dir.write(QStringLiteral("units/en/units.xml"), ShippedUnits());
        SetProgramDir(Dir.path());
        TGUIManager::Instance()->SetMainForm(&Main);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the window goes first, then the main form, the
        // translator, the program directory and the engine state.
        Window.reset();
        TGUIManager::Instance()->SetMainForm(nullptr);
        TProgramTranslator::FreeInstance();
        SetProgramDir(QString());
        ResetEngineState();
    }

    // Creates the window as the registry does: constructed, then its texts.
    void Open()
    {
        // An ASSERT inside this void helper only ends Open itself on failure; the calling test
        // carries on.
        Window = std::make_unique<TUnitConverterFrm>();
        Window->TranslateTexts();
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }
    void LoadLanguage(const QByteArray &Text)
    {
        Dir.write(QStringLiteral("lang/test.txt"), Text);
        TProgramTranslator::Instance()->LoadFile(Dir.file(QStringLiteral("lang/test.txt")));
        ASSERT_TRUE(TProgramTranslator::Instance()->IsLoaded());
    }
    // Scans top down, so the first row whose value column equals Acr wins; it returns -1 when no
    // row matches.
    int Row(TValueListEditor *Grid, const QString &Acr)
    {
        for (int row = 0; row < Grid->RowCount(); ++row)
            if (Grid->Value(row) == Acr)
                return row;
        return -1;
    }
    // The category must match exactly one list item. Setting the current item refills both grids
    // with that category's units, so the unit rows are looked up only after it.
    void Pick(const QString &Category, const QString &Base, const QString &Target)
    {
        const QList<QListWidgetItem *> items = Window->categoryLsb()->findItems(Category, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << Category.toStdString();
        Window->categoryLsb()->setCurrentItem(items.first());
        Window->baseUnitVle()->SetCurrentCell(Row(Window->baseUnitVle(), Base), 0);
        Window->targetUnitVle()->SetCurrentCell(Row(Window->targetUnitVle(), Target), 0);
    }
    QString Target() const { return Window->targetValueEdt()->text(); }
    // Selecting all first makes the typed text replace the old value instead of being inserted at
    // the caret. Typing through keyClicks lets the field's input filter act as it would for a
    // user.
    void SetBase(const QString &Text)
    {
        Window->baseValueEdt()->selectAll();
        QTest::keyClicks(Window->baseValueEdt(), Text);
    }

    TempProgramDir Dir;
    FakeMainForm Main;
    std::unique_ptr<TUnitConverterFrm> Window;
};

// At its smallest and at 16 points, in both languages: every category name
// whole, the temperatures' four units whole in both grids, no caption cut.
TEST_F(UnitConverterWindow, AtItsSmallestAndALargeFontNothingIsCut)
{
    // Also copies the Slovak unit file from the source tree into units/sk, next to the English
    // one.
    Dir.write(QStringLiteral("units/sk/units.xml"), [] {
        QFile f(qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data/units/sk/units.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    const QFont old = QApplication::font();
    // A point size of 0 keeps the application font as it is; 16 enlarges it.
    for (const int points : {0, 16}) {
        QFont font = old;
        if (points)
            font.setPointSize(points);
        QApplication::setFont(font);
        for (const char *language : {"English.txt", "Slovensky.txt"}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(points));
            ASSERT_TRUE(TProgramTranslator::Instance()->LoadFile(
                qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data/lang/") + QLatin1String(language)));
            Open();
            // At the minimum size clipping is most likely, so the checks below test whether the
            // layout's minimum leaves enough room.
            Window->resize(Window->minimumSize());
            QListWidget *categories = Window->categoryLsb();
            categories->setCurrentRow(6); // the temperatures
            // Lets the grids refill and lay out before their geometry is measured.
            QCoreApplication::processEvents();
            // The right edge of each category item must lie within the viewport, so no name runs
            // under the edge.
            for (int row = 0; row < categories->count(); ++row)
                EXPECT_LE(categories->visualItemRect(categories->item(row)).right(), categories->viewport()->width())
                    << categories->item(row)->text().toStdString();
            EXPECT_FALSE(categories->horizontalScrollBar()->isVisible());
            for (TValueListEditor *grid : {Window->baseUnitVle(), Window->targetUnitVle()}) {
                ASSERT_EQ(grid->RowCount(), 4);
                // The bottom of row 3, the fourth unit, must lie inside the viewport, so all four
                // units show without scrolling.
                EXPECT_LE(grid->rowViewportPosition(3) + grid->rowHeight(3), grid->viewport()->height());
            }
            EXPECT_EQ(ClippedTexts(Window.get()), QStringList());
            // Destroyed here so the next language or font opens a new window built from scratch.
            Window.reset();
        }
    }
    QApplication::setFont(old);
}

TEST_F(UnitConverterWindow, OpensOnTheFirstCategoryWithTheDefaultUnitsAndAResult)
{
    // No language file: the units are read all the same.
    Open();
    // The shipped English file has 13 categories; they are read without any language file loaded.
    EXPECT_EQ(Window->categoryLsb()->count(), 13);
    EXPECT_EQ(Window->categoryLsb()->currentRow(), 0);
    EXPECT_EQ(Window->categoryLsb()->item(0)->text(), QStringLiteral("Length"));
    const int metre = Row(Window->baseUnitVle(), QStringLiteral("m"));
    EXPECT_EQ(Window->baseUnitVle()->CurrentRow(), metre);
    EXPECT_EQ(Window->targetUnitVle()->CurrentRow(), metre);
    EXPECT_EQ(Window->baseUnitVle()->Key(metre), QStringLiteral("metre"));
    EXPECT_EQ(Window->baseValueEdt()->text(), QStringLiteral("1"));
    EXPECT_EQ(Target(), QStringLiteral("1"));
    EXPECT_FALSE(Window->droppedUnitsLbl()->isVisible());
}

TEST_F(UnitConverterWindow, EveryAbbreviationFitsInBothGrids)
{
    Open();
    QApplication::processEvents();
    for (int category = 0; category < Window->categoryLsb()->count(); ++category) {
        Window->categoryLsb()->setCurrentRow(category);
        for (TValueListEditor *grid : {Window->baseUnitVle(), Window->targetUnitVle()}) {
            // The margin is the focus frame's horizontal margin plus one, on each side: a style
            // margin of 1 gives 4 pixels. The room is what the grid's first column leaves for the
            // abbreviations.
            const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            const int room = grid->viewport()->width() - grid->columnWidth(0);
            for (int row = 0; row < grid->RowCount(); ++row)
                EXPECT_LE(grid->fontMetrics().horizontalAdvance(grid->Value(row)) + margin, room)
                    << grid->objectName().toStdString() << " " << grid->Value(row).toStdString();
        }
    }
}

TEST_F(UnitConverterWindow, NamesHaveTheirRoomAsSoonAsTheWindowOpens)
{
    Open();
    QApplication::processEvents();
    TValueListEditor *base = Window->baseUnitVle(), *target = Window->targetUnitVle();
    const int narrower = qMin(base->width(), target->width());
    // Guards the check below: half of a grid narrower than 150 pixels would say little about the
    // name column.
    ASSERT_GT(narrower, 150);
    for (TValueListEditor *grid : {base, target}) {
        EXPECT_GE(grid->columnWidth(0), narrower / 2) << grid->objectName().toStdString();
        const int metre = Row(grid, QStringLiteral("m"));
        EXPECT_LT(grid->fontMetrics().horizontalAdvance(grid->Key(metre)), grid->columnWidth(0));
    }
}

TEST_F(UnitConverterWindow, WorkedConversions)
{
    Open();
    // The cases run one after another in one window, and each Pick moves to a new category or new
    // units. The results show at most six decimals: 1 GB is 1E9 / 1048576 = 953.67431640625 MiB,
    // shown as 953.674316. In the last case, 255.3722… K is -17.777… °C, which times 9/5 is -32
    // and plus 32 gives 0. The long run of 2s keeps the rounding error below what the display
    // rounds away.
    const struct
    {
        const char *category, *base, *target, *value, *result;
    } cases[] = {
        {"Temperature", "°C", "°F", "100", "212"},
        {"Temperature", "°F", "K", "212", "373.15"},
        {"Temperature", "K", "°C", "0", "-273.15"},
        {"Length", "in", "cm", "1", "2.54"},
        {"Length", "mi", "km", "1", "1.609344"},
        {"Mass", "lb", "kg", "1", "0.453592"},
        {"Volume", "gal (US)", "l", "1", "3.785412"},
        {"Pressure", "atm", "Torr", "1", "760"},
        {"Energy", "kcal", "kJ", "1", "4.184"},
        {"Power", "hp", "W", "1", "745.699872"},
        {"Angle", "°", "rad", "180", "3.141593"},
        {"Data", "KiB", "B", "1", "1024"},
        {"Data", "GB", "MiB", "1", "953.674316"},
        {"Speed", "km/h", "m/s", "36", "10"},
        // The zero points, where the target's offset cancels the value.
        {"Temperature", "°F", "°C", "32", "0"},
        {"Temperature", "°R", "°C", "491.67", "0"},
        {"Temperature", "K", "°F", "255.3722222222222222222", "0"},
    };
    for (const auto &c : cases) {
        Pick(QString::fromUtf8(c.category), QString::fromUtf8(c.base), QString::fromUtf8(c.target));
        SetBase(QString::fromLatin1(c.value));
        EXPECT_EQ(Target(), QString::fromLatin1(c.result)) << c.category << " " << c.base << " " << c.target;
    }
    // With scientific notation on, 1 eV shows as 1.602176634E-19 J: a capital E and all the
    // factor's significant digits.
    KProgramSettings::Instance()->ScientificNotation = true;
    Pick(QStringLiteral("Energy"), QStringLiteral("eV"), QStringLiteral("J"));
    SetBase(QStringLiteral("1"));
    EXPECT_EQ(Target(), QStringLiteral("1.602176634E-19"));
}

// 2 km is 2000 m. One row down in the target grid is dm, giving 20000. One row down in the base
// grid, from km to m, gives 2 m = 20 dm. Moving to Area sets both grids to m², so the target is 2.
// Choosing ha in the base grid gives 2 ha = 20000 m².
TEST_F(UnitConverterWindow, EverySelectionChangeRecomputesKeyboardIncluded)
{
    Open();
    Pick(QStringLiteral("Length"), QStringLiteral("km"), QStringLiteral("m"));
    SetBase(QStringLiteral("2"));
    EXPECT_EQ(Target(), QStringLiteral("2000"));
    // The target grid's row below metre is the decimetre.
    Window->targetUnitVle()->setFocus();
    QTest::keyClick(Window->targetUnitVle(), Qt::Key_Down);
    EXPECT_EQ(Window->targetUnitVle()->Value(Window->targetUnitVle()->CurrentRow()), QStringLiteral("dm"));
    EXPECT_EQ(Target(), QStringLiteral("20000"));
    Window->baseUnitVle()->setFocus();
    QTest::keyClick(Window->baseUnitVle(), Qt::Key_Down); // metre
    EXPECT_EQ(Target(), QStringLiteral("20"));
    // A new category by keyboard: both grids on its default units, recomputed.
    Window->categoryLsb()->setFocus();
    QTest::keyClick(Window->categoryLsb(), Qt::Key_Down);
    EXPECT_EQ(Window->categoryLsb()->currentItem()->text(), QStringLiteral("Area"));
    EXPECT_EQ(Window->baseUnitVle()->Value(Window->baseUnitVle()->CurrentRow()), QStringLiteral("m²"));
    EXPECT_EQ(Target(), QStringLiteral("2"));
    // Clicking a unit row.
    const int ha = Row(Window->baseUnitVle(), QStringLiteral("ha"));
    QTest::mouseClick(Window->baseUnitVle()->viewport(), Qt::LeftButton, {},
                      Window->baseUnitVle()->visualRect(Window->baseUnitVle()->model()->index(ha, 0)).center());
    EXPECT_EQ(Window->baseUnitVle()->CurrentRow(), ha);
    EXPECT_EQ(Target(), QStringLiteral("20000"));
}

// An empty field and an unfinished exponent such as "1E" both leave the target empty.
TEST_F(UnitConverterWindow, AValueThatIsNoNumberEmptiesTheTarget)
{
    Open();
    Window->baseValueEdt()->clear();
    EXPECT_EQ(Target(), QString());
    Window->baseValueEdt()->setText(QStringLiteral("1E"));
    EXPECT_EQ(Target(), QString());
    // Letters cannot be typed; the exponent can.
    Window->baseValueEdt()->clear();
    // The filter drops the x and turns the e into E, giving 25E3 = 25000.
    QTest::keyClicks(Window->baseValueEdt(), QStringLiteral("2x5e3"));
    EXPECT_EQ(Window->baseValueEdt()->text(), QStringLiteral("25E3"));
    EXPECT_EQ(Target(), QStringLiteral("25000"));
    // A result beyond the range in the other unit is no number either.
    Pick(QStringLiteral("Data"), QStringLiteral("YiB"), QStringLiteral("bit"));
    Window->baseValueEdt()->setText(QStringLiteral("1E4930"));
    EXPECT_EQ(Target(), QString());
}

TEST_F(UnitConverterWindow, ADamagedFileGivesAMessageAndTheWindowStaysUsable)
{
    // An unclosed XML element makes the file unreadable.
    Dir.write(QStringLiteral("units/en/units.xml"), "<tandorel_unit_file><category name=\"A\">");
    QString text, title;
    // The answer is set before Open, because the message box comes up while the window is being
    // built and would otherwise wait for a click.
    AnswerNextMessageBox(QMessageBox::Ok, &text, &title);
    Open();
    EXPECT_EQ(title, QStringLiteral("Could not load units"));
    // Dir.path() is joined to the relative name with no separator between them, so it must end
    // with one.
    EXPECT_EQ(text, QStringLiteral("The unit file does not exist or has XML syntax errors:\n\n") + Dir.path()
                        + QStringLiteral("units/en/units.xml"));
    EXPECT_EQ(Window->categoryLsb()->count(), 0);
    EXPECT_EQ(Window->baseUnitVle()->RowCount(), 0);
    // The field still holds its initial 1, so typing 5 makes 15, the value kept once the units
    // arrive below.
    QTest::keyClicks(Window->baseValueEdt(), QStringLiteral("5"));
    EXPECT_EQ(Target(), QString());

    // A language file that names a good file: the next reading of the texts
    // brings the units.
    Dir.write(QStringLiteral("units/sk/units.xml"), ShippedUnits());
    LoadLanguage("[UnitConverter]\nCaption=Prevod jednotiek\nBaseUnit=Zadaná jednotka:\n"
                 "[Addresses]\nUnitFile=units\\sk\\units.xml\n");
    Window->TranslateTexts();
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Prevod jednotiek"));
    EXPECT_EQ(Window->UnitFile, QStringLiteral("units/sk/units.xml"));
    EXPECT_EQ(Window->categoryLsb()->count(), 13);
    EXPECT_EQ(Window->baseValueEdt()->text(), QStringLiteral("15")); // the value stays
    // Both grids are back on metre, so 15 gives 15.
    EXPECT_EQ(Target(), QStringLiteral("15"));
}

TEST_F(UnitConverterWindow, AMissingFileNamedByTheLanguageGivesItsPath)
{
    LoadLanguage("[Addresses]\nUnitFile=units/xx/none.xml\n");
    QString text, title;
    AnswerNextMessageBox(QMessageBox::Ok, &text, &title);
    Open();
    // The language file has only an [Addresses] section, so the caption stays in English.
    EXPECT_EQ(title, QStringLiteral("Could not load units")); // not translated by this file
    EXPECT_TRUE(text.endsWith(QStringLiteral(":\n\n") + Dir.path() + QStringLiteral("units/xx/none.xml")))
        << text.toStdString();
}

// The unit with factor 0 is left out even though it is marked as the default, and the note names
// it with its category. Base row 0 is "one" (factor 1) and target row 1 is "two" (factor 2), so 3
// × 1 / 2 = 1.5.
TEST_F(UnitConverterWindow, UnitsWithUnusableFactorsAreLeftOutWithANote)
{
    Dir.write(QStringLiteral("units/en/units.xml"),
              "<tandorel_unit_file><category name=\"Odd\"><unit name=\"one\" acr=\"1\" coef=\"1\"/>"
              "<unit name=\"nothing\" acr=\"0\" coef=\"0\" default=\"1\"/><unit name=\"two\" acr=\"2\" coef=\"2\"/>"
              "</category></tandorel_unit_file>");
    Open();
    EXPECT_TRUE(Window->droppedUnitsLbl()->isVisible());
    EXPECT_EQ(Window->droppedUnitsLbl()->text(),
              QStringLiteral("Left out, their factor is not a finite non-zero number: nothing (Odd)"));
    EXPECT_EQ(Window->baseUnitVle()->RowCount(), 2);
    Window->targetUnitVle()->SetCurrentCell(1, 0);
    SetBase(QStringLiteral("3"));
    EXPECT_EQ(Target(), QStringLiteral("1.5"));
}

} // namespace

TEST_F(UnitConverterWindow, TabGoesFromGridToFieldRoundTheWindowAndShiftTabBack)
{
    Open();
    // Keyboard focus goes only to widgets of the active window, so the window is activated before
    // focus is tested.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Window->categoryLsb()->setFocus();
    const QWidget *order[] = {Window->baseUnitVle(), Window->baseValueEdt(), Window->targetUnitVle(),
                              Window->targetValueEdt(), Window->categoryLsb()};
    // Tab goes from each grid to its value field, and from the target value back round to the
    // category list.
    for (const QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // Focus starts on the category list, the last entry, so the first Shift+Tab must reach entry
    // 3, and the walk ends on the base grid.
    for (int i = int(std::size(order)) - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << order[i]->objectName().toStdString();
    }
    // Within a grid the arrows choose the unit.
    const int row = Window->targetUnitVle()->CurrentRow();
    // Up and Down move the current unit inside the grid; they do not move the focus out of it.
    Window->targetUnitVle()->setFocus();
    QTest::keyClick(Window->targetUnitVle(), Qt::Key_Down);
    EXPECT_EQ(Window->targetUnitVle()->CurrentRow(), row + 1);
    EXPECT_EQ(QApplication::focusWidget(), Window->targetUnitVle());
}
