/*
 * Runs the program's calculations for the main window and reports their results and errors through
 * the ITandorelMainForm interface, never through the window's controls. Calculations, constant
 * checks and variable checks share one EvaluationContext that points at m_constants. The constants
 * are read lazily, once for each language file, by ReadConstantsFor, which must run before the
 * context is used on a text that names a "$" constant. The checked hand-overs pass an expression
 * through CheckHandOver and then give it to a tool window, which is found by its window id through
 * TGUIManager. ReportFileReadings uses m_toldReadings so that it tells of each problem file once
 * for the same reading.
 */
#include "shell/uMainProgram.h"

#include "core/PrevodySustav.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "platform/SysUtils.h"
#include "shell/PingUnit.h"
#include "shell/uDisk.h"
#include "shell/uGUIManager.h"
#include "shell/uHistoryModel.h"
#include "shell/uProgramTranslator.h"
#include "shell/uShellCommon.h"
#include "shell/uTandorelMainForm.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

#include <cerrno>

namespace {

// The single controller; Instance creates it on first call, and DestroyInstance deletes it and
// sets this back to null, so a later Instance call builds a new one.
KMainProgram *TheMainProgram = nullptr;

// May return null; every caller in this file checks the result before using it.
ITandorelMainForm *MainForm()
{
    return TGUIManager::Instance()->GetMainForm();
}

// A window id counts as registered when its registry entry has a form class; the hand-overs and
// the opening of the variables window skip ids without one.
bool IsRegistered(int id)
{
    return TGUIManager::Instance()->Entry(id).FormClass != nullptr;
}

// The window of a hand-over through its interface, so that the controller
// needs none of the tool-window classes. A registered window without the
// interface is a programming fault and must not pass unnoticed.
template <class THandOver>
THandOver *HandOverTarget(int id)
{
    // dynamic_cast gives null both for a window lacking the interface and for a null GetForm
    // result, so both cases throw.
    auto *target = dynamic_cast<THandOver *>(TGUIManager::Instance()->GetForm(id));
    if (!target)
        throw Exception(QStringLiteral("Window %1 does not take the hand-over").arg(id));
    return target;
}

// Pattern with "#1", "#2", ... replaced by Values in one pass, so that a
// value (a file name holding "#2") is never filled in again.
QString FillIn(const QString &pattern, const QStringList &values)
{
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // N is the digit after a "#", or -1 when the character is no "#" or is the last one;
        // digitValue also gives -1 for a non-digit.
        const int n = i + 1 < pattern.size() && pattern.at(i) == u'#' ? pattern.at(i + 1).digitValue() : -1;
        if (n >= 1 && n <= values.size()) {
            out += values.at(n - 1);
            // Skips the digit that was just consumed, so that it is not copied as well.
            ++i;
        } else {
            out += pattern.at(i);
        }
    }
    return out;
}

} // namespace

KMainProgram *KMainProgram::Instance()
{
    if (!TheMainProgram)
        TheMainProgram = new KMainProgram();
    return TheMainProgram;
}

void KMainProgram::DestroyInstance()
{
    delete TheMainProgram;
    TheMainProgram = nullptr;
}

