// libFuzzer target: the step-gauge measurement file on untrusted bytes, read as
// measurement data and as verification data (UTF-16 after the mark FF FE, else 7-bit
// ASCII; lines ended by CR LF). What reads is written back and must read again. Every
// failure must be a kvr::Exception; a crash, another exception, a hang, a leak or
// undefined behaviour is a finding.

#include "FuzzSetup.h"

#include "kvr/Exception.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace kvr;

void readFile(dev::calib::StepGaugeBaseData& data, const char* bytes, std::uint32_t size)
{
    const bool wide =
        size >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE;
    auto stream = base::makeSmartPointer<base::ConstMemoryStream>(bytes, size);
    stream->setPosition(wide ? 2 : 0);
    base::CharacterDecoderBase* decoder =
        wide ? static_cast<base::CharacterDecoderBase*>(new base::Utf16Decoder) : new base::Ascii7BitDecoder(0);
    auto reader = base::makeSmartPointer<base::TextReader>(stream.get(), decoder, true, u"\r\n");
    data.readHeader(*reader);
    data.readMeasurements(*reader);
}

template <class Data>
void readAndWriteBack(const char* bytes, std::uint32_t size)
{
    Data data;
    try {
        readFile(data, bytes, size);
    } catch (const Exception&) {
        return; // refused: the expected answer to most inputs
    }
    auto written = base::makeSmartPointer<base::MemoryStream>(4096);
    try {
        base::TextWriter writer(written.get());
        writer.getEncoder().writePreamble(*written);
        data.writeHeader(writer);
        data.writeMeasurements(writer);
    } catch (const Exception&) {
        return; // what the file form cannot hold (a time beyond 32 bits)
    }
    Data again;
    readFile(again, written->getData(), written->getSize());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvr::fuzz::registerAsTheInstallerDoes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto count = static_cast<std::uint32_t>(size);
    readAndWriteBack<kvr::dev::calib::StepGaugeMeasurementData>(bytes, count);
    readAndWriteBack<kvr::dev::calib::StepGaugeVerificationData>(bytes, count);
    return 0;
}
