/*
 * Draws a typed expression as a formula on a white, scrollable canvas, or shows a short grey note
 * saying why it cannot. The window keeps the text given to SetExpression and builds nothing until
 * Redraw, which parses and measures a formula tree the window owns and hands the canvas a plain
 * pointer to it. The canvas sizes itself to the formula or note plus a margin on every side, and
 * the formula draws with the damaged rectangle passed in. The canvas must be cleared before that
 * tree is freed, as Redraw and the destructor do.
 */
#include "tools/fNahladVyrazu.h"
#include "ui_fNahladVyrazu.h"

#include "shell/uAccessibility.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// Notes are smaller than the formula and grey, so they read as a remark.
constexpr int NoteFontSize = 12;

} // namespace

// ------------------------------------------------------------------ canvas

TExpressionCanvas::TExpressionCanvas(QWidget *parent) : QWidget(parent)
{
    // A screen reader meets the drawing as a picture: named as the window,
    // the text it shows as its description.
    ExposeAsPicture(this);
    // paintEvent fills every damaged rectangle with white itself, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Before any Show the canvas is only its two margins wide and high.
    setFixedSize(2 * Margin, 2 * Margin);
}

void TExpressionCanvas::Show(const TGrafickyVyraz *formula, const QString &note)
{
    m_shown = formula;
    // A note is kept only when there is no formula, so a formula always wins over a note.
    m_noteText = formula ? QString() : note;
    setAccessibleDescription(Description + (m_noteText.isEmpty() ? QString() : u'\n' + m_noteText));
    QSize size(0, 0);
    if (m_shown)
        size = QSize(m_shown->Width(), m_shown->Height());
    else if (!m_noteText.isEmpty())
        size = QSize(m_textMetrics.TextWidth(m_noteText, NoteFontSize),
                     m_textMetrics.TextHeight(m_noteText, NoteFontSize));
    // A formula 100 wide and 40 high gives 100 + 2·Margin by 40 + 2·Margin; with neither formula
    // nor note only the margins remain.
    setFixedSize(size + QSize(2 * Margin, 2 * Margin));
    update();
}

void TExpressionCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (m_shown) {
        m_shown->Draw(painter, m_textMetrics, event->rect());
    } else if (!m_noteText.isEmpty()) {
        painter.setPen(QColor(80, 80, 80));
        painter.setFont(m_textMetrics.Font(NoteFontSize));
        // drawText places the baseline at the given point, so adding the ascent puts the text's
        // top on the margin.
        painter.drawText(QPoint(Margin, Margin + painter.fontMetrics().ascent()), m_noteText);
    }
}

// ------------------------------------------------------------------ window

TnahladVyrazuFrm::TnahladVyrazuFrm(QWidget *parent) : KTandorelForm(parent), ui(new Ui::TnahladVyrazuFrm)
{
    ui->setupUi(this);
    KeepTextsWhole(this, minimumSize(), true);
    // The scroll area's viewport turns white too, so the space around a small canvas matches the
    // canvas.
    QPalette white = ui->ScrollBox1->palette();
    white.setColor(QPalette::Window, Qt::white);
    ui->ScrollBox1->setPalette(white);
    ui->ScrollBox1->setBackgroundRole(QPalette::Window);
    ui->ScrollBox1->viewport()->setAutoFillBackground(true);

    m_texts.Caption(this, "ExpressionPreviewForm", "Caption")
        .Field(&m_noteEmptyOperand, "ExpressionPreviewForm", "NoteEmptyOperand",
               QStringLiteral("An operand is missing."))
        .Field(&m_noteUnclosedBracket, "ExpressionPreviewForm", "NoteUnclosedBracket",
               QStringLiteral("A bracket is not closed."))
        .Field(&m_noteUnopenedBracket, "ExpressionPreviewForm", "NoteUnopenedBracket",
               QStringLiteral("A closing bracket has no opening bracket."))
        .Field(&m_noteMissingOperator, "ExpressionPreviewForm", "NoteMissingOperator",
               QStringLiteral("An operator is missing between two operands."))
        .Field(&m_noteTooLong, "ExpressionPreviewForm", "NoteTooLong",
               QStringLiteral("The expression is too long to draw."))
        .Field(&m_noteTooDeep, "ExpressionPreviewForm", "NoteTooDeep",
               QStringLiteral("The expression is nested too deeply to draw."))
        .Field(&m_noteCannotDraw, "ExpressionPreviewForm", "NoteCannotDraw",
               QStringLiteral("The expression cannot be drawn."));
    m_texts.SetDefaultTexts();
}

TnahladVyrazuFrm::~TnahladVyrazuFrm()
{
    // The canvas may paint while the window goes: it must not see a freed tree.
    ui->Image1->Show(nullptr, QString());
    delete ui;
}

TExpressionCanvas *TnahladVyrazuFrm::Canvas() const
{
    return ui->Image1;
}

void TnahladVyrazuFrm::SetExpression(const QString &expr)
{
    Text = expr;
}

void TnahladVyrazuFrm::Redraw()
{
    // Cleared first: the resets below free the tree the canvas may still point at and paint from.
    ui->Image1->Show(nullptr, QString());
    // Set before the final Show, so the description it builds holds the current text.
    ui->Image1->Description = Text;
    m_formula.reset();
    m_fault.reset();
    // An empty text leaves both formula and fault unset, so the canvas ends up empty.
    if (!Text.isEmpty()) {
        try {
            auto formula = TGrafickyVyraz::Create(Text, TExpressionCanvas::Margin, TExpressionCanvas::Margin, 16);
            formula->Measure(ui->Image1->Metrics());
            // Stored only after Measure succeeds; a parse error thrown by Create or Measure leaves
            // m_formula empty.
            m_formula = std::move(formula);
        } catch (const EVyrazError &e) {
            m_fault = e.Fault();
        }
    }
    // A formula shows as is; a fault shows its note; with neither the canvas stays blank.
    ui->Image1->Show(m_formula.get(), m_fault ? NoteFor(*m_fault) : QString());
}

QString TnahladVyrazuFrm::NoteFor(TVyrazFault kind) const
{
    switch (kind) {
    case TVyrazFault::EmptyOperand:
        return m_noteEmptyOperand;
    case TVyrazFault::UnmatchedOpening:
        return m_noteUnclosedBracket;
    case TVyrazFault::UnmatchedClosing:
        return m_noteUnopenedBracket;
    case TVyrazFault::MissingOperator:
        return m_noteMissingOperator;
    case TVyrazFault::TooLong:
        return m_noteTooLong;
    case TVyrazFault::TooDeep:
        return m_noteTooDeep;
    default:
        return m_noteCannotDraw;
    }
}

void TnahladVyrazuFrm::TranslateTexts()
{
    m_texts.Translate();
    // After a language change a shown note is fetched again in the new language; a drawn formula
    // needs nothing.
    if (m_fault)
        ui->Image1->Show(nullptr, NoteFor(*m_fault));
}
