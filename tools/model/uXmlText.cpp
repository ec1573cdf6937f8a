#include "tools/model/uXmlText.h"

void TXmlTextWriter::StartDocument()
{
    FinishStartElement(false);
    m_text += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

bool TXmlTextWriter::FinishStartElement(bool contents)
{
    const bool hadSomethingWritten = m_wroteSomething;
    m_wroteSomething = contents;
    if (!m_inStartElement)
        return hadSomethingWritten;
    m_text += u'>';
    m_inStartElement = false;
    return hadSomethingWritten;
}

void TXmlTextWriter::Indent(qsizetype level)
{
    static const QString blanks(256, u' ');
    m_text += u'\n';
    for (qsizetype left = level * 2; left > 0; left -= blanks.size())
        m_text.append(blanks.constData(), qMin(left, blanks.size()));
}

void TXmlTextWriter::StartElement(const QString &name)
{
    if (!FinishStartElement(false))
        Indent(qsizetype(m_tags.size()));
    m_tags.push_back(name);
    m_text += u'<';
    m_text += name;
    m_inStartElement = m_lastWasStartElement = true;
}

void TXmlTextWriter::Attribute(QStringView name, QStringView value)
{
    m_text += u' ';
    m_text += name;
    m_text += QLatin1String("=\"");
    Escaped(value, true);
    m_text += u'"';
}

void TXmlTextWriter::EndElement()
{
    if (m_tags.empty())
        return;
    if (m_inStartElement) {
        // Nothing inside: an empty-element tag.
        m_text += QLatin1String("/>");
        m_lastWasStartElement = m_inStartElement = false;
        m_tags.pop_back();
        return;
    }
    if (!FinishStartElement(false) && !m_lastWasStartElement)
        Indent(qsizetype(m_tags.size()) - 1);
    m_lastWasStartElement = false;
    m_text += QLatin1String("</");
    m_text += m_tags.back();
    m_text += u'>';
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
    m_text += QLatin1String("<![CDATA[");
    // "]]>" would end the section: it is split over two.
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(QLatin1String("]]>"), from);
        if (at < 0) {
            m_text += text.mid(from);
            break;
        }
        m_text += text.mid(from, at - from);
        m_text += QLatin1String("]]]]><![CDATA[>");
        from = at + 3;
    }
    m_text += QLatin1String("]]>");
}

void TXmlTextWriter::Comment(QStringView text)
{
    if (!FinishStartElement(false))
        Indent(qsizetype(m_tags.size()));
    m_text += QLatin1String("<!--");
    m_text += text;
    m_text += QLatin1String("-->");
    m_lastWasStartElement = false;
}

void TXmlTextWriter::ProcessingInstruction(QStringView target, QStringView data)
{
    if (!FinishStartElement(false))
        Indent(qsizetype(m_tags.size()));
    m_text += QLatin1String("<?");
    m_text += target;
    if (!data.isNull()) {
        m_text += u' ';
        m_text += data;
    }
    m_text += QLatin1String("?>");
}

void TXmlTextWriter::EntityReference(QStringView name)
{
    FinishStartElement(true);
    m_text += u'&';
    m_text += name;
    m_text += u';';
}

void TXmlTextWriter::EndDocument()
{
    while (!m_tags.empty())
        EndElement();
    m_text += u'\n';
}

void TXmlTextWriter::Escaped(QStringView text, bool attribute)
{
    qsizetype plain = 0; // start of the run not yet copied
    auto replace = [&](qsizetype i, QLatin1String by) {
        m_text += text.mid(plain, i - plain);
        m_text += by;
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
    m_text += text.mid(plain);
}
