// Reading a CMM settings document of about 20 MB saved at data version 0.81 (thousands
// of touch elements with their two movement settings each, and as many distribution
// patterns, in the layout of their time), through the XML reader and the conversions of
// the transition table, beside the same content saved at the current data version. One
// read per process, so that compare-cmm-document.sh can take turns with xmllint on both
// files and measure each reader's own peak memory.
//
// The transition registry is the process's as the libraries register it at start-up
// (base, devices, calibration, maths, CMM), closed here. Every read is checked by a digest of the tree it
// gave (every member's identifier, value type, quantity and value, every nested array's
// class, in order); the document at the current version is the one our writer makes of
// the converted tree, so that both reads must give the same digest.
//
// Modes:
//   --write FOLDER COUNT  writes FOLDER/v0.81.xml with COUNT touch elements and COUNT
//                         patterns, reads it, writes the result to FOLDER/current.xml;
//                         prints "digest bytes_0.81 bytes_current"
//   --read FILE           reads the file with conversion;
//                         prints "seconds digest peak_kB start_kB"
//   --parse FILE          reads the file as it is, without conversion or objects made
//                         (what the conversion is measured against); same output
//   --measure PROGRAM ... runs the program (xmllint) and prints "seconds peak_kB", its
//                         own peak read when it exits

#include "kvr/Exception.h"
#include "kvr/SoftwareModule.h"
#include "kvr/StringConverter.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "kvr/dev/DevModule.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/math/MathModule.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/mch/cmm/CmmModule.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "benchmarks/ArchiveBenchmarkSupport.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using kvr::base::Array;
using kvr::base::SmartPointer;
using kvr::base::VersionTransition;
using kvr::base::VersionTransitionRegistry;
using kvr::os::FileSystem;

// The rows the libraries register at start-up, in their order.
const std::vector<VersionTransition>& processTables()
{
    static const std::vector<VersionTransition> all = [] {
        std::vector<VersionTransition> rows;
        for (const std::span<const VersionTransition> table :
             {kvr::base::getBaseTransitions(), kvr::dev::getDevTransitions(), kvr::dev::calib::getCalibTransitions(),
              kvr::math::getMathTransitions(), kvr::mch::cmm::getCmmTransitions()})
            rows.insert(rows.end(), table.begin(), table.end());
        return rows;
    }();
    return all;
}

const VersionTransitionRegistry& registry()
{
    static VersionTransitionRegistry* const instance = [] {
        auto* made = new VersionTransitionRegistry;
        made->registerTransitions(processTables().data(), static_cast<std::uint32_t>(processTables().size()));
        made->closeRegistration(true);
        return made;
    }();
    return *instance;
}

void initializeModules()
{
    kvr::base::initializeModule();
    kvr::dev::initializeModule();
    kvr::dev::calib::initializeModule();
    kvr::math::initializeModule();
    kvr::mch::cmm::initializeModule();
    (void)registry();
}

// --- the document at 0.81 ----------------------------------------------------------------------

std::u16string number(std::int64_t value) { return kvr::StringConverter::toWString(std::to_string(value)); }
std::u16string number(double value) { return kvr::StringConverter::toWString(kvr::StringConverter::doubleToString(value, 17)); }

class Document {
public:
    // A settings object (uid not 0) or a plain array, whose members are given as
    // "<id>...</id><type>...</type>" pairs.
    void add(int address, std::int32_t uid, const std::vector<std::u16string>& members)
    {
        const std::u16string tag = uid ? u"cus" : u"arr";
        body_ += u" <" + tag + u" addr=\"" + number(std::int64_t(address)) + u"\" size=\"" +
                 number(std::int64_t(members.size())) + u"\"";
        if (uid)
            body_ += u" uid=\"" + number(std::int64_t(uid)) + u"\"";
        body_ += u">\r\n";
        for (std::size_t index = 0; index < members.size(); ++index)
            body_ += u"  <elem idx=\"" + number(std::int64_t(index)) + u"\">" + members[index] + u"</elem>\r\n";
        body_ += u" </" + tag + u">\r\n";
    }

    // UTF-16 with its byte-order mark, as the product writes its documents.
    std::string bytes() const
    {
        const std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                    u"<data ver=\"0.81.0\" scd=\"0.81.0\" root=\"1\">\r\n" +
                                    body_ + u"</data>";
        std::string out("\xFF\xFE");
        out.reserve(2 + 2 * text.size());
        for (char16_t c : text) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        return out;
    }

private:
    std::u16string body_;
};

std::u16string member(const std::u16string& id, const std::u16string& value) { return u"<id>" + id + u"</id>" + value; }
std::u16string dbl(double value, int quantity = 0)
{
    return (quantity ? u"<double qty=\"" + number(std::int64_t(quantity)) + u"\">" : std::u16string(u"<double>")) +
           number(value) + u"</double>";
}
std::u16string uint(std::int64_t value) { return u"<uint>" + number(value) + u"</uint>"; }
std::u16string boolean(bool value) { return value ? u"<bool>true</bool>" : u"<bool>false</bool>"; }
std::u16string object(int address) { return u"<cust>" + number(std::int64_t(address)) + u"</cust>"; }

constexpr std::int32_t touchElementUid = 0x80009;
constexpr std::int32_t patternUid = 0x80025;
constexpr int millimetres = 8;

