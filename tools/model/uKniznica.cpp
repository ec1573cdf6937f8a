#include "tools/model/uKniznica.h"

#include "platform/Classes.h"
#include "platform/IOUtils.h"
#include "tools/model/uXmlText.h"

#include <QByteArrayView>
#include <QDomAttr>
#include <QDomNamedNodeMap>
#include <QDomNodeList>
#include <QDomProcessingInstruction>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString LibraryTag = QStringLiteral("library");
const QString CategoryTag = QStringLiteral("category");
const QString ExpressionTag = QStringLiteral("expr");
const QString DescriptionTag = QStringLiteral("desc");
const QString VariableTag = QStringLiteral("var");
const QString NameAttr = QStringLiteral("name");

const QString XmlDeclaration = QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"");

void SetElementText(QDomElement element, const QString &text)
{
    QDomNode child = element.firstChild();
    while (!child.isNull()) {
        QDomNode next = child.nextSibling();
        if (child.isText()) // CDATA sections are text nodes too
            element.removeChild(child);
        child = next;
    }
    if (!text.isEmpty())
        element.appendChild(element.ownerDocument().createTextNode(text));
}

// The document service walks nested elements recursively (when it builds,
// writes and frees a document), so a file nested thousands of levels deep
// would exhaust the stack. No library needs anywhere near this many levels.
// The streaming reader tells the depth of any file; it is the fallback of
// the byte scan below, which is many times faster.
bool WithinNestingLimitSlow(const QByteArray &data)
{
    QXmlStreamReader reader(data);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > MaxNestingDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true; // syntax errors are reported by the real parse
}

// The depth of a file in an 8-bit encoding (UTF-8 or any that keeps ASCII):
// markup is found by its ASCII characters. Comments, CDATA sections and
// processing instructions are skipped, quoted attribute values are read
// past; a document type declaration (whose inner syntax is richer) and
// 16-bit text go to the streaming reader.
bool WithinNestingLimit(const QByteArray &data)
{
    if (data.contains('\0'))
        return WithinNestingLimitSlow(data);
    const char *p = data.constData();
    const char *const end = p + data.size();
    auto skipPast = [&p, end](const char *terminator) {
        const qsizetype length = qsizetype(qstrlen(terminator));
        const QByteArrayView rest(p, end - p);
        const qsizetype at = rest.indexOf(QByteArrayView(terminator, length));
        p = at < 0 ? end : p + at + length;
    };
    int depth = 0;
    while (p < end) {
        p = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
        if (!p || ++p >= end)
            break;
        const QByteArrayView rest(p, end - p);
        if (rest.startsWith("!--")) {
            skipPast("-->");
        } else if (rest.startsWith("![CDATA[")) {
            skipPast("]]>");
        } else if (*p == '!') {
            return WithinNestingLimitSlow(data);
        } else if (*p == '?') {
            skipPast("?>");
        } else if (*p == '/') {
            --depth;
            skipPast(">");
        } else {
            if (++depth > MaxNestingDepth)
                return false;
            char quote = 0;
            for (; p < end; ++p) {
                const char c = *p;
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    if (p[-1] == '/')
                        --depth;
                    ++p;
                    break;
                }
            }
        }
    }
    return true;
}

// Where an attribute stands in a saved element: the program's own in a
// fixed order, foreign ones after them by name. The document service keeps
// no order of its own, and files should not change from save to save.
const QStringList &KnownAttributes()
{
    static const QStringList known{QStringLiteral("name"),        QStringLiteral("notation"),
                                   QStringLiteral("description"), QStringLiteral("version"),
                                   QStringLiteral("date"),        QStringLiteral("author"),
                                   QStringLiteral("author-web"),  QStringLiteral("author-email")};
    return known;
}

int AttributeRank(const QString &name)
{
    const qsizetype rank = KnownAttributes().indexOf(name);
    return rank < 0 ? int(KnownAttributes().size()) : int(rank);
}

// A character that XML does not allow anywhere (control characters but
// tab, line feed and carriage return, U+FFFE, U+FFFF, a lone surrogate) in
// Text: its code, or -1 when there is none.
int ForbiddenCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x20 && c < 0xD800) // nearly every character: allowed
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            return c;
    }
    return -1;
}

