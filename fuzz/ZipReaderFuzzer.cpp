// The ZIP reader on untrusted bytes: the input is opened as an archive, listed, and
// every entry read to its end, without a password and with one. Every failure must
// be a kvr::Exception of the catalogue; a crash, a hang, a leak or undefined
// behaviour is a finding.

#include "kvr/Exception.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/os/FileBase.h"
#include "kvr/util/Zipfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kvr::base::ConstMemoryStream;
using kvr::base::makeSmartPointer;
using kvr::util::Zipfile;
using kvr::util::ZipfileStream;
using kvr::util::ZipPassword;

void readEverything(const std::uint8_t* data, std::size_t size, const ZipPassword& password)
{
    auto stream = makeSmartPointer<ConstMemoryStream>(data, static_cast<std::uint32_t>(size));
    try {
        auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
        std::vector<kvr::os::WindowsPath> paths;
        for (std::uint32_t i = 0; i < zip->getCount(); ++i)
            paths.push_back(zip->getEntryPath(i));
        (void)zip->checkPassword(password, false);
        std::vector<char> buffer(4096);
        for (const kvr::os::WindowsPath& path : paths) {
            try {
                kvr::os::WindowsFileProperties properties;
                zip->getFileProperties(path, properties);
                zip->open(path, kvr::os::FileBase::ModeRead, password);
                ZipfileStream in(zip.get());
                while (in.read(buffer.data(), static_cast<std::uint32_t>(buffer.size())) != 0) {
                }
            } catch (const kvr::Exception&) {
                // A damaged or locked entry; the next one is tried.
            }
        }
        (void)zip->checkIntegrity(password);
    } catch (const kvr::Exception&) {
        // Refused as a whole: the expected answer to most inputs.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return -1;
    readEverything(data, size, ZipPassword());
    const std::string secret = "secret";
    readEverything(data, size, ZipPassword(secret.begin(), secret.end()));
    return 0;
}
