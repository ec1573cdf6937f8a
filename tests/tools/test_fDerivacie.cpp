// The derivatives window as a user meets it: the hand-over, the variable
// list, the order, the online request against a local server (its exact
// query, the reply rules, time-out, overtaking and aborts), the preview
// button, the hidden local route and the translated texts.
#include "tools/fDerivacie.h"

#include "shell/uAccessibility.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"
#include "shell/uProgramTranslator.h"
#include "shell/uShellCommon.h"
#include "shell/uUpDown.h"
#include "tests/support/EngineState.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestWebHost.h"
#include "tests/support/ToolWindowFixture.h"
#include "tools/uToolWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every route and every recorded request target in these tests starts with this path; the query
// the window adds follows it after a question mark.
const QByteArray Path = "/api/v0/differentiation";

// Each test gets its own local HTTP server, and the window's web host points at it, so every
// request the window sends lands there and Server.Targets records it.
class DerivativesWindow : public ToolWindowTest<TderivacieFrm>
{
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        // Runs after the base SetUp. From here until TearDown, every request the window builds
        // goes to this server's host and port.
        SetMakerWebHost(Server.HostAndPort());
    }
    void TearDown() override
    {
        // Puts the test host back before the base teardown, so later code does not keep the
        // address of this server, which dies with the fixture.
        SetMakerWebHost(TestWebHost());
        ToolWindowTest::TearDown();
    }

    // Finds a child by its object name. A missing child records a failure that names it, but the
    // helper still returns nullptr, so a caller that dereferences it stops the test after the
    // report.
    template <class T>
    T *Child(const char *Name) const
    {
        T *w = Window.findChild<T *>(QLatin1String(Name));
        EXPECT_NE(w, nullptr) << Name;
        return w;
    }
    QLineEdit *Result() const { return Child<QLineEdit>("vysledokEdt"); }
    QComboBox *Variables() const { return Child<QComboBox>("premenneCmb"); }
    // Lists the variable combo's entries in their order. Tests can then compare the whole
    // sequence, for example y before x for "y*x+sin(y)".
    QStringList VariableItems() const
    {
        QStringList items;
        for (int i = 0; i < Variables()->count(); ++i)
            items << Variables()->itemText(i);
        return items;
    }
    // Counts as an error only when the result field's text colour is exactly pure red.
    bool ShownAsError() const { return Result()->palette().color(QPalette::Text) == QColor(255, 0, 0); }
    // True only when the window has its own cursor set and that cursor is the wait shape. A cursor
    // inherited from elsewhere does not count.
    bool Busy() const { return Window.testAttribute(Qt::WA_SetCursor) && Window.cursor().shape() == Qt::WaitCursor; }
    void Calculate() const { QTest::mouseClick(Child<QPushButton>("vypocetBtn"), Qt::LeftButton); }
    // Serves events until the request has ended.
    bool WaitForAnswer(int TimeoutMs = 5000) const
    {
        // Polls in 10 ms steps and serves events in between, so the reply can arrive. A hung
        // request makes the helper return false after TimeoutMs instead of blocking the test.
        QElapsedTimer timer;
        timer.start();
        while (Window.RequestRunning() && timer.elapsed() < TimeoutMs)
            QTest::qWait(10);
        return !Window.RequestRunning();
    }
    // Sets the route before the click, so the very first request gets this reply. Then it hands
    // the function over, calculates, waits for the request to end and returns what the field
    // shows.
    QString Ask(const QString &Function, const TLocalHttpServer::TReply &Reply)
    {
        Server.Route(Path, Reply);
        Window.SetFunction(Function);
        Calculate();
        EXPECT_TRUE(WaitForAnswer());
        return Result()->text();
    }

    // Its Targets list keeps the raw target of each request it received, in arrival order.
    TLocalHttpServer Server;
};

