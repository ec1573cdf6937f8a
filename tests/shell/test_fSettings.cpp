/*
 * Tests the settings window against a full running program. The fixture starts a program run,
 * opens the settings form through the GUI manager and clicks its controls by object name. Each
 * test then reads KProgramSettings, the evaluation context's imaginary unit and the main window's
 * decimal key to see that a change took effect at once. The round-trip tests exit the run, pick
 * values out of the written settings.ini and programState.ini with a line-anchored pattern, and
 * start again to see the same choices come back. The text tests load language files and check the
 * captions, and check that each tab page fits a window whose geometry stays put while paging.
 */
#include "shell/fSettings.h"

#include "core/KomplexneCisla.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "platform/SysUtils.h"
#include "shell/uMainProgram.h"
#include "shell/uProgramTranslator.h"
#include "shell/uUpDown.h"
#include "tests/support/ModalHelper.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/QtPrint.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The imaginary unit calculations are made with.
TImaginaryUnit ImaginaryUnit()
{
    // Read from the main program's evaluation context rather than from KProgramSettings, so the
    // checks see the unit that calculations actually use.
    return KMainProgram::Instance()->EvaluationContext().ImaginaryUnit;
}

KProgramSettings *Settings()
{
    return KProgramSettings::Instance();
}

// Finds the value of Key in INI text: (?m) lets ^ match at every line start, so the line must
// begin with "Key=", and the capture stops at CR or LF. For example, "[S]\r\nCenter=0\r\n" with
// Key "Center" gives "0". Section headers are ignored, and a key that is not there gives an empty
// string, because a failed match captures nothing.
QString Ini(const QByteArray &Text, const char *Key)
{
    const QRegularExpression re(QStringLiteral("(?m)^%1=([^\\r\\n]*)").arg(QString::fromLatin1(Key)));
    return re.match(QString::fromUtf8(Text)).captured(1);
}

class Preferences : public ::testing::Test
{
protected:
    // Start comes first because ShowForm and Run.Window both need the running program; Window is
    // then the settings form that every test drives.
    void SetUp() override
    {
        Run.Start();
        TGUIManager::Instance()->ShowForm(FormId::Settings);
        Window = Run.Window<TsettingsFrm>(FormId::Settings);
    }
    // A name with no matching child is recorded as a non-fatal failure that carries the name, and
    // null is returned to the caller.
    template <class T = QAbstractButton>
    T *Control(const char *Name) const
    {
        T *control = Window->findChild<T *>(QLatin1String(Name));
        EXPECT_TRUE(control) << Name;
        return control;
    }
    // Clicks with the left button and no modifiers at a point 6 pixels in from the control's
    // top-left corner, inside its area.
    void Click(const char *Name) const { QTest::mouseClick(Control(Name), Qt::LeftButton, {}, QPoint(6, 6)); }
    // Reads the caption of the main form's BtnCiarka button, so a test can see that the keypad
    // follows a change of decimal separator.
    QString DecimalKey() const { return MainFrm->findChild<QAbstractButton *>(QStringLiteral("BtnCiarka"))->text(); }

    TProgramRun Run;
    TsettingsFrm *Window = nullptr;
};

} // namespace

TEST_F(Preferences, EveryCheckBoxWritesItsSettingAtOnce)
{
    // Each row gives a check box, a pointer to the bool setting it writes, and whether the box
    // shows the opposite of that setting; saveMainWindowPosChk is checked when Center is false.
    const struct
    {
        const char *Box;
        bool KProgramSettings::*Field;
        bool Inverted;
    } boxes[] = {
        {"checkUpdatesAtStartChb", &KProgramSettings::CheckUpdatesAtStart, false},
        {"copyResultToClipboardChb", &KProgramSettings::CopyResultToClipboard, false},
        {"allowOnlyOneInstanceChb", &KProgramSettings::AllowOnlyOneInstance, false},
        {"closeParenthesesChb", &KProgramSettings::CloseParentheses, false},
        {"saveHistoryChb", &KProgramSettings::SaveHistory, false},
        {"saveVariablesChb", &KProgramSettings::SaveVariables, false},
        {"saveMemoryValueChb", &KProgramSettings::SaveMemoryData, false},
        {"saveMainWindowPosChk", &KProgramSettings::Center, true},
        {"rememberLastStateChk", &KProgramSettings::RememberLastState, false},
    };
    for (const auto &b : boxes) {
        const bool before = Settings()->*b.Field;
        // With Inverted set, the expected check state flips: Center false with Inverted true means
        // the box should be checked.
        EXPECT_EQ(Control(b.Box)->isChecked(), before != b.Inverted) << b.Box;
        // The second click puts each setting back to its starting value, so later rows and later
        // tests begin from the same state.
        Click(b.Box);
        EXPECT_EQ(Settings()->*b.Field, !before) << b.Box;
        Click(b.Box);
        EXPECT_EQ(Settings()->*b.Field, before) << b.Box;
    }
}