// The first such character in a node's names, values and texts, or -1. The
// document service takes some of them from a file, and the writer would
// put them into a file that no longer reads back.
int ForbiddenCharacter(const QDomNode &node)
{
    int c = ForbiddenCharacter(node.nodeName());
    if (c < 0)
        c = ForbiddenCharacter(node.nodeValue());
    // An attribute's only child is a text of its value, so its name and
    // value tell all.
    const QDomNamedNodeMap attributes = node.attributes();
    for (int i = 0; c < 0 && i < attributes.count(); ++i) {
        const QDomNode attribute = attributes.item(i);
        c = ForbiddenCharacter(attribute.nodeName());
        if (c < 0)
            c = ForbiddenCharacter(attribute.nodeValue());
    }
    for (QDomNode child = node.firstChild(); c < 0 && !child.isNull(); child = child.nextSibling())
        c = ForbiddenCharacter(child);
    return c;
}

// An element's attributes in the order they are saved. The program's own
// are looked up by name; only an element that holds others is read through
// its map, which the document service walks from its start for every item.
void SavedAttributes(QDomElement element, std::vector<std::pair<QString, QString>> &pairs)
{
    pairs.clear();
    const QDomNamedNodeMap attributes = element.attributes();
    const int count = attributes.count();
    for (int rank = 0; rank < int(KnownAttributes().size()) && int(pairs.size()) < count; ++rank) {
        const QString &name = KnownAttributes().at(rank);
        const QDomAttr attribute = element.attributeNode(name);
        if (!attribute.isNull())
            pairs.emplace_back(name, attribute.value());
    }
    if (int(pairs.size()) == count)
        return;
    pairs.clear();
    pairs.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QDomNode attribute = attributes.item(i);
        pairs.emplace_back(attribute.nodeName(), attribute.nodeValue());
    }
    std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        const int ra = AttributeRank(a.first);
        const int rb = AttributeRank(b.first);
        return ra != rb ? ra < rb : a.first < b.first;
    });
}

// Writes the start tag of Element with its attributes, or returns false
// when it meets a character that XML does not allow: the check rides along
// the one walk that writing needs.
bool WriteStartTag(TXmlTextWriter &writer, const QDomElement &element, std::vector<std::pair<QString, QString>> &pairs)
{
    const QString tag = element.tagName();
    if (ForbiddenCharacter(tag) >= 0 || ForbiddenCharacter(element.nodeValue()) >= 0)
        return false;
    writer.StartElement(tag);
    SavedAttributes(element, pairs);
    for (const auto &[name, value] : pairs) {
        if (ForbiddenCharacter(name) >= 0 || ForbiddenCharacter(value) >= 0)
            return false;
        writer.Attribute(name, value);
    }
    return true;
}

// Writes a node other than an element, as above.
bool WriteLeaf(TXmlTextWriter &writer, const QDomNode &node)
{
    if (ForbiddenCharacter(node) >= 0)
        return false;
    switch (node.nodeType()) {
    case QDomNode::TextNode:
        writer.Characters(node.nodeValue());
        break;
    case QDomNode::CDATASectionNode:
        writer.CData(node.nodeValue());
        break;
    case QDomNode::CommentNode:
        writer.Comment(node.nodeValue());
        break;
    case QDomNode::ProcessingInstructionNode:
        // The declaration is written anew: the bytes are always UTF-8.
        if (node.nodeName() != QStringLiteral("xml"))
            writer.ProcessingInstruction(node.nodeName(), node.nodeValue());
        break;
    case QDomNode::EntityReferenceNode:
        writer.EntityReference(node.nodeName());
        break;
    default:
        break;
    }
    return true;
}

QString ForbiddenCharacterText(const char *holder, int c)
{
    return QStringLiteral("the %1 holds a character that XML does not allow (U+%2)")
        .arg(QLatin1String(holder), QString::number(c, 16).toUpper().rightJustified(4, u'0'));
}

} // namespace

int NodeKind(const QDomElement &node)
{
    const QString tag = node.tagName();
    if (tag == LibraryTag)
        return NodeLibrary;
    if (tag == CategoryTag)
        return NodeCategory;
    if (tag == ExpressionTag)
        return NodeExpression;
    return NodeOther;
}

int ChildIndex(const QDomNode &node)
{
    const QDomNode parent = node.parentNode();
    if (parent.isNull())
        return -1;
    int index = 0;
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling(), ++index)
        if (child == node)
            return index;
    return -1;
}

// ----------------------------------------------------------- the library

TKniznicaVyrazov::TKniznicaVyrazov() = default;

