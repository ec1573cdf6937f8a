// Every window as a screen reader and a keyboard user meet it: each control
// has a name in the language shown, and walking the accessible tree while
// the windows' buttons are pressed is safe.
#include "tools/uToolWindows.h"

#include "platform/IniFiles.h"
#include "shell/uAccessibility.h"

#include "shell/fMain.h"
#include "shell/fUpravyKonstant.h"
#include "shell/uMainProgram.h"
#include "shell/uProgramTranslator.h"
#include "shell/uUpDown.h"
#include "shell/uValueListEditor.h"
#include "tests/support/AccessibleTree.h"
#include "tests/support/ClippedTexts.h"
#include "tests/support/EveryPage.h"
#include "tests/support/Mnemonics.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/QtPrint.h"
#include "tests/support/ReadableTexts.h"
#include "tests/support/UrlCatcher.h"
#include "tools/fDerivacie.h"
#include "tools/fUpravyKniznice.h"
#include "tools/fUpravyVyrazu.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// clang-format off
const struct
{
    int Id;
    const char *Name;
} Windows[] = {
    {FormId::History, "History"},                 {FormId::Constants, "Constants"},
    {FormId::PrefixValues, "PrefixValues"},       {FormId::Variables, "Variables"},
    {FormId::ExpressionPreview, "ExpressionPreview"}, {FormId::ExpressionBrowser, "ExpressionBrowser"},
    {FormId::Settings, "Settings"},               {FormId::Language, "Language"},
    {FormId::About, "About"},                     {FormId::UpdateInfo, "UpdateInfo"},
    {FormId::SelfTest, "SelfTest"},               {FormId::SeriesSum, "SeriesSum"},
    {FormId::FunctionGraph, "FunctionGraph"},     {FormId::Polynomials, "Polynomials"},
    {FormId::Combinatorics, "Combinatorics"},     {FormId::Statistics, "Statistics"},
    {FormId::RuleOfThree, "RuleOfThree"},         {FormId::Derivatives, "Derivatives"},
    {FormId::QuadraticEquation, "QuadraticEquation"}, {FormId::UnitConverter, "UnitConverter"},
};
// clang-format on

// Qt's item views warn about every child index a client asks for past
// their end; the walk asks on purpose.
QtMessageHandler PreviousHandler = nullptr;
void QuietProbes(QtMsgType Type, const QMessageLogContext &Context, const QString &Text)
{
    QString text = Text;
    if (text.startsWith(QLatin1String("WARNING ")))
        text.remove(0, 8);
    if (Type == QtWarningMsg
        && (text.startsWith(QLatin1String("QAccessibleTable::"))
            || text.startsWith(QLatin1String("QAccessibleTree::"))))
        return;
    PreviousHandler(Type, Context, Text);
}

QString LanguageFile(const char *Name)
{
    return qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data/lang/") + QLatin1String(Name);
}

