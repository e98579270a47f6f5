/*
 * Passes the SAX parser's events on to the framework's handlers and carries their exceptions back
 * as a plain false. Nearly every callback has the same path: forward() runs a lambda that converts
 * the strings and calls the handler, and a kvr::Exception thrown inside is stored in the adapter.
 * Two callbacks do more: startElement checks depth, value lengths and attribute names before its
 * handler sees the element, and startDTD refuses outright. Attributes gives handlers a checked
 * view of the parser's attribute list, where a bad index or an absent name throws and so ends the
 * parse by the same path.
 */
#include "kvr/xml/qt/QtAdapters.h"

#include "kvr/Translation.h"
#include "kvr/xml/Limits.h"
#include "kvr/xml/Messages.h"
#include "kvr/xml/qt/QtInputSource.h"

#include <QtCore5Compat/QXmlParseException>

#include <algorithm>
#include <vector>

namespace kvr::xml {

namespace {

std::u16string wide(const QString& text) { return text.toStdU16String(); }

// Both string types hold UTF-16, so nothing is narrowed or lost, and a name converted here
// compares equal to the parser's own.
QString narrowQ(const std::u16string& text) { return QString::fromStdU16String(text); }

// Calls the handler; its exception is kept and stops the parser.
template <class Call>
bool forward(ExceptionHandler& store, Call call)
{
    try {
        call();
        return true;
    } catch (const Exception& failure) {
        // Only kvr::Exception is turned into an answer; an exception of another type is not caught
        // here and leaves through the parser's own frames.
        store.storeException(failure);
        return false;
    }
}

// Copies the position and texts out of the parser's exception, so a handler needs no Qt type. The
// column is passed before the line.
ParseInfo parseInfo(const QXmlParseException& exception)
{
    return ParseInfo(wide(exception.message()), exception.columnNumber(), exception.lineNumber(),
                     wide(exception.publicId()), wide(exception.systemId()));
}

} // namespace

// --- attributes --------------------------------------------------------------------------

std::int32_t Attributes::getLength() const { return static_cast<std::int32_t>(attributes_.length()); }

// Returns the index it was given, so that a getter can check and use it in one expression. With
// three attributes 0 to 2 pass, while -1 and 3 throw; `function` is the getter named in the
// exception.
std::int32_t Attributes::checkedIndex(std::int32_t index, const LogNameEntry& function) const
{
    if (index < 0 || index >= getLength())
        throw Exception(LogTextBase(&cat::MSG_AttributeIndexOutOfRange), KVR_SITE(function, cat::CLS_Attributes));
    return index;
}

// For an index that came from getIndex: Qt answers -1 for a name it does not find, and any other
// answer is already within the list, so the upper bound needs no test.
std::int32_t Attributes::foundIndex(std::int32_t index, const LogNameEntry& function) const
{
    if (index < 0)
        throw Exception(LogTextBase(&cat::MSG_AttributeNotFound), KVR_SITE(function, cat::CLS_Attributes));
    return index;
}

std::u16string Attributes::getUri(std::int32_t index) const
{
    return wide(attributes_.uri(checkedIndex(index, cat::FNC_getUri)));
}

std::u16string Attributes::getLocalName(std::int32_t index) const
{
    return wide(attributes_.localName(checkedIndex(index, cat::FNC_getLocalName)));
}

std::u16string Attributes::getQName(std::int32_t index) const
{
    return wide(attributes_.qName(checkedIndex(index, cat::FNC_getQName)));
}

std::u16string Attributes::getType(const std::u16string& qName) const
{
    return wide(attributes_.type(foundIndex(getIndex(qName), cat::FNC_getType)));
}

std::u16string Attributes::getType(const std::u16string& uri, const std::u16string& localName) const
{
    return wide(attributes_.type(foundIndex(getIndex(uri, localName), cat::FNC_getType)));
}

std::u16string Attributes::getType(std::int32_t index) const
{
    return wide(attributes_.type(checkedIndex(index, cat::FNC_getType)));
}

// An absent attribute throws here, where Qt would give an empty string that looks like an empty
// value. For an optional attribute, ask getIndex first.
std::u16string Attributes::getValue(const std::u16string& qName) const
{
    return wide(attributes_.value(foundIndex(getIndex(qName), cat::FNC_getValue)));
}

std::u16string Attributes::getValue(const std::u16string& uri, const std::u16string& localName) const
{
    return wide(attributes_.value(foundIndex(getIndex(uri, localName), cat::FNC_getValue)));
}

std::u16string Attributes::getValue(std::int32_t index) const
{
    return wide(attributes_.value(checkedIndex(index, cat::FNC_getValue)));
}

// Answers -1 for an absent name and does not throw; the getters by name rely on that and pass the
// result to foundIndex.
std::int32_t Attributes::getIndex(const std::u16string& qName) const
{
    return static_cast<std::int32_t>(attributes_.index(narrowQ(qName)));
}

std::int32_t Attributes::getIndex(const std::u16string& uri, const std::u16string& localName) const
{
    return static_cast<std::int32_t>(attributes_.index(narrowQ(uri), narrowQ(localName)));
}

// --- content ---------------------------------------------------------------------------

bool QtContentHandler::startDocument()
{
    // A parse that was stopped inside an element leaves depth_ above zero, so the count starts
    // afresh with each document.
    depth_ = 0;
    return forward(*this, [&] { handler_.startDocument(); });
}

bool QtContentHandler::endDocument()
{
    return forward(*this, [&] { handler_.endDocument(); });
}

bool QtContentHandler::startPrefixMapping(const QString& prefix, const QString& uri)
{
    return forward(*this, [&] { handler_.startPrefixMapping(wide(prefix), wide(uri)); });
}

bool QtContentHandler::endPrefixMapping(const QString& prefix)
{
    return forward(*this, [&] { handler_.endPrefixMapping(wide(prefix)); });
}

// All checks run inside forward(), so a refusal is stored and stops the parser just as an
// exception of the handler does. They come before the handler call, which therefore never sees an
// element that fails one of them.
bool QtContentHandler::startElement(const QString& uri, const QString& localName, const QString& qName,
                                    const QXmlAttributes& attributes)
{
    return forward(*this, [&] {
        // Counted on entry, before the parser descends into the children. With the limit at 256,
        // the 256th nested element passes and the 257th throws.
        if (++depth_ > depthLimit_)
            throw Exception(LogText(&cat::MSG_NestingTooDeep, depthLimit_),
                            KVR_SITE(cat::FNC_startElement, cat::CLS_QtContentHandler));
        for (qsizetype i = 0; i < attributes.length(); ++i) {
            // The length is in UTF-16 code units, and a value of exactly maximumTokenLength still
            // passes.
            if (static_cast<std::size_t>(attributes.value(i).size()) > maximumTokenLength)
                throw Exception(LogText(&cat::MSG_TextTooLong, static_cast<std::uint32_t>(maximumTokenLength)),
                                KVR_SITE(cat::FNC_startElement, cat::CLS_QtContentHandler));
        }
        // A well-formed document names each attribute of an element once.
        std::vector<QString> names;
        // The names are copied because sorting must not disturb the parser's list: the handler
        // gets the attributes in document order.
        names.reserve(static_cast<std::size_t>(attributes.length()));
        for (qsizetype i = 0; i < attributes.length(); ++i)
            names.push_back(attributes.qName(i));
        // Sorting brings equal names together, so one pass over neighbours finds a repeat without
        // comparing all pairs. For b, a, b the sorted names are a, b, b and `twice` points at the
        // first b.
        std::sort(names.begin(), names.end());
        const auto twice = std::adjacent_find(names.begin(), names.end());
        if (twice != names.end())
            throw Exception(
                LogText(&cat::MSG_DuplicateAttribute, markDeveloperText(wide(qName)), markDeveloperText(wide(*twice))),
                KVR_SITE(cat::FNC_startElement, cat::CLS_QtContentHandler));
        // Only refers to the parser's list and ends with this call, so a handler has to copy what
        // it wants to keep.
        const Attributes wrapped(attributes);
        handler_.startElement(wide(uri), wide(localName), wide(qName), wrapped);
    });
}

bool QtContentHandler::endElement(const QString& uri, const QString& localName, const QString& qName)
{
    // The counter is unsigned: without the test, a decrement at zero would wrap to 4294967295 and
    // the next deep-enough element count would be meaningless.
    if (depth_ > 0)
        --depth_;
    return forward(*this, [&] { handler_.endElement(wide(uri), wide(localName), wide(qName)); });
}

bool QtContentHandler::characters(const QString& text)
{
    // SAX allows one text to arrive in several calls. The pieces are passed on as they come, so
    // joining them is up to the handler.
    return forward(*this, [&] { handler_.characters(wide(text)); });
}

bool QtContentHandler::ignorableWhitespace(const QString& text)
{
    return forward(*this, [&] { handler_.ignorableWhitespace(wide(text)); });
}

bool QtContentHandler::processingInstruction(const QString& target, const QString& data)
{
    return forward(*this, [&] { handler_.processingInstruction(wide(target), wide(data)); });
}

bool QtContentHandler::skippedEntity(const QString& name)
{
    return forward(*this, [&] { handler_.skippedEntity(wide(name)); });
}

// --- DTD, entities, errors -------------------------------------------------------------------

bool QtDtdHandler::notationDecl(const QString& name, const QString& publicId, const QString& systemId)
{
    return forward(*this, [&] { handler_.notationDecl(wide(name), wide(publicId), wide(systemId)); });
}

bool QtDtdHandler::unparsedEntityDecl(const QString& name, const QString& publicId, const QString& systemId,
                                      const QString& notationName)
{
    return forward(*this, [&] {
        handler_.unparsedEntityDecl(wide(name), wide(publicId), wide(systemId), wide(notationName));
    });
}

// When the resolver gives nothing, `source` is left untouched and the answer is still true, so
// having no replacement is not an error.
bool QtEntityResolver::resolveEntity(const QString& publicId, const QString& systemId, QXmlInputSource*& source)
{
    return forward(*this, [&] {
        InputSource* resolved = resolver_.resolveEntity(wide(publicId), wide(systemId));
        // release() hands the new object to the parser, which deletes it. create() may also give
        // null, for an input source with neither a stream nor a system id.
        if (resolved)
            source = QtInputSource::create(*resolved).release();
    });
}

bool QtErrorHandler::warning(const QXmlParseException& exception)
{
    // Whether the parse goes on after a warning is the handler's choice: returning answers true,
    // throwing stops the parser. error() below works the same way.
    return forward(*this, [&] { handler_.warning(parseInfo(exception)); });
}

bool QtErrorHandler::error(const QXmlParseException& exception)
{
    return forward(*this, [&] { handler_.error(parseInfo(exception)); });
}

bool QtErrorHandler::fatalError(const QXmlParseException& exception)
{
    return forward(*this, [&] { handler_.fatalError(parseInfo(exception)); });
}

bool QtLexicalHandler::startDTD(const QString&, const QString&, const QString&)
{
    // There is no framework handler to call, so the exception is stored directly, without
    // forward().
    storeException(Exception(LogTextBase(&cat::MSG_DocumentTypeNotAllowed),
                             KVR_SITE(cat::FNC_startDTD, cat::CLS_QtLexicalHandler)));
    return false;
}

} // namespace kvr::xml