TEST_F(Preferences, ChoicesTakeEffectAtOnce)
{
    // Each click writes its setting straight away: onlyOperatorRbt gives InsertAfterCalculation 0
    // and expressionAndOperatorRbt gives 2.
    Click("onlyOperatorRbt");
    EXPECT_EQ(Settings()->InsertAfterCalculation, 0);
    Click("expressionAndOperatorRbt");
    EXPECT_EQ(Settings()->InsertAfterCalculation, 2);
    Click("exponentialNotationRbt");
    EXPECT_TRUE(Settings()->ScientificNotation);
    Click("ordinaryNotationRbt");
    EXPECT_FALSE(Settings()->ScientificNotation);

    // ComplexNumberFormat 0 uses 'i' written after the number (First false); the electrotechnical
    // choice switches the unit to 'j'.
    Click("mathematicalRbt");
    EXPECT_EQ(Settings()->ComplexNumberFormat, 0);
    EXPECT_EQ(ImaginaryUnit().Char, u'i');
    EXPECT_FALSE(ImaginaryUnit().First);
    Click("elektrotechnicalRbt");
    EXPECT_EQ(ImaginaryUnit().Char, u'j');

    // DecimalSeparator 2 stands for the comma; it changes both the global DecimalSeparator and the
    // keypad caption.
    Click("commaRbt");
    EXPECT_EQ(Settings()->DecimalSeparator, 2);
    EXPECT_EQ(DecimalSeparator, u',');
    EXPECT_EQ(DecimalKey(), ",");
    Click("dotRbt");
    EXPECT_EQ(DecimalSeparator, u'.');
    EXPECT_EQ(DecimalKey(), ".");
}