// The whole program with every window registered; modal windows that the
// pressed buttons open (questions, file dialogs) are closed as they come.
class Accessibility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreviousHandler = qInstallMessageHandler(&QuietProbes);
        // The shipped libraries, read by the expression browser once a
        // language file is loaded.
        QDir().mkpath(Run.Dir.file(QStringLiteral("lib")));
        for (const char *library : {"geometry.xml", "physics.xml"})
            QFile::copy(qEnvironmentVariable("TANDOREL_SOURCE_DIR") + QStringLiteral("/data/lib/")
                            + QLatin1String(library),
                        Run.Dir.file(QStringLiteral("lib/") + QLatin1String(library)));
        // No language file in the program folder: the windows start with
        // their layouts' English texts.
        Run.Start(&RegisterToolWindowClasses);
        QObject::connect(&ModalCloser, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != KeepOpen)
                modal->close();
        });
        ModalCloser.start(20);
    }
    void TearDown() override
    {
        ModalCloser.stop();
        Run.Exit();
        TProgramTranslator::FreeInstance();
        LanguageCode = QStringLiteral("e2");
        qInstallMessageHandler(PreviousHandler);
    }

    // Shows the expression browser's details of its first library, the
    // panel that is hidden until a library is chosen; false without one.
    static bool ShowLibraryDetails(QWidget *Window)
    {
        auto *tree = Window->findChild<QTreeWidget *>(QStringLiteral("stromVyrazovTrv"));
        if (!tree || !tree->topLevelItemCount())
            return false;
        tree->setCurrentItem(tree->topLevelItem(0));
        return Window->findChild<QWidget *>(QStringLiteral("kniznicaPnl"))->isVisibleTo(Window);
    }

    // The registered windows and the three dialogs the windows open.
    QList<QPair<QString, QWidget *>> EveryWindow()
    {
        QList<QPair<QString, QWidget *>> windows;
        for (const auto &w : Windows)
            windows.append({QLatin1String(w.Name), TGUIManager::Instance()->GetForm(w.Id)});
        windows.append({QStringLiteral("ConstantDialog"), TuprKonstFrm::Instance()});
        windows.append({QStringLiteral("LibraryDialog"), GetUpravyKnizniceFrm(MainFrm)});
        windows.append({QStringLiteral("ExpressionDialog"), GetUpravyVyrazuFrm(MainFrm)});
        return windows;
    }

    // The texts of File (nullptr: the layouts' own, as at the start).
    void UseLanguage(const char *File)
    {
        if (!File) {
            ASSERT_FALSE(TProgramTranslator::Instance()->IsLoaded());
            return;
        }
        TProgramTranslator::Instance()->LoadFile(LanguageFile(File));
        ASSERT_TRUE(TProgramTranslator::Instance()->IsLoaded());
        KMainProgram::Instance()->LoadTexts();
    }

    TProgramRun Run;
    TUrlCatcher Urls;
    // Closes the message boxes a pressed button opens, but for the dialog
    // under test.
    QTimer ModalCloser;
    QPointer<QWidget> KeepOpen;
};

const char *const Languages[] = {nullptr, "English.txt", "Slovensky.txt"};

const char *Shown(const char *Language)
{
    return Language ? Language : "layout texts";
}

TEST_F(Accessibility, EveryControlOfEveryWindowHasANameInBothLanguages)
{
    for (const char *language : Languages) {
        UseLanguage(language);
        for (const auto &[name, window] : EveryWindow()) {
            window->show();
            QApplication::processEvents();
            EXPECT_EQ(UnnamedControls(window), QStringList()) << Shown(language) << " " << name.toStdString();
            if (language && name == QLatin1String("ExpressionBrowser")) {
                ASSERT_TRUE(ShowLibraryDetails(window));
                EXPECT_EQ(UnnamedControls(window), QStringList()) << language << " library details";
            }
            window->hide();
        }
    }
}

// The texts a screen reader would read in English although the language
// file has them in Slovak: every value of the English file whose Slovak
// value differs, keyed by what a reader hears (no accelerator marks, no
// blanks at the ends).
QSet<QString> EnglishLeftInSlovak()
{
    const auto heard = [](const QString &Text) { return WithoutMnemonic(Text).simplified(); };
    const TIniFile english(LanguageFile("English.txt"));
    const TIniFile slovak(LanguageFile("Slovensky.txt"));
    QSet<QString> englishTexts, slovakTexts;
    QStringList sections;
    english.ReadSections(sections);
    for (const QString &section : sections) {
        if (section == QLatin1String("Info") || section == QLatin1String("Author"))
            continue;
        QStringList keys;
        english.ReadSection(section, keys);
        for (const QString &key : keys) {
            const QString en = heard(english.ReadString(section, key, QString()));
            const QString sk = heard(slovak.ReadString(section, key, en));
            if (en.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))) && sk != en)
                englishTexts << en;
            slovakTexts << sk;
        }
    }
    return englishTexts - slovakTexts;
}

