#pragma once
// The framework's SAX interfaces: the attribute list of a start tag, the four handler
// interfaces and their concrete forms. Handlers report failures by throwing
// kvr::Exception; the reader passes them on to its caller after the parse.
//
// Every concrete handler owns the parser-side adapter that serves it. The reader makes
// that adapter when the handler is first registered with it, so this layer stays free
// of the parser library; the adapter then lives exactly as long as its handler.

#include "kvr/xml/ExceptionHandler.h"
#include "kvr/xml/InputSource.h"
#include "kvr/xml/ParseInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kvr::xml {

// Access by an index outside 0 .. getLength() - 1 raises "Attribute index out of
// range."; access by a name that is not there raises "Attribute not found.".
class AttributesBase {
public:
    virtual ~AttributesBase() = default;
    virtual std::int32_t getLength() const = 0;
    virtual std::u16string getUri(std::int32_t index) const = 0;
    virtual std::u16string getLocalName(std::int32_t index) const = 0;
    virtual std::u16string getQName(std::int32_t index) const = 0;
    virtual std::u16string getType(const std::u16string& qName) const = 0;
    virtual std::u16string getType(const std::u16string& uri, const std::u16string& localName) const = 0;
    virtual std::u16string getType(std::int32_t index) const = 0;
    virtual std::u16string getValue(const std::u16string& qName) const = 0;
    virtual std::u16string getValue(const std::u16string& uri, const std::u16string& localName) const = 0;
    virtual std::u16string getValue(std::int32_t index) const = 0;
    // -1 when absent.
    virtual std::int32_t getIndex(const std::u16string& qName) const = 0;
    virtual std::int32_t getIndex(const std::u16string& uri, const std::u16string& localName) const = 0;
};

class Locator;

class ContentHandlerBase {
public:
    virtual ~ContentHandlerBase() = default;
    // The adapters never call it.
    virtual void setDocumentLocator(Locator* locator) = 0;
    virtual void startDocument() = 0;
    virtual void endDocument() = 0;
    virtual void startPrefixMapping(const std::u16string& prefix, const std::u16string& uri) = 0;
    virtual void endPrefixMapping(const std::u16string& prefix) = 0;
    virtual void startElement(const std::u16string& uri, const std::u16string& localName,
                              const std::u16string& qName, const AttributesBase& attributes) = 0;
    virtual void endElement(const std::u16string& uri, const std::u16string& localName,
                            const std::u16string& qName) = 0;
    virtual void characters(const std::u16string& text) = 0;
    virtual void ignorableWhitespace(const std::u16string& text) = 0;
    virtual void processingInstruction(const std::u16string& target, const std::u16string& data) = 0;
    virtual void skippedEntity(const std::u16string& name) = 0;
};

class DtdHandlerBase {
public:
    virtual ~DtdHandlerBase() = default;
    virtual void notationDecl(const std::u16string& name, const std::u16string& publicId,
                              const std::u16string& systemId) = 0;
    virtual void unparsedEntityDecl(const std::u16string& name, const std::u16string& publicId,
                                    const std::u16string& systemId, const std::u16string& notationName) = 0;
};

class EntityResolverBase {
public:
    virtual ~EntityResolverBase() = default;
    // The source of the external entity, owned by the resolver; null to read nothing.
    virtual InputSource* resolveEntity(const std::u16string& publicId, const std::u16string& systemId) = 0;
};

class ErrorHandlerBase {
public:
    virtual ~ErrorHandlerBase() = default;
    virtual void warning(const ParseInfo& info) = 0;
    virtual void error(const ParseInfo& info) = 0;
    virtual void fatalError(const ParseInfo& info) = 0;
};

// The adapter slot of the concrete handlers.
class AdapterSlot {
public:
    AdapterSlot() = default;
    AdapterSlot(const AdapterSlot&) = delete;
    AdapterSlot& operator=(const AdapterSlot&) = delete;

    ExceptionHandler* get() const { return adapter_.get(); }
    void set(std::unique_ptr<ExceptionHandler> adapter) { adapter_ = std::move(adapter); }

private:
    std::unique_ptr<ExceptionHandler> adapter_;
};

class ContentHandler : public ContentHandlerBase {
public:
    AdapterSlot& getContentAdapter() { return contentAdapter_; }

private:
    AdapterSlot contentAdapter_;
};

class DtdHandler : public DtdHandlerBase {
public:
    AdapterSlot& getDtdAdapter() { return dtdAdapter_; }

private:
    AdapterSlot dtdAdapter_;
};

class EntityResolver : public EntityResolverBase {
public:
    // A new source for the system id with the public id set; the previous one is deleted.
    InputSource* resolveEntity(const std::u16string& publicId, const std::u16string& systemId) override;
    AdapterSlot& getEntityAdapter() { return entityAdapter_; }

private:
    AdapterSlot entityAdapter_;
    std::unique_ptr<InputSource> lastSource_;
};

class ErrorHandler : public ErrorHandlerBase {
public:
    AdapterSlot& getErrorAdapter() { return errorAdapter_; }

private:
    AdapterSlot errorAdapter_;
};

} // namespace kvr::xml
