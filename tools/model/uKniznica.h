#pragma once
// One expression library: an XML file of ready-made formulas, kept in memory
// as a DOM document so that everything the program does not know (foreign
// elements, attributes, comments) is written back unchanged.
//
//   <library name version date author author-web author-email>
//     <desc>line|line</desc>
//     <category name>  ...categories and expressions, to any depth...
//     <expr name notation><desc/><var name description/>...</expr>
//   </library>
//
// Elements and attributes are compared with their letter case. Descriptions
// keep their lines joined into one text (JoinLines, uPrehliadacVyrazov.h).
#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class TStringList;
class TXmlTextWriter;

// Files nested deeper are refused when loaded.
inline constexpr int MaxNestingDepth = 256;

// The header of a library.
struct TLibraryInfo
{
    QString Name;
    QString FileName;
    QString Version;
    QString Date;
    QString Author;
    QString AuthorWeb;
    QString AuthorEmail;
    QString Description; // lines joined with "|"
};

// The kind of an element, from its name.
enum TNodeKind : int {
    NodeLibrary = 0,
    NodeCategory = 1,
    NodeExpression = 2,
    NodeOther = 3,
};
int NodeKind(const QDomElement &node);

// The text of a library's file (UTF-8, indented by two blanks), made a
// node at a time, so that a large library can be written out between the
// window's turns. Its document must not change until the text is whole.
class TLibraryText
{
public:
    explicit TLibraryText(const QDomDocument &document);
    ~TLibraryText();
    TLibraryText(const TLibraryText &) = delete;
    TLibraryText &operator=(const TLibraryText &) = delete;

    // Writes the next node; false once the text is whole, or as soon as a
    // character that XML does not allow is met (then Failed).
    bool Step();
    bool Failed() const { return m_failed; }
    // The whole text.
    const QByteArray &Bytes() const { return m_bytes; }

private:
    std::unique_ptr<TXmlTextWriter> m_writer;
    std::vector<std::pair<QString, QString>> m_pairs; // reused by every element
    QDomDocument m_document;
    // For the document and each open element: the next child to write.
    std::vector<QDomNode> m_next;
    QByteArray m_bytes;
    bool m_failed = false;
};

class TKniznicaVyrazov
{
public:
    TKniznicaVyrazov();

    QDomDocument Document;
    bool Modified = false;
    bool MarkedDeleted = false;
    QString FileName; // full path of the library's file

    // Parses the file; true exactly when it is well-formed XML whose
    // document element is "library" and which holds no character that XML
    // does not allow (a control character, also as a character reference). ErrorText tells why not (it may be
    // null). Modified is cleared either way; MarkedDeleted is left alone.
    bool LoadFromFile(const QString &aFileName, QString *errorText = nullptr);
    // An empty library with the header of Info (every attribute written,
    // also the empty ones); nothing reaches the disk before Save.
    void CreateNew(const TLibraryInfo &info);
    void ReadLibraryInfo(TLibraryInfo &info) const;
    // Writes every header attribute; Info.FileName becomes the file that the
    // next Save writes (the old file stays). An existing description takes
    // the new text, also an empty one; a missing one is added only when the
    // new text is not empty.
    void WriteLibraryInfo(const TLibraryInfo &info);
    QDomElement GetDocumentElement() const;

    // Notation, Description and Variables are cleared; for an "expr" element
    // they (and Name) are filled, the variables as "name=description" lines
    // in document order; for other elements Name is left alone.
    void ReadExpressionNode(const QDomElement &node, QString &name, QString &notation, QString &description,
                            TStringList &variables) const;