// "objectName: text" for every accessible name and description of Window's
// tree that is one of Texts.
QStringList TextsHeard(QWidget *Window, const QSet<QString> &Texts)
{
    QStringList found;
    for (QWidget *w : ExposedWidgets(Window)) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(w);
        for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
            const QString text = WithoutMnemonic(node->text(kind)).simplified();
            if (Texts.contains(text))
                found << w->objectName() + QStringLiteral(": ") + text;
        }
    }
    return found;
}

// The program's windows as a screen reader lists them.
QList<QObject *> ListedWindows()
{
    QList<QObject *> windows;
    QAccessibleInterface *program = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; i < program->childCount(); ++i)
        windows << program->child(i)->object();
    return windows;
}

// Each window as a screen reader meets it, in each language: a frame or a
// dialog, listed while it is open, every control it holds named, no two
// controls named alike unless they are one, no hidden control, and (in
// Slovak) nothing left in English.
TEST_F(Accessibility, EveryWindowIsHeardAsItIsShownInBothLanguages)
{
    const QSet<QString> english = EnglishLeftInSlovak();
    ASSERT_GT(english.size(), 300);
    // The windows that show what the calculator hands them, with something
    // handed over.
    TGUIManager *gui = TGUIManager::Instance();
    gui->FormAs<IFunctionGraphHandOver>(FormId::FunctionGraph)->ShowFunction(QStringLiteral("x^2"));
    gui->FormAs<IDerivativeHandOver>(FormId::Derivatives)->SetFunction(QStringLiteral("x^2+y"));
    gui->FormAs<ISeriesHandOver>(FormId::SeriesSum)->SetExpression(QStringLiteral("1/n^2"));
    for (const char *language : Languages) {
        UseLanguage(language);
        QList<QPair<QString, QWidget *>> windows = EveryWindow();
        windows.prepend({QStringLiteral("Main"), MainFrm});
        for (const auto &[name, window] : windows) {
            KeepOpen = window;
            window->show();
            QApplication::processEvents();
            const std::string where = std::string(Shown(language)) + " " + name.toStdString();
            const QAccessible::Role role = QAccessible::queryAccessibleInterface(window)->role();
            EXPECT_TRUE(role == QAccessible::Window || role == QAccessible::Dialog) << where << " role " << role;
            // Nothing inside a window is announced as a window of its own.
            for (QWidget *w : ExposedWidgets(window)) {
                const QAccessible::Role inner = QAccessible::queryAccessibleInterface(w)->role();
                EXPECT_TRUE(
                    w == window
                    || (inner != QAccessible::Window && inner != QAccessible::Dialog && inner != QAccessible::Border))
                    << where << " " << w->objectName().toStdString() << " role " << inner;
            }
            EXPECT_EQ(UnnamedControls(window), QStringList()) << where;
            EXPECT_EQ(NamesThatSayNothing(window), QStringList()) << where;
            EXPECT_EQ(SharedNames(window), QStringList()) << where;
            EXPECT_EQ(HiddenButExposed(window), QStringList()) << where;
            if (language && language == std::string_view("Slovensky.txt")) {
                EXPECT_EQ(TextsHeard(window, english), QStringList()) << where;
            }
            EXPECT_TRUE(ListedWindows().contains(window)) << where;
            if (window != MainFrm) {
                window->hide();
                EXPECT_FALSE(ListedWindows().contains(window)) << where << " closed";
            }
        }
    }
}

