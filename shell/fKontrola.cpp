#include "shell/fKontrola.h"
#include "ui_fKontrola.h"

#include "core/uCalculation.h"
#include "core/uCommon.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "platform/Classes.h"
#include "platform/IOUtils.h"
#include "shell/uAccessibility.h"
#include "shell/uMainProgram.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include <memory>

namespace {

// A test list is text; a larger file is no test list.
constexpr qint64 MaxTestFileBytes = 16 * 1024 * 1024;

QString WithoutBlanks(QString s)
{
    s.remove(u' ');
    return s;
}

// What the calculations of a run read and change of the calculator. A run
// takes it when it starts and puts it in force for each test; the
// program's own is given back after each test, so that what the user does
// between two slices of a long run neither reaches the tests nor is undone.
struct TCalculatorSnapshot
{
    TStringList Variables;
    QString Ans;
    KProgramState::TAnswerValue AnsValue;
    QString LastExpression;
    bool JustCalculated = false;
    TNumberSet NumberSet = NumberSet::Real;
    quint8 ModuloBase = 0;
    TAngleMode AngleMode = AngleMode::Degrees;
    TNumeralSystem NumeralSystem = NumeralSystem::Decimal;
    bool Hyp = false;
    bool Fractions = false;
    quint8 Decimals = 0;
    QChar Separator;
    TImaginaryUnit ImaginaryUnit;

    TCalculatorSnapshot()
    {
        const KProgramState *state = KProgramState::Current();
        TVariableManager::Instance()->CopyTo(Variables);
        Ans = state->Ans;
        AnsValue = state->AnsValue;
        LastExpression = state->LastExpression;
        JustCalculated = state->JustCalculated;
        NumberSet = state->NumberSet;
        ModuloBase = state->ModuloBase;
        AngleMode = state->AngleMode;
        NumeralSystem = state->NumeralSystem;
        Hyp = state->Hyp;
        Fractions = state->Fractions;
        Decimals = state->Decimals;
        Separator = DecimalSeparator;
        ImaginaryUnit = KProgramSettings::Instance()->ImaginaryUnit();
    }
    void Restore() const
    {
        KProgramState *state = KProgramState::Current();
        TVariableManager::Instance()->Variables.Assign(Variables);
        state->Ans = Ans;
        state->AnsValue = AnsValue;
        state->LastExpression = LastExpression;
        state->JustCalculated = JustCalculated;
        state->NumberSet = NumberSet;
        state->ModuloBase = ModuloBase;
        state->AngleMode = AngleMode;
        state->NumeralSystem = NumeralSystem;
        state->Hyp = Hyp;
        state->Fractions = Fractions;
        state->Decimals = Decimals;
        DecimalSeparator = Separator;
    }
};

// One run of a test list, a test at a time.
class TSelfTestRun
{
public:
    explicit TSelfTestRun(const QStringList &tests) : m_tests(tests) {}
    // Runs the next test; false when none is left.
    bool Step()
    {
        if (m_next >= m_tests.size())
            return false;
        const struct TLive : TCalculatorSnapshot
        {
            ~TLive() { Restore(); }
        } live;
        m_start.Restore();
        Run(m_tests.at(m_next++));
        return m_next < m_tests.size();
    }
    const QStringList &Failures() const { return m_failures; }

private:
    void Run(const QString &line)
    {
        // As a calculation of the main window, with the imaginary unit the
        // run started with.
        KMainProgram *program = KMainProgram::Instance();
        const auto context = [this, program] {
            TEvaluationContext c = program->EvaluationContext();
            c.ImaginaryUnit = m_start.ImaginaryUnit;
            return c;
        };
        const TSelfTest test = ParseTest(line, context());
        if (test.Expression.trimmed().isEmpty())
            return;
        if (!test.AssignmentsValid) {
            m_failures << line + QStringLiteral("=Nespravne premenne : ") + test.Assignments;
            return;
        }
        for (const auto &[name, value] : test.Variables)
            TVariableManager::Instance()->SetValue(name, value);

        // The constants become known as for a calculation of the main window.
        TCalculationError ignored;
        program->CheckConstants(test.Expression, ignored);
        const TCalculationOutcome outcome = CalculateExpression(test.Expression, context());
        if (!outcome.Ok())
            m_failures << line + QStringLiteral("=Chyba : ") + QString::number(outcome.Error.ErrorCode);
        else if (WithoutBlanks(outcome.DisplayText) != WithoutBlanks(test.Expected))
            m_failures << line + QStringLiteral("=Nespravny vysledok : ") + WithoutBlanks(outcome.DisplayText);
    }

    const QStringList m_tests;
    const TCalculatorSnapshot m_start;
    qsizetype m_next = 0;
    QStringList m_failures;
};

} // namespace

TkontrolaFrm::TkontrolaFrm(QWidget *parent) : KTandorelForm(parent), ui(new Ui::TkontrolaFrm)
{
    ui->setupUi(this);
    KeepTextsWhole(this, minimumSize(), true);
    const QString expression = QString::fromUtf8("Výraz"), result = QString::fromUtf8("Výsledok");
    ui->vyrazyVle->SetTitles(expression, result);
    ui->nespravneVle->SetTitles(expression, result);
    ui->nespravneVle->KeysEditable = false;
    ui->nespravneVle->ValuesEditable = false;
    ui->nespravneVle->CanAddRows = false;
    ui->nespravneVle->CanDeleteRows = false;
    ui->nespravneVle->Clear();
    ui->vyrazyVle->OnEnter = [this] { kontrolaBtnClick(); };
    connect(ui->vyrazyVle, &TValueListEditor::ListChanged, this, [this] { TestListEdited(); });
    connect(ui->kontrolaBtn, &QPushButton::clicked, this, [this] { kontrolaBtnClick(); });
    connect(ui->nacitajBtn, &QPushButton::clicked, this, [this] { nacitajBtnClick(); });
    connect(ui->ulozBtn, &QPushButton::clicked, this, [this] { ulozBtnClick(); });
}