// Each message field is registered in m_texts with its section, key and English default, so that
// loading texts can fill it. The three constant texts go into their own table, because they are
// translated only when the constants are read.
KMainProgram::KMainProgram() : Evaluator(new TExpressionEvaluator()), m_historyModel(new THistoryModel())
{
    m_texts.Field(&msgError, "Messages", "msgError", QStringLiteral("Error"))
        .Field(&msgCouldntSaveSettings, "Messages", "msgCouldntSaveSettings",
               QStringLiteral("Unable to save program settings."))
        .Field(&msgRestoreDefaultSettingsCaption, "Messages", "msgRestoreDefaultSettingsCaption",
               QStringLiteral("Restore default settings"))
        .Field(&msgRestoreDefaultSettings, "Messages", "msgRestoreDefaultSettings",
               QStringLiteral("All your settings will be lost. Restore anyway ?"))
        .Field(&InputError, "Common", "InputError", QStringLiteral("Input error"))
        .Field(&IncorrectValue, "Common", "IncorrectValue", QStringLiteral("Value entered incorrectly."))
        .Field(&msgCouldntFindManual, "Messages", "msgCouldntFindManual",
               QStringLiteral("Unable to find the manual file."))
        .Field(&ManualFile, "Addresses", "ManualFile", QStringLiteral("/manual/en/manual.html"))
        .Field(&msgFileTooLarge, "Messages", "msgFileTooLarge",
               QStringLiteral("The file \"#1\" is far larger than any file of the program. It was not read "
                              "and is left as it is."))
        .Field(&msgFileUnread, "Messages", "msgFileUnread",
               QStringLiteral("The file \"#1\" could not be read: #2. The program goes on with its defaults in "
                              "place of what the file holds and leaves the file as it is."))
        .Field(&msgFileDamaged, "Messages", "msgFileDamaged",
               QStringLiteral("The file \"#1\" is damaged: #2 of its lines could not be read and were left out. "
                              "Before the file is written again, the old one is kept as \"#3\"."))
        .Field(&msgSettingsNotSaved, "Messages", "msgSettingsNotSaved",
               QStringLiteral("The settings were not saved to \"#1\": #2."))
        .Field(&msgStateNotSaved, "Messages", "msgStateNotSaved",
               QStringLiteral("The calculator state was not saved to \"#1\": #2."))
        .Field(&msgHistoryNotSaved, "Messages", "msgHistoryNotSaved",
               QStringLiteral("The history was not saved to \"#1\": #2. History lines not saved: #3."))
        .Field(&msgVariablesNotSaved, "Messages", "msgVariablesNotSaved",
               QStringLiteral("The variables were not saved to \"#1\": #2. Variables not saved: #3."))
        .Field(&msgConstantsNotSaved, "Messages", "msgConstantsNotSaved",
               QStringLiteral("The constants were not saved to \"#1\": #2. Constants not saved: #3."))
        .Field(&msgReasonAccess, "Messages", "msgReasonAccess", QStringLiteral("permission denied"))
        .Field(&msgReasonFolder, "Messages", "msgReasonFolder", QStringLiteral("a folder stands in its place"))
        .Field(&msgReasonTooLarge, "Messages", "msgReasonTooLarge",
               QStringLiteral("it is far larger than any file of the program"))
        .Field(&msgReasonDiskFull, "Messages", "msgReasonDiskFull", QStringLiteral("the disk is full"))
        .Field(&msgReasonReadOnly, "Messages", "msgReasonReadOnly", QStringLiteral("the disk is read-only"))
        .Field(&msgReasonUnknown, "Messages", "msgReasonUnknown", QStringLiteral("an unknown fault"));
    // Read with the constants, in the language loaded then.
    m_constantTexts.Field(&ConstantFile, "Addresses", "ConstantFile", QStringLiteral("const.dat"))
        .Field(&msgLudolphsNumber, "ConstantForm", "LudolphsNumber", QStringLiteral("Ludolph's number"))
        .Field(&msgEulerNumber, "ConstantForm", "EulerNumber", QStringLiteral("Euler's number"));
    // Only the constant table gets its defaults here; m_texts gets its defaults through
    // SetDefaultTexts of this class.
    m_constantTexts.SetDefaultTexts();
    // The Back key can recall a line while one is selected.
    QObject::connect(m_historyModel, &THistoryModel::ItemIndexChanged, m_historyModel,
                     [this](int index) { SetBackEnabled(index >= 0); });
}

KMainProgram::~KMainProgram()
{
    // The history model goes first; the connection made in the constructor uses it as its context
    // object, so the lambda that captures this is dropped along with it.
    delete m_historyModel;
    delete Evaluator;
}

void KMainProgram::SetDefaultTexts()
{
    m_texts.SetDefaultTexts();
}

// ------------------------------------------------------------ calculation

TEvaluationContext KMainProgram::EvaluationContext() const
{
    // The context is built anew on every call and refers to m_constants, so it sees whatever
    // constants have been read up to that moment.
    return TEvaluationContext::Live(&m_constants);
}