bool TKniznicaVyrazov::LoadFromFile(const QString &aFileName, QString *errorText)
{
    FileName = aFileName;
    Modified = false;
    Document = QDomDocument();

    QFile file(aFileName);
    if (!QFileInfo(aFileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    if (!WithinNestingLimit(data)) {
        if (errorText)
            *errorText = QStringLiteral("elements nested more than %1 levels deep").arg(MaxNestingDepth);
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!Document.setContent(data, false, &message, &line, &column)) {
        Document = QDomDocument();
        if (errorText)
            *errorText = QStringLiteral("%1 (%2:%3)").arg(message).arg(line).arg(column);
        return false;
    }
    if (Document.documentElement().tagName() != LibraryTag) {
        if (errorText)
            *errorText = QStringLiteral("the document element is not \"library\"");
        return false;
    }
    if (const int c = ForbiddenCharacter(Document); c >= 0) {
        Document = QDomDocument();
        if (errorText)
            *errorText = ForbiddenCharacterText("file", c);
        return false;
    }
    return true;
}

void TKniznicaVyrazov::CreateNew(const TLibraryInfo &info)
{
    FileName = info.FileName;
    Document = QDomDocument();
    Document.appendChild(Document.createProcessingInstruction(QStringLiteral("xml"), XmlDeclaration));
    QDomElement root = Document.createElement(LibraryTag);
    Document.appendChild(root);
    root.setAttribute(NameAttr, info.Name);
    root.setAttribute(QStringLiteral("version"), info.Version);
    root.setAttribute(QStringLiteral("date"), info.Date);
    root.setAttribute(QStringLiteral("author"), info.Author);
    root.setAttribute(QStringLiteral("author-web"), info.AuthorWeb);
    root.setAttribute(QStringLiteral("author-email"), info.AuthorEmail);
    if (!info.Description.isEmpty())
        SetDescription(root, info.Description, false);
    Modified = true;
}

void TKniznicaVyrazov::ReadLibraryInfo(TLibraryInfo &info) const
{
    const QDomElement root = GetDocumentElement();
    info.Name = root.attribute(NameAttr);
    info.FileName = FileName;
    info.Version = root.attribute(QStringLiteral("version"));
    info.Date = root.attribute(QStringLiteral("date"));
    info.Author = root.attribute(QStringLiteral("author"));
    info.AuthorWeb = root.attribute(QStringLiteral("author-web"));
    info.AuthorEmail = root.attribute(QStringLiteral("author-email"));
    info.Description = DescriptionChild(root).text();
}

void TKniznicaVyrazov::WriteLibraryInfo(const TLibraryInfo &info)
{
    QDomElement root = GetDocumentElement();
    root.setAttribute(NameAttr, info.Name);
    FileName = info.FileName;
    root.setAttribute(QStringLiteral("version"), info.Version);
    root.setAttribute(QStringLiteral("date"), info.Date);
    root.setAttribute(QStringLiteral("author"), info.Author);
    root.setAttribute(QStringLiteral("author-web"), info.AuthorWeb);
    root.setAttribute(QStringLiteral("author-email"), info.AuthorEmail);
    SetDescription(root, info.Description, true);
    Modified = true;
}

QDomElement TKniznicaVyrazov::GetDocumentElement() const
{
    return Document.documentElement();
}

// The library's description is its first "desc" child; an expression's is
// its last one, since reading lets a later "desc" replace an earlier one.
QDomElement TKniznicaVyrazov::DescriptionChild(const QDomElement &parent) const
{
    if (NodeKind(parent) == NodeExpression)
        return parent.lastChildElement(DescriptionTag);
    return parent.firstChildElement(DescriptionTag);
}

void TKniznicaVyrazov::SetDescription(QDomElement parent, const QString &description, bool replace)
{
    QDomElement desc = replace ? DescriptionChild(parent) : QDomElement();
    if (!desc.isNull()) {
        SetElementText(desc, description);
        return;
    }
    if (description.isEmpty())
        return;
    desc = Document.createElement(DescriptionTag);
    desc.appendChild(Document.createTextNode(description));
    // The library's description heads its children; an expression's comes
    // before its variables.
    parent.insertBefore(desc, parent.firstChild());
}

void TKniznicaVyrazov::ReadExpressionNode(const QDomElement &node, QString &name, QString &notation,
                                          QString &description, TStringList &variables) const
{
    notation.clear();
    description.clear();
    variables.Clear();
    if (node.isNull() || NodeKind(node) != NodeExpression)
        return;
    name = node.attribute(NameAttr);
    notation = node.attribute(QStringLiteral("notation"));
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == VariableTag)
            variables.Add(child.attribute(NameAttr) + u'=' + child.attribute(QStringLiteral("description")));
        else if (child.tagName() == DescriptionTag)
            description = child.text();
    }
}

