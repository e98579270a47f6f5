#pragma once
// The one implementation of the framework's XML reader, over the SAX parser of the Qt
// dependency (kept out of this header). The reader registers every handler's adapter
// with the parser, refuses document type declarations, and after a failed parse throws
// the first failure it finds: the input's (encoding, limits, stream), the refused
// declaration, then the content, error, DTD and entity adapters' exceptions, in this
// order. A failed parse that left none throws "Fatal parse error: ...".

#include "kvr/xml/XmlReaderBase.h"

#include <memory>

namespace kvr::xml {

class XmlReader : public XmlReaderBase {
public:
    XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;
    ~XmlReader() override;

    bool hasFeature(const std::u16string& name) const override;
    void setFeature(const std::u16string& name, bool value) override;
    void setEntityResolver(EntityResolver* resolver) override;
    EntityResolver* getEntityResolver() const override { return entityResolver_; }
    void setDtdHandler(DtdHandler* handler) override;
    DtdHandler* getDtdHandler() const override { return dtdHandler_; }
    void setContentHandler(ContentHandler* handler) override;
    ContentHandler* getContentHandler() const override { return contentHandler_; }
    void setErrorHandler(ErrorHandler* handler) override;
    ErrorHandler* getErrorHandler() const override { return errorHandler_; }

    void parse(const base::StreamPointer& stream) override;
    // Reads the file that the system id names (a Windows path).
    void parse(const std::u16string& systemId) override;
    // "The XML input source has no data to read." when the source has neither stream
    // nor system id, or its file cannot be opened.
    void parse(const InputSource& source) override;

    // Characters in one text or tag, at most (QtInputSource::defaultTokenLimit).
    void setTokenLimit(std::size_t limit) { tokenLimit_ = limit; }

private:
    struct Parser;

    EntityResolver* entityResolver_ = nullptr;
    DtdHandler* dtdHandler_ = nullptr;
    ContentHandler* contentHandler_ = nullptr;
    ErrorHandler* errorHandler_ = nullptr;
    std::unique_ptr<Parser> parser_;
    std::size_t tokenLimit_;
};

} // namespace kvr::xml
