/*
 * Turns the two parser reports that must not pass unnoticed into exceptions carrying the parser's
 * text.
 */
#include "kvr/xml/DefaultHandler.h"

#include "kvr/Translation.h"
#include "kvr/xml/Messages.h"

namespace kvr::xml {

void DefaultHandler::fatalError(const ParseInfo& info)
{
    // The handler's own exception has already stopped the parse; a throw here would add a second
    // failure.
    if (info.message.empty())
        return;
    throw Exception(LogText(&cat::MSG_FatalParseError, markDeveloperText(info.toWString())),
                    KVR_SITE(cat::FNC_fatalError, cat::CLS_DefaultHandler));
}

void DefaultHandler::skippedEntity(const std::u16string& name)
{
    throw Exception(LogText(&cat::MSG_UndefinedEntity, markDeveloperText(name)),
                    KVR_SITE(cat::FNC_skippedEntity, cat::CLS_DefaultHandler));
}

} // namespace kvr::xml
