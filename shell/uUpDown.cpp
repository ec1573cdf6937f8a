/*
 * Implements an up-down control from two auto-repeating arrow buttons that move a bounded integer
 * position. A button click, or an Up/Down key pressed in the control or in the associated edit
 * (caught by an event filter), goes to Step. Step checks the range, asks OnChanging, stores the
 * position, shows it in the edit and then calls OnClick. SetPosition clamps the value and skips
 * both callbacks. While the control has focus the arrows are inset so that the focus frame drawn
 * around them stays visible.
 */
#include "shell/uUpDown.h"

#include "shell/uAccessibility.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>

// Both buttons are children of the control, so they are deleted with it.
TUpDown::TUpDown(QWidget *parent) : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setObjectName(QStringLiteral("Up"));
    m_down->setObjectName(QStringLiteral("Down"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    // Named until the window names them itself (after its own hint, say).
    m_up->setProperty(AccessibleNameKey, QStringLiteral("Common/Increase"));
    TranslateAccessibleName(m_up, QStringLiteral("Increase"));
    m_down->setProperty(AccessibleNameKey, QStringLiteral("Common/Decrease"));
    TranslateAccessibleName(m_down, QStringLiteral("Decrease"));
    for (QToolButton *b : {m_up, m_down}) {
        // Clicking an arrow never takes the focus from the edit; a held arrow repeats its clicked
        // signal, and so its Step.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    setFocusPolicy(Qt::StrongFocus);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetPosition(int value)
{
    // qBound expects Min <= Max; with Min 0 and Max 100, SetPosition(150) stores 100.
    m_position = qBound(Min, value, Max);
    ShowInAssociate();
}

void TUpDown::Step(int direction)
{
    const int requested = m_position + direction * Increment;
    // A step that would pass a bound is dropped rather than clamped: at 99 with Increment 5, Up
    // asks for 104 and the position stays 99.
    if (requested < Min || requested > Max)
        return;
    // If a handler clears allow, the position stays, nothing is shown and OnClick is skipped; the
    // handler may have called SetPosition itself.
    bool allow = true;
    if (OnChanging)
        OnChanging(requested, direction, allow);
    if (!allow)
        return;
    m_position = requested;
    ShowInAssociate();
    if (OnClick)
        OnClick(direction);
}

void TUpDown::SetAssociate(QLineEdit *edit)
{
    // The previous edit stops feeding its keys to this control.
    if (m_associate)
        m_associate->removeEventFilter(this);
    m_associate = edit;
    if (m_associate)
        m_associate->installEventFilter(this);
    // The edit is where the keys are typed; a second stop beside it would
    // only be in the way.
    setFocusPolicy(m_associate ? Qt::NoFocus : Qt::StrongFocus);
    ShowInAssociate();
}

bool TUpDown::eventFilter(QObject *watched, QEvent *event)
{
    // A disabled control leaves the edit's keys alone; returning true below keeps Up and Down from
    // reaching the edit.
    if (watched == m_associate && event->type() == QEvent::KeyPress && isEnabled()) {
        if (const int direction = StepOfKey(static_cast<QKeyEvent *>(event))) {
            Step(direction);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TUpDown::StepOfKey(const QKeyEvent *key)
{
    // Arrows on the numeric keypad carry KeypadModifier; Shift+Up or Ctrl+Down give 0 and are
    // passed on.
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return 0;
    return key->key() == Qt::Key_Up ? +1 : key->key() == Qt::Key_Down ? -1 : 0;
}

void TUpDown::keyPressEvent(QKeyEvent *event)
{
    if (const int direction = StepOfKey(event))
        Step(direction);
    else
        QWidget::keyPressEvent(event);
}

void TUpDown::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The inset depends on hasFocus, so the arrows are laid out again on every focus change.
    PlaceArrows();
}

void TUpDown::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    PlaceArrows();
}

void TUpDown::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TUpDown::ShowInAssociate()
{
    if (m_associate)
        m_associate->setText(QString::number(m_position));
}

void TUpDown::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceArrows();
}

void TUpDown::PlaceArrows()
{
    // The 2-pixel band left around the arrows is where paintEvent draws the focus frame.
    const QRect room = hasFocus() ? rect().adjusted(2, 2, -2, -2) : rect();
    // With a height of 21 and no focus, Up gets 10 pixels and Down 11; with focus the room is 17,
    // split 8 and 9.
    const int h = room.height() / 2;
    m_up->setGeometry(room.x(), room.y(), room.width(), h);
    m_down->setGeometry(room.x(), room.y() + h, room.width(), room.height() - h);
    // Repaints so that the focus frame appears or disappears.
    update();
}
