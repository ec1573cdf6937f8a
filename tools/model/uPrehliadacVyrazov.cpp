/*
 * Reads a folder's expression libraries, keeps the loaded set, saves it and applies the browser's
 * tree rules to the XML documents. TLibraryLoad has helper tasks on Qt's global thread pool claim
 * file indexes from one atomic counter. It hands results in file-name order to the taking thread
 * through a mutex-guarded slot vector and a condition variable. KExpressionViewer owns the
 * libraries and saves them in two phases: TSaveAll first builds the texts step by step, then
 * Finish writes each library. TShownElementWalk and the drop and paste helpers work on QDomElement
 * trees, passing the actual moves and inserts to TKniznicaVyrazov.
 */
#include "tools/model/uPrehliadacVyrazov.h"

#include "platform/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <utility>

// ------------------------------------------------------ one-line texts

QString JoinLines(const QStringList &lines, QChar separator)
{
    QString text;
    // Example with separator '|': lines "a|b" and "c:\" become a\|b|c:\\, because the inner '|' is
    // escaped and the final backslash is doubled.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += separator;
        const QString &line = lines.at(i);
        for (qsizetype k = 0; k < line.size(); ++k) {
            const QChar c = line.at(k);
            if (c == separator) {
                text += u'\\';
            } else if (c == u'\\') {
                // Only a backslash that the reader would take for an escape
                // is doubled; "C:\dir" stays as it is.
                const bool last = k + 1 == line.size();
                // SplitLines reads a backslash as an escape only when a separator or another
                // backslash follows it. A trailing backslash is doubled because the separator
                // joined after it would otherwise be read as escaped.
                if (last || line.at(k + 1) == separator || line.at(k + 1) == u'\\')
                    text += u'\\';
            }
            text += c;
        }
    }
    return text;
}

