// libFuzzer target: any byte sequence given to the XML array reader, with every library
// of the installer registered, ends in a root array or a kvr::Exception, never in a
// crash, another exception, a hang or unbounded memory. What it reads is walked and
// written again: a document read without a root, or a tree that the writer cannot
// write back, is a finding.

#include "FuzzSetup.h"

#include "kvr/Exception.h"
#include "kvr/SoftwareModule.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvr::fuzz::registerAsTheInstallerDoes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvr;
    auto stream = base::makeSmartPointer<base::ConstMemoryStream>(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::uint32_t>(size));
    base::SmartPointer<base::Array> root;
    try {
        root = xml::ArrayReader::readArray(base::StreamPointer(stream.get()), false, {}, {}, {});
    } catch (const Exception&) {
        return 0; // refused: the expected answer to most inputs
    }
    // A read that succeeds hands over a root.
    if (!root)
        std::abort();
    // What was read can be written; a failure must be a kvr::Exception (a reference
    // into data the tree does not hold, a class without transitions).
    try {
        auto written = base::makeSmartPointer<base::MemoryStream>(4096);
        xml::ArrayWriter::writeArray(base::StreamPointer(written.get()), kvr::installerModuleId, root);
    } catch (const Exception&) {
    }
    return 0;
}
