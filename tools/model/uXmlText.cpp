/*
 * Builds XML text in a QString buffer that is kept larger than its logical length m_size, from
 * calls such as StartElement, Attribute, Characters and EndElement. A start tag stays open
 * (m_inStartElement) so that attributes can still be added. The next call that writes content, a
 * tag, a comment or an instruction closes it through FinishStartElement, and EndElement with
 * nothing inside writes "/>" instead. Open element names are kept on m_tags, and their count sets
 * the two-space indentation. Indentation is skipped right after character data, which
 * m_wroteSomething records, so text content never gains padding. EndDocument closes any tags still
 * open.
 */
#include "tools/model/uXmlText.h"

#include <algorithm>
#include <cstring>

void TXmlTextWriter::Grow(qsizetype more)
{
    // Grows to the largest of the needed size, twice the buffer and 4096 characters, so appends
    // stay cheap: a 4096 buffer with m_size 4090 and 10 more becomes 8192.
    if (m_size + more > m_text.size())
        m_text.resize(std::max({m_size + more, m_text.size() * 2, qsizetype(4096)}));
}

void TXmlTextWriter::Put(QStringView piece)
{
    if (piece.isEmpty())
        return; // a null text has no characters to copy from
    Grow(piece.size());
    std::memcpy(m_text.data() + m_size, piece.data(), size_t(piece.size()) * sizeof(QChar));
    m_size += piece.size();
}

void TXmlTextWriter::Put(char16_t c)
{
    Grow(1);
    m_text.data()[m_size++] = c;
}

void TXmlTextWriter::Put(QLatin1String piece)
{
    Grow(piece.size());
    QChar *to = m_text.data() + m_size;
    for (qsizetype i = 0; i < piece.size(); ++i)
        to[i] = QLatin1Char(piece[i]);
    m_size += piece.size();
}

void TXmlTextWriter::StartDocument()
{
    FinishStartElement(false);
    Put(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

// Returns whether character data was written just before, so callers indent only after markup;
// Contents records whether this call itself writes character data.
bool TXmlTextWriter::FinishStartElement(bool contents)
{
    const bool hadSomethingWritten = m_wroteSomething;
    m_wroteSomething = contents;
    if (!m_inStartElement)
        return hadSomethingWritten;
    Put(u'>');
    m_inStartElement = false;
    return hadSomethingWritten;
}

void TXmlTextWriter::Indent(qsizetype level)
{
    Put(u'\n');
    Grow(level * 2);
    std::fill_n(m_text.data() + m_size, level * 2, QChar(u' '));
    m_size += level * 2;
}

void TXmlTextWriter::StartElement(const QString &name)
{
    // A new element is indented to the number of tags already open, its parent's depth.
    if (!FinishStartElement(false))
        Indent(qsizetype(m_tags.size()));
    m_tags.push_back(name);
    Put(u'<');
    Put(name);
    m_inStartElement = m_lastWasStartElement = true;
}

void TXmlTextWriter::Attribute(QStringView name, QStringView value)
{
    Put(u' ');
    Put(name);
    Put(QLatin1String("=\""));
    Escaped(value, true);
    Put(u'"');
}

void TXmlTextWriter::EndElement()
{
    if (m_tags.empty())
        return;
    if (m_inStartElement) {
        // Nothing inside: an empty-element tag.
        Put(QLatin1String("/>"));
        m_lastWasStartElement = m_inStartElement = false;
        m_tags.pop_back();
        return;
    }
    // The closing tag gets its own line only after child markup, not after text and not directly
    // after its own start tag.
    if (!FinishStartElement(false) && !m_lastWasStartElement)
        Indent(qsizetype(m_tags.size()) - 1);
    m_lastWasStartElement = false;
    Put(QLatin1String("</"));
    Put(m_tags.back());
    Put(u'>');
    m_tags.pop_back();
}

void TXmlTextWriter::Characters(QStringView text)
{
    FinishStartElement(true);
    Escaped(text, false);
}

void TXmlTextWriter::CData(QStringView text)
{
    FinishStartElement(true);
    Put(QLatin1String("<![CDATA["));
    // "]]>" would end the section: it is split over two.
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(QLatin1String("]]>"), from);
        if (at < 0) {
            Put(text.mid(from));
            break;
        }
        Put(text.mid(from, at - from));
        // Ends the section after "]]" and reopens it before ">": "a]]>b" gives
        // <![CDATA[a]]]]><![CDATA[>b]]>.
        Put(QLatin1String("]]]]><![CDATA[>"));
        from = at + 3;
    }
    Put(QLatin1String("]]>"));
}

void TXmlTextWriter::Comment(QStringView text)
{
    if (!FinishStartElement(false))
        Indent(qsizetype(m_tags.size()));
    Put(QLatin1String("<!--"));
    Put(text);
    Put(QLatin1String("-->"));
    m_lastWasStartElement = false;
}

void TXmlTextWriter::ProcessingInstruction(QStringView target, QStringView data)
{
    if (!FinishStartElement(false))
        Indent(qsizetype(m_tags.size()));
    Put(QLatin1String("<?"));
    Put(target);
    // A null Data writes no space, but an empty non-null one writes a trailing space.
    if (!data.isNull()) {
        Put(u' ');
        Put(data);
    }
    Put(QLatin1String("?>"));
}

void TXmlTextWriter::EntityReference(QStringView name)
{
    FinishStartElement(true);
    Put(u'&');
    Put(name);
    Put(u';');
}

void TXmlTextWriter::EndDocument()
{
    // Closes every element still open, innermost first, before the final newline.
    while (!m_tags.empty())
        EndElement();
    Put(u'\n');
}

void TXmlTextWriter::Escaped(QStringView text, bool attribute)
{
    qsizetype plain = 0; // start of the run not yet copied
    // Copies each plain run in one piece, then the reference: "a<b" writes "a" and "&lt;", and the
    // "b" is written after the loop.
    auto replace = [&](qsizetype i, QLatin1String by) {
        Put(text.mid(plain, i - plain));
        Put(by);
        plain = i + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case u'<':
            replace(i, QLatin1String("&lt;"));
            break;
        case u'>':
            replace(i, QLatin1String("&gt;"));
            break;
        case u'&':
            replace(i, QLatin1String("&amp;"));
            break;
        case u'"':
            replace(i, QLatin1String("&quot;"));
            break;
        // Tab, newline and carriage return stay as they are in text but are escaped in attribute
        // values, where a parser would otherwise turn them into spaces.
        case u'\t':
            if (attribute)
                replace(i, QLatin1String("&#9;"));
            break;
        case u'\n':
            if (attribute)
                replace(i, QLatin1String("&#10;"));
            break;
        case u'\r':
            if (attribute)
                replace(i, QLatin1String("&#13;"));
            break;
        default:
            break;
        }
    }
    Put(text.mid(plain));
}