void SplitLines(const QString &text, QStringList &lines, QChar separator)
{
    lines.clear();
    QString line;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        // Example: a\|b|c splits into "a|b" and "c", while a backslash before any other character
        // is kept as text.
        if (c == u'\\' && k + 1 < text.size() && (text.at(k + 1) == separator || text.at(k + 1) == u'\\')) {
            line += text.at(++k);
        } else if (c == separator) {
            lines.append(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // The last part is always appended, so n separators give n + 1 lines, matching the n
    // separators JoinLines writes for n + 1 lines.
    lines.append(line);
}

// -------------------------------------------------------- the library set

struct TLibraryLoad::TShared
{
    QString Folder;
    QStringList Names;
    std::mutex Lock;
    std::condition_variable Parsed;
    std::vector<std::unique_ptr<TKniznicaVyrazov>> Loaded; // guarded by Lock
    std::vector<char> Done;                                // guarded by Lock
    // Each file index is claimed exactly once by taking this counter's value, either by a helper's
    // increment or by TakeNext's compare-exchange. Values past the end are harmless.
    std::atomic<int> NextToParse{0};
    std::atomic<bool> Dropped{false};

    void Parse()
    {
        // A helper stops when the indexes run out or the load is dropped; a file already being
        // parsed still finishes.
        for (int i = NextToParse++; i < int(Names.size()) && !Dropped; i = NextToParse++)
            ParseFile(i);
    }
    void ParseFile(int i)
    {
        auto library = std::make_unique<TKniznicaVyrazov>();
        // A file that fails to load is stored as null but still marked done, so a thread waiting
        // for it wakes up.
        if (!library->LoadFromFile(Folder + Names.at(i)))
            library.reset();
        const std::lock_guard<std::mutex> guard(Lock);
        Loaded[size_t(i)] = std::move(library);
        Done[size_t(i)] = 1;
        // Every waiter is woken because TakeNext waits for one particular index, not for any
        // finished file.
        Parsed.notify_all();
    }
    // A file this small is read at once by the thread that wants it, when
    // no helper has begun it: a helper may be slow to start (the pool busy
    // with other work), and such a file reads in about a millisecond.
    static constexpr qint64 SmallFile = 32 * 1024;
    // Indexed like Names; TakeNext uses it to decide whether to read a file itself.
    std::vector<qint64> Sizes;
};

TLibraryLoad::TLibraryLoad(const QString &folder) : m_shared(std::make_shared<TShared>())
{
    TShared &shared = *m_shared;
    shared.Folder = folder;
    // ParseFile opens Folder + name, so the folder needs a trailing slash.
    if (!shared.Folder.endsWith(u'/'))
        shared.Folder += u'/';
    const QFileInfoList entries =
        QDir(shared.Folder)
            .entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        shared.Names << entry.fileName();
        shared.Sizes.push_back(entry.size());
    }
    const int count = int(shared.Names.size());
    shared.Loaded.resize(size_t(count));
    shared.Done.resize(size_t(count), 0);
    // A few helpers share the files out; each holds the shared state, so a
    // load dropped while a file is parsed frees it when that parse ends.
    const int helpers = std::clamp(QThread::idealThreadCount(), 1, std::min(4, std::max(count, 1)));
    for (int h = 0; h < helpers && h < count; ++h)
        QThreadPool::globalInstance()->start([shared = m_shared] { shared->Parse(); });
}

TLibraryLoad::~TLibraryLoad()
{
    // Helpers check this before claiming a new index.
    m_shared->Dropped = true;
    // The documents parsed and not taken are freed on the pool too, where
    // they were made, not in the thread that drops the load.
    QThreadPool::globalInstance()->start([shared = std::move(m_shared)]() mutable { shared.reset(); });
}

bool TLibraryLoad::AtEnd() const
{
    return m_next >= int(m_shared->Names.size());
}

bool TLibraryLoad::TakeNext(std::unique_ptr<TKniznicaVyrazov> &loaded, QString &fileName, int waitMs)
{
    if (AtEnd())
        return false;
    TShared &shared = *m_shared;
    // The compare-exchange succeeds only while no helper has claimed m_next yet. This thread then
    // parses the file itself, and the counter moves past it so no helper parses it again.
    int unclaimed = m_next;
    if (shared.Sizes[size_t(m_next)] <= TShared::SmallFile
        && shared.NextToParse.compare_exchange_strong(unclaimed, m_next + 1))
        shared.ParseFile(m_next);
    std::unique_lock<std::mutex> guard(shared.Lock);
    const size_t index = size_t(m_next);
    // On a timeout m_next stays the same, so the next call waits for the same file again.
    if (!shared.Parsed.wait_for(guard, std::chrono::milliseconds(waitMs), [&] { return shared.Done[index] != 0; }))
        return false;
    // Moving the library out leaves a null slot, so the destructor frees only the libraries that
    // were never taken.
    loaded = std::move(shared.Loaded[index]);
    fileName = shared.Names.at(m_next++);
    return true;
}

void KExpressionViewer::LoadLibraries(const QString &folder, QString &failed)
{
    Clear();
    failed.clear();
    TLibraryLoad load(folder);
    std::unique_ptr<TKniznicaVyrazov> loaded;
    QString fileName;
    while (!load.AtEnd()) {
        // A timed-out wait just loops, so this call returns only after every file has been taken.
        // The 1000 ms only limits each single wait.
        if (!load.TakeNext(loaded, fileName, 1000))
            continue;
        if (loaded)
            AddLoaded(std::move(loaded));
        else
            failed += u'\n' + fileName;
    }
}

void KExpressionViewer::Clear()
{
    Libraries.clear();
}

std::vector<std::unique_ptr<TKniznicaVyrazov>> KExpressionViewer::TakeLibraries()
{
    return std::exchange(Libraries, {});
}

TKniznicaVyrazov *KExpressionViewer::AddLoaded(std::unique_ptr<TKniznicaVyrazov> library)
{
    Libraries.push_back(std::move(library));
    return Libraries.back().get();
}

bool KExpressionViewer::IsModified() const
{
    for (const auto &library : Libraries)
        if (library->Modified)
            return true;
    return false;
}

QString KExpressionViewer::GetModifiedList() const
{
    QString list;
    // One info object is reused for every modified library.
    TLibraryInfo info;
    for (const auto &library : Libraries) {
        if (!library->Modified)
            continue;
        library->ReadLibraryInfo(info);
        list += QStringLiteral("\n- ") + info.Name;
    }
    return list;
}

TKniznicaVyrazov *KExpressionViewer::AddLibrary(const TLibraryInfo &info)
{
    Libraries.push_back(std::make_unique<TKniznicaVyrazov>());
    Libraries.back()->CreateNew(info);
    return Libraries.back().get();
}

QList<TSaveFailure> KExpressionViewer::SaveAll()
{
    TSaveAll save(*this);
    while (save.Step()) {}
    return save.Finish();
}

KExpressionViewer::TSaveAll::TSaveAll(const KExpressionViewer &viewer) : m_viewer(viewer)
{
    // m_texts lines up with Libraries by index and holds null for unmodified or deleted libraries.
    // Each text is built from the Document as it is at this point.
    for (const auto &library : viewer.Libraries)
        m_texts.push_back(
            library->Modified && !library->MarkedDeleted ? std::make_unique<TLibraryText>(library->Document) : nullptr);
}

bool KExpressionViewer::TSaveAll::Step()
{
    // m_current persists between calls, so finished or null texts are never visited again. True
    // means the current text reported more work.
    for (; m_current < m_texts.size(); ++m_current)
        if (m_texts[m_current] && m_texts[m_current]->Step())
            return true;
    return false;
}

QList<TSaveFailure> KExpressionViewer::TSaveAll::Finish()
{
    // Finishes any remaining steps, so Finish also works when Step was never called.
    while (Step()) {}
    QList<TSaveFailure> failures;
    TLibraryInfo info;
    for (size_t i = 0; i < m_texts.size(); ++i) {
        // The index pairing with m_texts depends on Libraries staying unchanged since
        // construction.
        TKniznicaVyrazov *library = m_viewer.Libraries[i].get();
        QString reason;
        if (library->Save(m_texts[i].get(), &reason))
            continue;
        library->ReadLibraryInfo(info);
        failures.append({info.Name, library->FileName, reason});
    }
    return failures;
}

QString CanonicalPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(QDir::cleanPath(path));
    // An existing path is resolved through symbolic links.
    if (info.exists())
        return info.canonicalFilePath();
    // A file not written yet: its folder may still be reached by links.
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return folder + u'/' + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

QString LibraryFolderIn(const QString &folder, const QString &libraryPath)
{
    QString libraryFolder = PathBelowFolder(folder, libraryPath);
    // An empty result from PathBelowFolder falls back to Folder + "/lib".
    if (libraryFolder.isEmpty())
        libraryFolder = QDir::cleanPath(folder) + QStringLiteral("/lib");
    if (!libraryFolder.endsWith(u'/'))
        libraryFolder += u'/';
    return libraryFolder;
}

QString LibraryFileName(const QString &folder, const QString &typed)
{
    // Example: folder /x with " mine " typed gives /x/mine.xml, and "A.XML" keeps its extension
    // whatever its case.
    QString name = typed.trimmed();
    if (name.isEmpty())
        return QString();
    if (QDir::isRelativePath(name))
        name = QDir(folder).filePath(name);
    if (!name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
        name += QStringLiteral(".xml");
    return QDir::cleanPath(name);
}

TKniznicaVyrazov *KExpressionViewer::FindByFileName(const QString &fileName, const TKniznicaVyrazov *except) const
{
    const QString wanted = CanonicalPath(fileName);
    // Each library's path is canonicalized again on every call; nothing is cached.
    if (wanted.isEmpty())
        return nullptr;
    for (const auto &library : Libraries)
        if (library.get() != except && !library->MarkedDeleted && CanonicalPath(library->FileName) == wanted)
            return library.get();
    return nullptr;
}

// ------------------------------------------------------- the tree rules

bool IsShownElement(const QDomElement &element)
{
    return element.hasAttribute(QStringLiteral("name")) && element.tagName() != QStringLiteral("var");
}

TShownElementWalk::TShownElementWalk(const QDomElement &root)
{
    PushChildren(root, root);
}

void TShownElementWalk::PushChildren(const QDomElement &parent, const QDomElement &shownParent)
{
    // Pushed last to first, so the first child sits on top of the stack and pops first, giving
    // document order.
    for (QDomElement child = parent.lastChildElement(); !child.isNull(); child = child.previousSiblingElement())
        m_pending.emplace_back(child, shownParent);
}

bool TShownElementWalk::Next(QDomElement &element, QDomElement &shownParent)
{
    while (!m_pending.empty()) {
        auto [candidate, parent] = std::move(m_pending.back());
        m_pending.pop_back();
        // A "var" is dropped together with its whole subtree, because its children are never
        // pushed.
        if (candidate.tagName() == QStringLiteral("var"))
            continue;
        if (IsShownElement(candidate)) {
            PushChildren(candidate, candidate);
            element = candidate;
            shownParent = parent;
            return true;
        }
        // An element without a name passes its own shown parent down, so its children appear under
        // it. Example: root > group without a name > named a gives a with shown parent root.
        PushChildren(candidate, parent);
    }
    return false;
}

namespace {

// Child positions from the document down to Node.
std::vector<int> DocumentPath(QDomNode node)
{
    std::vector<int> path;
    // Stops below the document node. Example: the second child of the first element gives {0, 1},
    // and an ancestor's path is a prefix of its descendants' paths, so it sorts first.
    for (; !node.isNull() && !node.parentNode().isNull(); node = node.parentNode())
        path.push_back(ChildIndex(node));
    return {path.rbegin(), path.rend()};
}

bool IsContainer(const QDomElement &element)
{
    const int kind = NodeKind(element);
    return kind == NodeLibrary || kind == NodeCategory;
}

// Where a container's first shown child goes: before its first child
// element that is neither its description nor a variable (so after the
// library's "desc"), or at the end when it has none.
int FirstContentIndex(const QDomElement &container)
{
    int index = 0;
    // Counts every child node, including text and comments, so the index is a position in
    // childNodes.
    for (QDomNode child = container.firstChild(); !child.isNull(); child = child.nextSibling(), ++index) {
        const QDomElement element = child.toElement();
        if (!element.isNull() && element.tagName() != QStringLiteral("desc")
            && element.tagName() != QStringLiteral("var"))
            return index;
    }
    return index;
}

} // namespace

bool ShownOrderLess(const QDomElement &a, const QDomElement &b)
{
    const int kindA = NodeKind(a);
    const int kindB = NodeKind(b);
    if (kindA != kindB)
        return kindA < kindB;
    // Within one kind, the lexicographic comparison of the paths gives document order.
    return DocumentPath(a) < DocumentPath(b);
}

bool IsSameOrDescendant(const QDomNode &a, const QDomNode &b)
{
    for (QDomNode node = a; !node.isNull(); node = node.parentNode())
        if (node == b)
            return true;
    return false;
}

bool CanDrop(const QDomElement &dragged, const QDomElement &target, bool before)
{
    if (dragged.isNull() || target.isNull())
        return false;
    // Neither the document element nor any library element can be moved.
    if (dragged == dragged.ownerDocument().documentElement() || NodeKind(dragged) == NodeLibrary)
        return false;
    // Moving an element onto itself or into its own subtree would create a cycle.
    if (IsSameOrDescendant(target, dragged))
        return false;
    // Dropping before the document element would make a second top-level element.
    return !(before && target == target.ownerDocument().documentElement());
}

QDomElement DropNode(TKniznicaVyrazov *source, const QDomElement &dragged, TKniznicaVyrazov *destination,
                     const QDomElement &target, bool before)
{
    if (!source || !destination || !CanDrop(dragged, target, before))
        return QDomElement();
    // With beside, the element goes into Target's parent at Target's position; otherwise it goes
    // inside Target.
    const bool beside = before || !IsContainer(target);
    const QDomElement parent = beside ? target.parentNode().toElement() : target;
    int index = beside ? ChildIndex(target) : FirstContentIndex(target);
    // The element itself moves, also into another library: the files come
    // out as a copy put in its place with the original removed would leave
    // them, without copying (and then freeing) a subtree that may hold
    // thousands of nodes. Put before itself, it stays where it is.
    if (parent.childNodes().item(index) == dragged)
        ++index;
    return destination->MoveNode(source, dragged, parent, index);
}

bool CanPaste(const QDomElement &target, const QDomNode &copied)
{
    if (target.isNull() || copied.isNull())
        return false;
    return NodeKind(copied.toElement()) != NodeLibrary && target != target.ownerDocument().documentElement();
}

QDomElement PasteNode(TKniznicaVyrazov *destination, const QDomElement &target, const QDomNode &copied)
{
    if (!destination || !CanPaste(target, copied))
        return QDomElement();
    // Inserting at Target's own position in its parent places the node before Target.
    return destination->InsertNode(target.parentNode().toElement(), copied, ChildIndex(target));
}