// The controls whose captions are signs, letters or short forms that more
// than one control shows (or that say nothing) are heard by what they do.
TEST_F(Accessibility, ControlsWithCaptionsOfSignsAreHeardByWhatTheyDo)
{
    TGUIManager *gui = TGUIManager::Instance();
    gui->FormAs<IDerivativeHandOver>(FormId::Derivatives)->SetFunction(QStringLiteral("x^2+y"));
    const auto control = [gui](int Id, const char *Name) -> QWidget * {
        QWidget *window = MainFrm;
        if (Id == 100)
            window = GetUpravyKnizniceFrm(MainFrm);
        else if (Id >= 0)
            window = gui->GetForm(Id);
        return window->findChild<QWidget *>(QLatin1String(Name));
    };
    constexpr int Main = -1, LibraryDialog = 100;
    // clang-format off
    const struct { int Id; const char *Name; const char *English; const char *Slovak; } names[] = {
        {Main, "sbKomplexne", "Set of complex numbers", "Množina komplexných čísel"},
        {Main, "BitBtn40", "Hexadecimal digit C", "Šestnástková číslica C"},
        {Main, "BtnC", "Delete whole expression and result", "Zmazať celý výraz aj výsledok"},
        {Main, "BitBtn44", "Opening bracket", "Ľavá zátvorka"},
        {Main, "BitBtn45", "Closing bracket", "Pravá zátvorka"},
        {Main, "BtnKrat", "Multiplication", "Násobenie"},
        {Main, "BtnSpat", "Previous calculation", "Predchádzajúci výpočet"},
        {Main, "BtnAE", "Convert between algebraic and exponential form of complex number",
         "Prepnúť medzi algebrickým a exponenciálnym tvarom komplexného čísla"},
        {Main, "sbDeg", "Switch to degrees", "Prepnúť na stupne"},
        {Main, "BtnDeg", "Convert angle to degrees (decimal form)", "Previesť uhol na stupne (desatinný tvar)"},
        {Main, "BtnPlus", "Addition", "Sčítanie"},
        {FormId::FunctionGraph, "zoomInBtn", "Zoom in", "Priblížiť"},
        {FormId::FunctionGraph, "gridZoomInBtn", "Denser grid", "Hustejšia mriežka"},
        {FormId::FunctionGraph, "zoomOutVerticaly", "Zoom out vertically", "Oddialiť zvislo"},
        {FormId::FunctionGraph, "gridZoomOutVerticalyBtn", "Sparser grid vertically", "Redšia mriežka zvislo"},
        {FormId::FunctionGraph, "goniometricScaleChb", "Scale in multiples of pi", "Mierka v násobkoch pí"},
        {FormId::FunctionGraph, "graphImg", "Graph", "Graf"},
        {FormId::FunctionGraph, "movingPixelCountEdt", "Step of a move in pixels", "Krok posunu v pixeloch"},
        {FormId::Polynomials, "mocnina1Btn", "Insert power symbol into P", "Vložiť znak mocniny do P"},
        {FormId::Polynomials, "mocnina2Btn", "Insert power symbol into Q", "Vložiť znak mocniny do Q"},
        {FormId::Polynomials, "kopirovatVysledokDoPBtn", "Copy result to P", "Kopírovať výsledok do P"},
        {FormId::Polynomials, "kopirovatVysledokDoQBtn", "Copy result to Q", "Kopírovať výsledok do Q"},
        {FormId::SeriesSum, "RadioButton1", "Sum", "Súčet"},
        {FormId::SeriesSum, "RadioButton2", "Product", "Súčin"},
        {FormId::Derivatives, "premenneCmb", "Variable:", "Premenná:"},
        {LibraryDialog, "vyberSuborBtn", "Choose file", "Vybrať súbor"},
    };
    // clang-format on
    for (const char *language : Languages) {
        UseLanguage(language);
        for (const auto &n : names) {
            QWidget *w = control(n.Id, n.Name);
            ASSERT_TRUE(w) << n.Name;
            const QString expected =
                QString::fromUtf8(language && language == std::string_view("Slovensky.txt") ? n.Slovak : n.English);
            // A key named by its hint follows the hint, which the main
            // window translates in the background.
            const auto name = [w] { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
            static_cast<void>(QTest::qWaitFor([&] { return name() == expected; }, 2000));
            EXPECT_EQ(name(), expected) << Shown(language) << " " << n.Name;
        }
    }
    // What the polynomials' edits are for, in the language shown.
    QWidget *p = control(FormId::Polynomials, "pEdt");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(p)->text(QAccessible::Description),
              QString::fromUtf8("Sem zadajte prvý mnohočlen"));
}