// Does nothing for a text without "$", or when the constants were already read for the language
// file loaded now. Without a language file, the list is emptied and marked as read for the empty
// name. Example: after a read for one language file, loading another one changes the name, so the
// next "$" calculation reads the constants again.
void KMainProgram::ReadConstantsFor(const QString &expr)
{
    if (!expr.contains(u'$'))
        return;
    const TProgramTranslator *translator = TProgramTranslator::Instance();
    const QString language = translator->IsLoaded() ? translator->GetFileName() : QString();
    if (m_constantsRead && language == m_constantsLanguage)
        return;
    if (language.isEmpty()) {
        m_constants.Clear();
        m_constantsRead = true;
        m_constantsLanguage.clear();
        return;
    }
    // ReadConstants sets the read flag and the language name itself.
    ReadConstants();
}

void KMainProgram::ReadConstants()
{
    const TProgramTranslator *translator = TProgramTranslator::Instance();
    // Without a language file, this returns and leaves the flags as they are; ReadConstantsFor
    // handles that case on its own by clearing the list.
    if (!translator->IsLoaded())
        return;
    // Translation comes first, because ConstantFile and the two constant descriptions passed to
    // LoadFromFile are translated texts.
    m_constantTexts.Translate();
    const QString fileName = ConstantsFileName();
    const TFileReading reading = m_constants.LoadFromFile(fileName, msgLudolphsNumber, msgEulerNumber);
    // Marked as read even when the file failed, so that a bad file is not read again on every
    // calculation.
    m_constantsRead = true;
    m_constantsLanguage = translator->GetFileName();
    // The built-in constants are there whatever became of the file.
    if (!fileName.isEmpty())
        ReportFileReadings({{fileName, reading}});
}

QString KMainProgram::ConstantsFileName() const
{
    // The language file names it; it may not lead out of the user's folder.
    return UserDataDirFile(ConstantFile, QStringLiteral("const.dat"));
}

void KMainProgram::Calculate(const QString &input)
{
    // If a later step throws before the outcome arrives, LastError does not keep the previous
    // calculation's error.
    LastError = TCalculationError();
    // Must come before EvaluationContext, so that the context's constant list is loaded for a "$"
    // name.
    ReadConstantsFor(input);
    const TCalculationOutcome outcome = CalculateExpression(input, EvaluationContext());
    LastError = outcome.Error;
    if (!outcome.Ok()) {
        ReportError(LastError);
        // A variable without a value opens the variables window so that the value can be typed,
        // but only when that window is registered.
        if (outcome.VariableValueMissing && IsRegistered(FormId::Variables))
            TGUIManager::Instance()->ShowForm(FormId::Variables);
        return;
    }
    // The result is shown before the history step, so that a failure there cannot hide it.
    ShowResult(outcome.DisplayText);
    try {
        AddToHistory(outcome.HistoryLine);
    } catch (const Exception &) {
        // A history that cannot take the line does not undo the result.
    }
    // The clipboard gets AnswerText, not the display text.
    if (KProgramSettings::Instance()->CopyResultToClipboard)
        QGuiApplication::clipboard()->setText(outcome.AnswerText);
}

void KMainProgram::CalculateInput()
{
    // The brackets are closed in the input box first, so that Calculate reads, and the user sees,
    // the completed text.
    CloseBrackets();
    ITandorelMainForm *form = MainForm();
    if (!form)
        return;
    Calculate(form->GetInput());
    // A tool window asked for it: the result and the next keys belong to
    // the main window, unless a variable still wants its value typed.
    const bool valueWanted = LastError.ErrorCode == ErrorCode::VariableWithoutValue
                             || LastError.ErrorCode == ErrorCode::VariableNotInSet
                             || LastError.ErrorCode == ErrorCode::VariableUnreadable;
    if (!valueWanted)
        form->Show();
}

void KMainProgram::CloseBrackets()
{
    ITandorelMainForm *form = MainForm();
    if (!form || !KProgramSettings::Instance()->CloseParentheses)
        return;
    QString s = form->GetInput();
    const QString before = s;
    // Evaluator->CloseBrackets edits S in place; Before keeps the original for the comparison.
    Evaluator->CloseBrackets(s);
    // Writing an unchanged text back would still count as an edit.
    if (s != before)
        form->SetInput(s);
}

