#pragma once
// All four handler interfaces with do-nothing behaviour, no external entity ever
// resolved, and the failures every reader needs: a fatal parse error and a reference to
// an entity that is not defined.

#include "kvr/xml/Handlers.h"

namespace kvr::xml {

class DefaultHandler : public ContentHandler, public DtdHandler, public EntityResolver, public ErrorHandler {
public:
    DefaultHandler() = default;
    DefaultHandler(const DefaultHandler&) = delete;
    DefaultHandler& operator=(const DefaultHandler&) = delete;

    void setDocumentLocator(Locator*) override {}
    void startDocument() override {}
    void endDocument() override {}
    void startPrefixMapping(const std::u16string&, const std::u16string&) override {}
    void endPrefixMapping(const std::u16string&) override {}
    void startElement(const std::u16string&, const std::u16string&, const std::u16string&,
                      const AttributesBase&) override
    {
    }
    void endElement(const std::u16string&, const std::u16string&, const std::u16string&) override {}
    void characters(const std::u16string&) override {}
    void ignorableWhitespace(const std::u16string&) override {}
    void processingInstruction(const std::u16string&, const std::u16string&) override {}
    // An entity the document does not define (none can be defined: no document type is
    // read) is an error, not a text to leave out: "The document refers to the entity
    // '%1', which is not defined.".
    void skippedEntity(const std::u16string& name) override;

    void notationDecl(const std::u16string&, const std::u16string&, const std::u16string&) override {}
    void unparsedEntityDecl(const std::u16string&, const std::u16string&, const std::u16string&,
                            const std::u16string&) override
    {
    }

    // Null: no external entity is read.
    InputSource* resolveEntity(const std::u16string&, const std::u16string&) override { return nullptr; }

    void warning(const ParseInfo&) override {}
    void error(const ParseInfo&) override {}
    // "Fatal parse error: %1." with the report's text; a report without message (the
    // parser's echo of a handler that stopped it) raises nothing.
    void fatalError(const ParseInfo& info) override;
};

} // namespace kvr::xml
