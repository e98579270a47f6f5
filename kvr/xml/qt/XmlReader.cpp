/*
 * Runs Qt's SAX parser behind the framework's reader interface. Each handler that is set gets an
 * adapter, kept in the handler's own slot and registered with the parser, and parse() feeds the
 * parser from a QtInputSource. Failures wait in the input and the adapters during a parse: parse()
 * clears the adapters' old ones first and throws a copy of a stored one afterwards. Handlers are
 * held as plain pointers and must stay alive while set, because parse() goes back to their slots.
 */
#include "kvr/xml/qt/XmlReader.h"

#include "kvr/Translation.h"
#include "kvr/xml/Messages.h"
#include "kvr/xml/qt/QtAdapters.h"
#include "kvr/xml/qt/QtInputSource.h"

#include <QtCore5Compat/QXmlSimpleReader>

namespace kvr::xml {

// The reader holds a plain pointer to the lexical handler, so both share one heap object and one
// lifetime.
struct XmlReader::Parser {
    QXmlSimpleReader reader;
    QtLexicalHandler lexical;
};

namespace {

// The adapter of the slot, made on first use.
template <class Adapter, class Handler>
Adapter& adapterOf(AdapterSlot& slot, Handler& handler)
{
    // A handler registered again, even with another reader, gets the adapter it already has. The
    // cast below is unchecked, so a slot must serve a single Adapter type.
    if (!slot.get())
        slot.set(std::make_unique<Adapter>(handler));
    return static_cast<Adapter&>(*slot.get());
}

const Exception* storedBy(AdapterSlot& slot)
{
    // The exception stays the adapter's own; copy it before the next clear.
    return slot.get() ? slot.get()->getException() : nullptr;
}

void clear(AdapterSlot& slot)
{
    if (slot.get())
        slot.get()->clearException();
}

} // namespace

XmlReader::XmlReader() : parser_(std::make_unique<Parser>()), tokenLimit_(QtInputSource::defaultTokenLimit)
{
    parser_->reader.setLexicalHandler(&parser_->lexical);
}

// Defined here because unique_ptr needs the complete Parser to delete it.
XmlReader::~XmlReader() = default;

bool XmlReader::hasFeature(const std::u16string& name) const
{
    return parser_->reader.hasFeature(QString::fromStdU16String(name));
}

void XmlReader::setFeature(const std::u16string& name, bool value)
{
    parser_->reader.setFeature(QString::fromStdU16String(name), value);
}

void XmlReader::setEntityResolver(EntityResolver* resolver)
{
    entityResolver_ = resolver;
    // Null also unregisters the adapter from the parser; the adapter itself stays in the old
    // handler's slot.
    parser_->reader.setEntityResolver(
        resolver ? &adapterOf<QtEntityResolver>(resolver->getEntityAdapter(), *resolver) : nullptr);
}

void XmlReader::setDtdHandler(DtdHandler* handler)
{
    dtdHandler_ = handler;
    parser_->reader.setDTDHandler(handler ? &adapterOf<QtDtdHandler>(handler->getDtdAdapter(), *handler) : nullptr);
}

void XmlReader::setContentHandler(ContentHandler* handler)
{
    contentHandler_ = handler;
    parser_->reader.setContentHandler(
        handler ? &adapterOf<QtContentHandler>(handler->getContentAdapter(), *handler) : nullptr);
}

void XmlReader::setErrorHandler(ErrorHandler* handler)
{
    errorHandler_ = handler;
    parser_->reader.setErrorHandler(handler ? &adapterOf<QtErrorHandler>(handler->getErrorAdapter(), *handler)
                                            : nullptr);
}

void XmlReader::parse(const base::StreamPointer& stream) { parse(InputSource(stream)); }

void XmlReader::parse(const std::u16string& systemId) { parse(InputSource(systemId)); }

void XmlReader::parse(const InputSource& source)
{
    // The limit is read here, so a changed one takes effect with the next parse.
    const std::unique_ptr<QtInputSource> input = QtInputSource::create(source, tokenLimit_);
    if (!input)
        throw Exception(LogTextBase(&cat::MSG_NoInputData), KVR_SITE(cat::FNC_parse, cat::CLS_XmlReader));

    // Failures of an earlier parse are not this parse's.
    parser_->lexical.clearException();
    if (contentHandler_)
        clear(contentHandler_->getContentAdapter());
    if (errorHandler_)
        clear(errorHandler_->getErrorAdapter());
    if (dtdHandler_)
        clear(dtdHandler_->getDtdAdapter());
    if (entityResolver_)
        clear(entityResolver_->getEntityAdapter());

    // The parser takes a failed input for the end of the document: where the root was
    // complete by then, it reports success, although what followed was never read
    // (a stream that failed, a character XML does not allow).
    if (parser_->reader.parse(input.get(), false)) {
        // Thrown as a copy, since the input that owns the exception is destroyed on the way out.
        if (const Exception* failure = input->getException())
            throw Exception(*failure);
        return;
    }

    // The order is the precedence: when both the input and the content adapter hold a failure, the
    // input's is thrown.
    const Exception* failures[] = {
        input->getException(),
        parser_->lexical.getException(),
        contentHandler_ ? storedBy(contentHandler_->getContentAdapter()) : nullptr,
        errorHandler_ ? storedBy(errorHandler_->getErrorAdapter()) : nullptr,
        dtdHandler_ ? storedBy(dtdHandler_->getDtdAdapter()) : nullptr,
        entityResolver_ ? storedBy(entityResolver_->getEntityAdapter()) : nullptr,
    };
    for (const Exception* failure : failures)
        if (failure)
            throw Exception(*failure);
    throw Exception(LogText(&cat::MSG_FatalParseError, markDeveloperText(ParseInfo().toWString())),
                    KVR_SITE(cat::FNC_parse, cat::CLS_XmlReader));
}

} // namespace kvr::xml