// Besides the texts, this pins the three read-only fields, the hidden controls, a height fixed at
// one value and the default request timeout of 10000 ms.
TEST_F(DerivativesWindow, ControlsAsLaidOut)
{
    EXPECT_EQ(Window.windowTitle(), QStringLiteral("Function derivative"));
    EXPECT_EQ(Child<QLabel>("premennaLbl")->text(), QStringLiteral("&Variable:"));
    EXPECT_EQ(Child<QLabel>("stupenLbl")->text(), QStringLiteral("&Order:"));
    EXPECT_TRUE(Child<QLabel>("stupenLbl")->alignment() & Qt::AlignRight);
    EXPECT_EQ(Child<QLabel>("funkciaLbl")->text(), QStringLiteral("&Function:"));
    EXPECT_EQ(Child<QLabel>("derivaciaLbl")->text(), QStringLiteral("&Derivative:"));
    EXPECT_EQ(Child<QPushButton>("vypocetBtn")->text(), QStringLiteral("Ca&lculate"));
    EXPECT_TRUE(Child<QPushButton>("vypocetBtn")->font().bold());
    EXPECT_FALSE(Child<QToolButton>("nahladBtn")->icon().isNull());
    EXPECT_EQ(Child<QLineEdit>("funkciaEdt")->text(), QStringLiteral("0"));
    EXPECT_EQ(Child<QLineEdit>("stupenDerivacieEdt")->text(), QStringLiteral("1"));
    for (const char *edit : {"funkciaEdt", "stupenDerivacieEdt", "vysledokEdt"})
        EXPECT_TRUE(Child<QLineEdit>(edit)->isReadOnly()) << edit;
    EXPECT_FALSE(Variables()->isEditable());
    // Edit2, Edit3 and Button1 to Button3 are hidden. The tests below still drive them directly
    // through click() and setText().
    for (const char *hidden : {"Edit2", "Edit3", "Button1", "Button2", "Button3"})
        EXPECT_FALSE(Child<QWidget>(hidden)->isVisible()) << hidden;
    // Minimum, maximum and current height are equal and there is no maximize button, so only the
    // width can change.
    EXPECT_EQ(Window.height(), 153);
    EXPECT_EQ(Window.minimumHeight(), 153);
    EXPECT_EQ(Window.maximumHeight(), 153);
    EXPECT_EQ(Window.minimumWidth(), 320);
    EXPECT_FALSE(Window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(Window.RequestTimeoutMs, 10000);
}

// The darkest ink of the preview glyph against the button it sits on, after
// the theme turned dark and back while the window was open.
TEST_F(DerivativesWindow, ThePreviewGlyphFollowsAThemeChangedWhileOpen)
{
    // Renders the icon at the window's pixel ratio and keeps the highest contrast between any
    // fully opaque pixel and the button face. It starts at 1, so an icon with no opaque pixel
    // returns 1 and fails the 4.5 bound.
    const auto inkContrast = [this] {
        auto *button = Child<QToolButton>("nahladBtn");
        const QImage glyph = button->icon().pixmap(QSize(16, 16), Window.devicePixelRatioF()).toImage();
        EXPECT_EQ(glyph.devicePixelRatio(), Window.devicePixelRatioF());
        const QColor face = button->palette().color(QPalette::Button);
        double best = 1;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (qAlpha(glyph.pixel(x, y)) == 255)
                    best = qMax(best, ContrastRatio(glyph.pixelColor(x, y), face));
        return best;
    };
    Window.show();
    EXPECT_GE(inkContrast(), 4.5);
    // Keeps the current palette to restore later. The dark copy changes only the Button and Window
    // roles.
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    QApplication::setPalette(dark);
    // Lets the palette-change events reach the open window before the glyph is rendered again.
    QApplication::processEvents();
    EXPECT_GE(inkContrast(), 4.5);
    QApplication::setPalette(light);
    QApplication::processEvents();
    EXPECT_GE(inkContrast(), 4.5);
}

// Down at 1 stays at 1. Twelve ups from 1 is three more than needed to reach 10, yet the field
// stops at 10. One down then gives 9, so the value is clamped at both ends rather than wrapped.
TEST_F(DerivativesWindow, OrderRunsFromOneToTen)
{
    auto *updown = Child<TUpDown>("stupenDerivacieUpd");
    auto *order = Child<QLineEdit>("stupenDerivacieEdt");
    QTest::mouseClick(updown->DownButton(), Qt::LeftButton);
    EXPECT_EQ(order->text(), QStringLiteral("1"));
    for (int i = 0; i < 12; ++i)
        QTest::mouseClick(updown->UpButton(), Qt::LeftButton);
    EXPECT_EQ(order->text(), QStringLiteral("10"));
    QTest::mouseClick(updown->DownButton(), Qt::LeftButton);
    EXPECT_EQ(order->text(), QStringLiteral("9"));
}

TEST_F(DerivativesWindow, HandOverListsTheVariables)
{
    // Variables are listed in order of first appearance, y then x, but x is the one selected here.
    // In the second function $pi is not listed, which leaves only y, and y is selected.
    Window.SetFunction(QStringLiteral("y*x+sin(y)"));
    EXPECT_EQ(Child<QLineEdit>("funkciaEdt")->text(), QStringLiteral("y*x+sin(y)"));
    EXPECT_EQ(VariableItems(), (QStringList{QStringLiteral("y"), QStringLiteral("x")}));
    EXPECT_EQ(Variables()->currentText(), QStringLiteral("x"));

    Window.SetFunction(QStringLiteral("y^2+$pi"));
    EXPECT_EQ(VariableItems(), QStringList{QStringLiteral("y")});
    EXPECT_EQ(Variables()->currentText(), QStringLiteral("y"));

    // A new hand-over drops the derivative of the old function.
    EXPECT_EQ(Ask(QStringLiteral("x^2"), TLocalHttpServer::TReply::Ok("OK:2*x")), QStringLiteral("2*x"));
    // Handing over x^3 after x^2 got the answer 2*x empties the result field.
    Window.SetFunction(QStringLiteral("x^3"));
    EXPECT_EQ(Result()->text(), QString());
}

TEST_F(DerivativesWindow, TheQueryCarriesExactlyTheKeysAndValues)
{
    // One click up from the default order 1 asks for order 2. '^' is sent as %5E, the blank
    // grouping separator as %20 and the decimal point as is.
    Server.Route(Path, TLocalHttpServer::TReply::Ok("OK:2"));
    Window.SetFunction(QStringLiteral("x^2"));
    QTest::mouseClick(Child<TUpDown>("stupenDerivacieUpd")->UpButton(), Qt::LeftButton);
    Calculate();
    EXPECT_TRUE(Busy());
    ASSERT_TRUE(WaitForAnswer());
    ASSERT_EQ(Server.Targets.size(), 1);
    EXPECT_EQ(Server.Targets[0], QByteArray("/api/v0/differentiation?expression=x%5E2&variable=x&order=2"
                                            "&groupingSeparator=%20&decimalSeparator=."));
    EXPECT_EQ(Result()->text(), QStringLiteral("2"));
    EXPECT_FALSE(ShownAsError());
    EXPECT_FALSE(Busy());

    // Blanks, signs and the decimal comma are encoded; so is the separator.
    DecimalSeparator = u',';
    // With the comma as decimal separator, blanks go out as '+', '+' as %2B and the comma as %2C,
    // and decimalSeparator follows the global setting.
    Window.SetFunction(QStringLiteral("a + 1,5*b"));
    // Index 1 is b, because a appears first in the function.
    Variables()->setCurrentIndex(1);
    Calculate();
    ASSERT_TRUE(WaitForAnswer());
    ASSERT_EQ(Server.Targets.size(), 2);
    EXPECT_EQ(Server.Targets[1], QByteArray("/api/v0/differentiation?expression=a+%2B+1%2C5*b&variable=b&order=2"
                                            "&groupingSeparator=%20&decimalSeparator=%2C"));
}

// Enter calculates from the variable, the order and the function, as the
// button does; in the result field it starts nothing.
TEST_F(DerivativesWindow, EnterCalculates)
{
    // One route serves every press, so each Return must add exactly one target. The answer text
    // alone would not show whether a request was sent.
    Server.Route(Path, TLocalHttpServer::TReply::Ok("OK:2*x"));
    Window.SetFunction(QStringLiteral("x^2"));
    int requests = 0;
    for (const char *name : {"premenneCmb", "stupenDerivacieEdt", "funkciaEdt"}) {
        QWidget *control = Child<QWidget>(name);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        ASSERT_TRUE(WaitForAnswer()) << name;
        EXPECT_EQ(Server.Targets.size(), ++requests) << name;
        EXPECT_EQ(Result()->text(), QStringLiteral("2*x")) << name;
    }
    // The keypad Enter key starts a request just as Return does.
    QTest::keyClick(Child<QLineEdit>("funkciaEdt"), Qt::Key_Enter);
    ASSERT_TRUE(WaitForAnswer());
    EXPECT_EQ(Server.Targets.size(), ++requests);
    // Return in the result field starts nothing, so the count stays where it was.
    QTest::keyClick(Result(), Qt::Key_Return);
    EXPECT_FALSE(Window.RequestRunning());
    EXPECT_EQ(Server.Targets.size(), requests);
}

// From the table: a 2xx status whose body starts with "OK:" is shown after trimming, even when it
// arrives in pieces. An empty answer, text before "OK:", a second line, a tab or invalid UTF-8
// gives a red "---". A 404 or 500 status, or a body over MaxReplyBytes, gives the connection
// message.
TEST_F(DerivativesWindow, OnlyASuccessfulAnswerOfTheServiceCounts)
{
    using R = TLocalHttpServer::TReply;
    const QString failed = QStringLiteral("Server unavailable. Check your internet connection.");
    const struct
    {
        R Reply;
        QString Shown;
        bool Error;
    } cases[] = {
        {R::Ok("OK:2*x\r\n"), QStringLiteral("2*x"), false},
        {R::Ok("OK:cos(x)*1").InPieces(3), QStringLiteral("cos(x)*1"), false},
        {R::With(201, "OK:1"), QStringLiteral("1"), false},
        {R::Ok("---"), QStringLiteral("---"), true},
        {R::Ok("OK:"), QStringLiteral("---"), true},
        {R::Ok("<html>Error. OK:2*x</html>"), QStringLiteral("---"), true},
        // One line of text or nothing: the field shows one line.
        {R::Ok("OK:2*x\r\n<p>debug</p>"), QStringLiteral("---"), true},
        {R::Ok("OK:2*x\tx"), QStringLiteral("---"), true},
        {R::Ok("OK:2\xFF*x"), QStringLiteral("---"), true},
        {R::Ok("OK: \xC3\xA9*x \n"), QString::fromUtf8("\xC3\xA9*x"), false},
        {R::With(404, "OK:2*x"), failed, true},
        {R::With(500, "OK:2*x"), failed, true},
        {R::Ok(QByteArray(TderivacieFrm::MaxReplyBytes + 10, 'x').prepend("OK:")), failed, true},
    };
    for (const auto &c : cases) {
        // The trace shows only the first 30 bytes, so a failing case can be named without printing
        // a body longer than MaxReplyBytes.
        SCOPED_TRACE(c.Reply.Body.left(30).toStdString());
        EXPECT_EQ(Ask(QStringLiteral("x^2"), c.Reply), c.Shown);
        EXPECT_EQ(ShownAsError(), c.Error);
        EXPECT_FALSE(Busy());
    }
}

TEST_F(DerivativesWindow, NoServerAndASilentOneAreConnectionErrors)
{
    // A silent server with a 300 ms timeout checks that a time-out reads as a connection error,
    // not as a refusal by the service.
    Window.RequestTimeoutMs = 300;
    EXPECT_EQ(Ask(QStringLiteral("x"), TLocalHttpServer::TReply::Silence()),
              QStringLiteral("Server unavailable. Check your internet connection."));
    EXPECT_TRUE(ShownAsError());
    EXPECT_FALSE(Busy());

    // A port where nothing listens.
    quint16 port = 0;
    {
        // Binding a server and destroying it at the end of the block leaves a port that was just
        // freed.
        TLocalHttpServer gone;
        port = gone.Port();
    }
    SetMakerWebHost(QStringLiteral("127.0.0.1:%1").arg(port));
    // Back to 5000 ms, so the request is ended by the refused connection, not by the timeout.
    Window.RequestTimeoutMs = 5000;
    Window.SetFunction(QStringLiteral("x"));
    Calculate();
    ASSERT_TRUE(WaitForAnswer());
    EXPECT_EQ(Result()->text(), QStringLiteral("Server unavailable. Check your internet connection."));
    EXPECT_TRUE(ShownAsError());

    // In the narrowest window the message is longer than the field: its
    // start shows and the whole of it is the field's tooltip.
    Window.resize(Window.minimumWidth(), Window.height());
    // Lets the resize take effect before the field's width is compared with the width of the
    // message.
    QCoreApplication::processEvents();
    ASSERT_GT(Result()->fontMetrics().horizontalAdvance(Result()->text()), Result()->width());
    EXPECT_EQ(Result()->cursorPosition(), 0);
    EXPECT_EQ(Result()->toolTip(), Result()->text());
    Window.ShowResult(QStringLiteral("2*x"));
    EXPECT_EQ(Result()->toolTip(), QStringLiteral("2*x"));
}

// The largest answer the window takes: the field keeps the start it can
// hold, and resting the mouse on it shows just that, not the megabyte.
TEST_F(DerivativesWindow, TheLargestAnswerKeepsWhatTheFieldHolds)
{
    // "OK:1" is 4 bytes and each chunk adds 13, so the first append makes 17. The loop stops
    // before the next chunk would pass MaxReplyBytes, which keeps the body at or under the cap.
    QByteArray reply = "OK:1";
    while (reply.size() + 13 <= TderivacieFrm::MaxReplyBytes)
        reply += "+6*x*sin(y)*1";
    // mid(3) drops the "OK:" prefix; answer.left(maxLength) below is the part the field can hold.
    const QString answer = QString::fromLatin1(reply.mid(3));
    EXPECT_EQ(Ask(QStringLiteral("x"), TLocalHttpServer::TReply::Ok(reply)), answer.left(Result()->maxLength()));
    EXPECT_FALSE(ShownAsError());
    EXPECT_EQ(Result()->toolTip(), Result()->text());

    // A tooltip help event at (5, 5) stands for the mouse resting on the field.
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), Result()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(Result(), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), Result()->text());
    QToolTip::hideText();
}

