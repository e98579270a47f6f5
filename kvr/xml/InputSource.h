#pragma once
// Where a parser reads a document from: a framework stream, or the file that a system
// id names. The ids and the encoding name are carried for the handlers; the reader
// finds the encoding from the document itself.

#include "kvr/base/stream/StreamBase.h"

#include <string>

namespace kvr::xml {

class InputSourceBase {
public:
    InputSourceBase() = default;
    explicit InputSourceBase(const std::u16string& systemId) : systemId_(systemId) {}
    explicit InputSourceBase(const base::StreamPointer& stream) : stream_(stream) {}
    virtual ~InputSourceBase() = default;

    virtual void setPublicId(const std::u16string& id) { publicId_ = id; }
    virtual const std::u16string& getPublicId() const { return publicId_; }
    virtual bool isPublicIdSet() const { return !publicId_.empty(); }
    virtual void setSystemId(const std::u16string& id) { systemId_ = id; }
    virtual const std::u16string& getSystemId() const { return systemId_; }
    virtual bool isSystemIdSet() const { return !systemId_.empty(); }
    virtual void setEncoding(const std::u16string& encoding) { encoding_ = encoding; }
    virtual const std::u16string& getEncoding() const { return encoding_; }
    virtual bool isEncodingSet() const { return !encoding_.empty(); }
    virtual void setStream(const base::StreamPointer& stream) { stream_ = stream; }
    // Empty when there is no stream.
    virtual base::StreamPointer getStream() const { return stream_; }
    virtual bool isStreamSet() const { return static_cast<bool>(stream_); }

private:
    std::u16string publicId_;
    std::u16string systemId_;
    std::u16string encoding_;
    base::StreamPointer stream_;
};

class InputSource : public InputSourceBase {
public:
    using InputSourceBase::InputSourceBase;
};

} // namespace kvr::xml
