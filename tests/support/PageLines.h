#pragma once
// Test support: a PAGE file as one line per element (its path from the root, its attributes
// sorted) and one per text, without the file's layout, the schema location and the LastChange
// stamp, so that two saves compare element for element and attribute for attribute.

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <string>

namespace TestSupport {

inline QStringList PageLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable ") + path};
    QStringList lines;
    QStringList elements;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            elements << xml.name().toString();
            QStringList attributes;
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                if (attribute.qualifiedName() != QLatin1String("xsi:schemaLocation"))
                    attributes << attribute.qualifiedName().toString() + QStringLiteral("=\"")
                                      + attribute.value().toString() + QLatin1Char('"');
            attributes.sort();
            lines << elements.join(QLatin1Char('/')) + QLatin1Char(' ')
                         + attributes.join(QLatin1Char(' '));
            break;
        }
        case QXmlStreamReader::EndElement:
            elements.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace() && elements.last() != QLatin1String("LastChange"))
                lines << QStringLiteral("  text ") + xml.text().toString();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        lines << QStringLiteral("error ") + xml.errorString();
    return lines;
}

// The lines of `actual` that `expected` lacks ("+ ") and the reverse ("- "); one note when
// they hold the same lines in another order; empty when they are equal.
inline QStringList LineDifference(const QStringList& actual, const QStringList& expected)
{
    QStringList lines;
    for (const QString& line : actual)
        if (!expected.contains(line))
            lines << QStringLiteral("+ ") + line;
    for (const QString& line : expected)
        if (!actual.contains(line))
            lines << QStringLiteral("- ") + line;
    if (lines.isEmpty() && actual != expected)
        lines << QStringLiteral("same lines in another order");
    return lines;
}

// The same for two texts split at their line breaks, at most 30 lines, for a short failure
// message.
inline std::string LinesDiff(const QString& actual, const QString& expected)
{
    return LineDifference(actual.split(QLatin1Char('\n')), expected.split(QLatin1Char('\n')))
        .mid(0, 30)
        .join(QLatin1Char('\n'))
        .toStdString();
}

} // namespace TestSupport