TEST_F(DerivativesWindow, ANewerRequestOvertakesASlowOne)
{
    // The first reply is delayed by 400 ms. The test waits until the server has this request, so
    // the second Calculate really overtakes a request that is in flight.
    Server.Route(Path, TLocalHttpServer::TReply::Ok("OK:old").After(400));
    Window.SetFunction(QStringLiteral("x^2"));
    Calculate();
    ASSERT_TRUE(Server.WaitForRequests(1));
    Server.Route(Path, TLocalHttpServer::TReply::Ok("OK:new"));
    Calculate();
    ASSERT_TRUE(WaitForAnswer());
    EXPECT_EQ(Result()->text(), QStringLiteral("new"));
    // The slow reply's time passes; it is never shown.
    QTest::qWait(700);
    EXPECT_EQ(Result()->text(), QStringLiteral("new"));
    // Two targets means the first request was not sent again.
    EXPECT_EQ(Server.Targets.size(), 2);
}

TEST_F(DerivativesWindow, ChangesAndClosingAbortTheRunningRequest)
{
    // A silent route keeps each request running until the window aborts it. Changing the variable,
    // the order or the function each end it and clear the wait cursor.
    Server.Route(Path, TLocalHttpServer::TReply::Silence());
    Window.SetFunction(QStringLiteral("x*y"));

    Calculate();
    ASSERT_TRUE(Window.RequestRunning());
    Variables()->setCurrentIndex(1);
    EXPECT_FALSE(Window.RequestRunning());
    EXPECT_FALSE(Busy());

    Calculate();
    ASSERT_TRUE(Window.RequestRunning());
    QTest::mouseClick(Child<TUpDown>("stupenDerivacieUpd")->UpButton(), Qt::LeftButton);
    EXPECT_FALSE(Window.RequestRunning());

    Calculate();
    ASSERT_TRUE(Window.RequestRunning());
    Window.SetFunction(QStringLiteral("x"));
    EXPECT_FALSE(Window.RequestRunning());

    // Closed while the service thinks: nothing more is shown.
    Server.Route(Path, TLocalHttpServer::TReply::Ok("OK:late").After(200));
    Calculate();
    ASSERT_TRUE(Window.RequestRunning());
    Window.close();
    EXPECT_FALSE(Window.RequestRunning());
    QTest::qWait(400);
    EXPECT_EQ(Result()->text(), QString());

    // Program exit, with the window still open.
    Window.show();
    Calculate();
    ASSERT_TRUE(Window.RequestRunning());
    // Emits the application's aboutToQuit signal by name, so the window reacts as at program exit
    // while the test goes on running.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_FALSE(Window.RequestRunning());
}

