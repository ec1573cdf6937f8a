// Fixed text colours that stay readable in a dark theme; the program's own
// accessible interfaces.
#include "shell/uAccessibility.h"

#include "tests/support/QtPrint.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>

#include <gtest/gtest.h>

// The ratio is the same in either order: black on white gives 21, equal colours give 1, grey
// 0x777777 on white gives about 4.48 and pure red on white about 4.0.
TEST(Contrast, RatiosOfKnownPairs)
{
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35)), 1.0, 1e-9);
    // The grey that just misses 4.5:1 on white.
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::red, Qt::white), 4.0, 0.01);
}

TEST(Contrast, ASpecifiedColourStaysOnALightBackgroundAndIsLightenedOnADarkOne)
{
    // clang-format off
    const struct { QColor Wanted, Background; bool Kept; } cases[] = {
        {QColor(0, 0, 128),       QColor(0xef, 0xef, 0xef), true},  // a link on the default palette
        {Qt::red,                 Qt::white,                true},  // kept, although it misses 4.5:1
        {QColor(0x60, 0x60, 0x60), QColor(0xef, 0xef, 0xef), true},
        {QColor(0, 0, 128),       QColor(0x35, 0x35, 0x35), false},
        {QColor(0, 128, 0),       QColor(0x35, 0x35, 0x35), false},
        {Qt::red,                 QColor(0x23, 0x23, 0x23), false},
        {QColor(0x60, 0x60, 0x60), QColor(0x22, 0x20, 0x20), false},
        {Qt::yellow,              QColor(0x35, 0x35, 0x35), true},  // readable as it is
        {Qt::black,               Qt::black,                false}, // nothing to keep: white
        {Qt::black,               QColor(0x30, 0x30, 0x30), false},
    };
    // clang-format on
    for (const auto &c : cases) {
        // Rows marked Kept must come back unchanged: on a light background even red at about 4.0
        // is kept, and yellow on 0x353535 already reads well.
        const QColor shown = ReadableColour(c.Wanted, c.Background);
        if (c.Kept) {
            EXPECT_EQ(shown, c.Wanted) << c.Wanted.name().toStdString() << " on " << c.Background.name().toStdString();
            continue;
        }
        // A replaced colour must reach 4.5 against its background; black on black, with no hue to
        // keep, is expected to turn white.
        EXPECT_GE(ContrastRatio(shown, c.Background), 4.5) << c.Wanted.name().toStdString();
        // Hue is compared only for coloured inputs, because Qt reports a hue of -1 for greys.
        if (c.Wanted.hslSaturation() > 0) {
            EXPECT_EQ(shown.hslHue(), c.Wanted.hslHue()) << c.Wanted.name().toStdString();
        }
        // No lighter than it needs to be.
        const QColor step = QColor::fromHsl(shown.hslHue(), shown.hslSaturation(), shown.lightness() - 5);
        if (shown != QColor(Qt::white) && step.lightness() >= c.Wanted.lightness()) {
            EXPECT_LT(ContrastRatio(step, c.Background), 4.5) << c.Wanted.name().toStdString();
        }
    }
}

// The desktop's theme switched while the program runs, to dark and back.
TEST(Contrast, AFixedColourFollowsAThemeChangedWhileRunning)
{
    // A dark palette is built by hand, with window and base 0x232323 and text 0xe0e0e0; setting it
    // on the application stands in for the desktop's switch of theme.
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        dark.setColor(role, QColor(0x23, 0x23, 0x23));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        dark.setColor(role, QColor(0xe0, 0xe0, 0xe0));
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *label = new QLabel(QStringLiteral("text"), &window);
    SetFixedTextColour(edit, QColor(0, 0, 128));
    SetFixedTextColour(label, QColor(0, 0, 128));
    window.show();
    QApplication::setPalette(dark);
    // Lets the palette-change events reach the widgets before their colours are read.
    QApplication::processEvents();
    EXPECT_GE(ContrastRatio(edit->palette().color(QPalette::Text), edit->palette().color(QPalette::Base)), 4.5);
    EXPECT_GE(ContrastRatio(label->palette().color(QPalette::WindowText), label->palette().color(QPalette::Window)),
              4.5);
    QApplication::setPalette(light);
    QApplication::processEvents();
    // Back on the light palette the exact navy returns, so the wanted colour is kept and only the
    // shown one was lightened.
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
}