// The main window's developer controls are never shown, and a screen
// reader never meets them; the tool windows and About are windows to it.
TEST_F(Accessibility, HiddenDeveloperControlsAreNotHeardAndEveryWindowIsAnnounced)
{
    const QList<QWidget *> exposed = ExposedWidgets(MainFrm);
    for (const char *name : {"testBtn", "Button1", "haldaLbl"}) {
        QWidget *w = MainFrm->findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(w) << name;
        EXPECT_FALSE(exposed.contains(w)) << name;
    }
    QWidget *derivatives = TGUIManager::Instance()->GetForm(FormId::Derivatives);
    derivatives->show();
    for (const char *name : {"Edit2", "Edit3", "Button1", "Button2", "Button3"})
        EXPECT_FALSE(ExposedWidgets(derivatives).contains(derivatives->findChild<QWidget *>(QLatin1String(name))))
            << name;
    for (const auto &w : Windows) {
        if (w.Id == FormId::About)
            continue;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(TGUIManager::Instance()->GetForm(w.Id))->role(),
                  QAccessible::Window)
            << w.Name;
    }
    // About is shown modally: a dialog while it is open.
    QAccessible::Role aboutRole = QAccessible::NoRole;
    QTimer::singleShot(0, [&aboutRole] {
        QWidget *about = TGUIManager::Instance()->GetForm(FormId::About);
        aboutRole = QAccessible::queryAccessibleInterface(about)->role();
        about->close();
    });
    KeepOpen = TGUIManager::Instance()->GetForm(FormId::About);
    TGUIManager::Instance()->ShowFormModal(FormId::About);
    EXPECT_EQ(aboutRole, QAccessible::Dialog);
}

// The graph and polynomials windows keep their own keys.
TEST_F(Accessibility, EveryCaptionAndButtonHasAnAcceleratorOfItsOwnInBothLanguages)
{
    for (const char *language : Languages) {
        UseLanguage(language);
        for (const auto &[name, window] : EveryWindow()) {
            if (window == TGUIManager::Instance()->GetForm(FormId::FunctionGraph)
                || window == TGUIManager::Instance()->GetForm(FormId::Polynomials))
                continue;
            window->show();
            QApplication::processEvents();
            const TMnemonicReport report = CheckMnemonics(window);
            EXPECT_EQ(report.Missing, QStringList()) << Shown(language) << " " << name.toStdString();
            EXPECT_EQ(report.Clashes, QStringList()) << Shown(language) << " " << name.toStdString();
            if (language && name == QLatin1String("ExpressionBrowser")) {
                ASSERT_TRUE(ShowLibraryDetails(window));
                const TMnemonicReport details = CheckMnemonics(window);
                EXPECT_EQ(details.Missing, QStringList()) << language << " library details";
                EXPECT_EQ(details.Clashes, QStringList()) << language << " library details";
            }
            window->hide();
        }
    }
}