TEST_F(DerivativesWindow, WithoutAVariableTheAnswerIsZero)
{
    // No variable means no request: the window answers "0" itself. The 50 ms wait gives a stray
    // request time to reach the server before the empty target list is checked.
    Server.Route(Path, TLocalHttpServer::TReply::Ok("OK:never"));
    Window.SetFunction(QStringLiteral("2+sin(3)+$pi"));
    EXPECT_EQ(Variables()->count(), 0);
    Calculate();
    EXPECT_FALSE(Window.RequestRunning());
    EXPECT_EQ(Result()->text(), QStringLiteral("0"));
    EXPECT_FALSE(ShownAsError());
    QTest::qWait(50);
    EXPECT_TRUE(Server.Targets.isEmpty());
}

// Stands in for the preview window.
class PreviewFrm : public KTandorelForm, public IExpressionPreviewHandOver
{
public:
    // Static, so it is shared by every test. Each click below takes the last entry, and the test
    // ends by checking that no extra entry came in.
    static inline QStringList Received;
    void TranslateTexts() override {}
    void SetExpression(const QString &Text) override { Received << Text; }
    void Redraw() override {}
};

// A message in the result field (a failed request, the service's refusal,
// the tree's refusal) is no formula: the preview is given nothing to draw.
TEST_F(DerivativesWindow, PreviewShowsTheDerivativeAndNothingForAMessage)
{
    TGUIManager::Instance()->RegisterFormClass(FormId::ExpressionPreview, &CreateForm<PreviewFrm>);
    const auto preview = [this] {
        QTest::mouseClick(Child<QToolButton>("nahladBtn"), Qt::LeftButton);
        return PreviewFrm::Received.takeLast();
    };
    EXPECT_EQ(Ask(QStringLiteral("x^2"), TLocalHttpServer::TReply::Ok("OK:2*x")), QStringLiteral("2*x"));
    EXPECT_EQ(preview(), QStringLiteral("2*x"));

    EXPECT_EQ(Ask(QStringLiteral("x^2"), TLocalHttpServer::TReply::With(500, "")),
              QStringLiteral("Server unavailable. Check your internet connection."));
    EXPECT_EQ(preview(), QString());
    // A 200 reply without "OK:" is the service's refusal, shown as "---" in the field and handed
    // on as an empty expression.
    EXPECT_EQ(Ask(QStringLiteral("x^2"), TLocalHttpServer::TReply::Ok("refused")), QStringLiteral("---"));
    EXPECT_EQ(preview(), QString());
    Window.SetFunction(QStringLiteral("x!"));
    // Button1 is the local route. "x!" makes it fail and write an error message into the field.
    Child<QPushButton>("Button1")->click();
    ASSERT_TRUE(ShownAsError());
    EXPECT_EQ(preview(), QString());

    // A derivative again is drawn again.
    Window.SetFunction(QStringLiteral("x^2"));
    Child<QPushButton>("Button1")->click();
    // The local route's raw, unsimplified derivative is what the preview receives.
    EXPECT_EQ(preview(), QStringLiteral("(2)*(x)^((2)-1)*1"));
    EXPECT_TRUE(PreviewFrm::Received.isEmpty());
    TGUIManager::FreeInstance();
    TGUIManager::Instance()->SetMainForm(&Main);
}

