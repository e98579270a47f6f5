// libFuzzer target: any byte sequence given to the XML array reader ends in a result
// or a kvr::Exception, never in a crash, a hang or unbounded memory.

#include "kvr/Exception.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/xml/qt/ArrayReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    kvr::base::SmartPointer<kvr::base::MemoryStream> stream(new kvr::base::MemoryStream(4096));
    if (size > 0)
        stream->write(data, static_cast<std::uint32_t>(size));
    stream->setPosition(0);
    try {
        kvr::xml::ArrayReader::readArray(kvr::base::StreamPointer(stream.get()), false, {}, {}, {});
    } catch (const kvr::Exception&) {
    }
    return 0;
}