TkontrolaFrm::~TkontrolaFrm()
{
    // The grids go after this body; their last signals find no counter.
    ui->vyrazyVle->disconnect(this);
    delete ui;
}

TValueListEditor *TkontrolaFrm::vyrazyVle() const
{
    return ui->vyrazyVle;
}
TValueListEditor *TkontrolaFrm::nespravneVle() const
{
    return ui->nespravneVle;
}

QStringList TkontrolaFrm::TestLines() const
{
    return ui->vyrazyVle->NamedStrings();
}

void TkontrolaFrm::UpdateCount()
{
    ui->Label1->setText(QStringLiteral("Vsetky (%1):").arg(ui->vyrazyVle->NamedRowCount()));
}

void TkontrolaFrm::TestListEdited()
{
    // A list being loaded is counted once at the end.
    if (m_loading)
        return;
    UpdateCount();
}

bool ParseVariableList(const QString &text, QList<QPair<QString, QString>> &pairs, const TEvaluationContext &context)
{
    pairs.clear();
    QString list = text.trimmed();
    if (!list.endsWith(u']'))
        return false;
    list.chop(1);
    const QStringList pieces = list.split(u';');
    // Every assignment ends with ";", so the last piece is what follows the
    // last ";": nothing but blanks.
    if (!pieces.last().trimmed().isEmpty())
        return false;
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        const qsizetype eq = pieces.at(i).indexOf(u'=');
        if (eq < 0)
            return false;
        const QString name = pieces.at(i).left(eq).trimmed();
        const QString value = pieces.at(i).mid(eq + 1).trimmed();
        QString token;
        NextToken(name, token);
        if (value.isEmpty() || token != name || !IsVariableName(context, name))
            return false;
        pairs.append({name, value});
    }
    return true;
}

TSelfTest ParseTest(const QString &line, const TEvaluationContext &context)
{
    TSelfTest test;
    const qsizetype eq = line.indexOf(u'=');
    test.Expression = eq < 0 ? line : line.left(eq);
    test.Expected = eq < 0 ? QString() : line.mid(eq + 1);
    const qsizetype bracket = test.Expected.indexOf(u'[');
    if (bracket >= 0) {
        test.Assignments = test.Expected.mid(bracket);
        test.Expected.truncate(bracket);
        test.AssignmentsValid = ParseVariableList(test.Assignments.mid(1), test.Variables, context);
        if (!test.AssignmentsValid)
            test.Variables.clear();
    }
    return test;
}

QStringList ReadTestList(const QByteArray &bytes)
{
    TStringList lines;
    lines.SetUtf8Text(bytes);
    QStringList result = std::move(lines.Lines()); // not shared, so dropping the blank end copies nothing
    while (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

QStringList TkontrolaFrm::RunTests(const QStringList &tests)
{
    TSelfTestRun run(tests);
    while (run.Step()) {}
    return run.Failures();
}

void TkontrolaFrm::kontrolaBtnClick()
{
    m_work.Stop();
    ui->vyrazyVle->CommitEditor();
    if (ui->vyrazyVle->NamedRowCount() == 0)
        return;
    // Every test is a whole calculation, and a list can hold millions:
    // they run in slices, so the window answers and can be stopped. A row
    // without an expression is passed over by the run, so the whole list
    // goes in as it is, without a copy of each row.
    auto run = std::make_shared<TSelfTestRun>(ui->vyrazyVle->Strings());
    m_work.Start([run] { return run->Step(); },
                 [this, run] {
                     ui->nespravneVle->Clear();
                     if (!run->Failures().isEmpty())
                         ui->nespravneVle->SetStrings(run->Failures());
                     ui->Label2->setText(QStringLiteral("Nespravne (%1):").arg(run->Failures().size()));
                 });
}

bool TkontrolaFrm::LoadTests(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxTestFileBytes)
        return false;
    QByteArray bytes;
    if (!ReadFileAtMost(file, MaxTestFileBytes, bytes) || bytes.size() > MaxTestFileBytes)
        return false;
    m_loading = true;
    ui->vyrazyVle->SetStrings(ReadTestList(bytes));
    m_loading = false;
    UpdateCount();
    return true;
}

bool TkontrolaFrm::SaveTests(const QString &fileName)
{
    const QStringList lines = TestLines();
    if (lines.isEmpty())
        return false;
    QString reason;
    return TryWriteFileAtomically(fileName, TextFileBytes(lines), reason);
}

void TkontrolaFrm::nacitajBtnClick()
{
    const QString name = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.txt;;*"));
    if (!name.isEmpty() && !LoadTests(name))
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8("Súbor sa nepodarilo načítať."));
}

void TkontrolaFrm::ulozBtnClick()
{
    if (ui->vyrazyVle->NamedRowCount() == 0)
        return;
    const QString name = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("*.txt;;*"));
    if (!name.isEmpty() && !SaveTests(name))
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8("Súbor sa nepodarilo uložiť."));
}