    QDomElement AddCategory(QDomElement parent, const QString &name);
    // Appends an "expr" to Parent. The description goes into a "desc" child
    // when it is not empty; every variable line with a name becomes a "var"
    // child (see WriteVariables).
    QDomElement AddExpression(QDomElement parent, const QString &name, const QString &notation,
                              const QString &description, const TStringList &variables);
    // Only for an "expr" element: name, notation, description (see
    // WriteLibraryInfo for the description rule) and the variables replaced.
    void UpdateExpression(QDomElement node, const QString &name, const QString &notation, const QString &description,
                          const TStringList &variables);
    // Sets the "name" attribute of any element.
    void RenameNode(QDomElement node, const QString &newName);
    // Removes Node from its parent; the document element is never removed.
    void RemoveNode(QDomElement node);
    // Inserts Node into Parent's children at Index (0-based among all child
    // nodes; past the end appends). A node of another document (a paste, a
    // drop from another library) is imported first. Returns the element that
    // now stands in this document.
    QDomElement InsertNode(QDomElement parent, const QDomNode &node, int index);
    // Moves Node (an element of library Source, this one or another) into
    // Parent's children at Index, counted as InsertNode counts: the element
    // itself moves, with no copy made, and leaves Source's file as a copy
    // inserted here and the original removed there would. Returns Node,
    // null when it cannot move (the document element, a detached node).
    QDomElement MoveNode(TKniznicaVyrazov *source, QDomElement node, QDomElement parent, int index);
    void MarkDeleted(bool flag);

    // Only when Modified: deletes the file when marked deleted, otherwise
    // writes the document atomically (a temporary file renamed over the
    // old one); a document holding a character that XML does not allow is
    // not written, since it would not read back. Modified is cleared only
    // on success; on failure false is returned with the reason in
    // ErrorText and the library stays modified.
    bool Save(QString *errorText = nullptr);
    // Save with the text made beforehand: a whole TLibraryText of Document,
    // needed only when the library is modified and not marked deleted.
    bool Save(const TLibraryText *text, QString *errorText = nullptr);

private:
    QDomElement InsertAt(QDomElement parent, const QDomNode &adopted, int index);
    QDomElement DescriptionChild(const QDomElement &parent) const;
    void SetDescription(QDomElement parent, const QString &description, bool replace);
    void WriteVariables(QDomElement expr, const TStringList &variables);
};

// Takes the caller's reference to a node out of its document (or to a
// whole document) and clears it: the subtree is freed away from the
// interface thread. No other reference into it may be left. A node still
// in a document is left to that document.
void DiscardNode(QDomNode &node);
void DiscardDocument(QDomDocument &document);

// The position of Node among its parent's child nodes, -1 without parent.
int ChildIndex(const QDomNode &node);

// A deep copy of a node into a document, made a node at a time so that a
// subtree of thousands can be copied between the window's turns; the same
// copy as the document's import makes. It stays outside the document's
// tree until it is taken; one dropped unfinished is freed with
// DiscardNode. The source's document is held until the copy is done.
class TNodeCopy
{
public:
    TNodeCopy(QDomDocument into, const QDomNode &source);
    ~TNodeCopy();
    TNodeCopy(const TNodeCopy &) = delete;
    TNodeCopy &operator=(const TNodeCopy &) = delete;

    // Copies the next node; false once the copy is whole.
    bool Step();
    // The whole copy, once Step has returned false.
    QDomNode Take();
    // The document the copy is made for.
    QDomDocument Document() const;

private:
    QDomDocument m_into;
    QDomDocument m_sourceDocument;
    QDomNode m_root;
    // For each element being copied: its next child still to copy, and
    // the copy that child goes into.
    std::vector<std::pair<QDomNode, QDomNode>> m_open;
};

// A copied subtree for copy, cut and paste. It keeps its own document, so
// the copy outlives a reload of the library it came from.
class KNodeClipboard
{
public:
    KNodeClipboard() = default;
    ~KNodeClipboard() { Clear(); }

    // Holds a deep copy of Node.
    void Copy(const QDomNode &node);
    // Holds Node, a copy already made (TNodeCopy) in Holder, a document of
    // its own.
    void Hold(const QDomDocument &holder, const QDomNode &node);
    // A new deep copy on every call, so one copy pastes any number of times.
    QDomNode GetNode() const;
    // The held copy itself, in a document of its own: inserting it into a
    // library imports it, which makes the one new copy that a paste needs.
    QDomNode HeldNode() const { return Node; }
    bool IsEmpty() const { return Node.isNull(); }
    void Clear();

private:
    QDomDocument m_holder;
    QDomNode Node;
};