// The edit is judged on Base, which is dark here, so its red is lightened; the label is judged on
// Window, which is light, so its red stays.
TEST(Contrast, AnEditIsJudgedOnItsBaseALabelOnItsWindow)
{
    QWidget window;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    palette.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
    window.setPalette(palette);
    auto *edit = new QLineEdit(&window);
    auto *label = new QLabel(QStringLiteral("text"), &window);
    SetFixedTextColour(edit, Qt::red);
    SetFixedTextColour(label, Qt::red);
    EXPECT_NE(edit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_GE(ContrastRatio(edit->palette().color(QPalette::Text), QColor(0x23, 0x23, 0x23)), 4.5);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
}

namespace {

// Lists the object names of Container's accessible children, in the order its accessible interface
// reports them.
QStringList ChildNames(QWidget *Container)
{
    QStringList names;
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(Container);
    for (int i = 0; i < node->childCount(); ++i)
        names << node->child(i)->object()->objectName();
    return names;
}

} // namespace

// A hidden control is not read out, wherever it stands; shown again, it is.
TEST(AccessibleTree, AHiddenControlIsNotInTheTree)
{
    QWidget window;
    auto *panel = new QWidget(&window);
    panel->setObjectName(QStringLiteral("panel"));
    auto *frame = new QFrame(&window);
    frame->setObjectName(QStringLiteral("frame"));
    auto *bar = new QStatusBar(&window);
    bar->setObjectName(QStringLiteral("bar"));
    auto *pages = new QStackedWidget(&window);
    pages->setObjectName(QStringLiteral("pages"));
    for (QWidget *container : {panel, static_cast<QWidget *>(frame)}) {
        auto *shown = new QPushButton(QStringLiteral("Shown"), container);
        shown->setObjectName(QStringLiteral("shown"));
        auto *hidden = new QPushButton(QStringLiteral("Test"), container);
        hidden->setObjectName(QStringLiteral("hidden"));
        // One visible and one hidden button in a plain widget and in a frame; only "shown" must be
        // listed for each.
        hidden->setVisible(false);
    }
    auto *panelLabel = new QLabel(QStringLiteral("shown"), bar);
    panelLabel->setObjectName(QStringLiteral("shown"));
    bar->addWidget(panelLabel);
    auto *emptyPanel = new QLabel(bar);
    emptyPanel->setObjectName(QStringLiteral("hidden"));
    bar->addWidget(emptyPanel);
    // The status bar's hidden panel must be left out. The stacked widget lists only its current
    // page, and after setCurrentIndex(1) only page2.
    emptyPanel->hide();
    for (const char *name : {"page1", "page2"}) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(name));
        pages->addWidget(page);
    }
    window.show();

    for (QWidget *container : {panel, static_cast<QWidget *>(frame)})
        EXPECT_EQ(ChildNames(container), QStringList{QStringLiteral("shown")}) << container->objectName().toStdString();
    EXPECT_FALSE(ChildNames(bar).contains(QStringLiteral("hidden")));
    EXPECT_EQ(ChildNames(pages), QStringList{QStringLiteral("page1")});
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(panel);
    QWidget *hidden = panel->findChild<QWidget *>(QStringLiteral("hidden"));
    // While hidden, the button has no index (-1) and slot 1 is empty; once shown, it is appended
    // after "shown" at index 1.
    EXPECT_EQ(node->indexOfChild(QAccessible::queryAccessibleInterface(hidden)), -1);
    EXPECT_EQ(node->child(1), nullptr);

    hidden->show();
    EXPECT_EQ(ChildNames(panel), (QStringList{QStringLiteral("shown"), QStringLiteral("hidden")}));
    EXPECT_EQ(node->indexOfChild(QAccessible::queryAccessibleInterface(hidden)), 1);
    pages->setCurrentIndex(1);
    EXPECT_EQ(ChildNames(pages), QStringList{QStringLiteral("page2")});
}

// A window that is closed (a tool window is only hidden) is not listed
// among the program's windows until it is open again.
TEST(AccessibleTree, AClosedWindowIsNotListed)
{
    QWidget open;
    open.setObjectName(QStringLiteral("open"));
    QWidget closed;
    closed.setObjectName(QStringLiteral("closed"));
    open.show();
    closed.show();
    // Shown, then hidden, as a closed window would be; the program's accessible children must
    // leave it out until it is shown again.
    closed.hide();
    const auto listed = [] {
        QStringList names;
        QAccessibleInterface *program = QAccessible::queryAccessibleInterface(qApp);
        for (int i = 0; i < program->childCount(); ++i)
            names << program->child(i)->object()->objectName();
        return names;
    };
    EXPECT_TRUE(listed().contains(QStringLiteral("open")));
    EXPECT_FALSE(listed().contains(QStringLiteral("closed")));
    closed.show();
    EXPECT_TRUE(listed().contains(QStringLiteral("closed")));
    QAccessibleInterface *program = QAccessible::queryAccessibleInterface(qApp);
    // The index found for the reshown window must lead back to that same window.
    EXPECT_EQ(program->child(program->indexOfChild(QAccessible::queryAccessibleInterface(&closed)))->object(), &closed);
}

