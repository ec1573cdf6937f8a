/*
 * A combinatorics calculator: whole numbers n and k, one of six kinds chosen by radio buttons, and
 * the value computed by CombinatoricsValue shown in a read-only result field. A failed input puts
 * a red message in the same field instead of a result. The form keeps a pointer to the message
 * string it shows, so that a change of language can show that message again in the new wording,
 * while a number shown as a result is left alone.
 */
#include "tools/kombinatorika.h"
#include "ui_kombinatorika.h"

#include "core/uResultFormater.h"
#include "platform/SysUtils.h"
#include "shell/uAccessibility.h"
#include "shell/uGUIManager.h"
#include "tools/model/uCombinatorics.h"
#include "tools/uToolControls.h"

TkombinatorikaFrm::TkombinatorikaFrm(QWidget *parent) : KTandorelForm(parent), ui(new Ui::TkombinatorikaFrm)
{
    ui->setupUi(this);
    KeepTextsWhole(this, size(), false);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The window is placed centred on the main window only when a main window exists; otherwise it
    // keeps its own position.
    if (ITandorelMainForm *main = TGUIManager::Instance()->GetMainForm()) {
        SetMainForm(main);
        PlaceBesideMainForm(DockCentred);
    }
    for (QLineEdit *edit : {ui->EdtN, ui->EdtK}) {
        // Only digits can be typed, so n and k cannot be negative; Enter in either field
        // calculates.
        HandleEditKeys(edit, TEditTyping::Digits, [this] { vypocetBtnClick(); });
        // Room for the most digits it takes, at any font size.
        const int digits = WidthForText(edit, QString(edit->maxLength(), u'0'));
        // qMax only ever widens the field, so a designed width larger than the digits is kept.
        edit->setMinimumWidth(qMax(edit->minimumWidth(), digits));
        edit->setMaximumWidth(qMax(edit->maximumWidth(), digits));
    }
    HandleEditKeys(ui->EdtVysledok, TEditTyping::Any);
    WidenToText(ui->EdtVysledok);
    for (QRadioButton *choice :
         {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4, ui->RadioButton5, ui->RadioButton6})
        HandleEnterKey(choice, [this] { vypocetBtnClick(); });
    connect(ui->vypocetBtn, &QPushButton::clicked, this, [this] { vypocetBtnClick(); });
    connect(ui->closeBtn, &QPushButton::clicked, this, [this] { close(); });

    m_texts.Caption(this, "Combinatorics", "Caption")
        .Text(ui->vypocetBtn, "Common", "Calculate")
        .Text(ui->closeBtn, "Common", "Close")
        .Text(ui->Label25, "Combinatorics", "Result")
        .Text(ui->RadioButton1, "Combinatorics", "CombinatorialNumber")
        .Text(ui->RadioButton2, "Combinatorics", "VariationWithoutRepetition")
        .Text(ui->RadioButton3, "Combinatorics", "VariationWithRepetition")
        .Text(ui->RadioButton4, "Combinatorics", "CombinationWithoutRepetition")
        .Text(ui->RadioButton5, "Combinatorics", "CombinationWithRepetition")
        .Text(ui->RadioButton6, "Combinatorics", "PermutationWithoutRepetition")
        .Field(&KNotEntered, "Combinatorics", "KNotEntered", QStringLiteral("Enter k"))
        .Field(&NNotEntered, "Combinatorics", "NNotEntered", QStringLiteral("Enter n"))
        .Field(&InvalidInput, "Combinatorics", "InvalidInput", QStringLiteral("Invalid input"));
}

TkombinatorikaFrm::~TkombinatorikaFrm()
{
    delete ui;
}

void TkombinatorikaFrm::TranslateTexts()
{
    m_texts.Translate();
    // A message is written again in the new language; ShowResultText cleared the pointer, so a
    // result is not overwritten.
    if (m_shownMessage)
        ShowMessage(m_shownMessage);
}

void TkombinatorikaFrm::ShowResultText(const QString &text)
{
    m_shownMessage = nullptr;
    UseNormalTextColour(ui->EdtVysledok);
    ui->EdtVysledok->setText(text);
    ui->EdtVysledok->setCursorPosition(0);
}

void TkombinatorikaFrm::ShowMessage(const QString *message)
{
    // The pointer must outlive the form's use of it; every call passes one of the form's own text
    // fields.
    m_shownMessage = message;
    SetTextColour(ui->EdtVysledok, Qt::red);
    ui->EdtVysledok->setText(*message);
    ui->EdtVysledok->setCursorPosition(0);
}

void TkombinatorikaFrm::vypocetBtnClick()
{
    // An empty n or k gets its own prompt and the focus, before any parsing.
    if (ui->EdtN->text().isEmpty()) {
        ui->EdtN->setFocus();
        ShowMessage(&NNotEntered);
        return;
    }
    if (ui->EdtK->text().isEmpty()) {
        ui->EdtK->setFocus();
        ShowMessage(&KNotEntered);
        return;
    }
    const struct
    {
        QRadioButton *Choice;
        TCombinatoricsKind Kind;
    } kinds[] = {
        {ui->RadioButton1, TCombinatoricsKind::CombinatorialNumber},
        {ui->RadioButton2, TCombinatoricsKind::VariationWithoutRepetition},
        {ui->RadioButton3, TCombinatoricsKind::VariationWithRepetition},
        {ui->RadioButton4, TCombinatoricsKind::CombinationWithoutRepetition},
        {ui->RadioButton5, TCombinatoricsKind::CombinationWithRepetition},
        {ui->RadioButton6, TCombinatoricsKind::PermutationWithoutRepetition},
    };
    int n = 0, k = 0;
    Extended result = 0;
    // A value TryStrToInt refuses in either field ends in InvalidInput.
    bool ok = TryStrToInt(ui->EdtN->text(), n) && TryStrToInt(ui->EdtK->text(), k);
    if (ok) {
        // If no radio button is checked, ok stays false and InvalidInput is shown.
        ok = false;
        for (const auto &kind : kinds)
            if (kind.Choice->isChecked()) {
                // A false return, for values the chosen kind does not accept, also ends in
                // InvalidInput.
                ok = CombinatoricsValue(kind.Kind, n, k, result);
                break;
            }
    }
    if (ok)
        ShowResultText(TResultFormater::FormatResult(result));
    else
        ShowMessage(&InvalidInput);
}