TEST_F(Preferences, RememberLastStateGreysTheStartUpPageButItself)
{
    // Every control on the start-up page; rememberLastStateChk must stay enabled so that it can be
    // unchecked again.
    const char *page[] = {"numberSetRg",  "angleModeRg", "numberSystemRg", "otherGb", "hypChk",
                          "fractionsChk", "decLbl",      "decEdt",         "decUd"};
    Click("rememberLastStateChk");
    for (const char *name : page)
        EXPECT_FALSE(Control<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(Control("rememberLastStateChk")->isEnabled());
    Click("rememberLastStateChk");
    for (const char *name : page)
        EXPECT_TRUE(Control<QWidget>(name)->isEnabled()) << name;
}

TEST_F(Preferences, RestoreDefaultsBringsBackTheSeparatorAndTheImaginaryUnit)
{
    // Chooses the separator that differs from the system one, so restoring the defaults has a
    // visible change to undo.
    const QChar system = Settings()->SystemDecimalSeparator;
    const QChar other = system == u',' ? u'.' : u',';
    Click(other == u',' ? "commaRbt" : "dotRbt");
    Click("mathematicalRbt");
    Click("copyResultToClipboardChb");
    ASSERT_EQ(DecimalSeparator, other);

    // The answer is arranged before the click because the confirmation box is modal. Answering No
    // must leave the separator and the clipboard setting as they are.
    AnswerNextMessageBox(QMessageBox::No);
    Click("restoreDefaultsBtn");
    EXPECT_EQ(DecimalSeparator, other);
    EXPECT_TRUE(Settings()->CopyResultToClipboard);

    QString question;
    // After Yes, DecimalSeparator 0 means the system's separator; the unit returns to 'j', the
    // copy box is cleared and the window stays open.
    AnswerNextMessageBox(QMessageBox::Yes, &question);
    Click("restoreDefaultsBtn");
    EXPECT_EQ(question, "All your settings will be lost. Restore anyway ?");
    EXPECT_EQ(Settings()->DecimalSeparator, 0);
    EXPECT_EQ(DecimalSeparator, system);
    EXPECT_EQ(DecimalKey(), QString(system));
    EXPECT_EQ(ImaginaryUnit().Char, u'j');
    EXPECT_TRUE(Control("systemDefaultRbt")->isChecked());
    EXPECT_TRUE(Control("elektrotechnicalRbt")->isChecked());
    EXPECT_FALSE(Control("copyResultToClipboardChb")->isChecked());
    EXPECT_TRUE(Window->isVisible());
}

// The form reloads its controls from KProgramSettings each time it is shown, so settings changed
// while it was closed appear when it opens again.
TEST_F(Preferences, OpeningAgainShowsTheSettingsAsTheyAreNow)
{
    Window->close();
    Settings()->CopyResultToClipboard = true;
    Settings()->InsertAfterCalculation = 0;
    TGUIManager::Instance()->ShowForm(FormId::Settings);
    EXPECT_TRUE(Control("copyResultToClipboardChb")->isChecked());
    EXPECT_TRUE(Control("onlyOperatorRbt")->isChecked());
}

TEST(PreferencesRoundTrip, SettingsAndStartUpStateSurviveARestart)
{
    TProgramRun run;
    run.Start();
    TGUIManager::Instance()->ShowForm(FormId::Settings);
    auto *window = run.Window<TsettingsFrm>(FormId::Settings);
    const auto click = [&](const char *name) {
        QTest::mouseClick(window->findChild<QAbstractButton *>(QLatin1String(name)), Qt::LeftButton, {}, QPoint(6, 6));
    };
    // Toggles behaviour settings and start-up page options alike; the same ten names are checked
    // again after the restart.
    for (const char *name :
         {"copyResultToClipboardChb", "commaRbt", "exponentialNotationRbt", "mathematicalRbt", "saveMainWindowPosChk",
          "complexNumbersRbt", "radRbt", "hexadecimalRbt", "hypChk", "fractionsChk"})
        click(name);
    auto *decimals = window->findChild<TUpDown *>(QStringLiteral("decUd"));
    // Two steps up leave the decimals field at 8.
    decimals->Step(+1);
    decimals->Step(+1);
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("decEdt"))->text(), "8");
    // The start-up page as edited stays when the window opens again.
    window->close();
    TGUIManager::Instance()->ShowForm(FormId::Settings);
    EXPECT_TRUE(window->findChild<QRadioButton *>(QStringLiteral("hexadecimalRbt"))->isChecked());
    // Editing the start-up page does not switch the running calculator: its NumeralSystem stays 2,
    // while the file later gets 3 from hexadecimalRbt.
    EXPECT_EQ(KProgramState::Current()->NumeralSystem, 2); // the running calculator keeps its mode
    // Exiting writes both INI files that are read next.
    run.Exit();

    const QByteArray settings = run.Dir.read("settings.ini"), state = run.Dir.read("programState.ini");
    EXPECT_EQ(Ini(settings, "CopyResultToClipboard"), "1");
    EXPECT_EQ(Ini(settings, "DecimalSeparator"), "2");
    EXPECT_EQ(Ini(settings, "ScientificNotation"), "1");
    EXPECT_EQ(Ini(settings, "ComplexNumberFormat"), "0");
    // Center is 0 because saveMainWindowPosChk was checked and that box is inverted.
    EXPECT_EQ(Ini(settings, "Center"), "0");
    const struct
    {
        const char *Key, *Value;
    } expected[] = {{"NumberSet", "1"}, {"AngleMode", "1"}, {"NumeralSystem", "3"},
                    {"Hyp", "1"},       {"Fractions", "1"}, {"Decimals", "8"}};
    for (const auto &e : expected)
        EXPECT_EQ(Ini(state, e.Key), e.Value) << e.Key;

    // A second start in the same directory must load the saved separator, number set and numeral
    // system, and the reopened form must show every choice.
    run.Start();
    EXPECT_EQ(DecimalSeparator, u',');
    EXPECT_EQ(KProgramState::Current()->NumberSet, 1);
    EXPECT_EQ(KProgramState::Current()->NumeralSystem, 3);
    TGUIManager::Instance()->ShowForm(FormId::Settings);
    window = run.Window<TsettingsFrm>(FormId::Settings);
    for (const char *name :
         {"copyResultToClipboardChb", "commaRbt", "exponentialNotationRbt", "mathematicalRbt", "saveMainWindowPosChk",
          "complexNumbersRbt", "radRbt", "hexadecimalRbt", "hypChk", "fractionsChk"})
        EXPECT_TRUE(window->findChild<QAbstractButton *>(QLatin1String(name))->isChecked()) << name;
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("decEdt"))->text(), "8");
    run.Exit();
    // Puts the separator setting back to 1 on the KProgramSettings singleton, so tests that run
    // after this one do not inherit the comma.
    KProgramSettings::Instance()->SetDecimalSeparator(1);
}