void KMainProgram::CheckConstants(const QString &expr, TCalculationError &err)
{
    // The constants are read first, because the check compares the names against the context's
    // list.
    ReadConstantsFor(expr);
    ::CheckConstants(EvaluationContext(), expr, err);
}

void KMainProgram::RegisterVariables(const QString &expr, const QString &exempt)
{
    ::RegisterVariables(EvaluationContext(), expr, exempt);
}

void KMainProgram::RegisterInputVariables()
{
    if (ITandorelMainForm *form = MainForm())
        RegisterVariables(form->GetInput(), QString());
}

void KMainProgram::CheckVariableValues(const QString &expr, TCalculationError &err, const QString &exempt)
{
    ::CheckVariableValues(EvaluationContext(), expr, err, exempt);
}

void KMainProgram::CleanResultText(QString &s)
{
    ::CleanResultText(s);
}

QString KMainProgram::GetVariableValuesText(const QString &expr)
{
    return ::GetVariableValuesText(EvaluationContext(), expr);
}

void KMainProgram::AddToHistory(const QString &line)
{
    m_historyModel->AddIntoHistory(line);
}

void KMainProgram::UseHistoryLine(const QString &line)
{
    // SetExpression gets registerVars false, so using a history line neither registers its
    // variables nor opens the variables window.
    const QString expression = THistoryModel::ExpressionOf(line);
    KProgramState::Current()->LastExpression = expression;
    SetExpression(expression, false);
    ShowResult(THistoryModel::ResultOf(line));
}

// ---------------------------------------------------------- error reports

QString KMainProgram::DefaultErrorMessage(int code)
{
    // Thirty-four English texts; code N takes texts[N - 1], and the range test below keeps the
    // index inside the array.
    static const char *const texts[34] = {
        "Incorrect expression notation.",
        "Expression can not start with an operator",
        "Expression can not end with an operator.",
        "Expression can not end with a decimal point.",
        "Operator can not be followed by another operator.",
        "Decimal point must be followed by a numeral.",
        "Operator must be followed by a constant, variable, or function.",
        "Operator must be preceded by a constant, variable, or function.",
        "Empty brackets.",
        "Incorrect use of closing bracket.",
        "Bracket not closed.",
        "Function \"#1\" lacks argument",
        "This operator can not be used over the selected set.",
        "This function can only be used over the set of real numbers.",
        "All variables are not entered.",
        "Illegal character.",
        "Value of variable \"#1\" does not match the selected set.",
        "Unspecified constant.",
        "Unknown constant \"#1\".",
        "Calculation error: Value too high.",
        "Illegal operation: Root of a negative number.",
        "Invalid argument of function \"#2\".",
        "Calculation error: Argument of function \"#1\" too high.",
        "Factorial can only be calculated from whole numbers.",
        "Illegal operation: Division by zero.",
        "Some numbers could not be converted.",
        "Parameter of operator \"#1\" must be a whole number.",
        "First parameter (n) of operator \"nad\" must be greater then second (k).",
        "Unknown calculation error.",
        "Decimal point must be preceded by a numeral.",
        "Value of variable \"#1\" entered incorrectly.",
        "Incorrect complex number notation.",
        "You must enter a function.",
        "You must enter an expression.",
    };
    if (code < ErrorCode::IncorrectNotation || code > ErrorCode::NoExpression)
        return QString();
    return QString::fromUtf8(texts[code - 1]);
}

QString KMainProgram::ErrorMessage(const TCalculationError &err)
{
    // The translated text is looked up by the code's key, with the English text as the fallback;
    // "#1" is then filled with ErrorText and "#2" with ErrorName, in that order.
    QString message = TProgramTranslator::Instance()->Translate(ErrorMessagesSection, ErrorMessageKey(err.ErrorCode),
                                                                DefaultErrorMessage(err.ErrorCode));
    if (message.contains(QStringLiteral("#1")))
        ReplaceAll(message, QStringLiteral("#1"), err.ErrorText);
    if (message.contains(QStringLiteral("#2")))
        ReplaceAll(message, QStringLiteral("#2"), err.ErrorName);
    return message;
}

