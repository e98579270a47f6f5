// The machine's properties as a CMM settings file holds them: a document of the XML
// value-array form read through the reader, the class factory and the holder, and the
// document written from them.

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/mch/cmm/CmmModule.h"
#include "kvr/mch/cmm/CmmProperties.h"
#include "kvr/mch/cmm/CmmPropertiesData.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "support/ClosedRegistry.h"
#include "support/CmmPermissionSets.h"
#include "support/Raises.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace kvr::base;
using namespace kvr::mch::cmm;
using kvr::mch::cmm::test::CmmPermissionSets;
using kvr::xml::test::streamOf;
using kvr::xml::test::utf16Bytes;

// The data version of the documents, and the birth of the holder there (the CMM
// library's own table is registered by its registration step).
constexpr kvr::Vrm dataVersion{1, 6, 2, 93};
// Reading and writing both take this registry, so they agree on the versions. The statics are
// built on the first call and stay for the whole run, which keeps the returned reference valid.
const VersionTransitionRegistry& cmmRegistry()
{
    static const VersionTransition table[] = {
        {VersionTransitionKind::Birth, static_cast<std::int32_t>(CmmPropertiesData::uid), dataVersion, 1}};
    static const kvr::test::ClosedRegistry instance(table);
    return instance.get();
}

// "cmm.xml" of a current CMM settings file, as the measuring product writes it.
const std::u16string cmmDocument =
    u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
    u"<!-- Vantrel, 1.6.2 -->\r\n"
    u"<data ver=\"1.6.2-93\" scd=\"1.6.2-93\" root=\"1\">\r\n"
    u" <cus addr=\"1\" size=\"1\" uid=\"524322\">\r\n"
    u"  <elem idx=\"0\">\r\n   <id>Data</id>\r\n   <array>2</array>\r\n  </elem>\r\n"
    u" </cus>\r\n"
    u" <arr addr=\"2\" size=\"12\">\r\n"
    u"  <elem idx=\"0\"><id>Type</id><int>7</int></elem>\r\n"
    u"  <elem idx=\"1\"><id>Accuracy</id><double qty=\"1\">0.0015</double></elem>\r\n"
    u"  <elem idx=\"2\"><id>SerialNumberSuffix</id><wstring>e4711</wstring></elem>\r\n"
    u"  <elem idx=\"3\"><id>TouchProbeCapable</id><bool>true</bool></elem>\r\n"
    u"  <elem idx=\"4\"><id>TouchProbeAvailable</id><bool>true</bool></elem>\r\n"
    u"  <elem idx=\"5\"><id>TouchProbeService</id><bool>false</bool></elem>\r\n"
    u"  <elem idx=\"6\"><id>VideoCapable</id><bool>true</bool></elem>\r\n"
    u"  <elem idx=\"7\"><id>VideoAvailable</id><bool>false</bool></elem>\r\n"
    u"  <elem idx=\"8\"><id>VideoService</id><bool>false</bool></elem>\r\n"
    u"  <elem idx=\"9\"><id>ZoomLensAvailable</id><bool>true</bool></elem>\r\n"
    u"  <elem idx=\"10\"><id>MotorizedProbeHeadAvailable</id><bool>true</bool></elem>\r\n"
    u"  <elem idx=\"11\"><id>IgnoreControl</id><bool>false</bool></elem>\r\n"
    u" </arr>\r\n"
    u"</data>";

// Registers the module's classes first, because the reader has to turn the uid in the text into an
// object. The document's 524322 is 0x80022, the uid of CmmPropertiesData. Repeating the
// registration does no harm, so each test can simply call this.
SmartPointer<Array> readDocument(const std::string& bytes)
{
    initializeModule();
    return kvr::xml::ArrayReader::readArray(streamOf(bytes), false, {}, {}, {}, &cmmRegistry());
}

