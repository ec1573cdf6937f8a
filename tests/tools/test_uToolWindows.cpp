/*
 * Tests the tool windows that the GUI manager opens by id: each opens as its own class, their
 * texts follow the loaded language file and fall back to English without one, and no caption is
 * clipped in English or Slovak. Each test starts from a reset engine and translator, a temporary
 * program folder holding the English and Slovak unit files from the source tree, and a manager
 * bound to a fake main form with the tool window classes registered. TearDown undoes these steps
 * in reverse order.
 */
#include "tools/uToolWindows.h"

#include "shell/uDisk.h"
#include "shell/uGUIManager.h"
#include "shell/uProgramTranslator.h"
#include "shell/uValueListEditor.h"
#include "tests/support/ClippedTexts.h"
#include "tests/support/EngineState.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempProgramDir.h"
#include "tools/fPrefixValues.h"
#include "tools/fQuadraticEquation.h"
#include "tools/fRuleOfThree.h"
#include "tools/fStatistika.h"
#include "tools/fUnitConverter.h"
#include "tools/kombinatorika.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ToolWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine state and any translator left by an earlier test are dropped before windows
        // are made.
        ResetEngineState();
        TProgramTranslator::FreeInstance();
        // A unit file that cannot be opened ends the setup through the assertion, so no test runs
        // on a folder without units.
        for (const char *units : {"units/en/units.xml", "units/sk/units.xml"}) {
            QFile file(qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data/") + QLatin1String(units));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            Dir.write(QLatin1String(units), file.readAll());
        }
        // The windows read their units from this folder, not from the source tree.
        SetProgramDir(Dir.path());
        Gui = TGUIManager::Instance();
        Gui->SetMainForm(&Main);
        RegisterToolWindowClasses(Gui);
    }
    void TearDown() override
    {
        // The manager and its windows go before the translator they read texts from; the program
        // folder is cleared last.
        TGUIManager::FreeInstance();
        TProgramTranslator::FreeInstance();
        SetProgramDir(QString());
        ResetEngineState();
    }

    TempProgramDir Dir;
    FakeMainForm Main;
    TGUIManager *Gui = nullptr;
};

// FormAs must yield a window of the expected class for each id; of these six windows, only the
// prefix values one is magnetic and centred beside the main form.
TEST_F(ToolWindows, EachIdOpensItsWindowThePrefixesMagneticAndCentred)
{
    EXPECT_TRUE(Gui->FormAs<TprefixValuesFrm>(FormId::PrefixValues));
    EXPECT_TRUE(Gui->FormAs<TkombinatorikaFrm>(FormId::Combinatorics));
    EXPECT_TRUE(Gui->FormAs<TstatistikaFrm>(FormId::Statistics));
    EXPECT_TRUE(Gui->FormAs<TRuleOfThreeFrm>(FormId::RuleOfThree));
    EXPECT_TRUE(Gui->FormAs<TQuadraticEquationFrm>(FormId::QuadraticEquation));
    EXPECT_TRUE(Gui->FormAs<TUnitConverterFrm>(FormId::UnitConverter));
    EXPECT_TRUE(Gui->Entry(FormId::PrefixValues).IsMagnetic);
    EXPECT_EQ(Gui->Entry(FormId::PrefixValues).DockSide, DockCentred);
    for (int id : {FormId::Combinatorics, FormId::Statistics, FormId::RuleOfThree, FormId::QuadraticEquation,
                   FormId::UnitConverter})
        EXPECT_FALSE(Gui->Entry(id).IsMagnetic) << id;
}

