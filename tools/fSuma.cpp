#include "tools/fSuma.h"
#include "ui_fSuma.h"

#include "core/KomplexneCisla.h"
#include "core/KomplexnyAnalyzator.h"
#include "core/PrevodySustav.h"
#include "core/uCommon.h"
#include "core/uProgramState.h"
#include "shell/uAccessibility.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"

#include <QKeyEvent>
#include <QMessageBox>

namespace {

const QString SumSign = QStringLiteral("\u03A3");
const QString ProductSign = QStringLiteral("\u03A0");

bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

TsumaFrm::TsumaFrm(QWidget *parent) : KTandorelForm(parent), ui(new Ui::TsumaFrm)
{
    ui->setupUi(this);
    KeepTextsWhole(this, minimumSize(), true);
    SetFixedTextColour(ui->incorrectValueLbl, QColor(255, 0, 0));
    QFont sign = ui->Label1->font();
    sign.setPixelSize(67);
    ui->Label1->setFont(sign);
    ui->Label1->setText(SumSign);
    ui->RadioButton1->setText(SumSign);
    ui->RadioButton2->setText(ProductSign);

    m_texts.Caption(this, "Sum", "Caption")
        .Text(ui->vypocetBtn, "Common", "Calculate")
        .Text(ui->incorrectValueLbl, "Common", "IncorrectValue")
        .Field(&DifficultCalculationCaption, "Sum", "DifficultCalculationCaption",
               QStringLiteral("Difficult calculation"))
        .Field(&DifficultCalculation, "Sum", "DifficultCalculation",
               QStringLiteral("The entered calculation is difficult and may take some time (even a couple of "
                              "minutes) to perform. Do it anyway?"))
        .Field(&TooDifficultCalculation, "Sum", "TooDifficultCalculation",
               QStringLiteral("The entered calculation would take too long to process."));
    m_texts.SetDefaultTexts();

    connect(ui->vypocetBtn, &QPushButton::clicked, this, [this] { vypocetBtnClick(); });
    connect(ui->RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton1Click();
    });
    connect(ui->RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton2Click();
    });
    for (QWidget *w :
         {static_cast<QWidget *>(ui->OdEdt), static_cast<QWidget *>(ui->DoEdt), static_cast<QWidget *>(ui->premEdt),
          static_cast<QWidget *>(ui->RadioButton1), static_cast<QWidget *>(ui->RadioButton2)})
        w->installEventFilter(this);

    // Opens centred on the main window.
    SetMainForm(TGUIManager::Instance()->GetMainForm());
    PlaceBesideMainForm(DockCentred);
}

TsumaFrm::~TsumaFrm()
{
    delete ui;
}

void TsumaFrm::SetExpression(const QString &text)
{
    // The series running is of the expression being replaced.
    m_work.Stop();
    // A long expression shows from its start; the whole of it in the tooltip.
    ui->expressionLbl->setText(text);
    ui->expressionLbl->setToolTip(text);
}

void TsumaFrm::TranslateTexts()
{
    m_texts.Translate();
}

void TsumaFrm::RadioButton1Click()
{
    ui->Label1->setText(SumSign);
}

void TsumaFrm::RadioButton2Click()
{
    ui->Label1->setText(ProductSign);
}

bool TsumaFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return KTandorelForm::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (IsEnter(key)) {
        vypocetBtnClick();
        return true;
    }
    auto *bound = qobject_cast<QLineEdit *>(watched);
    if (bound != ui->OdEdt && bound != ui->DoEdt)
        return KTandorelForm::eventFilter(watched, event);
    // Bounds are whole numbers: digits, and a minus sign in front.
    const QString typed = key->text();
    if (typed.size() != 1 || typed[0] < u' ' || key->modifiers().testFlag(Qt::ControlModifier))
        return KTandorelForm::eventFilter(watched, event);
    QChar c = typed[0];
    MapKeyboardChar(c, true);
    const int caret = bound->hasSelectedText() ? bound->selectionStart() : bound->cursorPosition();
    const bool digit = c >= u'0' && c <= u'9';
    const bool sign = c == u'-' && caret == 0 && !bound->text().contains(u'-');
    if (!digit && !sign)
        return true;
    if (c != typed[0]) {
        bound->insert(QString(c));
        return true;
    }
    return KTandorelForm::eventFilter(watched, event);
}

void TsumaFrm::ShowIncorrectValue(QLineEdit *edit)
{
    edit->setFocus();
    ui->incorrectValueLbl->show();
}