// Button1 differentiates the function field locally. Button2 simplifies Edit2 into a raw form in
// Edit3 and a readable one in the result field. For example, x*1 becomes x and 2*3 becomes 6,
// sin[0] is shown as sin(0), and 1/10000 becomes 0.0001 while x/10000 stays.
TEST_F(DerivativesWindow, HiddenLocalRoute)
{
    Window.SetFunction(QStringLiteral("-x^2"));
    Child<QPushButton>("Button1")->click();
    EXPECT_EQ(Result()->text(), QStringLiteral("-(2)*(x)^((2)-1)*1"));
    EXPECT_FALSE(ShownAsError());

    Window.SetFunction(QStringLiteral("x!"));
    Child<QPushButton>("Button1")->click();
    EXPECT_EQ(Result()->text(), QStringLiteral("Cannot differentiate x!."));
    EXPECT_TRUE(ShownAsError());

    Window.SetFunction(QStringLiteral("(x+1"));
    Child<QPushButton>("Button1")->click();
    EXPECT_EQ(Result()->text(), QStringLiteral("A bracket is not closed."));

    const struct
    {
        const char16_t *Input;
        const char16_t *Raw;
        const char16_t *Shown;
    } folds[] = {
        {u"x*1+sin(0)+2*3", u"x+sin[0]+6", u"x+sin(0)+6"},
        {u"2*x*-3", u"-2*x*3", u"-2*x*3"},
        {u"2*-x^2*1", u"-2*(x)^((2))", u"-2*x^2"},
        {u"x/10000+1/10000", u"x/10000+0.0001", u"x/10000+0.0001"},
    };
    for (const auto &f : folds) {
        SCOPED_TRACE(QString::fromUtf16(f.Input).toStdString());
        Child<QLineEdit>("Edit2")->setText(QString::fromUtf16(f.Input));
        Child<QPushButton>("Button2")->click();
        EXPECT_EQ(Child<QLineEdit>("Edit3")->text(), QString::fromUtf16(f.Raw));
        EXPECT_EQ(Result()->text(), QString::fromUtf16(f.Shown));
    }
    // Empty input to the simplifier is reported as an error in red.
    Child<QLineEdit>("Edit2")->setText(QString());
    Child<QPushButton>("Button2")->click();
    EXPECT_EQ(Result()->text(), QStringLiteral("An operand is missing in the expression."));
    EXPECT_TRUE(ShownAsError());
}

