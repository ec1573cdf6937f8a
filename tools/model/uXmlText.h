#pragma once
// XML text as the stream writer of the toolkit writes it with automatic
// formatting (an indent of two blanks), built straight into one string. The
// library files have always been written by that writer; it encodes and
// copies every fragment on its own, which made saving a large library take
// longer than all the rest of the work, so this writer gives the very same
// text without that cost. The tests hold it to the toolkit's writer
// character for character.
//
// Texts must hold only characters that XML allows (the callers check):
// the toolkit's writer drops the others.
#include <QString>
#include <QStringView>

#include <vector>

class TXmlTextWriter
{
public:
    // With "encoding" in the declaration, as the writer puts it for bytes.
    void StartDocument();
    void StartElement(const QString &name);
    // Only straight after StartElement and other attributes.
    void Attribute(QStringView name, QStringView value);
    void EndElement();
    void Characters(QStringView text);
    void CData(QStringView text);
    void Comment(QStringView text);
    void ProcessingInstruction(QStringView target, QStringView data);
    void EntityReference(QStringView name);
    // Closes what is open and ends the last line.
    void EndDocument();

    // What has been written.
    QStringView Text() const { return QStringView(m_text).first(m_size); }

private:
    // The writer's own state: whether a start tag still waits for its ">",
    // whether the last thing written was a start tag, and whether text was
    // written since the last markup (text keeps the next tag on its line).
    bool FinishStartElement(bool contents);
    void Indent(qsizetype level);
    void Escaped(QStringView text, bool attribute);
    // Appending through the string's own calls costs more than the copy
    // for pieces this small: the text is a buffer filled up to m_size.
    void Put(QStringView piece);
    void Put(char16_t c);
    void Put(QLatin1String piece);
    void Grow(qsizetype more);

    QString m_text;
    qsizetype m_size = 0;
    std::vector<QString> m_tags;
    bool m_inStartElement = false;
    bool m_lastWasStartElement = false;
    bool m_wroteSomething = false;
};