// The program started in a dark theme: Fusion with a dark palette, as a
// dark desktop scheme gives it.
class DarkTheme : public Accessibility
{
protected:
    void SetUp() override
    {
        LightPalette = QApplication::palette();
        LightStyle = QApplication::style()->name();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette dark;
        // clang-format off
        const struct { QPalette::ColorRole Role; const char *Colour; } roles[] = {
            {QPalette::Window, "#353535"},   {QPalette::WindowText, "#ffffff"}, {QPalette::Base, "#232323"},
            {QPalette::AlternateBase, "#353535"}, {QPalette::Text, "#ffffff"}, {QPalette::Button, "#353535"},
            {QPalette::ButtonText, "#ffffff"}, {QPalette::Highlight, "#2a82da"}, {QPalette::HighlightedText, "#000000"},
            {QPalette::Link, "#2a82da"},     {QPalette::ToolTipBase, "#191919"}, {QPalette::ToolTipText, "#ffffff"},
        };
        // clang-format on
        for (const auto &r : roles)
            dark.setColor(r.Role, QColor(QLatin1String(r.Colour)));
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7f, 0x7f, 0x7f));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7f, 0x7f, 0x7f));
        dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x7f, 0x7f, 0x7f));
        QApplication::setPalette(dark);
        Accessibility::SetUp();
    }
    void TearDown() override
    {
        Accessibility::TearDown();
        QApplication::setStyle(QStyleFactory::create(LightStyle));
        QApplication::setPalette(LightPalette);
    }

    // Every message a window shows in a colour of its own, brought out.
    void ShowTheMessages()
    {
        TGUIManager *gui = TGUIManager::Instance();
        const auto press = [gui](int Id, const char *Button) {
            gui->GetForm(Id)->findChild<QPushButton *>(QLatin1String(Button))->click();
        };
        const auto type = [gui](int Id, const char *Edit, const char *Text) {
            gui->GetForm(Id)->findChild<QLineEdit *>(QLatin1String(Edit))->setText(QLatin1String(Text));
        };
        type(FormId::Combinatorics, "EdtN", "");
        press(FormId::Combinatorics, "vypocetBtn");
        press(FormId::RuleOfThree, "Button1");
        gui->FormAs<TderivacieFrm>(FormId::Derivatives)->ShowError(QStringLiteral("Server unavailable."));
        type(FormId::SeriesSum, "OdEdt", "");
        press(FormId::SeriesSum, "vypocetBtn");
    }

    QPalette LightPalette;
    QString LightStyle;
};

TEST_F(DarkTheme, EveryTextStandsOutFromWhatItIsDrawnOn)
{
    for (const char *language : {"English.txt", "Slovensky.txt"}) {
        UseLanguage(language);
        ShowTheMessages();
        for (const auto &[name, window] : EveryWindow()) {
            if (window == TGUIManager::Instance()->GetForm(FormId::FunctionGraph))
                continue; // the graph draws its own colours
            window->show();
            QApplication::processEvents();
            EXPECT_EQ(LowContrastTexts(window), QStringList()) << language << " " << name.toStdString();
            window->hide();
        }
    }
}

// A list or grid that only shows choices keeps no keyboard user inside:
// Tab goes on to the next control.
TEST_F(Accessibility, TabLeavesEveryGridThatCannotBeTypedInto)
{
    int checked = 0;
    for (const auto &[name, window] : EveryWindow()) {
        window->show();
        QList<QAbstractItemView *> views;
        for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
            const auto *grid = qobject_cast<TValueListEditor *>(view);
            if (view->isVisibleTo(window) && view->isEnabled() && (view->focusPolicy() & Qt::TabFocus)
                && !(grid && (grid->KeysEditable || grid->ValuesEditable)))
                views << view;
        }
        if (!views.isEmpty()) {
            // A window owned by the main window is exposed a moment after it
            // is shown; until then it cannot become the active one. Offscreen
            // a window is not always made active at the first request either.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name.toStdString();
            for (int attempt = 0; attempt < 3 && !window->isActiveWindow(); ++attempt) {
                window->activateWindow();
                if (QTest::qWaitForWindowActive(window, 500))
                    break;
            }
            ASSERT_TRUE(window->isActiveWindow()) << name.toStdString();
        }
        for (QAbstractItemView *view : views) {
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), view)
                << name.toStdString() << " " << view->objectName().toStdString();
            ++checked;
        }
        window->hide();
    }
    EXPECT_GE(checked, 10); // history, constants, prefixes, languages, units, libraries, ...
}