TEST_F(DerivativesWindow, TextsComeFromTheLanguageFile)
{
    // Loads the Slovak language file from the source tree. TranslateTexts then re-reads every
    // text, including the connection message and the local route's errors.
    TProgramTranslator::Instance()->LoadFile(qEnvironmentVariable("TANDOREL_SOURCE_DIR") + "/data/lang/Slovensky.txt");
    ASSERT_TRUE(TProgramTranslator::Instance()->IsLoaded());
    Window.TranslateTexts();
    EXPECT_EQ(Window.windowTitle(), QStringLiteral("Derivácia funkcie"));
    EXPECT_EQ(Child<QLabel>("premennaLbl")->text(), QStringLiteral("&Premenná:"));
    EXPECT_EQ(Child<QLabel>("stupenLbl")->text(), QStringLiteral("&Rád:"));
    EXPECT_EQ(Window.ConnectionErrorText, QStringLiteral("Server je nedostupný. Skontrolujte pripojenie na internet."));
    Window.SetFunction(QStringLiteral("gamma(x)"));
    Child<QPushButton>("Button1")->click();
    EXPECT_EQ(Result()->text(), QStringLiteral("gamma(x) nemožno derivovať."));
    // Freeing the translator keeps the later tests in English.
    TProgramTranslator::FreeInstance();
}

TEST(DerivativesRegistration, TheControllerHandsTheExpressionOver)
{
    // Runs without the fixture: the full registration plus the controller call that opens the
    // window and hands over the expression, with x selected among x and y. Cleanup frees the GUI
    // manager, then the program, then the engine state.
    ResetEngineState();
    FakeMainForm main;
    TGUIManager *gui = TGUIManager::Instance();
    gui->SetMainForm(&main);
    RegisterToolWindowClasses(gui);
    KMainProgram::Instance()->ShowDerivative(QStringLiteral("x^2+y"));
    auto *window = dynamic_cast<TderivacieFrm *>(gui->GetForm(FormId::Derivatives));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("funkciaEdt"))->text(), QStringLiteral("x^2+y"));
    EXPECT_EQ(window->findChild<QComboBox *>(QStringLiteral("premenneCmb"))->currentText(), QStringLiteral("x"));
    TGUIManager::FreeInstance();
    KMainProgram::DestroyInstance();
    ResetEngineState();
}

} // namespace