QDomElement TKniznicaVyrazov::AddCategory(QDomElement parent, const QString &name)
{
    QDomElement category = Document.createElement(CategoryTag);
    category.setAttribute(NameAttr, name);
    parent.appendChild(category);
    Modified = true;
    return category;
}

// Every line is read alike: the name is the text before the first "="
// (the whole line without one), the description the rest. A line without
// a name (the empty row of the variables grid, "=") gives no variable.
void TKniznicaVyrazov::WriteVariables(QDomElement expr, const TStringList &variables)
{
    for (int i = 0; i < variables.Count(); ++i) {
        const QString &line = variables.Strings(i);
        const qsizetype eq = line.indexOf(u'=');
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        if (name.isEmpty())
            continue;
        QDomElement var = Document.createElement(VariableTag);
        var.setAttribute(NameAttr, name);
        var.setAttribute(QStringLiteral("description"), eq < 0 ? QString() : line.mid(eq + 1));
        expr.appendChild(var);
    }
}

QDomElement TKniznicaVyrazov::AddExpression(QDomElement parent, const QString &name, const QString &notation,
                                            const QString &description, const TStringList &variables)
{
    QDomElement expr = Document.createElement(ExpressionTag);
    expr.setAttribute(NameAttr, name);
    expr.setAttribute(QStringLiteral("notation"), notation);
    parent.appendChild(expr);
    SetDescription(expr, description, false);
    WriteVariables(expr, variables);
    Modified = true;
    return expr;
}

void TKniznicaVyrazov::UpdateExpression(QDomElement node, const QString &name, const QString &notation,
                                        const QString &description, const TStringList &variables)
{
    if (node.isNull() || NodeKind(node) != NodeExpression)
        return;
    node.setAttribute(NameAttr, name);
    node.setAttribute(QStringLiteral("notation"), notation);
    SetDescription(node, description, true);
    for (QDomElement var = node.firstChildElement(VariableTag); !var.isNull();
         var = node.firstChildElement(VariableTag))
        node.removeChild(var);
    WriteVariables(node, variables);
    Modified = true;
}

void TKniznicaVyrazov::RenameNode(QDomElement node, const QString &newName)
{
    if (node.isNull())
        return;
    node.setAttribute(NameAttr, newName);
    Modified = true;
}

void TKniznicaVyrazov::RemoveNode(QDomElement node)
{
    if (node.isNull() || node == GetDocumentElement())
        return;
    QDomNode parent = node.parentNode();
    if (parent.isNull())
        return;
    parent.removeChild(node);
    Modified = true;
}

QDomElement TKniznicaVyrazov::InsertNode(QDomElement parent, const QDomNode &node, int index)
{
    if (parent.isNull() || node.isNull())
        return QDomElement();
    if (node.ownerDocument() != Document)
        return InsertAt(parent, Document.importNode(node, true), index);
    return InsertAt(parent, node, index);
}

QDomElement TKniznicaVyrazov::MoveNode(TKniznicaVyrazov *source, QDomElement node, QDomElement parent, int index)
{
    if (!source || parent.isNull() || node.isNull() || node == source->GetDocumentElement()
        || node.parentNode().isNull())
        return QDomElement();
    if (source != this)
        source->RemoveNode(node);
    return InsertAt(parent, node, index);
}

QDomElement TKniznicaVyrazov::InsertAt(QDomElement parent, const QDomNode &adopted, int index)
{
    const QDomNodeList children = parent.childNodes();
    QDomNode inserted;
    if (index >= 0 && index < children.count())
        inserted = parent.insertBefore(adopted, children.item(index));
    else if (index < 0)
        inserted = parent.insertBefore(adopted, parent.firstChild());
    else
        inserted = parent.appendChild(adopted);
    Modified = true;
    return inserted.toElement();
}

void TKniznicaVyrazov::MarkDeleted(bool flag)
{
    MarkedDeleted = flag;
    Modified = true;
}

// ------------------------------------------------------ the saved text

TLibraryText::TLibraryText(const QDomDocument &document)
    : m_writer(std::make_unique<TXmlTextWriter>()), m_document(document)
{
    m_writer->StartDocument();
    m_next.push_back(m_document.firstChild());
}

TLibraryText::~TLibraryText() = default;

bool TLibraryText::Step()
{
    if (m_next.empty())
        return false;
    QDomNode &next = m_next.back();
    if (next.isNull()) {
        // Every child of an open element is written, or the document is.
        m_next.pop_back();
        if (m_next.empty()) {
            m_writer->EndDocument();
            m_bytes = m_writer->Text().toUtf8();
            m_writer.reset();
            return false;
        }
        m_writer->EndElement();
        return true;
    }
    const QDomNode node = std::exchange(next, next.nextSibling());
    const bool written =
        node.isElement() ? WriteStartTag(*m_writer, node.toElement(), m_pairs) : WriteLeaf(*m_writer, node);
    if (!written) {
        m_failed = true;
        m_next.clear();
        m_writer.reset();
        return false;
    }
    if (node.isElement())
        m_next.push_back(node.firstChild());
    return true;
}