// A window of its own is announced as one: a frame, a dialog while it is
// modal; nothing inside it is (a box is a group, a line a separator), a
// panel stays a panel and a drawing is a picture.
TEST(AccessibleTree, AWindowIsAFrameOrADialog)
{
    QWidget main;
    QWidget tool(&main, Qt::Dialog);
    auto *panel = new QWidget(&tool);
    auto *drawing = new QWidget(&tool);
    ExposeAsPicture(drawing);
    auto *box = new QFrame(&tool);
    box->setFrameShape(QFrame::Box);
    auto *line = new QFrame(&tool);
    line->setFrameShape(QFrame::HLine);
    QDialog dialog;
    // A top-level widget and a Qt::Dialog child both start as Window; a panel is Client, the
    // drawing Graphic, a boxed frame Grouping and a line Separator.
    const auto role = [](QWidget *W) { return QAccessible::queryAccessibleInterface(W)->role(); };

    EXPECT_EQ(role(&main), QAccessible::Window);
    EXPECT_EQ(role(&tool), QAccessible::Window);
    EXPECT_EQ(role(panel), QAccessible::Client);
    EXPECT_EQ(role(drawing), QAccessible::Graphic);
    EXPECT_EQ(role(box), QAccessible::Grouping);
    EXPECT_EQ(role(line), QAccessible::Separator);
    EXPECT_EQ(role(&dialog), QAccessible::Dialog);
    // Making the tool window application-modal changes its role from Window to Dialog.
    tool.setWindowModality(Qt::ApplicationModal);
    EXPECT_EQ(role(&tool), QAccessible::Dialog);
}

// A drop-down list is named by its label, not by the item it shows.
TEST(AccessibleTree, ADropDownListIsNamedByItsLabel)
{
    QWidget window;
    auto *label = new QLabel(QStringLiteral("&Variable:"), &window);
    auto *box = new QComboBox(&window);
    // The buddy label gives the name with its ampersand dropped, "Variable:", while the value
    // follows the current item.
    label->setBuddy(box);
    box->addItems({QStringLiteral("x"), QStringLiteral("y")});
    auto *named = new QComboBox(&window);
    named->setEditable(true);
    named->setAccessibleName(QStringLiteral("Name"));
    named->setEditText(QStringLiteral("Typed"));
    window.show();

    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(node->role(), QAccessible::ComboBox);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Variable:"));
    EXPECT_EQ(node->text(QAccessible::Value), QStringLiteral("x"));
    box->setCurrentIndex(1);
    EXPECT_EQ(node->text(QAccessible::Value), QStringLiteral("y"));
    EXPECT_TRUE(node->state().expandable);
    // A fixed list exposes one child, its popup view; the editable box below has two, the second
    // being its line edit.
    ASSERT_EQ(node->childCount(), 1);
    EXPECT_EQ(node->child(0)->object(), box->view());
    EXPECT_EQ(node->indexOfChild(node->child(0)), 0);

    // An explicit accessible name wins over the typed text, which is read out as the value.
    QAccessibleInterface *editable = QAccessible::queryAccessibleInterface(named);
    EXPECT_EQ(editable->text(QAccessible::Name), QStringLiteral("Name"));
    EXPECT_EQ(editable->text(QAccessible::Value), QStringLiteral("Typed"));
    EXPECT_TRUE(editable->state().editable);
    ASSERT_EQ(editable->childCount(), 2);
    EXPECT_EQ(editable->child(1)->object(), named->lineEdit());

    // Its list drops down and closes by the action a screen reader offers.
    ASSERT_TRUE(node->actionInterface());
    EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    // The show-menu action toggles the list: the first call opens the popup and marks the box
    // expanded, the second closes it.
    node->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(box->view()->isVisible());
    EXPECT_TRUE(node->state().expanded);
    node->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(box->view()->isVisible());
}
