/*
 * A window that solves a·x² + b·x + c = 0: it reads the three coefficients, shows the discriminant
 * and the two roots, and shows complex roots as a conjugate pair. The Calculate button and Enter
 * in any coefficient edit both run calculateBtnClick, which parses every coefficient before
 * anything is solved. When SolveQuadratic refuses the coefficients, the message about a = 0 is
 * shown instead. The message texts are registered with defaults in the constructor and applied
 * again by TranslateTexts when the language changes.
 */
#include "tools/fQuadraticEquation.h"
#include "ui_fQuadraticEquation.h"

#include "core/KomplexneCisla.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uResultFormater.h"
#include "platform/SysUtils.h"
#include "shell/uAccessibility.h"
#include "shell/uMainProgram.h"
#include "tools/model/uQuadraticSolver.h"
#include "tools/uToolControls.h"

TQuadraticEquationFrm::TQuadraticEquationFrm(QWidget *parent) : KTandorelForm(parent), ui(new Ui::TQuadraticEquationFrm)
{
    ui->setupUi(this);
    KeepTextsWhole(this, size(), false);
    // Coefficient edits take number typing, and Enter in them calculates just as the button does.
    for (QLineEdit *edit : {ui->aEdt, ui->bEdt, ui->cEdt})
        HandleEditKeys(edit, TEditTyping::Number, [this] { calculateBtnClick(); });
    for (QLineEdit *edit : {ui->discriminantEdt, ui->x1Edt, ui->x2Edt})
        HandleEditKeys(edit, TEditTyping::Any);
    connect(ui->calculateBtn, &QPushButton::clicked, this, [this] { calculateBtnClick(); });

    // Field stores each translated message in its member, with the English text as the default
    // until a translation replaces it.
    m_texts.Caption(this, "QuadraticEquation", "Caption")
        .Field(&NotAQuadraticEquationMsg, "QuadraticEquation", "NotAQuadraticEquationMsg",
               QStringLiteral("It is not a quadratic equation if a = 0."))
        .Field(&NotAQuadraticEquationCaptionMsg, "QuadraticEquation", "NotAQuadraticEquationCaptionMsg",
               QStringLiteral("Not a quadratic equation"))
        .Text(ui->calculateBtn, "Common", "Calculate");
}

TQuadraticEquationFrm::~TQuadraticEquationFrm()
{
    delete ui;
}

void TQuadraticEquationFrm::TranslateTexts()
{
    m_texts.Translate();
}

void TQuadraticEquationFrm::calculateBtnClick()
{
    double coefficient[3] = {0, 0, 0};
    // The index matches coefficient[]: 0 is a, 1 is b and 2 is c, passed to SolveQuadratic in that
    // order.
    QLineEdit *edits[] = {ui->aEdt, ui->bEdt, ui->cEdt};
    for (int i = 0; i < 3; ++i)
        if (!TryStrToDouble(edits[i]->text(), coefficient[i])) {
            // No roots of other coefficients may stand beside the faulty one.
            ui->discriminantEdt->clear();
            ui->x1Edt->clear();
            ui->x2Edt->clear();
            KMainProgram::Instance()->ShowInputError();
            edits[i]->setFocus();
            edits[i]->selectAll();
            return;
        }
    TQuadraticRoots roots;
    // Here the previous results are left in the edits, unlike the parse error above, which clears
    // them.
    if (!SolveQuadratic(coefficient[0], coefficient[1], coefficient[2], roots)) {
        KMainProgram::Instance()->ShowMessage(NotAQuadraticEquationCaptionMsg, NotAQuadraticEquationMsg);
        return;
    }
    ui->discriminantEdt->setText(TResultFormater::FormatResult(roots.Discriminant));
    if (!roots.Complex) {
        ui->x1Edt->setText(TResultFormater::FormatResult(roots.X1));
        ui->x2Edt->setText(TResultFormater::FormatResult(roots.X2));
    } else {
        // Complex roots are formatted with the program's current decimals and imaginary unit
        // rather than with FormatResult; x1 = Re + i·Im and x2 = Re − i·Im.
        const quint8 decimals = KProgramState::Current()->Decimals;
        const TImaginaryUnit unit = KProgramSettings::Instance()->ImaginaryUnit();
        QString text;
        ComplexToStrDecimals(TComplex{roots.Re, roots.Im, false}, decimals, text, unit);
        ui->x1Edt->setText(text);
        ComplexToStrDecimals(TComplex{roots.Re, -roots.Im, false}, decimals, text, unit);
        ui->x2Edt->setText(text);
    }
    // Moving the cursor to 0 keeps the start of a long result visible.
    for (QLineEdit *edit : {ui->discriminantEdt, ui->x1Edt, ui->x2Edt})
        edit->setCursorPosition(0);
}
