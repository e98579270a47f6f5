#pragma once
// The parser-side adapters of the framework's handlers. Each implements one handler
// interface of the SAX parser, turns the parser's strings into wide strings, calls the
// framework handler and answers true; when the handler throws kvr::Exception, the
// adapter keeps the exception and answers false, which stops the parser. The reader
// throws the kept exception once the parse has returned.

#include "kvr/xml/Handlers.h"

#include <QtCore5Compat/QXmlAttributes>
#include <QtCore5Compat/QXmlContentHandler>
#include <QtCore5Compat/QXmlDTDHandler>
#include <QtCore5Compat/QXmlEntityResolver>
#include <QtCore5Compat/QXmlErrorHandler>
#include <QtCore5Compat/QXmlLexicalHandler>

#include <cstdint>

namespace kvr::xml {

// The attribute list of one start tag; refers to the parser's list without owning it.
class Attributes : public AttributesBase {
public:
    explicit Attributes(const QXmlAttributes& attributes) : attributes_(attributes) {}

    std::int32_t getLength() const override;
    std::u16string getUri(std::int32_t index) const override;
    std::u16string getLocalName(std::int32_t index) const override;
    std::u16string getQName(std::int32_t index) const override;
    std::u16string getType(const std::u16string& qName) const override;
    std::u16string getType(const std::u16string& uri, const std::u16string& localName) const override;
    std::u16string getType(std::int32_t index) const override;
    std::u16string getValue(const std::u16string& qName) const override;
    std::u16string getValue(const std::u16string& uri, const std::u16string& localName) const override;
    std::u16string getValue(std::int32_t index) const override;
    std::int32_t getIndex(const std::u16string& qName) const override;
    std::int32_t getIndex(const std::u16string& uri, const std::u16string& localName) const override;

private:
    std::int32_t checkedIndex(std::int32_t index, const LogNameEntry& function) const;
    std::int32_t foundIndex(std::int32_t index, const LogNameEntry& function) const;

    const QXmlAttributes& attributes_;
};

// Also stops the parser past a nesting depth: the parser descends recursively and
// would run out of stack on a document nested some thousand levels deep.
class QtContentHandler : public QXmlContentHandler, public ExceptionHandler {
public:
    static constexpr std::uint32_t defaultDepthLimit = 256;

    explicit QtContentHandler(ContentHandler& handler, std::uint32_t depthLimit = defaultDepthLimit)
        : handler_(handler), depthLimit_(depthLimit)
    {
    }

    void setDocumentLocator(QXmlLocator*) override {}
    bool startDocument() override;
    bool endDocument() override;
    bool startPrefixMapping(const QString& prefix, const QString& uri) override;
    bool endPrefixMapping(const QString& prefix) override;
    bool startElement(const QString& uri, const QString& localName, const QString& qName,
                      const QXmlAttributes& attributes) override;
    bool endElement(const QString& uri, const QString& localName, const QString& qName) override;
    bool characters(const QString& text) override;
    bool ignorableWhitespace(const QString& text) override;
    bool processingInstruction(const QString& target, const QString& data) override;
    bool skippedEntity(const QString& name) override;
    QString errorString() const override { return {}; }

private:
    ContentHandler& handler_;
    std::uint32_t depthLimit_;
    std::uint32_t depth_ = 0;
};

class QtDtdHandler : public QXmlDTDHandler, public ExceptionHandler {
public:
    explicit QtDtdHandler(DtdHandler& handler) : handler_(handler) {}

    bool notationDecl(const QString& name, const QString& publicId, const QString& systemId) override;
    bool unparsedEntityDecl(const QString& name, const QString& publicId, const QString& systemId,
                            const QString& notationName) override;
    QString errorString() const override { return {}; }

private:
    DtdHandler& handler_;
};

class QtEntityResolver : public QXmlEntityResolver, public ExceptionHandler {
public:
    explicit QtEntityResolver(EntityResolver& resolver) : resolver_(resolver) {}

    // The parser takes ownership of the input source it gets.
    bool resolveEntity(const QString& publicId, const QString& systemId, QXmlInputSource*& source) override;
    QString errorString() const override { return {}; }

private:
    EntityResolver& resolver_;
};

class QtErrorHandler : public QXmlErrorHandler, public ExceptionHandler {
public:
    explicit QtErrorHandler(ErrorHandler& handler) : handler_(handler) {}

    bool warning(const QXmlParseException& exception) override;
    bool error(const QXmlParseException& exception) override;
    bool fatalError(const QXmlParseException& exception) override;
    QString errorString() const override { return {}; }

private:
    ErrorHandler& handler_;
};

// Refuses a document type declaration before its internal subset is read: the format
// has none, and entity declarations are the way to make a small document expand into
// gigabytes. With no declaration, no external entity can be named either.
class QtLexicalHandler : public QXmlLexicalHandler, public ExceptionHandler {
public:
    bool startDTD(const QString& name, const QString& publicId, const QString& systemId) override;
    bool endDTD() override { return true; }
    bool startEntity(const QString&) override { return true; }
    bool endEntity(const QString&) override { return true; }
    bool startCDATA() override { return true; }
    bool endCDATA() override { return true; }
    bool comment(const QString&) override { return true; }
    QString errorString() const override { return {}; }
};

} // namespace kvr::xml