TEST_F(ToolWindows, TextsComeFromTheLanguageFile)
{
    // The Slovak file is loaded before any window is asked for, so each window's texts are Slovak
    // from its first showing.
    TProgramTranslator::Instance()->LoadFile(qEnvironmentVariable("TANDOREL_SOURCE_DIR")
                                             + QStringLiteral("/data/lang/Slovensky.txt"));
    ASSERT_TRUE(TProgramTranslator::Instance()->IsLoaded());
    const struct
    {
        int id;
        const char *caption;
    } windows[] = {
        {FormId::PrefixValues, "Predpony jednotiek"},
        {FormId::Combinatorics, "Kombinatorika"},
        {FormId::Statistics, "Štatistika"},
        {FormId::RuleOfThree, "Trojčlenka"},
        {FormId::QuadraticEquation, "Kvadratická rovnica"},
        {FormId::UnitConverter, "Prevod jednotiek"},
    };
    // The captions hold non-ASCII letters, so the literals are decoded as UTF-8 before comparing.
    for (const auto &w : windows)
        EXPECT_EQ(Gui->GetForm(w.id)->windowTitle(), QString::fromUtf8(w.caption)) << w.id;

    auto *combinatorics = Gui->GetForm(FormId::Combinatorics);
    EXPECT_EQ(combinatorics->findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->text(),
              QStringLiteral("Kombinačné &číslo"));
    auto *statistics = Gui->FormAs<TstatistikaFrm>(FormId::Statistics);
    EXPECT_EQ(statistics->findChild<QGroupBox *>(QStringLiteral("statistikaGpb"))->title(),
              QStringLiteral("Štatistika"));
    // Fields such as messages are translated as well as control texts.
    EXPECT_EQ(statistics->NoValues, QStringLiteral("Zadajte aspoň jednu hodnotu."));
    EXPECT_EQ(Gui->FormAs<TprefixValuesFrm>(FormId::PrefixValues)->prefixValuesVle()->Title(0),
              QStringLiteral("Predpona"));
    auto *rule = Gui->FormAs<TRuleOfThreeFrm>(FormId::RuleOfThree);
    EXPECT_EQ(rule->InvalidInput, QStringLiteral("Neplatné hodnoty"));
    auto *quadratic = Gui->FormAs<TQuadraticEquationFrm>(FormId::QuadraticEquation);
    EXPECT_EQ(quadratic->NotAQuadraticEquationCaptionMsg, QStringLiteral("Nejde o kvadratickú rovnicu"));
    auto *units = Gui->FormAs<TUnitConverterFrm>(FormId::UnitConverter);
    EXPECT_EQ(units->findChild<QLabel *>(QStringLiteral("baseUnitLbl"))->text(), QStringLiteral("&Zadaná jednotka:"));
    // The category list is filled from the Slovak unit file in the program folder.
    EXPECT_EQ(units->categoryLsb()->count(), 13);
    EXPECT_EQ(units->categoryLsb()->item(0)->text(), QString::fromUtf8("Dĺžka"));

    // Without a language file the fields return to English; control texts stay.
    TProgramTranslator::FreeInstance();
    // TranslateAll applies the texts again with no translator, so each field takes its default
    // again.
    Gui->TranslateAll();
    EXPECT_EQ(rule->InvalidInput, QStringLiteral("Invalid input values"));
    EXPECT_EQ(units->categoryLsb()->count(), 13); // the units are read again all the same
    EXPECT_EQ(units->categoryLsb()->item(0)->text(), QStringLiteral("Length"));
}

// At the layouts' font and at an 11-point desktop font. The graph and
// polynomials windows are checked by their own tests.
TEST_F(ToolWindows, EveryCaptionFitsInBothLanguagesAtAnyFontSize)
{
    const int ids[] = {FormId::ExpressionPreview, FormId::PrefixValues, FormId::ExpressionBrowser, FormId::SeriesSum,
                       FormId::Combinatorics,     FormId::Statistics,   FormId::RuleOfThree,       FormId::Derivatives,
                       FormId::QuadraticEquation, FormId::UnitConverter};
    // The expression browser says so when the folder holds no library.
    QTimer closer;
    // Every 20 ms any modal window is closed, so a message box shown while a window opens cannot
    // stop the loop.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);
    // The application font is kept to restore it after the loop.
    const QFont layoutFont = QApplication::font();
    // Zero keeps the layout font; 11 sets an 11-point font.
    for (const int points : {0, 11}) {
        // The manager is rebuilt for each font so every window is made anew at the new application
        // font.
        TGUIManager::FreeInstance();
        QFont font = layoutFont;
        if (points)
            font.setPointSize(points);
        QApplication::setFont(font);
        Gui = TGUIManager::Instance();
        Gui->SetMainForm(&Main);
        RegisterToolWindowClasses(Gui);
        for (const char *language : {"English.txt", "Slovensky.txt"}) {
            TProgramTranslator::Instance()->LoadFile(qEnvironmentVariable("TANDOREL_SOURCE_DIR")
                                                     + QStringLiteral("/data/lang/") + QLatin1String(language));
            ASSERT_TRUE(TProgramTranslator::Instance()->IsLoaded());
            // Retranslating after each load lets both languages be checked on the same windows.
            Gui->TranslateAll();
            for (int id : ids) {
                QWidget *window = Gui->GetForm(id);
                // Showing the window lays it out, so ClippedTexts measures real sizes; it is
                // hidden again before the next window.
                window->show();
                // An empty list means no text was cut; language, id and size name the failing
                // case.
                EXPECT_EQ(ClippedTexts(window), QStringList()) << language << " " << id << " " << points << " pt";
                window->hide();
            }
        }
    }
    // Later tests see the font they started with.
    QApplication::setFont(layoutFont);
}

} // namespace