// The buttons, check boxes, edits, lists and grids of Window that a user
// sees and can use now. The calculator's keypad is left out (its keys are
// typed), and so are the arrows of an up-down control with an edit (Up and
// Down in the edit step it) and the polynomials' "^" buttons (they type a
// character into the edit beside them).
QList<QWidget *> UsableControls(QWidget *Window)
{
    QList<QWidget *> controls;
    for (QWidget *w : Window->findChildren<QWidget *>()) {
        QWidget *parent = w->parentWidget();
        if (!w->isVisibleTo(Window) || !w->isEnabled() || dynamic_cast<TKeyButton *>(w)
            || qobject_cast<QHeaderView *>(w) || qobject_cast<QComboBox *>(parent) || qobject_cast<QTabBar *>(parent)
            || qobject_cast<QAbstractSpinBox *>(parent) || w->objectName().startsWith(QLatin1String("mocnina")))
            continue;
        if (auto *upDown = dynamic_cast<TUpDown *>(parent)) {
            if (!upDown->Associate() && !controls.contains(upDown))
                controls << upDown;
            continue;
        }
        bool inView = false;
        for (QWidget *p = parent; p && p != Window; p = p->parentWidget())
            inView = inView || qobject_cast<QAbstractItemView *>(p);
        if (!inView
            && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QPlainTextEdit *>(w)
                || qobject_cast<QTextEdit *>(w)))
            controls << w;
    }
    return controls;
}

// Makes Window the active one; false when it cannot be.
bool Activate(QWidget *Window)
{
    // A window owned by the main window is exposed a moment after it is
    // shown; until then it cannot become the active one. Offscreen a window
    // is not always made active at the first request either.
    if (!QTest::qWaitForWindowExposed(Window))
        return false;
    for (int attempt = 0; attempt < 3 && !Window->isActiveWindow(); ++attempt) {
        Window->activateWindow();
        if (QTest::qWaitForWindowActive(Window, 500))
            break;
    }
    return Window->isActiveWindow();
}

