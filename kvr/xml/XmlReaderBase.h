#pragma once
// The framework's XML reader interface, shaped after the SAX2 reader: handlers are
// registered (not owned), then a document is parsed from a stream, a system id or an
// input source. A handler's exception, or the parser's fatal error, reaches the
// caller of parse.

#include "kvr/xml/Handlers.h"

namespace kvr::xml {

class XmlReaderBase {
public:
    virtual ~XmlReaderBase() = default;
    virtual bool hasFeature(const std::u16string& name) const = 0;
    virtual void setFeature(const std::u16string& name, bool value) = 0;
    virtual void setEntityResolver(EntityResolver* resolver) = 0;
    virtual EntityResolver* getEntityResolver() const = 0;
    virtual void setDtdHandler(DtdHandler* handler) = 0;
    virtual DtdHandler* getDtdHandler() const = 0;
    virtual void setContentHandler(ContentHandler* handler) = 0;
    virtual ContentHandler* getContentHandler() const = 0;
    virtual void setErrorHandler(ErrorHandler* handler) = 0;
    virtual ErrorHandler* getErrorHandler() const = 0;
    virtual void parse(const base::StreamPointer& stream) = 0;
    virtual void parse(const std::u16string& systemId) = 0;
    virtual void parse(const InputSource& source) = 0;
};

} // namespace kvr::xml