void KMainProgram::ReportError(TCalculationError err)
{
    // Without a main window the error is not shown, though LastError still holds it.
    if (ITandorelMainForm *form = MainForm())
        form->ShowError(ErrorMessage(err), err.ErrorStart, err.ErrorEnd);
}

void KMainProgram::GetLastError(TCalculationError &err) const
{
    err = LastError;
}

// ---------------------------------------------------- main window services

void KMainProgram::ShowResult(const QString &text)
{
    if (ITandorelMainForm *form = MainForm())
        form->ShowResult(text);
}

void KMainProgram::ChangeBase(TNumeralSystem newNumeralSystem)
{
    // The old system, places and radix are kept, so that a refused change can be undone and the
    // places can be converted.
    ITandorelMainForm *form = MainForm();
    KProgramState *state = KProgramState::Current();
    const TNumeralSystem oldSystem = state->NumeralSystem;
    const quint8 oldDecimals = state->Decimals;
    const quint8 oldRadix = quint8(state->GetRadix());
    // The system is switched before the context is taken and the new radix is read, so that both
    // reflect the new system.
    state->NumeralSystem = newNumeralSystem;
    const quint8 newRadix = quint8(state->GetRadix());
    const TEvaluationContext context = EvaluationContext();
    TCalculationError err;
    QString s = form ? form->GetInput() : QString();
    ConvertExpressionBase(oldRadix, newRadix, context.ExtraDigit(), s, err, context.NumberSet);
    if (err.ErrorCode != ErrorCode::None) {
        // The input cannot be written in the new system, or would mean
        // something else there: the change is refused, so that nothing the
        // user typed changes its value.
        state->NumeralSystem = oldSystem;
        // The system has already been restored; the places, the input and the answer have not been
        // touched yet.
        ReportError(err);
        return;
    }
    // More places than the state can hold (only from an edited state file)
    // are capped rather than left to end the base change half-way.
    try {
        // The places are recomputed from the old radix to the new one; a range error caps them at
        // 255, the largest value a quint8 holds.
        state->Decimals = DigitCountForBase(oldRadix, newRadix, oldDecimals);
    } catch (const ERangeError &) {
        state->Decimals = 255;
    }
    if (form)
        form->SetDecimals(state->Decimals);
    // JustCalculated is saved here and set back after the input and display updates, so that it
    // ends as it was before the change.
    const bool justCalculated = state->JustCalculated;
    state->LastExpression = s;
    if (form)
        form->SetInput(s);
    // The answer is converted from the old radix with the new context. Its error is reported after
    // the new input is in place and does not refuse the change.
    const TAnswerInBase answer = ConvertAnswerBase(oldRadix, context);
    ShowResult(answer.Display);
    state->JustCalculated = justCalculated;
    if (answer.Error.ErrorCode != ErrorCode::None)
        ReportError(answer.Error);
}

bool KMainProgram::CheckHandOver(QString &text, TErrorCode emptyCode, bool checkVariables)
{
    // An earlier error shown in the main window is cleared before the new check.
    if (ITandorelMainForm *form = MainForm())
        form->ClearError();
    ReadConstantsFor(text);
    // The check may rewrite Text; the caller hands over the rewritten text.
    const THandOverCheck check = CheckHandOverExpression(EvaluationContext(), text, emptyCode, checkVariables);
    if (check.Ok())
        return true;
    ReportError(check.Error);
    if (check.VariableValueMissing && IsRegistered(FormId::Variables))
        TGUIManager::Instance()->ShowForm(FormId::Variables);
    return false;
}

void KMainProgram::ShowFunctionGraph(const QString &expr)
{
    QString text = expr;
    // Only the graph also checks the variables. An empty text is reported as NoFunction here and
    // in ShowDerivative, and as NoExpression in ShowSeriesSummation. The check runs before the
    // registration test, so its errors are shown even when the window is absent.
    if (!CheckHandOver(text, ErrorCode::NoFunction, true) || !IsRegistered(FormId::FunctionGraph))
        return;
    // The function is handed over before the window is shown, so the window opens with the new
    // function.
    HandOverTarget<IFunctionGraphHandOver>(FormId::FunctionGraph)->ShowFunction(text);
    TGUIManager::Instance()->ShowForm(FormId::FunctionGraph);
}