// "objectName (class)" of every usable control of the shown page of Window
// that Tab, pressed again and again from where the focus is, never reaches.
QStringList ControlsTabMisses(QWidget *Window)
{
    const QList<QWidget *> controls = UsableControls(Window);
    QSet<QWidget *> reached;
    for (int press = 0; press < 200 && QApplication::focusWidget(); ++press) {
        for (QWidget *w = QApplication::focusWidget(); w && w != Window; w = w->parentWidget())
            if (controls.contains(w))
                reached.insert(w);
        // The arrow keys choose among the buttons of an exclusive group; Tab
        // stops at the chosen one only.
        if (auto *chosen = qobject_cast<QAbstractButton *>(QApplication::focusWidget())) {
            if (chosen->group() && chosen->group()->exclusive())
                for (QAbstractButton *b : chosen->group()->buttons())
                    reached.insert(b);
            if (chosen->autoExclusive())
                for (QAbstractButton *b :
                     chosen->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
                    if (b->autoExclusive())
                        reached.insert(b);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList missed;
    for (QWidget *w : controls)
        if (!reached.contains(w))
            missed << QStringLiteral("%1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className()));
    return missed;
}

TEST_F(Accessibility, TabReachesEveryControlOfEveryWindow)
{
    UseLanguage("English.txt");
    QList<QPair<QString, QWidget *>> windows = EveryWindow();
    windows.prepend({QStringLiteral("Main"), MainFrm});
    MainFrm->findChild<QAbstractButton *>(QStringLiteral("sbModulo"))->click(); // the modulus can be set
    TGUIManager::Instance()->FormAs<IFunctionGraphHandOver>(FormId::FunctionGraph)->ShowFunction(QStringLiteral("x"));
    for (const auto &[name, window] : windows) {
        KeepOpen = window;
        window->show();
        ASSERT_TRUE(Activate(window)) << name.toStdString();
        OnEveryPage(window, [name = name, window = window] {
            EXPECT_EQ(ControlsTabMisses(window), QStringList()) << name.toStdString();
        });
        if (window != MainFrm)
            window->hide();
    }
}

// The program started on a desktop with an 11-point font.
class ElevenPoints : public Accessibility
{
protected:
    void SetUp() override
    {
        LayoutFont = QApplication::font();
        QFont font = LayoutFont;
        font.setPointSize(11);
        QApplication::setFont(font);
        // The language window lists the files and shows the chosen one's
        // addresses, the longest texts it has.
        Run.CopyLanguageFiles();
        Accessibility::SetUp();
    }
    void TearDown() override
    {
        Accessibility::TearDown();
        QApplication::setFont(LayoutFont);
    }

    QFont LayoutFont;
};

// The tool windows' own test checks them; here the shell's windows and the
// dialogs, on every page.
TEST_F(ElevenPoints, EveryCaptionOfTheShellWindowsAndDialogsFitsInBothLanguages)
{
    const QSet<int> shell = {FormId::History,  FormId::Constants, FormId::Variables,  FormId::Settings,
                             FormId::Language, FormId::About,     FormId::UpdateInfo, FormId::SelfTest};
    for (const char *language : {"English.txt", "Slovensky.txt"}) {
        UseLanguage(language);
        int index = 0;
        for (const auto &[name, window] : EveryWindow()) {
            const bool dialog = index >= int(std::size(Windows));
            if (!dialog && !shell.contains(Windows[index].Id)) {
                ++index;
                continue;
            }
            ++index;
            window->show();
            OnEveryPage(window, [&, name = name, window = window] {
                EXPECT_EQ(ClippedTexts(window), QStringList()) << language << " " << name.toStdString();
            });
            window->hide();
        }
    }
}

// The default light palette keeps the colours the windows were made with.
TEST_F(Accessibility, OnTheDefaultPaletteTheWindowsKeepTheirOwnColours)
{
    TGUIManager *gui = TGUIManager::Instance();
    const auto colour = [gui](int Id, const char *Name) {
        auto *w = gui->GetForm(Id)->findChild<QWidget *>(QLatin1String(Name));
        return w->palette().color(qobject_cast<QLineEdit *>(w) ? QPalette::Text : QPalette::WindowText);
    };
    gui->GetForm(FormId::Combinatorics)->findChild<QLineEdit *>(QStringLiteral("EdtN"))->clear();
    gui->GetForm(FormId::Combinatorics)->findChild<QPushButton *>(QStringLiteral("vypocetBtn"))->click();
    // clang-format off
    const struct { int Id; const char *Name; QColor Colour; } fixed[] = {
        {FormId::About, "nadpisLbl", QColor(0, 128, 0)},
        {FormId::About, "kontaktLbl", QColor(0, 0, 128)},
        {FormId::Language, "translateLbl", QColor(0, 0, 128)},
        {FormId::Settings, "ordinaryNotationLbl", QColor(0x60, 0x60, 0x60)},
        {FormId::SeriesSum, "incorrectValueLbl", QColor(255, 0, 0)},
        {FormId::UnitConverter, "droppedUnitsLbl", QColor(0xA0, 0, 0)},
        {FormId::Combinatorics, "EdtVysledok", QColor(255, 0, 0)},
    };
    // clang-format on
    for (const auto &f : fixed)
        EXPECT_EQ(colour(f.Id, f.Name), f.Colour) << f.Name;
}

// As a screen reader does: the tree is read after every press, while
// accessibility events arrive and are read as they come.
TEST_F(Accessibility, WalkingEveryWindowBetweenPressesOfItsButtonsIsSafe)
{
    TAccessibilityClient client;
    ASSERT_TRUE(QAccessible::isActive());
    for (const auto &[name, window] : EveryWindow()) {
        QPointer<QWidget> shown(window);
        window->show();
        QApplication::processEvents();
        ASSERT_GT(WalkAccessibleTree(window), 1) << name.toStdString();
        for (int round = 0; round < 3; ++round) {
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
                if (!shown)
                    break;
                if (!shown->isVisible())
                    shown->show();
                if (!button->isVisibleTo(window) || !button->isEnabled())
                    continue;
                button->click();
                QApplication::processEvents();
                if (shown)
                    WalkAccessibleTree(shown);
            }
        }
        ASSERT_TRUE(shown) << name.toStdString();
        window->hide();
        QApplication::processEvents();
    }
    EXPECT_GT(TAccessibilityClient::Events, 0);
}

} // namespace
