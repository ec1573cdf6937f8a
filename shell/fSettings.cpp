/*
 * The settings dialog: each check box and each radio group on the first two pages writes its
 * change straight into the program settings as it is toggled. The start-up page (number set, angle
 * mode, numeral system, Hyp, Fractions, decimals) is instead filled from the start-up state when
 * the window is shown and stored back when it is hidden. LoadControls fills the controls with the
 * writers' signals blocked and then repeats the side effects those writers would have had.
 * Captions come from a translation table, and after each translation every layout is worked out
 * anew so the window fits its texts.
 */
#include "shell/fSettings.h"
#include "ui_fSettings.h"

#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "shell/uAccessibility.h"
#include "shell/uGUIManager.h"
#include "shell/uMainProgram.h"

#include <QButtonGroup>
#include <QLayout>
#include <QShowEvent>

namespace {

// Ids follow the order of the list from 0, so a checked button's id is the number the settings
// store; in the separator group, for example, system default is 0, dot 1 and comma 2.
QButtonGroup *Group(QObject *owner, std::initializer_list<QAbstractButton *> items)
{
    auto *group = new QButtonGroup(owner);
    int id = 0;
    for (QAbstractButton *b : items)
        group->addButton(b, id++);
    return group;
}

// Checks item Index of a radio group; an index outside it leaves none checked.
void CheckItem(QButtonGroup *group, int index)
{
    if (QAbstractButton *b = group->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group will not uncheck its checked button, so exclusivity is lifted while every
    // button is cleared and put back afterwards.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

TsettingsFrm::TsettingsFrm(QWidget *parent) : KTandorelForm(parent), ui(new Ui::TsettingsFrm)
{
    ui->setupUi(this);
    // The examples are grey, set apart from the choices they illustrate.
    for (QLabel *example :
         {ui->ordinaryNotationLbl, ui->exponentialNotationLbl, ui->mathematicalLbl, ui->elektrotechnicalLbl})
        SetFixedTextColour(example, QColor(0x60, 0x60, 0x60));
    // Each list's order must match the values it stands for: notation id 1 is exponential, which
    // ConnectSettings turns into ScientificNotation being true and LoadControls turns back into
    // index 1.
    m_insertingGroup = Group(this, {ui->onlyOperatorRbt, ui->lastResultAndOperatorRbt, ui->expressionAndOperatorRbt});
    m_notationGroup = Group(this, {ui->ordinaryNotationRbt, ui->exponentialNotationRbt});
    m_complexFormatGroup = Group(this, {ui->mathematicalRbt, ui->elektrotechnicalRbt});
    m_separatorGroup = Group(this, {ui->systemDefaultRbt, ui->dotRbt, ui->commaRbt});
    m_numberSetGroup = Group(this, {ui->realNumbersRbt, ui->complexNumbersRbt, ui->moduloNumbersRbt});
    m_angleModeGroup = Group(this, {ui->degRbt, ui->radRbt, ui->gradRbt});
    m_numberSystemGroup = Group(this, {ui->binaryRbt, ui->octalRbt, ui->decimalRbt, ui->hexadecimalRbt});
    // The decimal places run from 0 to 30; 6 holds only until LoadControls sets the start-up
    // value.
    ui->decUd->Min = 0;
    ui->decUd->Max = 30;
    ui->decUd->SetAssociate(ui->decEdt);
    ui->decUd->SetPosition(6);
    ui->settingsPgc->setCurrentIndex(0);

    // The writers are connected before any control is filled, which is why LoadControls blocks
    // their signals while it fills them.
    ConnectSettings();
    connect(ui->restoreDefaultsBtn, &QPushButton::clicked, this,
            [] { KMainProgram::Instance()->RestoreDefaultSettings(); });
    connect(ui->closeBtn, &QPushButton::clicked, this, [this] { close(); });
    ListTexts();

    // The placement needs the main form, and LoadControls comes last so that every group exists
    // before it is checked.
    SetMainForm(TGUIManager::Instance()->GetMainForm());
    PlaceBesideMainForm(DockCentred);
    LoadControls();
}

TsettingsFrm::~TsettingsFrm()
{
    delete ui;
}

void TsettingsFrm::ConnectSettings()
{
    // Connects a box's toggled signal to a writer that takes the new check state.
    const auto tick = [this](QAbstractButton *box, auto write) {
        connect(box, &QAbstractButton::toggled, this, write);
    };
    tick(ui->checkUpdatesAtStartChb, [](bool on) { KProgramSettings::Instance()->CheckUpdatesAtStart = on; });
    tick(ui->copyResultToClipboardChb, [](bool on) { KProgramSettings::Instance()->CopyResultToClipboard = on; });
    tick(ui->allowOnlyOneInstanceChb, [](bool on) { KProgramSettings::Instance()->AllowOnlyOneInstance = on; });
    tick(ui->closeParenthesesChb, [](bool on) { KProgramSettings::Instance()->CloseParentheses = on; });
    tick(ui->saveHistoryChb, [](bool on) { KProgramSettings::Instance()->SaveHistory = on; });
    tick(ui->saveVariablesChb, [](bool on) { KProgramSettings::Instance()->SaveVariables = on; });
    tick(ui->saveMemoryValueChb, [](bool on) { KProgramSettings::Instance()->SaveMemoryData = on; });
    // The box is the inverse of Center: checked means the position is kept rather than centred,
    // and LoadControls inverts it back.
    tick(ui->saveMainWindowPosChk, [](bool on) { KProgramSettings::Instance()->Center = !on; });
    // Besides storing the choice, remembering the last state greys out the start-up page, which
    // then goes unused.
    tick(ui->rememberLastStateChk, [this](bool on) {
        KProgramSettings::Instance()->RememberLastState = on;
        UpdateDefaultStateEnabled(on);
    });

    // idToggled fires for the button turned off as well as for the one turned on; only the latter
    // passes, so each choice writes once.
    const auto chosen = [this](QButtonGroup *group, auto write) {
        connect(group, &QButtonGroup::idToggled, this, [write](int id, bool on) {
            if (on)
                write(id);
        });
    };
    // The id 0 to 2 is stored as it is.
    chosen(m_insertingGroup, [](int id) { KProgramSettings::Instance()->InsertAfterCalculation = quint8(id); });
    chosen(m_notationGroup, [](int id) { KProgramSettings::Instance()->ScientificNotation = id == 1; });
    chosen(m_complexFormatGroup, [this](int id) { ComplexNumberFormatClick(id); });
    chosen(m_separatorGroup, [this](int id) { DecimalSeparatorClick(id); });
}

// The main window is told so that it can follow the new separator; without a main form only the
// setting changes.
void TsettingsFrm::DecimalSeparatorClick(int mode)
{
    KProgramSettings::Instance()->SetDecimalSeparator(quint8(mode));
    if (ITandorelMainForm *main = TGUIManager::Instance()->GetMainForm())
        main->DecimalSeparatorChanged();
}

// 0 is mathematical and 1 electrotechnical; the imaginary unit is then applied across the program.
void TsettingsFrm::ComplexNumberFormatClick(int format)
{
    KProgramSettings::Instance()->ComplexNumberFormat = quint8(format);
    KMainProgram::Instance()->ApplyImaginaryUnit();
}

void TsettingsFrm::LoadControls()
{
    const KProgramSettings *s = KProgramSettings::Instance();
    const KProgramState *start = KProgramState::StartUp();
    {
        // Exactly the controls with a writer: filling them must not write the same values back or
        // run the writers' side effects. The start-up groups have no writers and are not blocked.
        const QList<QObject *> quiet = {ui->checkUpdatesAtStartChb,
                                        ui->copyResultToClipboardChb,
                                        ui->allowOnlyOneInstanceChb,
                                        ui->closeParenthesesChb,
                                        ui->saveHistoryChb,
                                        ui->saveVariablesChb,
                                        ui->saveMemoryValueChb,
                                        ui->saveMainWindowPosChk,
                                        ui->rememberLastStateChk,
                                        m_insertingGroup,
                                        m_notationGroup,
                                        m_complexFormatGroup,
                                        m_separatorGroup};
        for (QObject *o : quiet)
            o->blockSignals(true);
        ui->checkUpdatesAtStartChb->setChecked(s->CheckUpdatesAtStart);
        ui->copyResultToClipboardChb->setChecked(s->CopyResultToClipboard);
        ui->allowOnlyOneInstanceChb->setChecked(s->AllowOnlyOneInstance);
        ui->closeParenthesesChb->setChecked(s->CloseParentheses);
        ui->saveHistoryChb->setChecked(s->SaveHistory);
        ui->saveVariablesChb->setChecked(s->SaveVariables);
        ui->saveMemoryValueChb->setChecked(s->SaveMemoryData);
        ui->saveMainWindowPosChk->setChecked(!s->Center);
        // A stored value outside 0 to 2 leaves its group with nothing checked.
        CheckItem(m_insertingGroup, s->InsertAfterCalculation);
        CheckItem(m_separatorGroup, s->DecimalSeparator);
        CheckItem(m_notationGroup, s->ScientificNotation ? 1 : 0);
        // Any nonzero format shows as electrotechnical.
        CheckItem(m_complexFormatGroup, s->ComplexNumberFormat != 0 ? 1 : 0);
        ui->rememberLastStateChk->setChecked(s->RememberLastState);
        for (QObject *o : quiet)
            o->blockSignals(false);
    }
    // What the click handlers would have done.
    DecimalSeparatorClick(s->DecimalSeparator);
    // Only the effect of the format is repeated; the setting is left as it was read.
    KMainProgram::Instance()->ApplyImaginaryUnit();
    // The start-up page is enabled or greyed out to match the box filled above.
    UpdateDefaultStateEnabled(s->RememberLastState);

    // The start-up page comes from the start-up state, not from the settings; an index out of
    // range leaves its group unchecked, and StoreDefaultState then keeps the stored value.
    CheckItem(m_numberSetGroup, start->NumberSet);
    CheckItem(m_angleModeGroup, start->AngleMode);
    CheckItem(m_numberSystemGroup, start->NumeralSystem);
    ui->hypChk->setChecked(start->Hyp);
    ui->fractionsChk->setChecked(start->Fractions);
    ui->decUd->SetPosition(start->Decimals);
}

void TsettingsFrm::StoreDefaultState()
{
    // Decimals fits quint8 because the up-down keeps its position between 0 and 30.
    KProgramState *start = KProgramState::StartUp();
    // A group without a checked item leaves its field as it was.
    if (m_numberSetGroup->checkedId() >= 0)
        start->NumberSet = TNumberSet(m_numberSetGroup->checkedId());
    if (m_angleModeGroup->checkedId() >= 0)
        start->AngleMode = TAngleMode(m_angleModeGroup->checkedId());
    if (m_numberSystemGroup->checkedId() >= 0)
        start->NumeralSystem = TNumeralSystem(m_numberSystemGroup->checkedId());
    start->Hyp = ui->hypChk->isChecked();
    start->Fractions = ui->fractionsChk->isChecked();
    start->Decimals = quint8(ui->decUd->Position());
}

void TsettingsFrm::UpdateDefaultStateEnabled(bool rememberLast)
{
    // When the last state is remembered, the start-up choices are not used, so their controls are
    // disabled.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui->numberSetRg, ui->angleModeRg, ui->numberSystemRg, ui->otherGb, ui->hypChk,
                                          ui->fractionsChk, ui->decLbl, ui->decEdt, ui->decUd})
        w->setEnabled(!rememberLast);
}

void TsettingsFrm::showEvent(QShowEvent *event)
{
    KTandorelForm::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimised; only
    // the program's own show reloads, so such a restore keeps edits not yet stored.
    if (!event->spontaneous())
        LoadControls();
}

void TsettingsFrm::hideEvent(QHideEvent *event)
{
    // The start-up page as edited stays when the window opens again (which
    // reloads every control).
    if (!event->spontaneous())
        StoreDefaultState();
    // The start-up page is read before the base class handles the hide.
    KTandorelForm::hideEvent(event);
}

void TsettingsFrm::TranslateTexts()
{
    // The widths of the texts change with the language, so the fit follows every translation.
    m_texts.Translate();
    FitToTexts();
}

void TsettingsFrm::FitToTexts()
{
    // A text changed on a page that is not shown leaves the size hints of
    // that page's layouts (and of the layouts inside them) stale: the
    // fixed-size window would change its size, and leave its centred place,
    // only when the page is turned to. Every hint is worked out anew, so the
    // window fits its longest page at once.
    for (QWidget *w : findChildren<QWidget *>())
        w->updateGeometry();
    for (QLayout *l : findChildren<QLayout *>())
        l->invalidate();
    // Activating the top layout now applies the new hints at once rather than at the next event.
    layout()->activate();
}

void TsettingsFrm::ListTexts()
{
    // The section of the translation keys for this window; only the Close button takes its text
    // from the shared "Common" section.
    const char *s = "SettingForm";
    m_texts.Caption(this, s, "Caption")
        .Tab(ui->settingsPgc, 0, s, "Behaviour")
        .Tab(ui->settingsPgc, 1, s, "NumberFormat")
        .Tab(ui->settingsPgc, 2, s, "DefaultState")
        .Text(ui->restoreDefaultsBtn, s, "RestoreDefaults")
        .Text(ui->closeBtn, "Common", "Close")
        .Text(ui->generalGb, s, "General")
        .Text(ui->copyResultToClipboardChb, s, "CopyResultToClipboard")
        .Text(ui->checkUpdatesAtStartChb, s, "CheckUpdatesAtStart")
        .Text(ui->allowOnlyOneInstanceChb, s, "AllowOnlyOneInstance")
        .Text(ui->closeParenthesesChb, s, "AutomaticallyCloseParentheses")
        .Text(ui->rememberGb, s, "RememberAtNextStart")
        .Text(ui->saveMainWindowPosChk, s, "MainWindowPosition")
        .Text(ui->saveHistoryChb, s, "History")
        .Text(ui->saveVariablesChb, s, "Variables")
        .Text(ui->saveMemoryValueChb, s, "MemoryValue")
        .Text(ui->insertingAfterCalculationGpb, s, "InsertingAfterCalculation")
        .Text(ui->onlyOperatorRbt, s, "OnlyOperator")
        .Text(ui->lastResultAndOperatorRbt, s, "LastResultAndOperator")
        .Text(ui->expressionAndOperatorRbt, s, "ExpressionAndOperator")
        .Text(ui->decimalSeparatorRgp, s, "DecimalSeparator")
        .Text(ui->systemDefaultRbt, s, "SystemDefault")
        .Text(ui->dotRbt, s, "Dot")
        .Text(ui->commaRbt, s, "Comma")
        .Text(ui->resultNotationGpb, s, "ResultNotation")
        .Text(ui->ordinaryNotationRbt, s, "Ordinary")
        .Text(ui->ordinaryNotationLbl, s, "OrdinaryExample")
        .Text(ui->exponentialNotationRbt, s, "Exponential")
        .Text(ui->exponentialNotationLbl, s, "ExponentialExample")
        .Text(ui->complexNumberFormatGpb, s, "ComplexNumberFormat")
        .Text(ui->mathematicalRbt, s, "Mathematical")
        .Text(ui->elektrotechnicalRbt, s, "Electrotechnical")
        .Text(ui->rememberLastStateChk, s, "RememberLastState")
        .Text(ui->numberSetRg, s, "NumberSet")
        .Text(ui->realNumbersRbt, s, "RealNumbers")
        .Text(ui->complexNumbersRbt, s, "ComplexNumbers")
        .Text(ui->moduloNumbersRbt, s, "ModuloNumbers")
        .Text(ui->angleModeRg, s, "AngleMode")
        .Text(ui->degRbt, s, "Deg")
        .Text(ui->radRbt, s, "Rad")
        .Text(ui->gradRbt, s, "Grad")
        .Text(ui->numberSystemRg, s, "NumeralSystem")
        .Text(ui->binaryRbt, s, "Binary")
        .Text(ui->octalRbt, s, "Octal")
        .Text(ui->decimalRbt, s, "Decimal")
        .Text(ui->hexadecimalRbt, s, "Hexadecimal")
        .Text(ui->otherGb, s, "Other")
        .Text(ui->hypChk, s, "Hyp")
        .Text(ui->fractionsChk, s, "Fractions")
        .Text(ui->decLbl, s, "NumberOfDecimalPlaces");
}