void KMainProgram::ShowDerivative(const QString &expr)
{
    QString text = expr;
    if (!CheckHandOver(text, ErrorCode::NoFunction, false) || !IsRegistered(FormId::Derivatives))
        return;
    HandOverTarget<IDerivativeHandOver>(FormId::Derivatives)->SetFunction(text);
    TGUIManager::Instance()->ShowForm(FormId::Derivatives);
}

void KMainProgram::ShowSeriesSummation(const QString &expr)
{
    QString text = expr;
    if (!CheckHandOver(text, ErrorCode::NoExpression, false) || !IsRegistered(FormId::SeriesSum))
        return;
    HandOverTarget<ISeriesHandOver>(FormId::SeriesSum)->SetExpression(text);
    TGUIManager::Instance()->ShowForm(FormId::SeriesSum);
}

void KMainProgram::ShowExpressionPreview(const QString &text)
{
    // The preview takes the text unchecked; an unregistered preview does nothing.
    if (!IsRegistered(FormId::ExpressionPreview))
        return;
    auto *preview = HandOverTarget<IExpressionPreviewHandOver>(FormId::ExpressionPreview);
    preview->SetExpression(text);
    preview->Redraw();
    TGUIManager::Instance()->ShowForm(FormId::ExpressionPreview);
}

void KMainProgram::SetExpression(const QString &text, bool registerVars)
{
    QString expression = text;
    // Example: "y=x^2+1" becomes "x^2+1", and "a=b=c" becomes "b=c", since only the first "=" and
    // what precedes it are removed.
    const qsizetype eq = expression.indexOf(u'=');
    if (eq >= 0)
        expression.remove(0, eq + 1);
    if (registerVars) {
        RegisterVariables(expression, QString());
        if (IsRegistered(FormId::Variables))
            TGUIManager::Instance()->ShowForm(FormId::Variables);
    }
    if (ITandorelMainForm *form = MainForm())
        form->SetInput(expression);
}

void KMainProgram::InsertIntoInput(const QString &text)
{
    if (ITandorelMainForm *form = MainForm())
        form->InsertText(text);
}

QString KMainProgram::GetInputBeforeCaret()
{
    ITandorelMainForm *form = MainForm();
    return form ? form->GetInputBeforeCaret() : QString();
}

void KMainProgram::SetBackEnabled(bool enabled)
{
    if (ITandorelMainForm *form = MainForm())
        form->SetBackEnabled(enabled);
}

void KMainProgram::RecallLastHistoryEntry()
{
    // An empty history leaves the selection and the input unchanged.
    if (m_historyModel->Count() == 0)
        return;
    const int index = m_historyModel->ItemIndex();
    // Example with five lines: an index of -1 or 0 moves to 4, and an index of 3 moves to 2.
    // ItemIndex is read again below, after it has been set.
    m_historyModel->SetItemIndex(index <= 0 ? m_historyModel->Count() - 1 : index - 1);
    UseHistoryLine(m_historyModel->Lines(m_historyModel->ItemIndex()));
}

void KMainProgram::SetAlwaysOnTop(bool onTop)
{
    // Applies the flag to the windows and stores it in the settings.
    TGUIManager::Instance()->SetStayOnTop(onTop);
    KProgramSettings::Instance()->OnTop = onTop;
}

void KMainProgram::RestoreDefaultSettings()
{
    QMessageBox box(QMessageBox::Question, msgRestoreDefaultSettingsCaption, msgRestoreDefaultSettings,
                    QMessageBox::Yes | QMessageBox::No);
    // No is the default, so pressing Enter keeps the settings.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    // The settings and the state are reset before the main window reapplies them, so that it shows
    // the defaults.
    KProgramSettings::Instance()->SetDefaults();
    KProgramState::Current()->SetDefaults();
    if (ITandorelMainForm *form = MainForm()) {
        form->ApplySettings();
        form->RestoreState();
    }
    if (IsRegistered(FormId::Settings)) {
        // The settings window reloads its controls from the new defaults before it is shown.
        HandOverTarget<IStartupStateEditor>(FormId::Settings)->LoadControls();
        TGUIManager::Instance()->ShowForm(FormId::Settings);
    }
}

