/*
 * Key handling and sizing helpers for the tool windows' edits, grids and labels. HandleEditKeys
 * and HandleEnterKey install a TEditKeyFilter on a widget. The filter first turns Enter into the
 * OnEnter callback. On a QLineEdit it then runs shortcut handling and the typing filter before the
 * edit sees a printable key. WidthForText measures text through the edit's style, and WidenToText
 * reuses it whenever the text changes.
 */
#include "tools/uToolControls.h"

#include "core/uCommon.h"
#include "shell/uAccessibility.h"
#include "shell/uShellCommon.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

namespace {

bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

class TEditKeyFilter : public QObject
{
public:
    // The filter is a child of the control, so it is deleted together with it.
    TEditKeyFilter(QWidget *control, TEditTyping typing, std::function<void()> onEnter)
        : QObject(control), m_typing(typing), OnEnter(std::move(onEnter))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter is checked before the QLineEdit cast, so HandleEnterKey works on any widget;
        // without a callback, Enter reaches the control as usual.
        if (IsEnter(key)) {
            if (!OnEnter)
                return false;
            OnEnter();
            return true;
        }
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit)
            return false;
        int code = key->key();
        EditShortcutKeyDown(edit, code, key->modifiers());
        // A code of zero after EditShortcutKeyDown means the shortcut was handled there, so the
        // key goes no further.
        if (code == 0)
            return true;
        // Control characters (Backspace, Tab, Ctrl combinations) and keys
        // without text (arrows, Delete) keep their usual meaning.
        if (m_typing == TEditTyping::Any || key->text().size() != 1 || key->text().at(0).unicode() < 32
            || key->text().at(0).unicode() == 127)
            return false;
        const QChar typed = key->text().at(0);
        QChar c = typed;
        // Number lets NumericEditKeyPress decide or replace the character. Digits maps national
        // keys and then refuses anything that is not 0 to 9.
        if (m_typing == TEditTyping::Number) {
            NumericEditKeyPress(edit, c);
        } else {
            MapKeyboardChar(c, true);
            if (c < u'0' || c > u'9')
                c = QChar(0);
        }
        if (c == QChar(0))
            return true;
        // An unchanged character returns false so the edit types it itself; only a mapped one is
        // inserted here.
        if (c != typed && !edit->isReadOnly()) {
            edit->insert(QString(c));
            return true;
        }
        return false;
    }

private:
    TEditTyping m_typing;
    std::function<void()> OnEnter;
};

} // namespace

void HandleEditKeys(QLineEdit *edit, TEditTyping typing, std::function<void()> onEnter)
{
    // The filter is owned by the edit through its parent, so the bare new does not leak.
    new TEditKeyFilter(edit, typing, std::move(onEnter));
}

void HandleEnterKey(QWidget *control, std::function<void()> onEnter)
{
    new TEditKeyFilter(control, TEditTyping::Any, std::move(onEnter));
}

int WidthForText(const QLineEdit *edit, const QString &text)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QFontMetrics metrics = edit->fontMetrics();
    // The edit keeps 2 pixels beside its text and one for the caret.
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    // For example, text 50 pixels wide with zero margins asks the style for 55 pixels of content,
    // and the style then adds the frame.
    const QSize room(metrics.horizontalAdvance(text) + 2 * 2 + 1 + margins.left() + margins.right(), metrics.height());
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, room, edit).width();
}

void WidenToText(QLineEdit *edit)
{
    // The designed minimum is captured once, so a short text never makes the edit narrower than
    // its layout gave it.
    const int designed = edit->minimumWidth();
    const auto fit = [edit, designed] { edit->setMinimumWidth(qMax(designed, WidthForText(edit, edit->text()))); };
    QObject::connect(edit, &QLineEdit::textChanged, edit, fit);
    fit();
}

void SetTextColour(QLineEdit *edit, const QColor &colour)
{
    SetFixedTextColour(edit, colour);
}

void UseNormalTextColour(QLineEdit *edit)
{
    UseThemeTextColour(edit);
}

void UseCompactRows(QTableView *grid)
{
    // For example, a font 14 pixels high gives rows of 20.
    const int rowHeight = grid->fontMetrics().height() + 6;
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
}

QString TElidedLabel::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void TElidedLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = ShownText();
    // When nothing is cut, QLabel paints normally, keeping its own handling of the label.
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown, foregroundRole());
}
