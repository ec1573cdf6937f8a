// The library writer's text against the toolkit's stream writer (automatic
// formatting, indent of two, on a device): the same characters for every
// character XML allows and for any order of markup.
#include "tools/model/uXmlText.h"

#include <QByteArray>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <ostream>
#include <random>

// Lets gtest print a mismatching QString as quoted UTF-8 text in assertion messages.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Both writers fed the same calls.
struct TBoth
{
    // Bytes is declared before Reference, so the array already exists when Reference takes its
    // address as the output device.
    TBoth() : Reference(&Bytes)
    {
        // Automatic formatting with an indent of two is the layout that Own's text must match
        // character for character.
        Reference.setAutoFormatting(true);
        Reference.setAutoFormattingIndent(2);
        Reference.writeStartDocument();
        Own.StartDocument();
    }
    void Start(const QString &name)
    {
        Reference.writeStartElement(name);
        Own.StartElement(name);
    }
    void Attribute(const QString &name, const QString &value)
    {
        Reference.writeAttribute(name, value);
        Own.Attribute(name, value);
    }
    void End()
    {
        Reference.writeEndElement();
        Own.EndElement();
    }
    void Characters(const QString &text)
    {
        Reference.writeCharacters(text);
        Own.Characters(text);
    }
    void CData(const QString &text)
    {
        Reference.writeCDATA(text);
        Own.CData(text);
    }
    void Comment(const QString &text)
    {
        Reference.writeComment(text);
        Own.Comment(text);
    }
    void Instruction(const QString &target, const QString &data)
    {
        Reference.writeProcessingInstruction(target, data);
        Own.ProcessingInstruction(target, data);
    }
    void Entity(const QString &name)
    {
        Reference.writeEntityReference(name);
        Own.EntityReference(name);
    }
    void Finish()
    {
        Reference.writeEndDocument();
        Own.EndDocument();
    }
    // Decodes what Reference wrote into Bytes, so the two sides are compared as QStrings.
    QString Expected() const { return QString::fromUtf8(Bytes); }

    QByteArray Bytes;
    QXmlStreamWriter Reference;
    TXmlTextWriter Own;
};

// These are the ranges of XML 1.0 characters. Controls other than tab, LF and CR are left out, as
// are the surrogates D800–DFFF and FFFE/FFFF.
bool AllowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

TEST(XmlText, EveryAllowedCharacterInTextAndAttributes)
{
    // The loop tests every code point up to FFFF, then steps by 0x3FF above it (0x10000, 0x103FF,
    // 0x107FE, …). It stops once c passes 10FFFF.
    for (char32_t c = 0; c <= 0x10FFFF; c = c < 0x10000 ? c + 1 : c + 0x3FF) {
        if (!AllowedInXml(c))
            continue;
        // Letters on both sides keep the character away from the start and end of the text.
        const QString text = QStringLiteral("a") + QString::fromUcs4(&c, 1) + QStringLiteral("b");
        TBoth both;
        both.Start(QStringLiteral("e"));
        both.Attribute(QStringLiteral("v"), text);
        both.Characters(text);
        both.CData(text);
        both.Comment(text);
        both.Finish();
        // ASSERT stops at the first differing character and reports it in hex.
        ASSERT_EQ(both.Own.Text(), both.Expected()) << "character U+" << std::hex << unsigned(c);
    }
}

TEST(XmlText, AnyOrderOfMarkup)
{
    const QStringList texts{QString(),
                            QStringLiteral(""),
                            QStringLiteral(" "),
                            QStringLiteral("plain"),
                            QStringLiteral("<a & \"b\" 'c'>"),
                            QStringLiteral("]]>x]]]>"),
                            QStringLiteral("line\n\tnext\r\n"),
                            QStringLiteral("š😀")};
    // A fixed seed replays the same 3000 rounds on every run, so a reported round can be
    // reproduced.
    std::mt19937 random(20261212);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 3000; ++round) {
        TBoth both;
        int depth = 0;
        // An attribute may only follow a start tag or another attribute. Choice 8 therefore exists
        // only while this flag is set: pick(9) instead of pick(8).
        bool afterStart = false;
        const int steps = 1 + pick(14);
        for (int step = 0; step < steps; ++step) {
            const QString &text = texts.at(pick(int(texts.size())));
            const int what = pick(afterStart ? 9 : 8);
            // Any other step closes the open start tag, so attributes are allowed again only after
            // a new Start.
            afterStart = false;
            switch (what) {
            case 0:
            case 1:
                both.Start(QStringLiteral("n%1").arg(pick(3)));
                ++depth;
                afterStart = true;
                break;
            case 2:
            case 3:
                // With no element open the step writes nothing, so End never underflows depth.
                if (depth > 0) {
                    both.End();
                    --depth;
                }
                break;
            case 4:
                // Characters, CDATA and the entity reference need an open element. Comments and
                // instructions may also stand at document level.
                if (depth > 0)
                    both.Characters(text);
                break;
            case 5:
                if (depth > 0)
                    both.CData(text);
                break;
            case 6:
                both.Comment(text);
                break;
            case 7:
                if (pick(2))
                    both.Instruction(QStringLiteral("pi"), text);
                else if (depth > 0)
                    both.Entity(QStringLiteral("amp"));
                break;
            default:
                // The step index makes each attribute name unique, so one element never gets the
                // same attribute twice.
                both.Attribute(QStringLiteral("a%1").arg(step), text);
                afterStart = true;
                break;
            }
        }
        // Elements still open are left for the writers' end-of-document call to close.
        both.Finish();
        ASSERT_EQ(both.Own.Text(), both.Expected()) << "round " << round;
    }
}