// Array 1 is the root, a plain array of the touch elements and patterns; then per touch
// element its own array and its two movement settings, per pattern its array. Values
// change from one element to the next, some below the minimum distance.
std::string makeOldDocument(int count)
{
    Document document;
    std::vector<std::u16string> root;
    root.reserve(2 * static_cast<std::size_t>(count));
    const int first = 2;
    for (int i = 0; i < count; ++i) {
        root.push_back(member(u"Touch" + number(std::int64_t(i)), object(first + 4 * i)));
        root.push_back(member(u"Pattern" + number(std::int64_t(i)), object(first + 4 * i + 3)));
    }
    document.add(1, 0, root);
    for (int i = 0; i < count; ++i) {
        const int address = first + 4 * i;
        document.add(address, touchElementUid,
                     {member(u"safety", dbl(0.3 + 0.1 * (i % 10))), member(u"material", dbl(0.45 + 0.05 * (i % 7))),
                      member(u"pre", boolean(i % 2 == 0)), member(u"number", uint(1 + i % 5)),
                      member(u"TouchMovementSettings", object(address + 1)),
                      member(u"BackOffMovementSettings", object(address + 2))});
        for (int k = 1; k <= 2; ++k)
            document.add(address + k, kvr::mch::cmm::former::movementParametersUid,
                         {member(u"Velocity", dbl(5.0 * k + 0.25 * (i % 13))),
                          member(u"Accelleration", dbl(100.0 - i % 11)), member(u"Decelleration", dbl(80.0 + i % 17))});
        document.add(address + 3, patternUid,
                     {member(u"Type", uint(i % 3)), member(u"Number", uint(3 + i % 6)),
                      member(u"Spacing", dbl(1.5 + 0.25 * (i % 4), millimetres)),
                      member(u"Margin", dbl(1.0 + i % 3, millimetres))});
    }
    return document.bytes();
}

// --- reading and checking ---------------------------------------------------------------------

SmartPointer<Array> readFile(const std::string& path, bool keepAsRead)
{
    auto stream = kvr::base::makeSmartPointer<kvr::base::BufferedFileStream>();
    stream->open(FileSystem::fromHostPath(path), kvr::os::FileBase::ModeRead);
    return kvr::xml::ArrayReader::readArray(kvr::base::StreamPointer(stream.get()), keepAsRead, {}, {}, {},
                                            &registry());
}

class Digest {
public:
    void add(const Array& array)
    {
        text(u"[");
        value(array.getUid() == Array::uid ? array.getTypeUid() : array.getUid());
        for (std::uint32_t index = 0; index < array.getSize(); ++index) {
            text(array.getId(index));
            const std::int32_t type = array.getType(index);
            value(type);
            value(array.getQuantityId(index));
            if (type == Array::valueType)
                add(*array.getArray(index));
            else
                text(array.getValue(index)->toWString());
        }
        text(u"]");
    }
    std::uint64_t get() const { return hash_; }

private:
    void text(std::u16string_view characters)
    {
        for (char16_t c : characters)
            hash_ = (hash_ ^ c) * 1099511628211u;
        hash_ = (hash_ ^ 0xFFFF) * 1099511628211u;
    }
    void value(std::int64_t number)
    {
        for (int shift = 0; shift < 64; shift += 16)
            hash_ = (hash_ ^ static_cast<std::uint16_t>(number >> shift)) * 1099511628211u;
    }

    std::uint64_t hash_ = 14695981039346656037u;
};

std::uint64_t digestOf(const Array& array)
{
    Digest digest;
    digest.add(array);
    return digest.get();
}

bool writeBytes(const std::string& path, const char* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int run(int argc, char** argv)
{
    const std::string mode = argv[1];
    if (mode == "--write" && argc == 4) {
        initializeModules();
        const std::string folder = argv[2];
        const std::string old = makeOldDocument(std::atoi(argv[3]));
        if (!writeBytes(folder + "/v0.81.xml", old.data(), old.size()))
            return 1;
        const SmartPointer<Array> root = readFile(folder + "/v0.81.xml", false);
        SmartPointer<kvr::base::MemoryStream> stream(new kvr::base::MemoryStream(1 << 20));
        kvr::xml::ArrayWriter::writeArray(kvr::base::StreamPointer(stream.get()), kvr::installerModuleId, root,
                                          &registry());
        if (!writeBytes(folder + "/current.xml", stream->getData(), stream->getSize()))
            return 1;
        std::printf("%" PRIu64 " %zu %u\n", digestOf(*root), old.size(), stream->getSize());
        return 0;
    }
    if ((mode == "--read" || mode == "--parse") && argc == 3) {
        initializeModules();
        const long startKilobytes = benchsupport::peakKilobytes();
        const auto start = std::chrono::steady_clock::now();
        const SmartPointer<Array> root = readFile(argv[2], mode == "--parse");
        const double seconds = secondsSince(start);
        const long peak = benchsupport::peakKilobytes();
        std::printf("%.6f %" PRIu64 " %ld %ld\n", seconds, digestOf(*root), peak, startKilobytes);
        return 0;
    }
    if (mode == "--measure") {
        const benchsupport::Run measured = benchsupport::runProgramOwnPeak(std::vector<std::string>(argv + 2, argv + argc));
        if (measured.seconds < 0)
            return 2;
        std::printf("%.6f %ld\n", measured.seconds, measured.peakKilobytes);
        return 0;
    }
    std::fprintf(stderr, "usage: --write FOLDER COUNT | --read FILE | --parse FILE | --measure PROGRAM ...\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: --write FOLDER COUNT | --read FILE | --parse FILE\n");
        return 1;
    }
    try {
        return run(argc, argv);
    } catch (const kvr::Exception& e) {
        std::fprintf(stderr, "%s\n", kvr::StringConverter::toUtf8(e.getReason()).c_str());
        for (const kvr::LogItemBase* cause = e.getCause(); cause; cause = cause->getCause())
            std::fprintf(stderr, "  %s\n", kvr::StringConverter::toUtf8(cause->getReason()).c_str());
        return 99;
    }
}
