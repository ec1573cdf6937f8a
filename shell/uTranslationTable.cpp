/*
 * Collects one window's translatable texts as items that each pair a section and key with a getter
 * and a setter, then rewrites them all in one Translate call. Each registration method wraps its
 * control in a QPointer-guarded getter and setter, and records the control's top-level window.
 * Translate first resets the field items to their defaults. While a language file is loaded it
 * feeds every item's current text through the program translator. It then translates the
 * accessible names and descriptions of all controls in the recorded windows, and calls
 * NameControlsByHints on each window.
 */
#include "shell/uTranslationTable.h"

#include "shell/uAccessibility.h"
#include "shell/uProgramTranslator.h"
#include "shell/uValueListEditor.h"

#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>

namespace {

// Group boxes and menus show a title; the rest a text.
const char *TextProperty(const QObject *control)
{
    // Only properties declared in the meta-object count, so a group box yields "title" and a push
    // button falls back to "text".
    return control->metaObject()->indexOfProperty("title") >= 0 ? "title" : "text";
}

} // namespace

TTranslationTable &TTranslationTable::Entry(const char *section, const char *key, std::function<QString()> get,
                                            std::function<void(const QString &)> set)
{
    // Field and Default stay empty here, so SetDefaultTexts skips every item added through Entry;
    // returning *this lets registrations chain.
    m_items.append(
        {QString::fromLatin1(section), QString::fromLatin1(key), std::move(get), std::move(set), nullptr, {}});
    return *this;
}

TTranslationTable &TTranslationTable::Caption(QWidget *window, const char *section, const char *key)
{
    NoteWindow(window);
    // Once the window is deleted the getter returns an empty string and the setter does nothing,
    // so a later Translate leaves no dangling access.
    QPointer<QWidget> w(window);
    return Entry(
        section, key, [w] { return w ? w->windowTitle() : QString(); },
        [w](const QString &s) {
            if (w)
                w->setWindowTitle(s);
        });
}

TTranslationTable &TTranslationTable::Text(QObject *control, const char *section, const char *key)
{
    NoteWindow(control);
    QPointer<QObject> c(control);
    // The property name is chosen once, at registration, from the control's class.
    const char *property = TextProperty(control);
    return Entry(
        section, key, [c, property] { return c ? c->property(property).toString() : QString(); },
        [c, property](const QString &s) {
            if (!c)
                return;
            // A label shows its accelerator only when it names a control it
            // can hand the focus to; elsewhere the mark would show as "&".
            const auto *label = qobject_cast<const QLabel *>(c);
            // The buddy is checked at each translation, so a buddy set after registration still
            // keeps the accelerator.
            c->setProperty(property, label && !label->buddy() ? WithoutMnemonic(s) : s);
        });
}

TTranslationTable &TTranslationTable::Hint(QObject *control, const char *section, const char *key)
{
    NoteWindow(control);
    QPointer<QObject> c(control);
    return Entry(
        section, key, [c] { return c ? c->property("toolTip").toString() : QString(); },
        [c](const QString &s) {
            if (c)
                c->setProperty("toolTip", WithoutMnemonic(s));
        });
}

TTranslationTable &TTranslationTable::Column(TValueListEditor *grid, int column, const char *section, const char *key)
{
    NoteWindow(grid);
    QPointer<TValueListEditor> g(grid);
    return Entry(
        section, key, [g, column] { return g ? g->Title(column) : QString(); },
        [g, column](const QString &s) {
            if (g)
                g->SetTitle(column, WithoutMnemonic(s));
        });
}

TTranslationTable &TTranslationTable::Column(QTreeWidget *list, int column, const char *section, const char *key)
{
    NoteWindow(list);
    QPointer<QTreeWidget> l(list);
    return Entry(
        section, key, [l, column] { return l ? l->headerItem()->text(column) : QString(); },
        [l, column](const QString &s) {
            if (l)
                l->headerItem()->setText(column, WithoutMnemonic(s));
        });
}

TTranslationTable &TTranslationTable::Tab(QTabWidget *pages, int index, const char *section, const char *key)
{
    NoteWindow(pages);
    QPointer<QTabWidget> p(pages);
    return Entry(
        section, key, [p, index] { return p ? p->tabText(index) : QString(); },
        [p, index](const QString &s) {
            if (p)
                p->setTabText(index, s);
        });
}

TTranslationTable &TTranslationTable::Field(QString *target, const char *section, const char *key,
                                            const QString &defaultValue)
{
    *target = defaultValue;
    // The target gets its default at once; the raw pointer must stay valid as long as Translate or
    // SetDefaultTexts can run.
    m_items.append({QString::fromLatin1(section), QString::fromLatin1(key), [target] { return *target; },
                    [target](const QString &s) { *target = s; }, target, defaultValue});
    return *this;
}

void TTranslationTable::NoteWindow(const QObject *control)
{
    if (!control || !control->isWidgetType())
        return;
    // Several controls of one window add it only once, so each window's controls are walked a
    // single time.
    QWidget *window = static_cast<const QWidget *>(control)->window();
    if (!m_windows.contains(window))
        m_windows.append(window);
}

void TTranslationTable::SetDefaultTexts() const
{
    for (const TItem &item : m_items)
        if (item.Field)
            *item.Field = item.Default;
}

void TTranslationTable::Translate() const
{
    SetDefaultTexts();
    const TProgramTranslator *t = TProgramTranslator::Instance();
    // Without a loaded language file, controls keep whatever text they show and only fields go
    // back to English.
    if (t->IsLoaded())
        for (const TItem &item : m_items)
            item.Set(t->Translate(item.Section, item.Key, item.Get()));
    for (QWidget *window : m_windows) {
        if (!window)
            continue;
        if (t->IsLoaded())
            for (QWidget *control : window->findChildren<QWidget *>()) {
                const auto translate = [t, control](const char *property, const QString &current,
                                                    void (*set)(QWidget *, const QString &)) {
                    const QString key = control->property(property).toString();
                    // A key such as "Form/Name" splits into section "Form" and key "Name"; a key
                    // without a slash, or starting with one, is skipped.
                    const qsizetype slash = key.indexOf(u'/');
                    if (slash > 0)
                        set(control, t->Translate(key.left(slash), key.mid(slash + 1), current));
                };
                translate(AccessibleNameKey, control->accessibleName(), &TranslateAccessibleName);
                translate(AccessibleDescriptionKey, control->accessibleDescription(), &TranslateAccessibleDescription);
            }
        // This runs for every live window, even when no language file is loaded.
        NameControlsByHints(window);
    }
}