TEST(PreferencesRoundTrip, TheStartUpStateIsLeftAloneWhenTheWindowWasNeverOpened)
{
    TProgramRun run;
    // A programState.ini written beforehand must come back byte for byte, CRLF line ends included,
    // because the settings window was never opened during the run.
    run.Dir.write("programState.ini", "[ProgramState]\r\nNumberSet=2\r\n");
    run.Start();
    run.Exit();
    EXPECT_EQ(run.Dir.read("programState.ini"), "[ProgramState]\r\nNumberSet=2\r\n");
}

TEST(PreferencesTexts, FollowTheLanguage)
{
    TProgramRun run;
    run.CopyLanguageFiles();
    // CheckUpdatesAtStart=0 stops the start-up update check; the Slovak file must translate the
    // title, the tabs and the captions, ampersand accelerators included.
    run.WriteSettings("CheckUpdatesAtStart=0\r\nLanguageFile=lang/Slovensky.txt\r\n");
    run.Start();
    auto *window = run.Window<TsettingsFrm>(FormId::Settings);
    EXPECT_EQ(window->windowTitle(), "Nastavenia");
    EXPECT_EQ(window->findChild<QTabWidget *>(QStringLiteral("settingsPgc"))->tabText(0),
              QString::fromUtf8("&Správanie"));
    EXPECT_EQ(window->findChild<QRadioButton *>(QStringLiteral("commaRbt"))->text(), QString::fromUtf8("Čiar&ka"));
    EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("closeBtn"))->text(), QString::fromUtf8("Zav&rieť"));
}

// The window has a fixed size: after a language switch it fits the longest
// page of the new language at once, so that turning the pages never resizes
// it and it stays centred on the main window.
TEST(PreferencesTexts, EveryPageFitsTheWindowAfterALanguageSwitch)
{
    TProgramRun run;
    run.CopyLanguageFiles();
    run.WriteSettings("CheckUpdatesAtStart=0\r\nLanguageFile=lang/English.txt\r\n");
    run.Start();
    TGUIManager::Instance()->ShowForm(FormId::Settings);
    auto *window = run.Window<TsettingsFrm>(FormId::Settings);
    auto *pages = window->findChild<QTabWidget *>(QStringLiteral("settingsPgc"));
    // Slovak, English, Slovak: each switch closes the window, loads the file, reloads the program
    // texts and reopens on page 0. The geometry taken after opening must hold on every page, and
    // every page's children must lie inside it.
    for (const char *file : {"Slovensky.txt", "English.txt", "Slovensky.txt"}) {
        window->close();
        const QString path = run.Dir.file(QStringLiteral("lang/") + QLatin1String(file));
        ASSERT_TRUE(TProgramTranslator::Instance()->LoadFile(path));
        KMainProgram::Instance()->LoadTexts();
        pages->setCurrentIndex(0);
        TGUIManager::Instance()->ShowForm(FormId::Settings);
        // Lets pending layout and move events run, so the recorded geometry is the settled one.
        QCoreApplication::processEvents();
        const QRect placed = window->geometry();
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
            EXPECT_EQ(window->geometry(), placed) << file << " page " << page;
            const QWidget *content = pages->widget(page);
            EXPECT_TRUE(content->rect().contains(content->childrenRect())) << file << " page " << page;
        }
    }
}
