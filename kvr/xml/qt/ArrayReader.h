#pragma once
// Reads stored arrays, stored objects and settings objects from XML value-array
// documents, converting data of older versions while it is read.

#include "kvr/base/data/Array.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/version/ArrayProducer.h"
#include "kvr/base/version/ConversionHandler.h"
#include "kvr/xml/ArrayHandler.h"
#include "kvr/xml/qt/XmlReader.h"

namespace kvr::base {
class VersionTransitionRegistry;
} // namespace kvr::base

namespace kvr::xml {

// An XML reader that holds its handler and registers it as content handler, DTD
// handler, entity resolver and error handler.
template <class Handler>
class DefaultReaderTmpl : public XmlReader {
public:
    DefaultReaderTmpl()
    {
        setContentHandler(&handler_);
        setDtdHandler(&handler_);
        setEntityResolver(&handler_);
        setErrorHandler(&handler_);
    }

protected:
    Handler handler_;
};

class ArrayReader : public DefaultReaderTmpl<ArrayHandler> {
public:
    // The document of the stream (positioned at its first byte), read into a producer
    // of its finished data. keepAsRead: no conversion, no objects made.
    static base::SmartPointer<base::ArrayProducer> parseArray(const base::StreamPointer& stream, bool keepAsRead,
                                                              const base::VersionTransitionRegistry* registry = nullptr);
    // parseArray, then produce(): the finished root, an array or a settings object. The
    // conversion handler, log and passThrough may be empty.
    static base::SmartPointer<base::Array> readArray(const base::StreamPointer& stream, bool keepAsRead,
                                                     const base::SmartPointer<base::ConversionHandler>& handler,
                                                     const base::SmartPointer<base::LogSequence>& log,
                                                     const base::SmartPointer<base::SmartBody>& passThrough,
                                                     const base::VersionTransitionRegistry* registry = nullptr);

    ArrayHandler& getArrayHandler();
};

} // namespace kvr::xml
