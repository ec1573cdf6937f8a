#pragma once
// The set of expression libraries that the expression browser shows: every
// "*.xml" file of the library folder, loaded at once, with the routines that
// move, paste and list their nodes the way the browser's tree shows them.
#include "tools/model/uKniznica.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Descriptions are kept on one line: the lines joined with Separator. A
// Separator or a backslash inside a line is written with a backslash before
// it, so every line comes back whole; any other backslash stays as it is,
// which reads texts written without these escapes unchanged.
QString JoinLines(const QStringList &lines, QChar separator);
// Lines := the parts of Text between the separators; an empty text gives
// one empty line, 'a|b|' gives "a", "b" and "".
void SplitLines(const QString &text, QStringList &lines, QChar separator);

// Path as a canonical absolute path, also for a file not written yet (its
// folder resolved); "" for an empty path.
QString CanonicalPath(const QString &path);
// The library folder: Folder + LibraryPath with a trailing "/". The path
// ("\" or "/" separated) is taken inside Folder (the user's folder of the
// program's files); one that is empty or leads out of it gives the default
// "lib/".
QString LibraryFolderIn(const QString &folder, const QString &libraryPath);
// The file a library dialog's file name stands for: a relative name lies in
// Folder, and ".xml" is appended when the name lacks it, so that the file
// loads at the next start.
QString LibraryFileName(const QString &folder, const QString &typed);

// A library that could not be saved and why.
struct TSaveFailure
{
    QString Name; // the library's name
    QString FileName;
    QString Reason;
};

// The library files of a folder ("*.xml", in file-name order, folders
// skipped), parsed on the program's thread pool and handed over in that
// order to the thread that takes them. A document is parsed on its own and
// touches nothing else, so the window can go on answering while a large
// file is read, taking the libraries over between its slices of work.
class TLibraryLoad
{
public:
    explicit TLibraryLoad(const QString &folder);
    // Files not taken yet are dropped (freed on the pool); a parse going on
    // ends on its own.
    ~TLibraryLoad();
    TLibraryLoad(const TLibraryLoad &) = delete;
    TLibraryLoad &operator=(const TLibraryLoad &) = delete;

    // Waits at most WaitMs for the next file. True when one was taken:
    // Loaded holds its library, or is null when the file could not be
    // loaded, and FileName is its name (without folder).
    bool TakeNext(std::unique_ptr<TKniznicaVyrazov> &loaded, QString &fileName, int waitMs);
    bool AtEnd() const;

private:
    struct TShared;
    std::shared_ptr<TShared> m_shared;
    int m_next = 0;
};

class KExpressionViewer
{
public:
    KExpressionViewer() = default;
    KExpressionViewer(const KExpressionViewer &) = delete;
    KExpressionViewer &operator=(const KExpressionViewer &) = delete;

    // The libraries in the order their files were loaded, then the ones
    // added since.
    int Count() const { return int(Libraries.size()); }
    TKniznicaVyrazov *Library(int index) const { return Libraries.at(size_t(index)).get(); }

    // Drops every library (unsaved changes are lost: ask first) and loads
    // each file "*.xml" of Folder in file-name order; folders are skipped.
    // A file that cannot be read, is no well-formed XML or holds no
    // "library" is left out and Failed gets "\n" + its name (without folder).
    void LoadLibraries(const QString &folder, QString &failed);
    // Drops every library (unsaved changes are lost: ask first).
    void Clear();
    // Hands every library over to the caller, leaving the set empty.
    std::vector<std::unique_ptr<TKniznicaVyrazov>> TakeLibraries();
    // Appends a library loaded from its file (TLibraryLoad).
    TKniznicaVyrazov *AddLoaded(std::unique_ptr<TKniznicaVyrazov> library);
    bool IsModified() const;
    // "\n- " + name of every modified library, in order; "" when none.
    QString GetModifiedList() const;
    // A new, modified and not yet saved library with the header of Info.
    TKniznicaVyrazov *AddLibrary(const TLibraryInfo &info);
    // Saves every library in order; the ones that fail stay modified and
    // are returned.
    QList<TSaveFailure> SaveAll();
    // SaveAll a step at a time: Step makes the texts of the libraries to
    // write a node at a time; Finish then saves every library in order.
    // No library may change in between.
    class TSaveAll
    {
    public:
        explicit TSaveAll(const KExpressionViewer &viewer);
        bool Step();
        QList<TSaveFailure> Finish();

    private:
        const KExpressionViewer &m_viewer;
        std::vector<std::unique_ptr<TLibraryText>> m_texts; // one per library, null when not needed
        size_t m_current = 0;
    };
    // The library (other than Except) whose file is FileName, compared as
    // canonical absolute paths; nullptr when none.
    TKniznicaVyrazov *FindByFileName(const QString &fileName, const TKniznicaVyrazov *except = nullptr) const;

private:
    std::vector<std::unique_ptr<TKniznicaVyrazov>> Libraries;
};

// ------------------------------------------------- the browser's tree rules

// The browser shows every element with a "name" but "var": an element
// without a name is skipped, its children are still shown (under the
// nearest shown ancestor). The walk goes depth first in document order, a
// step at a time, so that a large library can be shown in slices: Next
// gives the next shown element below Root and its shown ancestor (Root for
// the top level), false after the last.
class TShownElementWalk
{
public:
    explicit TShownElementWalk(const QDomElement &root);
    bool Next(QDomElement &element, QDomElement &shownParent);

private:
    void PushChildren(const QDomElement &parent, const QDomElement &shownParent);
    // An explicit stack: a file nested thousands of levels deep must not
    // exhaust the call stack.
    std::vector<std::pair<QDomElement, QDomElement>> m_pending;
};
bool IsShownElement(const QDomElement &element);
// The order of shown siblings in the tree: by kind (categories before
// expressions), then in document order. True when A comes before B.
bool ShownOrderLess(const QDomElement &a, const QDomElement &b);
// True when A is B or lies inside B.
bool IsSameOrDescendant(const QDomNode &a, const QDomNode &b);

// A move by drag and drop is allowed for Dragged onto Target: no library is
// dragged, Target is neither Dragged nor inside it, and Before (Shift held)
// does not aim at a library.
bool CanDrop(const QDomElement &dragged, const QDomElement &target, bool before);
// Moves Dragged (of library Source) onto Target (of library Destination):
// before Target when Before is set or Target is no container (an
// expression), otherwise as Target's first shown child. The element itself
// moves, within its library or into another (see MoveNode). Returns it,
// null when refused.
QDomElement DropNode(TKniznicaVyrazov *source, const QDomElement &dragged, TKniznicaVyrazov *destination,
                     const QDomElement &target, bool before);
// Whether Copied may be pasted before Target: a library is never pasted,
// and nothing is pasted onto a library.
bool CanPaste(const QDomElement &target, const QDomNode &copied);
// Pastes a copy of Copied before Target of library Destination (Copied
// itself when it belongs to Destination's document already). A library
// is never pasted, and nothing is pasted onto a library: then null.
QDomElement PasteNode(TKniznicaVyrazov *destination, const QDomElement &target, const QDomNode &copied);
