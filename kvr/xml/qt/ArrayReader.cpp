/*
 * Parses a document with a short-lived reader whose handler fills a dependency list, wraps that
 * list in a producer and, for readArray, has the producer make the finished root.
 */
#include "kvr/xml/qt/ArrayReader.h"

#include "kvr/Identifiable.h"
#include "kvr/base/data/Array.h"

namespace kvr::xml {

ArrayHandler& ArrayReader::getArrayHandler()
{
    // The template's constructor registered handler_ as content handler, so the downcast finds an
    // ArrayHandler; one set in its place has to be of that type too.
    return *kvr::downcast<ArrayHandler>(getContentHandler());
}

base::SmartPointer<base::ArrayProducer> ArrayReader::parseArray(const base::StreamPointer& stream, bool keepAsRead,
                                                                const base::VersionTransitionRegistry* registry)
{
    // Declared outside the block, so the list outlives the reader that filled it.
    base::SmartPointer<base::ArrayDependencyList> list;
    {
        ArrayReader reader;
        list = reader.getArrayHandler().getDependencyList();
        // The list needs its settings before parse() begins to fill it; a null registry leaves it
        // as it is.
        list->setKeepAsRead(keepAsRead);
        if (registry)
            list->setTransitionRegistry(registry);
        reader.parse(stream);
    }
    return base::SmartPointer<base::ArrayProducer>(new base::ArrayProducer(list));
}

base::SmartPointer<base::Array> ArrayReader::readArray(const base::StreamPointer& stream, bool keepAsRead,
                                                       const base::SmartPointer<base::ConversionHandler>& handler,
                                                       const base::SmartPointer<base::LogSequence>& log,
                                                       const base::SmartPointer<base::SmartBody>& passThrough,
                                                       const base::VersionTransitionRegistry* registry)
{
    const base::SmartPointer<base::ArrayProducer> producer = parseArray(stream, keepAsRead, registry);
    return producer->produce(handler, log, passThrough);
}

} // namespace kvr::xml
