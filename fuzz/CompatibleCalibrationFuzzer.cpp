// libFuzzer target: a compatible calibration loaded from an archive folder, as a probe
// set loads it from its stored properties. The first byte shapes the properties: bit 0
// is "isText", bit 1 leaves "isText" out, bit 2 stores "path" as a number instead of a
// text. The bytes up to the first line feed are the stored "path" (each byte one
// character), the rest is the file "data.bin" in the base folder. Every failure must be a
// kvr::Exception; a crash, another exception, a hang, a leak or undefined behaviour is a
// finding. A table that loads and can be written reads again.

#include "FuzzPrefix.h"

#include "kvr/Exception.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/dev/calib/tables/CalibrationCoder.h"
#include "kvr/dev/calib/tables/CompatibleCalibration.h"
#include "kvr/os/FileSystem.h"
#include "kvr/util/archive/FileArchive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

using namespace kvr;
using os::WindowsPath;

const WindowsPath folder{u"C:\\Calibration"};
const WindowsPath basePath{u"cal"};
std::string dataFile;

base::SmartPointer<dev::PropertiesCtm> propertiesOf(std::uint8_t shape, const std::u16string& path)
{
    base::SmartPointer<dev::calib::CompatibleCalibrationCtm> properties(new dev::calib::CompatibleCalibrationCtm);
    auto data = base::makeSmartPointer<base::Array>();
    if (shape & 4)
        data->addInt(u"path", static_cast<std::int32_t>(path.size()), Iid::silent());
    else
        data->addWString(u"path", path, Iid::silent());
    if (!(shape & 2))
        data->addBool(u"isText", (shape & 1) != 0, Iid::silent());
    properties->setData(data);
    return base::SmartPointer<dev::PropertiesCtm>(properties);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvr::fuzz::makeTemporaryPrefix();
    os::FileSystem::createPath(folder / basePath);
    dataFile = os::FileSystem::toHostPath(folder / basePath / WindowsPath(u"data.bin"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t* end = data + size;
    const std::uint8_t* pathEnd = std::find(data + 1, end, std::uint8_t{'\n'});
    const std::u16string path(data + 1, pathEnd);
    const std::uint8_t* file = pathEnd == end ? end : pathEnd + 1;
    std::ofstream(dataFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(end - file));

    dev::calib::CompatibleCalibration calibration;
    try {
        util::FileArchive archive(folder, util::Archive::ModeReadOnly);
        calibration.load(propertiesOf(data[0], path), archive, basePath);
    } catch (const Exception&) {
        return 0; // refused: the expected answer to most inputs
    }
    // What was loaded is written as the binary file and must read back, unless the
    // writer refuses it (angles the file's floats cannot hold).
    auto written = base::makeSmartPointer<base::MemoryStream>(4096);
    try {
        base::BinaryWriter writer(written.get(), new dev::calib::CalibrationEncoder);
        calibration.getTable().writeBinary(writer);
    } catch (const Exception&) {
        return 0;
    }
    written->setPosition(0);
    dev::calib::CalibrationTable again;
    base::BinaryReader reader(written.get(), new dev::calib::CalibrationDecoder);
    again.read(reader);
    return 0;
}