void KMainProgram::ShowManual()
{
    // The online manual is used when the server answers the ping; otherwise the local file is
    // tried.
    if (Ping(MakerServerName())) {
        OpenURL(MakerWebAddress(QStringLiteral("manual/?") + BuildQueryString(false)));
        return;
    }
    // The language file names it; it may not lead out of the data folder.
    const QString local = DataDirFile(ManualFile, QStringLiteral("manual/en/manual.html"));
    // DataDirFile may give an empty name, which is treated like a missing file.
    if (!local.isEmpty() && QFileInfo::exists(local))
        OpenURL(local);
    else
        ShowMessage(msgError, msgCouldntFindManual);
}

void KMainProgram::ReportFileTooLarge(const QString &fileName)
{
    QString text = msgFileTooLarge;
    // The text has only the one placeholder, so a plain replace is used here.
    text.replace(QStringLiteral("#1"), QDir::toNativeSeparators(fileName));
    ShowMessage(msgError, text);
}

QString KMainProgram::FileErrorReason(int code) const
{
    // Code 0 has no system text, so it gets the "unknown" reason. EACCES and EPERM share one
    // reason, as do ENOSPC and EDQUOT; any other code gets the system's text from qt_error_string.
    switch (code) {
    case 0:
        return msgReasonUnknown;
    case EACCES:
    case EPERM:
        return msgReasonAccess;
    case EISDIR:
        return msgReasonFolder;
    case EFBIG:
        return msgReasonTooLarge;
    case ENOSPC:
    case EDQUOT:
        return msgReasonDiskFull;
    case EROFS:
        return msgReasonReadOnly;
    default:
        return qt_error_string(code);
    }
}

QString KMainProgram::FileReadingText(const QString &fileName, const TFileReading &reading) const
{
    const QString file = QDir::toNativeSeparators(fileName);
    // Unread: "#1" is the file and "#2" the reason. Damaged: "#1" is the file, "#2" the number of
    // lines left out and "#3" the backup name. A file read whole gives an empty text.
    if (reading.State == TFileReading::Unread)
        return FillIn(msgFileUnread, {file, FileErrorReason(reading.ErrorCode)});
    if (reading.State == TFileReading::Damaged)
        return FillIn(msgFileDamaged, {file, QString::number(reading.DamagedLines),
                                       QDir::toNativeSeparators(BackupFileName(fileName))});
    return QString();
}

void KMainProgram::ReportFileReadings(const QList<std::pair<QString, TFileReading>> &readings,
                                      const QStringList &before)
{
    // The caller's own texts come first in the same box.
    QStringList texts = before;
    for (const auto &[file, reading] : readings) {
        // A file read whole is forgotten, so that a later failure is told again. Example: a
        // damaged file is told once, stays silent while later readings give the same result, is
        // forgotten after a whole read, and is told again when it is damaged again.
        if (reading.ReadWhole()) {
            m_toldReadings.remove(file);
            continue;
        }
        const auto told = m_toldReadings.constFind(file);
        // The same reading for the same file is skipped; a different reading replaces the stored
        // one and is told.
        if (told != m_toldReadings.cend() && *told == reading)
            continue;
        m_toldReadings.insert(file, reading);
        texts << FileReadingText(file, reading);
    }
    // The box also appears when only Before holds texts.
    if (!texts.isEmpty())
        ShowMessage(msgError, texts.join(QStringLiteral("\n\n")));
}

QString KMainProgram::NotSavedText(const QString &pattern, const QString &fileName, int code, int count) const
{
    // The count is always given as "#3"; a pattern without "#3" leaves it unused.
    return FillIn(pattern, {QDir::toNativeSeparators(fileName), FileErrorReason(code), QString::number(count)});
}

int KMainProgram::ShowMessage(const QString &caption, const QString &text)
{
    // One Warning box with a single OK button; the result of exec is returned.
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
    return box.exec();
}

void KMainProgram::ShowInputError()
{
    ShowMessage(InputError, IncorrectValue);
}