bool TKniznicaVyrazov::Save(QString *errorText)
{
    if (!Modified || MarkedDeleted)
        return Save(nullptr, errorText);
    TLibraryText text(Document);
    while (text.Step()) {}
    return Save(&text, errorText);
}

bool TKniznicaVyrazov::Save(const TLibraryText *text, QString *errorText)
{
    if (!Modified)
        return true;
    if (MarkedDeleted) {
        QFile file(FileName);
        if (file.exists() && !file.remove()) {
            if (errorText)
                *errorText = file.errorString();
            return false;
        }
        Modified = false;
        return true;
    }

    if (!text || text->Failed()) {
        // The walk that found it first tells which character it is.
        if (errorText)
            *errorText = ForbiddenCharacterText("library", ForbiddenCharacter(Document));
        return false;
    }
    QString reason;
    if (!TryWriteFileAtomically(FileName, text->Bytes(), reason)) {
        if (errorText)
            *errorText = reason;
        return false;
    }
    Modified = false;
    return true;
}

// -------------------------------------------------------- node clipboard

void KNodeClipboard::Copy(const QDomNode &source)
{
    Clear();
    if (source.isNull())
        return;
    m_holder = QDomDocument();
    Node = m_holder.importNode(source, true);
}

void KNodeClipboard::Hold(const QDomDocument &holder, const QDomNode &node)
{
    Clear();
    if (node.isNull())
        return;
    m_holder = holder;
    Node = node;
}

QDomNode KNodeClipboard::GetNode() const
{
    return Node.isNull() ? QDomNode() : Node.cloneNode(true);
}

void KNodeClipboard::Clear()
{
    // The copy is no child of its document: each is let go of on its own.
    DiscardNode(Node);
    DiscardDocument(m_holder);
}

// ------------------------------------------------------ copy in steps

TNodeCopy::TNodeCopy(QDomDocument into, const QDomNode &source)
    : m_into(std::move(into)), m_sourceDocument(source.ownerDocument())
{
    if (source.isNull())
        return;
    // A null document would make its own on the import, known only here.
    if (m_into.isNull())
        m_into.setContent(QByteArray());
    // An element is copied without its children here, which come one by
    // one; anything else whole. Below the top every node is cloned and
    // appended, as the import clones and appends the children.
    m_root = m_into.importNode(source, !source.isElement());
    if (source.isElement() && source.hasChildNodes())
        m_open.emplace_back(source.firstChild(), m_root);
}

TNodeCopy::~TNodeCopy()
{
    m_open.clear();
    DiscardNode(m_root);
}

bool TNodeCopy::Step()
{
    if (m_open.empty())
        return false;
    const QDomNode source = m_open.back().first;
    QDomNode parent = m_open.back().second;
    const QDomNode next = source.nextSibling();
    if (next.isNull())
        m_open.pop_back();
    else
        m_open.back().first = next;
    const QDomNode copy = parent.appendChild(source.cloneNode(!source.isElement()));
    if (source.isElement() && source.hasChildNodes())
        m_open.emplace_back(source.firstChild(), copy);
    return !m_open.empty();
}

QDomDocument TNodeCopy::Document() const
{
    return m_into;
}

QDomNode TNodeCopy::Take()
{
    if (!m_open.empty())
        return QDomNode();
    m_sourceDocument = QDomDocument();
    return std::exchange(m_root, QDomNode());
}

// ----------------------------------------------------------- freeing

namespace {

// Freeing a subtree of thousands of nodes takes as long as building it; no
// one else refers to it, so it is freed on the thread pool. The caller's
// handle is cleared before the pool can begin, so the last reference is
// dropped there and nowhere else.
template <class TNode>
void FreeOnPool(TNode &node)
{
    if (node.isNull())
        return;
    auto held = std::make_shared<TNode>(node);
    node = TNode();
    QThreadPool::globalInstance()->start([held] { *held = TNode(); });
}

} // namespace

void DiscardNode(QDomNode &node)
{
    if (!node.parentNode().isNull()) {
        node = QDomNode(); // still in a document, which keeps it
        return;
    }
    FreeOnPool(node);
}

void DiscardDocument(QDomDocument &document)
{
    FreeOnPool(document);
}
