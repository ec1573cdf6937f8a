// What one key, click or paste costs the main window when its input holds
// the longest expression it takes (65,535 characters): the real window,
// offscreen, driven as a user drives it, each action timed up to the
// repainted window (the events it posts served, the input painted).
#include "bench/BenchMain.h"
#include "core/Analyzator.h"
#include "core/uCommon.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "platform/SysUtils.h"
#include "shell/fMain.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"
#include "tests/support/EngineState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// Target length for every generated input; Ones(Longest) lands exactly on it, since 1 plus 32,767
// pairs of "+1" is 65,535 characters.
constexpr int Longest = 65535;

// "1+1+...": no bracket at all.
QString Ones(int length)
{
    QString s = QStringLiteral("1");
    // A pair is added only while it still fits, so an even length stops one short: for 6 the text
    // grows 1, 3, 5 and stays "1+1+1".
    while (s.size() + 2 <= length)
        s += QStringLiteral("+1");
    return s;
}

// "(1+2)*(1+2)...": brackets everywhere, so every change runs the highlight.
QString BracketedSums(int length)
{
    const QString piece = QStringLiteral("(1+2)");
    QString s = piece;
    // Each step adds six characters ("*" and a piece) only if they fit: for 65,535 the text holds
    // 10,922 pieces and ends at 65,531 characters.
    while (s.size() + 1 + piece.size() <= length)
        s += u'*' + piece;
    return s;
}

// "sin(sin(...1...))": the caret deep inside the brackets.
QString NestedSine(int length)
{
    // Each level costs five characters and the digit one: for 65,535 that is 65,534 / 5 = 13,106
    // levels, 65,531 characters in all.
    const int levels = (length - 1) / 5;
    return QStringLiteral("sin(").repeated(levels) + u'1' + QString(levels, u')');
}

// Owns the real main form for one benchmark; Timed builds it once, every run of that benchmark
// reuses it, and the destructor undoes the construction in reverse.
struct TWindow
{
    TWindow()
    {
        // The engine state is reset before the form exists, so each benchmark's window starts from
        // the same state whatever ran before it.
        ResetEngineState();
        Form = std::make_unique<TMainFrm>();
        TGUIManager::Instance()->SetMainForm(Form.get());
        Form->RestoreState();
        Form->show();
        // findChild returns null when no child has that object name, and Input is used at once, so
        // the name must match the form's input widget.
        Input = Form->findChild<QTextEdit *>(QStringLiteral("vstupRdt"));
        Input->setFocus();
        // Events posted while the form was restored and shown are served here, before any run is
        // timed.
        Settle();
    }
    ~TWindow()
    {
        // The GUI manager is cleared before the form is deleted, so it never holds a pointer to a
        // destroyed form; the engine state is reset last for the next window.
        TGUIManager::Instance()->SetMainForm(nullptr);
        Form.reset();
        KMainProgram::DestroyInstance();
        ResetEngineState();
    }
    // The events the action posted are served and the window is painted,
    // as the user sees the answer.
    void Settle()
    {
        // Pending events are served, then repaint paints at once instead of scheduling an update,
        // so the painting cost falls inside whatever span is being timed.
        QCoreApplication::processEvents();
        Form->repaint();
    }
    void SetText(const QString &text, int caret)
    {
        Form->SetInput(text);
        QTextCursor c = Input->textCursor();
        // Positions count characters from 0 to the text's size; the cursor is set after SetInput,
        // so it replaces wherever SetInput left the caret.
        c.setPosition(caret);
        Input->setTextCursor(c);
        Settle();
    }
    // Precondition: a button with this object name exists on the form, since findChild's result is
    // used without a check.
    void Click(const char *name) { Form->findChild<QAbstractButton *>(QLatin1String(name))->click(); }
    std::unique_ptr<TMainFrm> Form;
    QTextEdit *Input = nullptr;
};

// End puts the caret after the last character, Middle at half the size rounded down.
enum class TCaret {
    End,
    Middle
};

// Each run starts from the same input and caret (untimed) and times Action.
void Timed(benchmark::State &state, const QString &text, TCaret where, const std::function<void(TWindow &)> &setUp,
           const std::function<void(TWindow &)> &action)
{
    // One window per benchmark rather than per run; what a run changes is undone by setUp and
    // SetText before the next one.
    TWindow w;
    for (auto _ : state) {
        // Timing is paused so setUp, the new text and its settle are not counted.
        state.PauseTiming();
        if (setUp)
            setUp(w);
        // Middle in the nested text (65,531 characters) is 32,765: past 8,191 full "sin(" and one
        // more letter, far from the digit.
        w.SetText(text, where == TCaret::End ? int(text.size()) : int(text.size() / 2));
        state.ResumeTiming();
        action(w);
        // Settle is inside the timed span, so the events the action posts and the repaint are part
        // of its cost.
        w.Settle();
    }
    // The label gives the starting text's length; for PasteLongText that is 0, because the pasted
    // text reaches the window only through the clipboard.
    state.SetLabel(QStringLiteral("%1 characters").arg(text.size()).toStdString());
}

