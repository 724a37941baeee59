/*
 * Converts a text and its offsets between the model's line breaks and the box's single line feeds.
 */
#include "dialogs/objects/TextBoxForm.h"

#include <algorithm>

namespace Ostrel {

QString ToBoxText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString ToModelText(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

int ToBoxOffset(QStringView text, int offset)
{
    const int end = std::clamp(offset, 0, static_cast<int>(text.size()));
    int position = end;
    // In "a\r\nb" offset 3 becomes 2, since the LF at index 2 follows a CR.
    for (int i = 1; i < end; ++i)
        if (text[i] == u'\n' && text[i - 1] == u'\r')
            --position;
    return position;
}

} // namespace Ostrel
