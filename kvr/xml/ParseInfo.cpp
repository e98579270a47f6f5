/*
 * Renders a parser's report as labelled lines of text, for use as the parameter of a message.
 */
#include "kvr/xml/ParseInfo.h"

#include "kvr/StringConverter.h"

namespace kvr::xml {

std::u16string ParseInfo::toWString() const
{
    std::u16string text;
    if (!message.empty())
        text += u"Message ... = " + message + u"\n";
    if (line >= 0)
        text += u"Line ..... = " + StringConverter::intToWString(line) + u"\n";
    if (column >= 0)
        text += u"Column ... = " + StringConverter::intToWString(column) + u"\n";
    if (!publicId.empty())
        text += u"Public ID ... = " + publicId + u"\n";
    if (!systemId.empty())
        text += u"System ID ... = " + systemId + u"\n";
    return text.empty() ? u"There is no information available.\n" : text;
}

} // namespace kvr::xml