// A key pressed and released on the input, as the keyboard sends it.
void Key(TWindow &w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    // sendEvent delivers to the input at once, bypassing the event queue, so the key is handled
    // before the call returns; press and release both go, as a keyboard sends them.
    QApplication::sendEvent(w.Input, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w.Input, &release);
}

void TypeKey(TWindow &w, char c)
{
    // Only "(" and "1" get their own key codes; any other character goes as Key_unknown, with only
    // the event text carrying it.
    Key(w, c == '(' ? Qt::Key_ParenLeft : c == '1' ? Qt::Key_1 : Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
}

// ---------------------------------------------------------------- typing

void BM_TypeDigitAtEndOnes(benchmark::State &state)
{
    Timed(state, Ones(Longest), TCaret::End, {}, [](TWindow &w) { TypeKey(w, '1'); });
}
void BM_TypeDigitInMiddleOnes(benchmark::State &state)
{
    Timed(state, Ones(Longest), TCaret::Middle, {}, [](TWindow &w) { TypeKey(w, '1'); });
}
void BM_TypeDigitAtEndBracketed(benchmark::State &state)
{
    Timed(state, BracketedSums(Longest), TCaret::End, {}, [](TWindow &w) { TypeKey(w, '1'); });
}
void BM_TypeDigitInMiddleNested(benchmark::State &state)
{
    Timed(state, NestedSine(Longest), TCaret::Middle, {}, [](TWindow &w) { TypeKey(w, '1'); });
}
void BM_TypeBracketInMiddleNested(benchmark::State &state)
{
    Timed(state, NestedSine(Longest), TCaret::Middle, {}, [](TWindow &w) { TypeKey(w, '('); });
}
void BM_BackspaceInMiddleNested(benchmark::State &state)
{
    // With the caret after "s" of a "sin(", one character goes, leaving a broken function name
    // deep in the text.
    Timed(state, NestedSine(Longest), TCaret::Middle, {}, [](TWindow &w) { Key(w, Qt::Key_Backspace); });
}
void BM_LeftArrowInMiddleNested(benchmark::State &state)
{
    // The text is unchanged; only the caret moves, so this times the window's response to a caret
    // move alone.
    Timed(state, NestedSine(Longest), TCaret::Middle, {}, [](TWindow &w) { Key(w, Qt::Key_Left); });
}
void BM_ShiftDeleteInMiddleOnes(benchmark::State &state)
{
    Timed(state, Ones(Longest), TCaret::Middle, {}, [](TWindow &w) { Key(w, Qt::Key_Delete, Qt::ShiftModifier); });
}
void BM_PasteLongText(benchmark::State &state)
{
    // The long text is built once; setUp puts it on the clipboard before each run, untimed, and
    // every run starts from an empty input.
    const QString pasted = BracketedSums(Longest);
    Timed(
        state, QString(), TCaret::End, [pasted](TWindow &) { QGuiApplication::clipboard()->setText(pasted); },
        [](TWindow &w) { w.Input->paste(); });
}

// ------------------------------------------------------------------ keys

void BM_KeyPlusAtEndNested(benchmark::State &state)
{
    Timed(state, NestedSine(Longest), TCaret::End, {}, [](TWindow &w) { w.Click("BtnPlus"); });
}
void BM_KeySineInMiddleNested(benchmark::State &state)
{
    Timed(state, NestedSine(Longest), TCaret::Middle, {}, [](TWindow &w) { w.Click("BtnSin"); });
}
void BM_KeyDeleteOneInMiddleNested(benchmark::State &state)
{
    Timed(state, NestedSine(Longest), TCaret::Middle, {}, [](TWindow &w) { w.Click("BtnJednoZmaz"); });
}
void BM_KeyCEInMiddleOnes(benchmark::State &state)
{
    Timed(state, Ones(Longest), TCaret::Middle, {}, [](TWindow &w) { w.Click("BtnCE"); });
}
void BM_KeyDecimalPointInMiddleOnes(benchmark::State &state)
{
    Timed(state, Ones(Longest), TCaret::Middle, {}, [](TWindow &w) { w.Click("BtnCiarka"); });
}
void BM_KeyC(benchmark::State &state)
{
    Timed(state, NestedSine(Longest), TCaret::Middle, {}, [](TWindow &w) { w.Click("BtnC"); });
}
void BM_KeyMRLongMemory(benchmark::State &state)
{
    // The memory holds a long value (as MS of a long answer would leave it).
    const QString value = QStringLiteral("  ") + QString(Longest / 2, u'7');
    // The starting text is Ones(32,767), 32,767 characters, and before each run the memory label
    // gets two spaces and 32,767 sevens.
    Timed(
        state, Ones(Longest / 2), TCaret::End,
        [value](TWindow &w) { w.Form->findChild<QLabel *>(QStringLiteral("LabelPamat"))->setText(value); },
        [](TWindow &w) { w.Click("BtnMR"); });
}
void BM_KeyANSLongAnswer(benchmark::State &state)
{
    // Ans is set before every run, so each click of BtnANS starts from the same 32,767-digit
    // answer.
    const QString answer = QString(Longest / 2, u'7');
    Timed(
        state, Ones(Longest / 2), TCaret::End, [answer](TWindow &) { KProgramState::Current()->Ans = answer; },
        [](TWindow &w) { w.Click("BtnANS"); });
}
void BM_OperatorContinuesLongExpression(benchmark::State &state)
{
    // "Insert operator after current expression": the whole input is
    // wrapped in brackets by one key.
    Timed(
        state, NestedSine(Longest), TCaret::End,
        [](TWindow &) {
            // InsertAfterCalculation is set to 2 and JustCalculated to true before each run,
            // untimed.
            KProgramSettings::Instance()->InsertAfterCalculation = 2;
            KProgramState::Current()->JustCalculated = true;
        },
        [](TWindow &w) {
            // The flag is set again inside the action, because SetText and its settle run after
            // setUp; its cost is negligible beside the click.
            KProgramState::Current()->JustCalculated = true;
            w.Click("BtnKrat");
        });
}

// ------------------------------------------------------------ modes

void BM_SwitchToComplex(benchmark::State &state)
{
    // setUp clicks the real set first, so every run switches anew; without it the mode would
    // already be complex after the first run.
    Timed(
        state, NestedSine(Longest), TCaret::Middle, [](TWindow &w) { w.Click("sbRealne"); },
        [](TWindow &w) { w.Click("sbKomplexne"); });
}
void BM_SwitchToHexadecimalOnes(benchmark::State &state)
{
    Timed(
        state, Ones(Longest), TCaret::Middle, [](TWindow &w) { w.Click("sbDec"); },
        [](TWindow &w) { w.Click("sbHex"); });
}
void BM_SwitchToBinaryNumbers(benchmark::State &state)
{
    // Many large numbers: each is rewritten digit by digit.
    QString s = QStringLiteral("123456789");
    // Each "+123456789" adds ten characters: 6,553 numbers, 65,529 characters for the longest
    // input.
    while (s.size() + 10 <= Longest)
        s += QStringLiteral("+123456789");
    Timed(
        state, s, TCaret::Middle, [](TWindow &w) { w.Click("sbDec"); }, [](TWindow &w) { w.Click("sbBin"); });
}
void BM_SwitchToRadians(benchmark::State &state)
{
    Timed(
        state, NestedSine(Longest), TCaret::Middle, [](TWindow &w) { w.Click("sbDeg"); },
        [](TWindow &w) { w.Click("sbRad"); });
}

// ------------------------------------------------------------ Enter

// Enter with the longest input in each number set and numeral system: the
// calculation, the result shown, the input selected, the history line.
// Names: the variables the text may use, given the values 2, 3, ...
void Enter(benchmark::State &state, const QString &text, const char *mode, const char *system = "sbDec",
           bool fractions = false, const QStringList &names = {QStringLiteral("x")})
{
    const QString modeName = QLatin1String(mode);
    const QString systemName = QLatin1String(system);
    Timed(
        state, text, TCaret::End,
        [modeName, systemName, fractions, names](TWindow &w) {
            // Mode and numeral system are clicked before SetText, so the text is placed in them;
            // Fractions goes straight into the program state.
            w.Form->findChild<QAbstractButton *>(modeName)->click();
            w.Form->findChild<QAbstractButton *>(systemName)->click();
            KProgramState::Current()->Fractions = fractions;
            // The name at position k gets k + 2: x gets 2, p to w get 2 to 9.
            for (qsizetype k = 0; k < names.size(); ++k)
                TVariableManager::Instance()->SetValue(names.at(k), QString::number(k + 2));
        },
        [](TWindow &w) { Key(w, Qt::Key_Return); });
}
// "p+q+...+w+p+...": Names by turns, each used thousands of times.
QString NamesByTurns(int length, const QStringList &names)
{
    // Precondition: names is not empty.
    QString s = names.first();
    // The test uses the next name's own length, so names longer than one letter fit too; for eight
    // letters and 65,535 each name appears 4,096 times.
    for (qsizetype k = 1; s.size() + 1 + names.at(k % names.size()).size() <= length; ++k)
        s += u'+' + names.at(k % names.size());
    return s;
}
QString SameVariable(int length)
{
    return NamesByTurns(length, {QStringLiteral("x")});
}
// In Enter these get the values 2 to 9 in this order.
const QStringList EightNames = {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r"), QStringLiteral("s"),
                                QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("v"), QStringLiteral("w")};
void BM_EnterOnesReal(benchmark::State &state)
{
    Enter(state, Ones(Longest), "sbRealne");
}
void BM_EnterOnesFractions(benchmark::State &state)
{
    Enter(state, Ones(Longest), "sbRealne", "sbDec", true);
}
void BM_EnterOnesComplex(benchmark::State &state)
{
    Enter(state, Ones(Longest), "sbKomplexne");
}
void BM_EnterOnesModulo(benchmark::State &state)
{
    Enter(state, Ones(Longest), "sbModulo");
}
void BM_EnterOnesHexadecimal(benchmark::State &state)
{
    Enter(state, Ones(Longest), "sbRealne", "sbHex");
}
void BM_EnterNestedSine(benchmark::State &state)
{
    Enter(state, NestedSine(Longest), "sbRealne");
}
void BM_EnterSameVariableReal(benchmark::State &state)
{
    Enter(state, SameVariable(Longest), "sbRealne");
}
void BM_EnterSameVariableFractions(benchmark::State &state)
{
    Enter(state, SameVariable(Longest), "sbRealne", "sbDec", true);
}
void BM_EnterSameVariableComplex(benchmark::State &state)
{
    Enter(state, SameVariable(Longest), "sbKomplexne");
}
void BM_EnterSameVariableModulo(benchmark::State &state)
{
    Enter(state, SameVariable(Longest), "sbModulo");
}
void BM_EnterNamesByTurnsReal(benchmark::State &state)
{
    Enter(state, NamesByTurns(Longest, EightNames), "sbRealne", "sbDec", false, EightNames);
}
void BM_EnterNamesByTurnsFractions(benchmark::State &state)
{
    Enter(state, NamesByTurns(Longest, EightNames), "sbRealne", "sbDec", true, EightNames);
}
void BM_EnterNamesByTurnsComplex(benchmark::State &state)
{
    Enter(state, NamesByTurns(Longest, EightNames), "sbKomplexne", "sbDec", false, EightNames);
}
void BM_EnterNamesByTurnsModulo(benchmark::State &state)
{
    Enter(state, NamesByTurns(Longest, EightNames), "sbModulo", "sbDec", false, EightNames);
}
// "v0+v1+...": every name a different variable, each with its own value.
QStringList DistinctNames(int length)
{
    QStringList names = {QStringLiteral("v0")};
    // used counts the joined length ("v0" is 2) without building the text; each name costs its
    // length plus one "+".
    for (qsizetype used = 2, i = 1;; ++i) {
        const QString name = u'v' + QString::number(i);
        // For 65,535 the list stops after v10948: 10,949 names, 65,532 characters once joined.
        if (used + 1 + name.size() > length)
            break;
        names.append(name);
        used += 1 + name.size();
    }
    return names;
}
void BM_EnterDistinctVariablesReal(benchmark::State &state)
{
    const QStringList names = DistinctNames(Longest);
    // Joining with "+" gives exactly the length DistinctNames counted, and each name gets its
    // position plus 2 as its value.
    Enter(state, names.join(u'+'), "sbRealne", "sbDec", false, names);
}
void BM_EnterDistinctVariablesFractions(benchmark::State &state)
{
    const QStringList names = DistinctNames(Longest);
    Enter(state, names.join(u'+'), "sbRealne", "sbDec", true, names);
}
void BM_EnterDistinctVariablesComplex(benchmark::State &state)
{
    const QStringList names = DistinctNames(Longest);
    Enter(state, names.join(u'+'), "sbKomplexne", "sbDec", false, names);
}
void BM_EnterDistinctVariablesModulo(benchmark::State &state)
{
    const QStringList names = DistinctNames(Longest);
    Enter(state, names.join(u'+'), "sbModulo", "sbDec", false, names);
}
void BM_EnterErrorAtTheEnd(benchmark::State &state)
{
    // "Expression can not end with an operator": the error shown, its
    // place selected in the input.
    Enter(state, Ones(Longest - 1) + u'+', "sbRealne");
}

// ------------------------------------------------------------ preview, menus

void BM_PreviewText(benchmark::State &state)
{
    // Only the text handed to the preview; the preview window's own work is
    // its engineers'.
    const QString text = BracketedSums(Longest);
    // The context is built once, outside the loop; no window exists here, so only PreviewText is
    // timed.
    const TEvaluationContext context = TEvaluationContext::Live(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(PreviewText(context, text));
}
void BM_InputContextMenu(benchmark::State &state)
{
    Timed(state, NestedSine(Longest), TCaret::Middle, {}, [](TWindow &w) {
        // The signal is emitted as the input would on a right click at (5, 5).
        emit w.Input->customContextMenuRequested(QPoint(5, 5));
        QMenu *menu = w.Form->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
        // The menu is hidden so the next run does not start with it open; when none is found the
        // action still counts.
        if (menu)
            menu->hide();
    });
}

// Iterations(5) fixes the run count instead of letting the library choose it, and times are
// reported in milliseconds.
#define UI Unit(benchmark::kMillisecond)->Iterations(5)
BENCHMARK(BM_TypeDigitAtEndOnes)->UI;
BENCHMARK(BM_TypeDigitInMiddleOnes)->UI;
BENCHMARK(BM_TypeDigitAtEndBracketed)->UI;
BENCHMARK(BM_TypeDigitInMiddleNested)->UI;
BENCHMARK(BM_TypeBracketInMiddleNested)->UI;
BENCHMARK(BM_BackspaceInMiddleNested)->UI;
BENCHMARK(BM_LeftArrowInMiddleNested)->UI;
BENCHMARK(BM_ShiftDeleteInMiddleOnes)->UI;
BENCHMARK(BM_PasteLongText)->UI;
BENCHMARK(BM_KeyPlusAtEndNested)->UI;
BENCHMARK(BM_KeySineInMiddleNested)->UI;
BENCHMARK(BM_KeyDeleteOneInMiddleNested)->UI;
BENCHMARK(BM_KeyCEInMiddleOnes)->UI;
BENCHMARK(BM_KeyDecimalPointInMiddleOnes)->UI;
BENCHMARK(BM_KeyC)->UI;
BENCHMARK(BM_KeyMRLongMemory)->UI;
BENCHMARK(BM_KeyANSLongAnswer)->UI;
BENCHMARK(BM_OperatorContinuesLongExpression)->UI;
BENCHMARK(BM_SwitchToComplex)->UI;
BENCHMARK(BM_SwitchToHexadecimalOnes)->UI;
BENCHMARK(BM_SwitchToBinaryNumbers)->UI;
BENCHMARK(BM_SwitchToRadians)->UI;
BENCHMARK(BM_EnterOnesReal)->UI;
BENCHMARK(BM_EnterOnesFractions)->UI;
BENCHMARK(BM_EnterOnesComplex)->UI;
BENCHMARK(BM_EnterOnesModulo)->UI;
BENCHMARK(BM_EnterOnesHexadecimal)->UI;
BENCHMARK(BM_EnterNestedSine)->UI;
BENCHMARK(BM_EnterSameVariableReal)->UI;
BENCHMARK(BM_EnterSameVariableFractions)->UI;
BENCHMARK(BM_EnterSameVariableComplex)->UI;
BENCHMARK(BM_EnterSameVariableModulo)->UI;
BENCHMARK(BM_EnterNamesByTurnsReal)->UI;
BENCHMARK(BM_EnterNamesByTurnsFractions)->UI;
BENCHMARK(BM_EnterNamesByTurnsComplex)->UI;
BENCHMARK(BM_EnterNamesByTurnsModulo)->UI;
BENCHMARK(BM_EnterDistinctVariablesReal)->UI;
BENCHMARK(BM_EnterDistinctVariablesFractions)->UI;
BENCHMARK(BM_EnterDistinctVariablesComplex)->UI;
BENCHMARK(BM_EnterDistinctVariablesModulo)->UI;
BENCHMARK(BM_EnterErrorAtTheEnd)->UI;
BENCHMARK(BM_PreviewText)->UI;
BENCHMARK(BM_InputContextMenu)->UI;

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