TEST(CmmDocument, TheUpgradeReadsTheSerialNumberWithoutNotice)
{
    CmmPermissionSets sets({});
    // Counts events without looking at them, since the restore below must cause none.
    struct ChangeLog {
        bool onChange(ChangeEvent&)
        {
            ++heard;
            return true;
        }
        int heard = 0;
    } log;

    // fromStored turns the general Array into the holder type and raises when the class is another
    // one, so the steps after it can rely on the type.
    const SmartPointer<CmmPropertiesData> holder = CmmPropertiesData::fromStored(readDocument(utf16Bytes(cmmDocument)));
    ASSERT_TRUE(holder);
    CmmProperties properties;
    properties.addListener(&log, &ChangeLog::onChange);
    // With false the values are taken over without a change event and without touching the device
    // sets. The listener is attached around this call to prove the first part.
    holder->restoreObject(properties, false);
    properties.removeListener(&log, &ChangeLog::onChange);

    // Type 7 supplies the part before the dash, and the suffix is turned into capitals: "e4711"
    // becomes "E4711".
    EXPECT_EQ(kvr::StringConverter::toUtf8(properties.getSerialNumber().toWString()), "QN600600300-E4711");
    EXPECT_DOUBLE_EQ(properties.getAccuracy(), 0.0015);
    EXPECT_TRUE(properties.isTouchProbeCapable());
    EXPECT_TRUE(properties.isTouchProbeAvailable());
    EXPECT_TRUE(properties.isVideoCapable());
    EXPECT_FALSE(properties.isZoomLensAvailable()); // "ZoomLensDeviceView" is not granted
    EXPECT_TRUE(properties.isMotorizedProbeHeadAvailable());
    EXPECT_FALSE(properties.isIgnoreControl());
    EXPECT_EQ(log.heard, 0);
    EXPECT_TRUE(sets.touch->isActive());
    // The document has video neither available nor in service, so a notified read would have
    // switched this set off. That it is still active shows the restore left the sets alone.
    EXPECT_TRUE(sets.video->isActive());
}

TEST(CmmDocument, AFileOfAnotherClassIsUnreadable)
{
    std::u16string other = cmmDocument;
    // 524323 is 0x80023, a class the factory does know. The object can therefore be made, and the
    // refusal comes from the class check in fromStored.
    other.replace(other.find(u"524322"), 6, u"524323"); // the probe data holder
    EXPECT_TRUE(testsupport::raises([&] { CmmPropertiesData::fromStored(readDocument(utf16Bytes(other))); },
                                    kvr::base::cat::MSG_IncompatibleTypes));
}

TEST(CmmDocument, OurDocumentIsWellFormedAndReadsBackEqual)
{
    // The zoom lens entry is read and written only while this permission is granted. Without it
    // the flag would be lost on the way and the last check of this test would fail.
    CmmPermissionSets sets({&permission::ZoomLensDeviceView});
    CmmProperties properties;
    // Takes the inner array straight from the holder, so the properties are filled without going
    // through restoreObject.
    properties.fromArray(*CmmPropertiesData::fromStored(readDocument(utf16Bytes(cmmDocument)))->getArray(u"Data"),
                         false);
    SmartPointer<CmmPropertiesData> holder(new CmmPropertiesData);
    // Puts the written form of the properties under "Data" in an empty holder, which is then what
    // the writer gets.
    holder->storeObject(properties, kvr::Iid::silent());

    SmartPointer<MemoryStream> stream(new MemoryStream(4096));
    kvr::xml::ArrayWriter::writeArray(StreamPointer(stream.get()), kvr::xml::test::moduleId, holder, &cmmRegistry());
    const std::string bytes = kvr::xml::test::bytesOf(*stream);

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kvr-cmm-document-test.xml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it. Binary mode keeps the encoded bytes free of newline
    // translation.
    std::ofstream(file, std::ios::binary) << bytes;
    // xmllint must be installed, since a command that cannot be run gives a nonzero result as
    // well. The check does not end the test on failure, so the file is removed either way.
    EXPECT_EQ(std::system(("xmllint --noout " + file.string()).c_str()), 0);
    std::filesystem::remove(file);

    // Reads from the bytes in memory; the file served xmllint alone.
    const SmartPointer<Array> back = readDocument(bytes);
    EXPECT_EQ(back->getUid(), CmmPropertiesData::uid);
    // 0 means equal. Position counts as well as identifier, so elements written in another order
    // would fail here.
    EXPECT_EQ(back->compare(*holder, false, true, ArrayCompareMode::ByPositionAndIdentifier), 0);
    CmmProperties again;
    CmmPropertiesData::fromStored(back)->restoreObject(again, false);
    EXPECT_EQ(again.getSerialNumber(), properties.getSerialNumber());
    EXPECT_TRUE(again.isZoomLensAvailable());
}

} // namespace
