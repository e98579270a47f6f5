// The keyword text form of the calibration table on untrusted bytes, read as a
// compatible calibration reads it: 7-bit ASCII, lines ended by CR LF. Every failure
// must be a kvr::Exception of the catalogue; a crash, a hang, a leak or undefined
// behaviour is a finding.

#include "kvr/Exception.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/dev/calib/tables/CalibrationTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvr;
    auto stream = base::makeSmartPointer<base::ConstMemoryStream>(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::uint32_t>(size));
    auto reader = base::makeSmartPointer<base::TextReader>(stream.get(), new base::Ascii7BitDecoder('?'), true, u"\r\n");
    dev::calib::CalibrationTable table;
    try {
        table.read(*reader);
    } catch (const Exception&) {
        // Refused: the table keeps what was read before.
    }
    return 0;
}