void TsumaFrm::SendResult(Extended value)
{
    KProgramState *state = KProgramState::Current();
    const quint8 radix = quint8(state->GetRadix());
    QString display;
    QString answer;
    if (state->NumberSet == NumberSet::Complex) {
        // A real value is a complex one; the answer keeps the complex form
        // the complex evaluator reads.
        TComplex z;
        z.Re = value;
        ComplexToDisplayString(z, state->Decimals, radix, display, false,
                               KMainProgram::Instance()->EvaluationContext().ImaginaryUnit);
        answer = u'(' + display + u')';
    } else {
        display = FormatNumber(state->Decimals, radix, false, value);
        answer = display;
    }
    state->Ans = answer;
    KMainProgram::Instance()->ShowResult(display);
}

// The index must be a name the expression can hold: not a number, a
// function or an operator word. A field that is refused is shown.
bool TsumaFrm::ReadIndexAndBounds(const TEvaluationContext &context, QString &name, int &from, int &to)
{
    name = LowerCase(ui->premEdt->text().trimmed());
    QString token;
    NextToken(name, token);
    if (token != name || !IsVariableName(context, name)) {
        ShowIncorrectValue(ui->premEdt);
        return false;
    }
    if (!TryStrToInt(ui->OdEdt->text(), from)) {
        ShowIncorrectValue(ui->OdEdt);
        return false;
    }
    if (!TryStrToInt(ui->DoEdt->text(), to)) {
        ShowIncorrectValue(ui->DoEdt);
        return false;
    }
    return true;
}

// The number set and every variable's value allow the series; otherwise
// the error is in the main window and this window hides.
bool TsumaFrm::CanCalculate(const TEvaluationContext &context, const QString &expr, const QString &name)
{
    TCalculationError err;
    KMainProgram *program = KMainProgram::Instance();
    // The terms are real numbers; a residue modulo m cannot be made of them.
    if (context.NumberSet == NumberSet::Modulo) {
        SetErrorCode(err, ErrorCode::RealFunctionOnly);
        program->ReportError(err);
        hide();
        return false;
    }
    program->RegisterVariables(expr, name);
    program->CheckVariableValues(expr, err, name);
    if (err.ErrorCode != ErrorCode::None) {
        // A value missing, unreadable or unfit for the number set: the
        // variables window lets the user mend it.
        program->ReportError(err);
        if (TGUIManager::Instance()->Entry(FormId::Variables).FormClass)
            TGUIManager::Instance()->ShowForm(FormId::Variables);
        hide();
        return false;
    }
    return true;
}

// A long series is refused, a fairly long one asked about.
bool TsumaFrm::ConfirmTermCount(qint64 n)
{
    if (n >= 3000) {
        KMainProgram::Instance()->ShowMessage(DifficultCalculationCaption, TooDifficultCalculation);
        return false;
    }
    if (n >= 1000) {
        QMessageBox box(QMessageBox::Question, DifficultCalculationCaption, DifficultCalculation,
                        QMessageBox::Yes | QMessageBox::No, this);
        if (box.exec() != QMessageBox::Yes)
            return false;
    }
    return true;
}

void TsumaFrm::vypocetBtnClick()
{
    // Calculate again starts anew: the series running ends unshown.
    m_work.Stop();
    const TEvaluationContext context = KMainProgram::Instance()->EvaluationContext();
    QString name;
    int from, to;
    if (!ReadIndexAndBounds(context, name, from, to))
        return;
    ui->incorrectValueLbl->hide();
    Calc.SetVariableName(name);

    const QString expr = LowerCase(ui->expressionLbl->text());
    if (!CanCalculate(context, expr, name) || !ConfirmTermCount(qint64(to) - from))
        return;

    // Each term is a whole evaluation of the expression, up to thousands of
    // them: they run in slices, so the window answers and can be stopped.
    // What the terms read (the prepared expression with the values of the
    // variables and constants, the bounds, the angle mode) is taken now.
    m_err = TCalculationError();
    Calc.Context = context;
    try {
        Calc.SetExpression(expr);
    } catch (...) {
        ClassifyCurrentException(m_err);
        Finish(m_err);
        return;
    }
    Calc.Begin(from, to, ui->RadioButton2->isChecked());
    m_work.Start(
        [this] {
            try {
                return Calc.Step(m_err);
            } catch (...) {
                ClassifyCurrentException(m_err);
                return false;
            }
        },
        [this] { Finish(m_err); });
}

void TsumaFrm::Finish(TCalculationError err)
{
    if (err.ErrorCode == ErrorCode::None) {
        try {
            SendResult(Calc.Result);
        } catch (...) {
            ClassifyCurrentException(err);
        }
    }
    if (err.ErrorCode != ErrorCode::None)
        KMainProgram::Instance()->ReportError(err);
    hide();
}
