// The calibration-table file on untrusted bytes: read as the binary file through the
// calibration coders, and, when it reads, written back and read again. Every failure
// must be a kvr::Exception of the catalogue; a crash, a hang, a leak, undefined
// behaviour or an allocation beyond what the bytes can hold is a finding.

#include "kvr/Exception.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/dev/calib/tables/CalibrationCoder.h"
#include "kvr/dev/calib/tables/CalibrationTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvr;
    auto stream = base::makeSmartPointer<base::ConstMemoryStream>(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::uint32_t>(size));
    dev::calib::CalibrationTable table;
    try {
        base::BinaryReader reader(stream.get(), new dev::calib::CalibrationDecoder);
        table.read(reader);
    } catch (const Exception&) {
        return 0; // refused: the expected answer to most inputs
    }
    // What was read is written as version 4.2 and must read back.
    auto written = base::makeSmartPointer<base::MemoryStream>(4096);
    {
        base::BinaryWriter writer(written.get(), new dev::calib::CalibrationEncoder);
        table.writeBinary(writer);
    }
    written->setPosition(0);
    dev::calib::CalibrationTable again;
    base::BinaryReader reader(written.get(), new dev::calib::CalibrationDecoder);
    again.read(reader);
    return 0;
}
