// The CMM library's transition table and the conversions of its rows: documents of the
// XML value-array form, saved at older data versions in the layout of their time, read
// through the XML reader and the conversion, and compared member by member with the
// current layout.

#include "kvr/mch/cmm/transitions/ArrayTransitions.h"

#include "kvr/StringConverter.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/base/Messages.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/version/TransitionTables.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/dev/DevModule.h"
#include "kvr/mch/cmm/CmmModule.h"
#include "kvr/mch/cmm/CmmProperties.h"
#include "kvr/mch/cmm/CmmPropertiesData.h"
#include "kvr/mch/cmm/Messages.h"
#include "kvr/mch/cmm/PositionOffsetQualifiers.h"
#include "kvr/mch/cmm/SerialNumber.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/math/MathModule.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include "support/ClosedRegistry.h"
#include "support/CmmPermissionSets.h"
#include "support/Raises.h"
#include "support/SavedDocument.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace kvr::base;
using namespace kvr::test::document;
namespace cmm = kvr::mch::cmm;
using kvr::xml::test::utf8;
namespace former = kvr::mch::cmm::former;
namespace successor = kvr::mch::cmm::successor;
namespace foreign = kvr::mch::cmm::foreign;

// ---------------------------------------------------------------------------------------
// The table

std::string vrmText(const kvr::Vrm& vrm)
{
    return std::to_string(vrm.getVersion()) + "." + std::to_string(vrm.getRelease()) + "." +
           std::to_string(vrm.getModification()) + "." + std::to_string(vrm.getBuild());
}

std::string rowText(const VersionTransition& row)
{
    std::string kind = utf8(row.getTypeName());
    std::erase(kind, ' ');
    if (kind.ends_with("(ref)"))
        kind = kind.substr(0, kind.size() - 5) + "Ref";
    std::string conversion = row.hasFunction() ? "f" : "-";
    if (row.isReference())
        conversion = "ref " + vrmText(row._vrmOfOriginal) + "/" + std::to_string(row._subOfOriginal);
    return vrmText(row._vrm) + "/" + std::to_string(row._sub) + " " + kind + " " + hexUid(row._uid) + " " + conversion;
}

TEST(CmmTransitionTable, RowsInRegistrationOrder)
{
    // The table as the library's registration describes it, row by row.
    const std::vector<std::string> expected = {
        "0.81.0.0/125 Birth 0x80003 -",
        "0.81.0.0/126 Birth 0x80007 -",
        "0.81.0.0/127 Birth 0x8000A -",
        "0.81.0.0/128 Birth 0x80009 -",
        "0.81.0.0/129 Birth 0x8000C -",
        "0.81.0.0/130 Birth 0x80010 -",
        "0.81.0.0/131 Birth 0x80012 -",
        "0.81.0.0/132 Birth 0x8000F -",
        "0.81.0.0/133 Birth 0x8000E -",
        "0.81.0.0/134 Birth 0x80024 -",
        "0.81.0.0/135 Birth 0x80022 -",
        "0.81.0.0/136 Birth 0x8001C -",
        "0.81.0.0/137 Birth 0x80025 -",
        "0.81.0.0/138 Birth 0x80023 -",
        "0.82.0.1/1 Transition 0x80009 f",
        "0.82.0.3/2 Transition 0x8001C f",
        "0.82.0.3/3 Transition 0x80023 f",
        "0.82.0.7/2 Transition 0x8001C f",
        "0.82.0.7/3 Transition 0x80023 f",
        "0.82.0.8/1 Transition 0x80023 f",
        "0.84.0.4/1 Transition 0x8001C f",
        "1.0.0.1/1 Transition 0x80025 f",
        "1.0.0.7/1 Transition 0x80022 f",
        "1.0.0.17/1 Transition 0x80009 f",
        "1.1.0.3/1 Transition 0x80025 f",
        "1.1.0.3/2 Birth 0x80026 -",
        "1.1.0.3/3 Birth 0x8003A -",
        "1.1.0.3/4 Birth 0x80027 -",
        "1.1.0.3/5 Birth 0x80028 -",
        "1.1.0.3/6 Birth 0x8003B -",
        "1.2.0.1/1 Transition 0x80025 f",
        "1.2.0.8/1 Birth 0x8003E -",
        "1.2.0.11/6 Transition 0x80022 f",
        "1.2.0.17/1 Transition 0x80022 f",
        "1.3.0.6/1 Birth 0x80044 -",
        "1.3.0.6/2 Birth 0x80047 -",
        "1.3.0.6/3 Birth 0x80048 -",
        "1.3.0.12/2 Birth 0x8004A -",
        "1.3.0.14/1 Birth 0x8004C -",
        "1.3.0.22/1 Birth 0x8004D -",
        "1.3.0.42/3 Birth 0x80051 -",
        "1.3.0.42/4 Birth 0x80052 -",
        "1.3.0.43/5 Rebirth 0x80051 -",
        "1.3.0.43/6 Rebirth 0x80052 -",
        "1.3.0.48/1 Transition 0x8004A f",
        "1.3.0.50/1 Transition 0x8004A f",
        "1.3.0.52/1 Transition 0x80003 f",
        "1.3.0.53/1 Birth 0x80054 -",
        "1.3.0.53/2 Birth 0x80055 -",
        "1.3.0.67/1 Transition 0x8004A f",
        "1.3.0.74/1 Transition 0x8004A f",
        "1.3.0.83/1 Transition 0x8004A f",
        "1.3.0.101/1 Transition 0x8004A f",
        "1.3.0.107/1 Transition 0x8004A f",
        "1.3.0.127/1 Transition 0x8004A f",
        "1.3.0.129/1 Birth 0x8005B -",
        "1.3.0.135/1 Transition 0x80022 f",
        "1.3.0.213/6 Transition 0x8004A f",
        "1.3.2.13/1 Transition 0x80022 f",
        "1.3.2.23/1 Transition 0x80022 f",
        "1.3.2.27/1 Birth 0x8005D -",
        "1.3.2.29/1 Read 0x8005D -",
        "1.3.2.29/2 Limited 0x8004D f",
        "1.3.5.5/1 Transition 0x80022 f",
        "1.3.6.5/2 Write 0x8000A -",
        "1.3.6.5/3 Limited 0x80003 f",
        "1.3.6.17/1 Transition 0x80054 f",
        "1.3.6.19/1 Transition 0x80051 f",
        "1.4.0.33/1 TransitionRef 0x80022 ref 1.3.5.5/1",
        "1.4.0.67/1 Write 0x80026 -",
        "1.4.0.67/2 Write 0x8003E -",
        "1.4.0.67/3 Write 0x8003B -",
        "1.4.0.67/4 Write 0x8003A -",
        "1.4.0.67/5 Write 0x80027 -",
        "1.4.0.67/6 Write 0x80028 -",
        "1.4.0.67/7 Limited 0x80025 f",
        "1.4.0.85/2 WriteRef 0x8000A ref 1.3.6.5/2",
        "1.4.0.85/3 LimitedRef 0x80003 ref 1.3.6.5/3",
        "1.4.0.129/1 Read 0x80024 -",
        "1.4.0.129/2 Read 0x80009 -",
        "1.4.0.139/1 TransitionRef 0x80054 ref 1.3.6.17/1",
        "1.4.0.149/1 TransitionRef 0x80051 ref 1.3.6.19/1",
        "1.4.0.163/1 Transition 0x80007 f",
        "1.4.1.47/1 Transition 0x80044 f",
        "1.4.1.107/2 Read 0x80009 -",
        "1.4.1.107/3 Read 0x80024 -",
        "1.6.0.205/1 Transition 0x80047 f",
        "1.6.0.207/1 Transition 0x80047 f",
        "1.6.0.211/1 Transition 0x80044 f",
        "1.6.0.213/1 Transition 0x80044 f",
        "1.6.0.217/1 Transition 0x80048 f",
        "1.6.0.219/1 Transition 0x80048 f",
        "1.6.0.223/1 Transition 0x8004D f",
        "1.6.0.225/1 Transition 0x8004D f",
        "1.6.0.229/1 Transition 0x8005D f",
        "1.6.0.231/1 Transition 0x8005D f",
        "1.6.1.21/1 Transition 0x8004A f",
        "1.6.1.23/1 Transition 0x8004A f",
        "1.6.2.31/1 Transition 0x80022 f",
        "1.6.2.33/1 Transition 0x80051 f",
        "1.6.2.39/1 Transition 0x80051 f",
        "1.6.2.65/1 Transition 0x80051 f",
        "1.6.2.73/1 Transition 0x80051 f",
        "1.6.2.81/1 Transition 0x80051 f",
        "1.6.2.83/1 Transition 0x80051 f",
    };
    const std::span<const VersionTransition> table = cmm::getCmmTransitions();
    std::vector<std::string> actual;
    for (const VersionTransition& row : table)
        actual.push_back(rowText(row));
    EXPECT_EQ(actual, expected);

    // The rows that hand a former class over are followed, two builds later, by the one
    // that refuses what is still stored under the former UID.
    for (const kvr::Vrm& refusing :
         {kvr::Vrm{1, 6, 0, 207}, {1, 6, 0, 213}, {1, 6, 0, 219}, {1, 6, 0, 225}, {1, 6, 0, 231}, {1, 6, 1, 23}}) {
        const auto row = std::find_if(table.begin(), table.end(), [&](const VersionTransition& r) { return r._vrm == refusing; });
        ASSERT_NE(row, table.end());
        EXPECT_EQ(row->_function, &kvr::base::markConversionImpossible) << vrmText(refusing);
    }
}

// The process's tables as the entry function registers them: base, mathematics, devices, then what the
// calibration library gives the classes handed over to it (their births, and its members
// of the devices' limited line of 1.6.0.251), then this library. This table's lines at
// 1.3.6.5 and 1.4.0.85 share their versions with the devices' table and close only with it.
const std::vector<VersionTransition>& processTables()
{
    using K = VersionTransitionKind;
    static const std::vector<VersionTransition> all = [] {
        std::vector<VersionTransition> rows(getBaseTransitions().begin(), getBaseTransitions().end());
        rows.insert(rows.end(), kvr::math::getMathTransitions().begin(), kvr::math::getMathTransitions().end());
        rows.insert(rows.end(), kvr::dev::getDevTransitions().begin(), kvr::dev::getDevTransitions().end());
        rows.push_back({K::Birth, kvr::dev::stepGaugeBrandUid, {1, 6, 0, 200}, 1});
        rows.push_back({K::Birth, kvr::dev::stepGaugeMeasurementDirectionUid, {1, 6, 0, 200}, 2});
        rows.push_back({K::Write, kvr::dev::stepGaugeBrandUid, {1, 6, 0, 251}, 1});
        rows.push_back({K::Write, kvr::dev::stepGaugeMeasurementDirectionUid, {1, 6, 0, 251}, 2});
        namespace s = cmm::successor;
        for (const auto& [uid, birth] : {std::pair{s::stepGaugeCollectionUid, kvr::Vrm{1, 6, 0, 203}},
                                         {s::stepGaugeUid, {1, 6, 0, 209}},
                                         {s::stepGaugeDataUid, {1, 6, 0, 215}},
                                         {s::stepGaugeAlignmentUid, {1, 6, 0, 221}},
                                         {s::stepGaugeAlignmentCtmUid, {1, 6, 0, 227}},
                                         {s::calibrationInfoUid, {1, 6, 1, 19}}})
            rows.push_back({K::Birth, uid, birth, 1});
        rows.insert(rows.end(), cmm::getCmmTransitions().begin(), cmm::getCmmTransitions().end());
        return rows;
    }();
    return all;
}

const VersionTransitionRegistry& processRegistry()
{
    static const kvr::test::ClosedRegistry instance(processTables());
    return instance.get();
}

TEST(CmmTransitionTable, ClosesAndAnswersTheRowsAfterASavedVersion)
{
    const VersionTransitionRegistry& registry = processRegistry();
    {
        const VersionTransitionRegistry::Conversions* conversions = registry.getConversions(0x80022);
        ASSERT_NE(conversions, nullptr);
        std::vector<std::string> after;
        for (auto it = conversions->upper_bound({1, 3, 5, 4}); it != conversions->end(); ++it)
            after.push_back(vrmText(it->first) + " " + rowText(*it->second));
        EXPECT_EQ(after, (std::vector<std::string>{"1.3.5.5 1.3.5.5/1 Transition 0x80022 f",
                                                    "1.4.0.33 1.4.0.33/1 TransitionRef 0x80022 ref 1.3.5.5/1",
                                                    "1.6.2.31 1.6.2.31/1 Transition 0x80022 f"}));
        EXPECT_EQ(conversions->upper_bound({1, 6, 2, 31}), conversions->end());
    }

    const std::vector<std::pair<std::int32_t, kvr::Vrm>> newest = {
        {0x80022, {1, 6, 2, 31}}, {0x80051, {1, 6, 2, 83}}, {0x8004C, {1, 3, 0, 14}},
        {0x8005B, {1, 3, 0, 129}}, {0x80044, {1, 6, 0, 213}}, {0x80025, {1, 4, 0, 67}},
    };
    for (const auto& [uid, vrm] : newest) {
        kvr::Vrm reference, latest;
        registry.getMaximumVrm(uid, false, reference, latest);
        EXPECT_EQ(vrmText(std::max(reference, latest)), vrmText(vrm)) << hexUid(uid);
    }
}

TEST(CmmModule, TheRegistrationRunsOnceAndTheFactoryMakesOnlyItsClasses)
{
    cmm::initializeModule();
    cmm::initializeModule();
    int registrations = 0;
    for (const TransitionTable& registered : getRegisteredTransitionTables())
        registrations += registered.data() == cmm::getCmmTransitions().data();
    EXPECT_EQ(registrations, 1);

    ASSERT_NE(kvr::GlobalObjectFactory::make(0x80022), nullptr);
    EXPECT_EQ(kvr::GlobalObjectFactory::make(0x80022)->getUid(), 0x80022u);
    for (const kvr::Uid uid : {0x80003u, 0x80008u, 0x80044u, 0x8004Cu, 0x80029u})
        EXPECT_EQ(cmm::createObject(uid), nullptr) << hexUid(uid);
    for (const kvr::Uid uid : cmm::getFactoryUids()) {
        const std::unique_ptr<kvr::Identifiable> made = cmm::createObject(uid);
        ASSERT_NE(made, nullptr) << hexUid(uid);
        EXPECT_EQ(made->getUid(), uid);
    }
}

// ---------------------------------------------------------------------------------------
// Documents

// Settings records of the classes that this program's factories do not make (yet): the
// former classes handed to the calibration library, and those of this library that are
// still to come. The library's own classes come from its factory.
std::unique_ptr<kvr::Identifiable> makeCmmObject(kvr::Uid uid)
{
    if (std::unique_ptr<kvr::Identifiable> made = cmm::createObject(uid))
        return made;
    for (const VersionTransition& row : cmm::getCmmTransitions())
        if (static_cast<kvr::Uid>(row._uid) == uid)
            return std::make_unique<StandIn>(uid);
    return nullptr;
}

std::unique_ptr<kvr::Identifiable> makeCalibrationObject(kvr::Uid uid) { return std::make_unique<StandIn>(uid); }

void expectWellFormed(const std::string& bytes)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kvr-cmm-transitions-" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_EQ(std::system(("xmllint --noout " + file.string()).c_str()), 0);
    std::filesystem::remove(file);
}

// Reads the document through the XML reader and the conversion of the process's tables.
SmartPointer<Array> read(const SavedDocument& document, const SmartPointer<LogSequence>& log = {})
{
    kvr::base::initializeModule();
    kvr::math::initializeModule();
    kvr::dev::initializeModule();
    kvr::GlobalObjectFactory::registerPredefinedFactory(makeCmmObject, cmm::cmmModuleNumber);
    kvr::GlobalObjectFactory::registerPredefinedFactory(makeCalibrationObject, 0x1D);
    const std::string bytes = document.bytes();
    expectWellFormed(bytes);
    return kvr::xml::ArrayReader::readArray(kvr::xml::test::streamOf(bytes), false, {}, log, {}, &processRegistry());
}

// ---------------------------------------------------------------------------------------
// "cmm.xml": the CMM properties of an earlier installation

// The properties members that every stored form of the era has, in their stored order.
std::vector<Member> lastingProperties(std::int64_t type)
{
    return {integer(u"Type", type),
            dbl(u"Accuracy", 0.0015, 1),
            boolean(u"ZoomLensAvailable", false),
            boolean(u"MotorizedProbeHeadAvailable", true),
            boolean(u"IgnoreControl", false),
            boolean(u"TouchProbeAvailable", true),
            boolean(u"VideoAvailable", true)};
}

SavedDocument cmmDocument(const kvr::Vrm& saved, const std::vector<Member>& properties)
{
    SavedDocument document(saved);
    document.add(1, cmm::CmmPropertiesData::uid, {nested(u"Data", 2)}).add(2, 0, properties);
    if (saved < kvr::Vrm{1, 0, 0, 7})
        document.add(3, 0, {dbl(u"X", 0.0), dbl(u"Y", 0.0), dbl(u"Z", 0.0)});
    return document;
}

TEST(CmmPropertiesConversion, EveryEarlierVersionGivesTheCurrentLayoutAndItsSerialNumber)
{
    struct Case {
        const char* name;
        kvr::Vrm saved;
        std::vector<Member> properties;
        std::string serialText;
        std::vector<std::string> expectedTail; // the members after the lasting ones
    };
    const std::vector<std::string> added = {
        "Data.TouchProbeCapable bool 0 true",  "Data.VideoCapable bool 0 true",
        "Data.TouchProbeService bool 0 false", "Data.VideoService bool 0 false",
        "Data.v1_2_0_17_1_Transition bool 0 true",
    };
    auto tail = [&](std::vector<std::string> before, const std::string& suffix) {
        before.push_back("Data.SerialNumberSuffix wstring 0 \"" + suffix + "\"");
        return before;
    };
    const std::vector<Case> cases = {
        {"1.0.0 build 1 with its zero position",
         {1, 0, 0, 1},
         lastingProperties(15) + std::vector<Member>{nested(u"ZeroPosition", 3), uinteger(u"ArrayVersion", 3),
                                                     text(u"SerialNumber", u"QN111222333-X444"),
                                                     uinteger(u"TableVersion", 2), text(u"DefaultFileName", u"")},
         "X444", tail(added, "X444")},
        {"1.2.0 build 1",
         {1, 2, 0, 1},
         lastingProperties(15) + std::vector<Member>{uinteger(u"ArrayVersion", 3),
                                                     text(u"SerialNumber", u"QN111222333-X444"),
                                                     uinteger(u"TableVersion", 2), text(u"DefaultFileName", u"")},
         "X444", tail(added, "X444")},
        {"1.3.2 build 1 of a type-12 machine whose video is switched off",
         {1, 3, 2, 1},
         lastingProperties(12) + std::vector<Member>{text(u"SerialNumber", u"QNA400300150-A1234"),
                                                     uinteger(u"TableVersion", 2),
                                                     text(u"DefaultFileName", u"QNA-4_Old.xml")} +
             std::vector<Member>{boolean(u"TouchProbeCapable", true), boolean(u"VideoCapable", true),
                                 boolean(u"TouchProbeService", false), boolean(u"VideoService", false),
                                 boolean(u"v1_2_0_17_1_Transition", true)},
         "A1234",
         {"Data.TouchProbeCapable bool 0 true", "Data.VideoCapable bool 0 false", "Data.TouchProbeService bool 0 false",
          "Data.VideoService bool 0 false", "Data.v1_2_0_17_1_Transition bool 0 true",
          "Data.SerialNumberSuffix wstring 0 \"A1234\""}},
        {"1.3.5 build 4 with a six-character suffix",
         {1, 3, 5, 4},
         lastingProperties(15) + std::vector<Member>{uinteger(u"TableVersion", 2), text(u"DefaultFileName", u""),
                                                     boolean(u"TouchProbeCapable", true),
                                                     boolean(u"VideoCapable", false),
                                                     boolean(u"TouchProbeService", false),
                                                     boolean(u"VideoService", false),
                                                     text(u"SerialNumberSuffix", u"X44444")},
         "X44444",
         {"Data.TouchProbeCapable bool 0 true", "Data.VideoCapable bool 0 true", "Data.TouchProbeService bool 0 false",
          "Data.VideoService bool 0 false", "Data.SerialNumberSuffix wstring 0 \"X44444\""}},
        {"1.6.2 build 30",
         {1, 6, 2, 30},
         lastingProperties(15) + std::vector<Member>{uinteger(u"TableVersion", 2), text(u"DefaultFileName", u""),
                                                     boolean(u"TouchProbeCapable", true),
                                                     boolean(u"VideoCapable", true),
                                                     boolean(u"TouchProbeService", false),
                                                     boolean(u"VideoService", false),
                                                     text(u"SerialNumberSuffix", u"X444")},
         "X444",
         {"Data.TouchProbeCapable bool 0 true", "Data.VideoCapable bool 0 true", "Data.TouchProbeService bool 0 false",
          "Data.VideoService bool 0 false", "Data.SerialNumberSuffix wstring 0 \"X444\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmartPointer<Array> root = read(cmmDocument(c.saved, c.properties));
        ASSERT_TRUE(root);
        std::vector<std::string> expected = {"root 0x80022", "Data array 0x0"};
        const std::int64_t type = c.properties.front().value == u"<int>12</int>" ? 12 : 15;
        for (const std::string& lasting :
             {"Data.Type int 0 " + std::to_string(type), std::string("Data.Accuracy double 1 0.0015"),
              std::string("Data.ZoomLensAvailable bool 0 false"), std::string("Data.MotorizedProbeHeadAvailable bool 0 true"),
              std::string("Data.IgnoreControl bool 0 false"), std::string("Data.TouchProbeAvailable bool 0 true"),
              std::string("Data.VideoAvailable bool 0 true")})
            expected.push_back(lasting);
        expected.insert(expected.end(), c.expectedTail.begin(), c.expectedTail.end());
        EXPECT_EQ(described(root), expected);

        kvr::mch::cmm::test::CmmPermissionSets sets({});
        cmm::CmmProperties properties;
        cmm::CmmPropertiesData::fromStored(root)->restoreObject(properties, false);
        EXPECT_EQ(utf8(properties.getSerialNumber().toWString()),
                  utf8(cmm::SerialNumber(static_cast<std::int32_t>(type), kvr::StringConverter::toWString(c.serialText))
                           .toWString()));
    }
}

TEST(CmmPropertiesConversion, SerialNumberSuffixes)
{
    const std::vector<std::pair<std::u16string, std::string>> suffixes = {
        {u"QN111222333-X444", "X444"}, {u"QN111222333-X44444", "X44444"}, {u"QN-1-A12345", "A12345"},
        {u"X444", "X444"},             {u"QN111X444", "X444"},
    };
    for (const auto& [serial, suffix] : suffixes)
        EXPECT_EQ(utf8(cmm::serialNumberSuffixOf(serial)), suffix) << utf8(serial);
    for (const std::u16string serial : {u"", u"X44", u"QN111222333-X44", u"QN111222333-"})
        EXPECT_TRUE(testsupport::raises([&] { cmm::serialNumberSuffixOf(serial); },
                                        cmm::cat::MSG_SuffixDoesNotMatchType))
            << utf8(serial);
}

TEST(CmmPropertiesConversion, TheDefaultFileNameFollowsTheMachineTypeUntilItIsDropped)
{
    // Saved between the rows that set the name and the one that drops it: read as far as
    // the table goes, the name is gone whatever it was.
    for (const std::int64_t type : {11, 12, 13}) {
        const SmartPointer<Array> root =
            read(cmmDocument({1, 3, 0, 100}, lastingProperties(type) +
                                                 std::vector<Member>{text(u"SerialNumber", u"QNA250150100-A1234"),
                                                                     uinteger(u"TableVersion", 2),
                                                                     text(u"DefaultFileName", u"Mine.xml"),
                                                                     boolean(u"TouchProbeCapable", true),
                                                                     boolean(u"VideoCapable", true),
                                                                     boolean(u"TouchProbeService", false),
                                                                     boolean(u"VideoService", false)}));
        ASSERT_TRUE(root) << type;
        const SmartPointer<Array> data = root->getArray(u"Data");
        EXPECT_FALSE(data->contains(u"DefaultFileName"));
        EXPECT_FALSE(data->contains(u"TableVersion"));
        EXPECT_EQ(data->getBool(u"VideoCapable"), type == 13);
    }
}

TEST(CmmPropertiesConversion, ADamagedDocumentGivesNoObjectButTheMessageAndALogItem)
{
    const std::vector<Member> serialEra = lastingProperties(15) + std::vector<Member>{
        uinteger(u"TableVersion", 2), text(u"DefaultFileName", u""), boolean(u"TouchProbeCapable", true),
        boolean(u"VideoCapable", true), boolean(u"TouchProbeService", false), boolean(u"VideoService", false)};
    struct Case {
        const char* name;
        SavedDocument document;
        const kvr::MessageEntry* message;
        std::string row; // of the failing conversion, as its log item names it
    };
    SavedDocument dataNotAnArray({1, 3, 2, 1});
    dataNotAnArray.add(1, cmm::CmmPropertiesData::uid, {text(u"Data", u"none")});
    const std::vector<Case> cases = {
        {"no serial number", cmmDocument({1, 3, 2, 1}, serialEra), &kvr::base::cat::MSG_ItemNotFound,
         "UID=0x00080022, version=1.3.2-23, sub=1"},
        {"a serial number without a suffix",
         cmmDocument({1, 3, 2, 1}, serialEra + std::vector<Member>{text(u"SerialNumber", u"X44")}),
         &cmm::cat::MSG_SuffixDoesNotMatchType, "UID=0x00080022, version=1.3.2-23, sub=1"},
        {"no table version", cmmDocument({1, 6, 2, 1}, lastingProperties(15)), &kvr::base::cat::MSG_ItemNotFound,
         "UID=0x00080022, version=1.6.2-31, sub=1"},
        {"\"Data\" not an array", dataNotAnArray, nullptr, "UID=0x00080022, version=1.3.2-13, sub=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmartPointer<LogSequence> log(new LogHistory(100));
        SmartPointer<Array> root;
        const std::optional<kvr::Exception> failure = testsupport::raisedBy([&] { root = read(c.document, log); });
        ASSERT_TRUE(failure);
        EXPECT_FALSE(root);
        if (c.message) {
            EXPECT_TRUE(testsupport::sameMessage(rootCause(*failure), *c.message))
                << testsupport::describeMessage(rootCause(*failure));
        }
        bool named = false;
        for (auto it = log->createIterator(false, nullptr); !it->atEnd(); it->next())
            named = named || utf8(it->current().getReason()).find(c.row) != std::string::npos;
        EXPECT_TRUE(named) << c.row;
    }
}

// ---------------------------------------------------------------------------------------
// Touch settings and their distributions

TEST(TouchConversion, ATouchElementOfTheFirstVersionComesOutCurrent)
{
    SavedDocument document({0, 81, 0, 0});
    document.add(1, 0x80009,
                 {dbl(u"safety", 0.3), dbl(u"material", 0.7), boolean(u"pre", false), uinteger(u"number", 1),
                  object(u"TouchMovementSettings", 2), object(u"BackOffMovementSettings", 3)})
        .add(2, former::movementParametersUid, {dbl(u"Velocity", 5), dbl(u"Accelleration", 100), dbl(u"Decelleration", 100)})
        .add(3, former::movementParametersUid, {dbl(u"Velocity", 35), dbl(u"Accelleration", 90), dbl(u"Decelleration", 80)});
    const SmartPointer<Array> root = read(document);
    ASSERT_TRUE(root);
    const std::vector<std::string> expected = {
        "root 0x80009",
        "SafetyDistance double 0 0.5",
        "MaterialDistance double 0 0.7",
        "PreTouch bool 0 false",
        "Number uint 0 1",
        "TouchMovement array 0x120006",
        "TouchMovement.Velocity double 0 5",
        "TouchMovement.Acceleration double 0 100",
        "TouchMovement.Deceleration double 0 100",
        "BackOffMovement array 0x120006",
        "BackOffMovement.Velocity double 0 35",
        "BackOffMovement.Acceleration double 0 90",
        "BackOffMovement.Deceleration double 0 80",
        "ClearanceMovement array 0x80024",
        "ClearanceMovement.Selection uint 0 0",
        "ClearanceMovement.Distance double 8 5",
        "Distribution array 0x80025",
        "Distribution.Circle array 0x80026",
        "Distribution.Circle.Type uint 0 0",
        "Distribution.Circle.Number uint 0 1",
        "Distribution.Circle.Spacing double 8 1",
        "Distribution.Circle.NoTouchMargin double 8 1",
        "Distribution.Plane array 0x80027",
        "Distribution.Plane.Type uint 0 0",
        "Distribution.Plane.Rows uint 0 2",
        "Distribution.Plane.Columns uint 0 2",
        "Distribution.Plane.Spacing double 8 1",
        "Distribution.Plane.NoTouchMargin double 8 1",
        "Distribution.Sphere array 0x80028",
        "Distribution.Sphere.Type uint 0 0",
        "Distribution.Sphere.Number uint 0 3",
        "Distribution.Sphere.Circles uint 0 1",
        "Distribution.Sphere.Spacing double 8 1",
        "Distribution.Sphere.NoTouchMargin double 8 0",
        "Distribution.Line array 0x8003A",
        "Distribution.Line.Type uint 0 0",
        "Distribution.Line.Number uint 0 1",
        "Distribution.Line.Spacing double 8 1",
        "Distribution.Line.NoTouchMargin double 8 1",
        "Distribution.Cylinder array 0x8003B",
        "Distribution.Cylinder.Type uint 0 0",
        "Distribution.Cylinder.Number uint 0 3",
        "Distribution.Cylinder.Circles uint 0 2",
        "Distribution.Cylinder.Spacing double 8 1",
        "Distribution.Cylinder.NoTouchMargin double 8 1",
        "Distribution.Cone array 0x8003E",
        "Distribution.Cone.Circles uint 0 2",
        "Distribution.Cone.Number uint 0 3",
        "Distribution.Cone.Type uint 0 0",
        "Distribution.Cone.Spacing double 8 1",
        "Distribution.Cone.NoTouchMargin double 8 1",
    };
    EXPECT_EQ(described(root), expected);
}

TEST(TouchConversion, SafetyAndMaterialDistancesBelowTheMinimum)
{
    const std::vector<std::tuple<double, double, double, double>> cases = {
        {0.3, 0.7, 0.5, 0.7}, {0.5, 0.49, 0.5, 0.5}, {2.5, 0.0, 2.5, 0.5}, {-1.0, 3.0, 0.5, 3.0}};
    for (const auto& [safety, material, safetyAfter, materialAfter] : cases) {
        SavedDocument document({1, 0, 0, 16});
        document.add(1, 0x80009, {dbl(u"SafetyDistance", safety, 8), dbl(u"MaterialDistance", material, 8)});
        const SmartPointer<Array> root = read(document);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getDouble(u"SafetyDistance"), safetyAfter) << safety;
        EXPECT_EQ(root->getDouble(u"MaterialDistance"), materialAfter) << material;
        EXPECT_EQ(root->getQuantityId(0), kvr::base::QuantityPositiveLength);
    }
}

TEST(TouchConversion, ThePatternKeepsItsSpacingAndItsMargin)
{
    struct Case {
        const char* name;
        Member spacing;
        std::string lineSpacing;
    };
    const std::vector<Case> cases = {
        {"a fractional spacing is not cut to a whole number", dbl(u"Spacing", 1.5, 8), "Line.Spacing double 8 1.5"},
        {"an unsigned spacing becomes millimetres", uinteger(u"Spacing", 2), "Line.Spacing double 8 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedDocument document({0, 84, 0, 0});
        document.add(1, 0x80025, {uinteger(u"Type", 1), uinteger(u"Number", 4), c.spacing, dbl(u"Margin", 2.0, 8)});
        const SmartPointer<Array> root = read(document);
        ASSERT_TRUE(root);
        const std::vector<std::string> lines = described(root);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.lineSpacing), lines.end());
        std::vector<std::string> margins, kinds;
        for (const std::string& line : lines) {
            if (line.find(".NoTouchMargin ") != std::string::npos)
                margins.push_back(line);
            if (line.find(" array ") != std::string::npos)
                kinds.push_back(line);
        }
        EXPECT_EQ(kinds, (std::vector<std::string>{"Circle array 0x80026", "Plane array 0x80027", "Sphere array 0x80028",
                                                   "Line array 0x8003A", "Cylinder array 0x8003B", "Cone array 0x8003E"}));
        EXPECT_EQ(margins, (std::vector<std::string>{
                               "Circle.NoTouchMargin double 8 2", "Plane.NoTouchMargin double 8 2",
                               "Sphere.NoTouchMargin double 8 0", "Line.NoTouchMargin double 8 2",
                               "Cylinder.NoTouchMargin double 8 2", "Cone.NoTouchMargin double 8 2"}));
        EXPECT_FALSE(root->contains(u"Margin"));
        EXPECT_EQ(root->getArray(u"Line")->getUInt(u"Number"), 4u);
    }
}

TEST(TouchConversion, TheCylinderHasAtLeastTwoCircles)
{
    for (const auto& [circles, expected] : {std::pair{1u, 2u}, {3u, 3u}}) {
        SavedDocument document({1, 0, 0, 2});
        document
            .add(1, 0x80025,
                 {dbl(u"Margin", 1.0, 8), object(u"Linear", 2), object(u"Planar", 3), object(u"Spherical", 4)})
            .add(2, 0x80026, {uinteger(u"Type", 0), uinteger(u"Number", 1), dbl(u"Spacing", 1.0, 8)})
            .add(3, 0x80027, {uinteger(u"Type", 0), uinteger(u"Rows", 2), uinteger(u"Columns", 2), dbl(u"Spacing", 1.0, 8)})
            .add(4, 0x80028, {uinteger(u"Type", 0), uinteger(u"Number", 3), uinteger(u"Circles", circles), dbl(u"Spacing", 1.0, 8)});
        const SmartPointer<Array> root = read(document);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getArray(u"Cylinder")->getUInt(u"Circles"), expected);
        EXPECT_EQ(root->getArray(u"Sphere")->getUInt(u"Circles"), circles);
    }
}

TEST(TouchConversion, FocusSettingsLoseTheirGrab)
{
    SavedDocument document({1, 4, 0, 100});
    document.add(1, 0x80007, {dbl(u"Range", 1.0), boolean(u"Grab", true), uinteger(u"Style", 0)});
    const SmartPointer<Array> root = read(document);
    ASSERT_TRUE(root);
    EXPECT_EQ(described(root), (std::vector<std::string>{"root 0x80007", "Range double 0 1", "Style uint 0 0"}));
}

// ---------------------------------------------------------------------------------------
// Lens and probe data

SavedDocument lensOrProbeDocument(kvr::Uid uid, bool withDefault)
{
    SavedDocument document({0, 81, 0, 0});
    std::vector<Member> data = {nested(u"collection", 3)};
    if (withDefault)
        data.push_back(text(u"default", u"L2"));
    document.add(1, uid, {nested(u"Data", 2)})
        .add(2, 0, data)
        .add(3, 0, {nested(u"elements", 4), nested(u"Name generator", 5)})
        .add(4, 0, {nested(u"L1", 6), nested(u"L2", 7)})
        .add(5, 0, {text(u"Prefix", u"Lens")})
        .add(6, 0, {dbl(u"Zoom", 1.0)})
        .add(7, 0, {dbl(u"Zoom", 2.0)});
    return document;
}

TEST(LensAndProbeConversion, LensDataLosesItsCollectionLevel)
{
    std::vector<std::string> expected = {
        "root 0x8001C",
        "Data array 0x110001",
        "Data.elements array 0x0",
        "Data.elements.L1 array 0x0",
        "Data.elements.L1.Zoom double 0 1",
        "Data.elements.L2 array 0x0",
        "Data.elements.L2.Zoom double 0 2",
        "Data.Name generator array 0x0",
        "Data.Name generator.Prefix wstring 0 \"\"",
        "Data.Default array 0x0",
        "Data.Default.Zoom double 0 2",
    };
    const SmartPointer<Array> root = read(lensOrProbeDocument(0x8001C, true));
    ASSERT_TRUE(root);
    EXPECT_EQ(described(root), expected);

    expected.resize(expected.size() - 2);
    const SmartPointer<Array> withoutDefault = read(lensOrProbeDocument(0x8001C, false));
    ASSERT_TRUE(withoutDefault);
    EXPECT_EQ(described(withoutDefault), expected);
}

TEST(LensAndProbeConversion, ProbeDataBecomesFiveEmptyCollections)
{
    const SmartPointer<Array> root = read(lensOrProbeDocument(0x80023, true));
    ASSERT_TRUE(root);
    const SmartPointer<Array> data = root->getArray(u"Data");
    EXPECT_EQ(classOf(*data), kvr::Uid(foreign::probeDataUid));
    const std::vector<std::pair<std::u16string, std::int32_t>> collections = {
        {u"TopCollection", 0xE0021},    {u"MiddleCollection", 0xE0022}, {u"BottomCollection", 0xE0023},
        {u"SystemCollection", 0xE0027}, {u"OrientedCollection", 0xE0025}};
    ASSERT_EQ(data->getSize(), collections.size());
    for (std::uint32_t index = 0; index < data->getSize(); ++index) {
        EXPECT_EQ(utf8(data->getId(index)), utf8(collections[index].first));
        const SmartPointer<Array> collection = data->getArray(index);
        EXPECT_EQ(classOf(*collection), kvr::Uid(collections[index].second));
        ASSERT_EQ(collection->getSize(), 2u);
        EXPECT_EQ(collection->getArray(u"elements")->getSize(), 0u);
        const SmartPointer<Storable> generator = collection->getStorable(u"Name generator");
        EXPECT_EQ(generator->getUid(), 0x2003Bu);
    }
}

// ---------------------------------------------------------------------------------------
// Calibration information and step gauges

TEST(CalibrationConversion, ACalibrationInformationReachesTheCalibrationLibraryWithTheDefaults)
{
    SavedDocument document({1, 3, 0, 40});
    document.add(1, former::calibrationInfoUid, {text(u"Date", u"2009-05-04")});
    const SmartPointer<Array> root = read(document);
    ASSERT_TRUE(root);
    const std::vector<std::string> expected = {
        "root 0x1D0034",
        "Date wstring 0 \"2009-05-04\"",
        "Location wstring 0 \"\"",
        "Operator wstring 0 \"\"",
        "Software Limit Margin double 8 0",
        "Video Table Limit Margin double 8 1",
        "Verification ZZ Offset Steps uint 0 3",
        "Use Machine Default Z Offset bool 0 true",
        "Z Offset double 1 0",
        "Additional Deviation Axial double 8 0.00025",
        "Additional Deviation Perpendicular double 8 0.0001",
        "Maximal Deviation Axial (0.1mm) double 8 0.05",
        "Maximal Deviation Axial (1mm) double 8 0.05",
        "Maximal Distance Axial double 8 0.05",
        "Maximal Distance Perpendicular double 8 0.5",
        "Maximum Probe Value double 1 -0.1",
        "Minimum Probe Value double 1 -0.4",
        "Probe Value Tolerance double 8 0.005",
        "Locked Axis Limit double 8 0.001",
    };
    EXPECT_EQ(described(root), expected);
}

TEST(CalibrationConversion, NamesOfTheInspectorAndTheLocationStay)
{
    SavedDocument document({1, 3, 0, 60});
    document.add(1, former::calibrationInfoUid, {text(u"Location", u"not set"), text(u"Inspector", u"Ann")});
    const SmartPointer<Array> root = read(document);
    ASSERT_TRUE(root);
    EXPECT_EQ(utf8(root->getWString(u"Location")), "not set");
    EXPECT_EQ(utf8(root->getWString(u"Operator")), "Ann");
    EXPECT_FALSE(root->contains(u"Inspector"));
    EXPECT_EQ(root->getIndex(u"Operator"), 1u);
}

TEST(CalibrationConversion, FormerClassesAreHandedOverOnceAndRefusedAfterwards)
{
    struct Case {
        std::int32_t formerUid;
        kvr::Vrm before;
        kvr::Vrm between;
        std::int32_t successorUid;
    };
    const std::vector<Case> cases = {
        {former::stepGaugeCollectionUid, {1, 6, 0, 204}, {1, 6, 0, 206}, successor::stepGaugeCollectionUid},
        {former::stepGaugeUid, {1, 6, 0, 210}, {1, 6, 0, 212}, successor::stepGaugeUid},
        {former::stepGaugeDataUid, {1, 6, 0, 216}, {1, 6, 0, 218}, successor::stepGaugeDataUid},
        {former::stepGaugeAlignmentUid, {1, 6, 0, 222}, {1, 6, 0, 224}, successor::stepGaugeAlignmentUid},
        {former::stepGaugeAlignmentSettingsUid, {1, 6, 0, 228}, {1, 6, 0, 230}, successor::stepGaugeAlignmentCtmUid},
        {former::calibrationInfoUid, {1, 6, 1, 20}, {1, 6, 1, 22}, successor::calibrationInfoUid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hexUid(c.formerUid));
        SavedDocument before(c.before);
        before.add(1, static_cast<kvr::Uid>(c.formerUid), {uinteger(u"Brand", 2)});
        const SmartPointer<Array> handedOver = read(before);
        ASSERT_TRUE(handedOver);
        EXPECT_EQ(described(handedOver), (std::vector<std::string>{"root " + hexUid(c.successorUid), "Brand uint 0 2"}));

        SavedDocument between(c.between);
        between.add(1, static_cast<kvr::Uid>(c.formerUid), {uinteger(u"Brand", 2)});
        const SmartPointer<LogSequence> log(new LogHistory(100));
        SmartPointer<Array> refused;
        const std::optional<kvr::Exception> failure = testsupport::raisedBy([&] { refused = read(between, log); });
        ASSERT_TRUE(failure);
        EXPECT_FALSE(refused);
        EXPECT_TRUE(testsupport::sameMessage(rootCause(*failure), kvr::base::cat::MSG_ImpossibleConversion))
            << testsupport::describeMessage(rootCause(*failure));
    }
}

TEST(CalibrationConversion, AStepGaugeGetsItsBrand)
{
    SavedDocument document({1, 4, 1, 1});
    document.add(1, former::stepGaugeUid, {text(u"Serial", u"S1")});
    const SmartPointer<Array> root = read(document);
    ASSERT_TRUE(root);
    EXPECT_EQ(described(root),
              (std::vector<std::string>{"root 0x1D002C", "Serial wstring 0 \"S1\"", "Brand uint 0 1"}));
}

TEST(CalibrationConversion, EveryAlignmentPoseIsWrappedInItsSettings)
{
    SavedDocument document({1, 3, 2, 1});
    document.add(1, former::stepGaugeAlignmentUid, {nested(u"G1", 2), nested(u"G2", 3)})
        .add(2, 0, {nested(u"M1", 4)})
        .add(3, 0, {})
        .add(4, 0, {nested(u"P1", 5), nested(u"P2", 6)})
        .add(5, 0, {nested(u"Alignment", 7)})
        .add(6, 0, {nested(u"Alignment", 8)})
        .add(7, 0, {dbl(u"X", 1.0)})
        .add(8, 0, {dbl(u"X", 2.0)});
    const SmartPointer<Array> root = read(document);
    ASSERT_TRUE(root);
    const std::vector<std::string> expected = {
        "root 0x1D0030",
        "G1 array 0x0",
        "G1.M1 array 0x0",
        "G1.M1.P1 array 0x0",
        "G1.M1.P1.Alignment array 0x1D0031",
        "G1.M1.P1.Alignment.Offset Orientation uint 0 0",
        "G1.M1.P1.Alignment.Alignment Pose array 0x0",
        "G1.M1.P1.Alignment.Alignment Pose.X double 0 1",
        "G1.M1.P2 array 0x0",
        "G1.M1.P2.Alignment array 0x1D0031",
        "G1.M1.P2.Alignment.Offset Orientation uint 0 0",
        "G1.M1.P2.Alignment.Alignment Pose array 0x0",
        "G1.M1.P2.Alignment.Alignment Pose.X double 0 2",
        "G2 array 0x0",
    };
    EXPECT_EQ(described(root), expected);
}

// ---------------------------------------------------------------------------------------
// Position-offset qualifiers

// The members of a custom qualifier's geometry as the era before 1.6.2.83 stores them:
// lengths in the default unit of Length and the availability flags that 1.6.2.83
// drops; "fovOffsetZ" only from 1.6.2.39 on.
std::vector<Member> storedQualifierGeometry(double height, bool withFovOffsetZ)
{
    std::vector<Member> members = {dbl(u"height", height, 1)};
    for (const char16_t* key : {u"qcOffsetX", u"qcOffsetY", u"qcDiameter", u"qcRadiusOffset", u"trpOffsetX",
                                u"trpOffsetY", u"vrcOffsetX", u"vrcOffsetY", u"vrcDiameter"})
        members.push_back(dbl(key, 1.5, 1));
    for (const char16_t* key : {u"qcAvailable", u"trpAvailable", u"vrcAvailable", u"fovqmAvailable"})
        members.push_back(boolean(key, true));
    for (const char16_t* key : {u"fovOffsetUpX", u"fovOffsetUpY", u"fovOffsetRightX", u"fovOffsetRightY"})
        members.push_back(dbl(key, -2.0, 1));
    if (withFovOffsetZ)
        members.push_back(dbl(u"fovOffsetZ", 0.25, 1));
    return members;
}

// The element as the writer shows it: inside a modification bracket, where a custom
// qualifier or sphere shows its own geometry.
std::vector<std::string> describedAsWritten(const SmartPointer<Array>& element)
{
    element->beginModification();
    std::vector<std::string> lines = described(element);
    element->endModification(false);
    return lines;
}

const kvr::dev::qualif::PositionOffsetQualifierData* qualifierGeometry(const SmartPointer<Array>& element)
{
    return smartPointerDowncast<cmm::PositionOffsetQualifier>(element)->getCustomData();
}

TEST(QualifierConversion, NumbersBecomeTextsAndThePlacementFollowsTheMounting)
{
    enum class Geometry { None, Stale, Own };
    struct Case {
        std::int64_t mounting;
        std::int64_t product;
        Geometry geometry;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // A standard product keeps a geometry left in its data as a plain nested array.
        {1, 9998, Geometry::Stale,
         {"root 0x80051", "mounting wstring 0 \"LeftBack\"", "product wstring 0 \"NotUsed\"",
          "customProduct array 0x0", "customProduct.height double 1 10", "customProduct.fovOffsetZ double 1 0",
          "customProduct.fovqmIsSeparate bool 0 false", "extraClearanceHeight double 1 0",
          "fovqPlacement wstring 0 \"Right\""}},
        {0, 9999, Geometry::None,
         {"root 0x80051", "mounting wstring 0 \"LeftFront\"", "product wstring 0 \"MachineDefault\"",
          "extraClearanceHeight double 1 0", "fovqPlacement wstring 0 \"Up\""}},
        // A custom qualifier takes its geometry into the element.
        {2, 12, Geometry::Own,
         {"root 0x80051", "mounting wstring 0 \"RightFront\"", "product wstring 0 \"Custom\"",
          "extraClearanceHeight double 1 0", "fovqPlacement wstring 0 \"Right\""}},
        {3, 0, Geometry::Own,
         {"root 0x80051", "mounting wstring 0 \"RightBack\"", "product wstring 0 \"Custom\"",
          "extraClearanceHeight double 1 0", "fovqPlacement wstring 0 \"Up\""}},
        {0, 3, Geometry::None,
         {"root 0x80051", "mounting wstring 0 \"LeftFront\"", "product wstring 0 \"400003\"",
          "extraClearanceHeight double 1 0", "fovqPlacement wstring 0 \"Up\""}},
        {0, 9, Geometry::None,
         {"root 0x80051", "mounting wstring 0 \"LeftFront\"", "product wstring 0 \"400009\"",
          "extraClearanceHeight double 1 80", "fovqPlacement wstring 0 \"Up\""}},
        {1, 11, Geometry::None,
         {"root 0x80051", "mounting wstring 0 \"LeftBack\"", "product wstring 0 \"400009+400001\"",
          "extraClearanceHeight double 1 80", "fovqPlacement wstring 0 \"Right\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mounting << " " << c.product);
        SavedDocument document({1, 6, 2, 60});
        std::vector<Member> members = {integer(u"mounting", c.mounting), integer(u"product", c.product)};
        if (c.geometry != Geometry::None)
            members.push_back(nested(u"customProduct", 2));
        document.add(1, 0x80051, members);
        if (c.geometry == Geometry::Stale)
            document.add(2, 0,
                         {dbl(u"height", 10.0, 1), boolean(u"qcAvailable", true), boolean(u"trpAvailable", true),
                          boolean(u"vrcAvailable", false), boolean(u"fovqmAvailable", true), dbl(u"fovOffsetZ", 0.0, 1)});
        else if (c.geometry == Geometry::Own)
            document.add(2, 0, storedQualifierGeometry(10.0, true));
        const SmartPointer<Array> root = read(document);
        ASSERT_TRUE(root);
        EXPECT_EQ(described(root), c.expected);
        const kvr::dev::qualif::PositionOffsetQualifierData* geometry = qualifierGeometry(root);
        ASSERT_EQ(geometry != nullptr, c.geometry == Geometry::Own);
        if (geometry) {
            EXPECT_EQ(geometry->height, 10.0);
            EXPECT_EQ(geometry->fovOffsetZ, 0.25);
            EXPECT_FALSE(geometry->fovqmIsSeparate);
        }
    }

    // A custom qualifier stored without its geometry cannot be read.
    SavedDocument bare({1, 6, 2, 60});
    bare.add(1, 0x80051, {integer(u"mounting", 0), integer(u"product", 0)});
    const std::optional<kvr::Exception> failure = testsupport::raisedBy([&] { read(bare); });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(testsupport::sameMessage(rootCause(*failure), kvr::base::cat::MSG_ItemNotFound));
}

// Written by the class after the conversions, read again: the same element.
SmartPointer<Array> throughCurrentDocument(const SmartPointer<Array>& element)
{
    SmartPointer<MemoryStream> stream(new MemoryStream(4096));
    kvr::xml::ArrayWriter::writeArray(StreamPointer(stream.get()), kvr::xml::test::moduleId, element,
                                      &processRegistry());
    return kvr::xml::ArrayReader::readArray(kvr::xml::test::streamOf(kvr::xml::test::bytesOf(*stream)), false, {},
                                            {}, {}, &processRegistry());
}

TEST(QualifierConversion, AnOldCustomQualifierReadsIntoTheClassAndReadsWhatItWrites)
{
    SavedDocument document({1, 6, 2, 30});
    document.add(1, 0x80051, {integer(u"mounting", 1), integer(u"product", 0), nested(u"customProduct", 2)})
        .add(2, 0, storedQualifierGeometry(42.0, false));
    const SmartPointer<Array> root = read(document);
    ASSERT_TRUE(root);
    const auto qualifier = smartPointerDowncast<cmm::PositionOffsetQualifier>(root);
    EXPECT_EQ(qualifier->getProduct(), cmm::PoqProduct::Custom);
    const std::vector<std::string> expected = {
        "root 0x80051",
        "mounting wstring 0 \"LeftBack\"",
        "product wstring 0 \"Custom\"",
        "extraClearanceHeight double 1 0",
        "fovqPlacement wstring 0 \"Right\"",
        "customProduct array 0x0",
        "customProduct.height double 1 42",
        "customProduct.qcOffsetX double 1 1.5",
        "customProduct.qcOffsetY double 1 1.5",
        "customProduct.qcDiameter double 1 1.5",
        "customProduct.qcRadiusOffset double 1 1.5",
        "customProduct.trpOffsetX double 1 1.5",
        "customProduct.trpOffsetY double 1 1.5",
        "customProduct.vrcOffsetX double 1 1.5",
        "customProduct.vrcOffsetY double 1 1.5",
        "customProduct.vrcDiameter double 1 1.5",
        "customProduct.fovqmIsSeparate bool 0 false",
        "customProduct.fovOffsetUpX double 1 -2",
        "customProduct.fovOffsetUpY double 1 -2",
        "customProduct.fovOffsetRightX double 1 -2",
        "customProduct.fovOffsetRightY double 1 -2",
        "customProduct.fovOffsetZ double 1 0",
    };
    EXPECT_EQ(describedAsWritten(root), expected);
    EXPECT_FALSE(root->contains(u"customProduct"));

    const SmartPointer<Array> again = throughCurrentDocument(root);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getUid(), cmm::PositionOffsetQualifier::uid);
    EXPECT_EQ(describedAsWritten(again), expected);
    EXPECT_EQ(qualifierGeometry(again)->height, 42.0);
}

TEST(QualifierConversion, TheSphereDiameterAndTheStemBecomeLengths)
{
    SavedDocument document({1, 3, 6, 1});
    document.add(1, 0x80054, {uinteger(u"Product", 0), dbl(u"SphereDiameter", 25.0), nested(u"CustomData", 2)})
        .add(2, 0, {dbl(u"StemDiameter", -4.0), object(u"RelativeOffset", 3), dbl(u"ZAngle", 0.5)})
        .add(3, 0x50006, {object(u"Direction", 4), dbl(u"Length", 2.0, 8)})
        .add(4, 0x50002, {dbl(u"x", 0.0), dbl(u"y", 0.0), dbl(u"z", 1.0)});
    const SmartPointer<Array> root = read(document);
    ASSERT_TRUE(root);
    const std::vector<std::string> expected = {
        "root 0x80054",
        "Product uint 0 0",
        "SphereDiameter double 8 25",
        "CustomData array 0x0",
        "CustomData.Offset array 0x50006",
        "CustomData.Offset.Direction array 0x50002",
        "CustomData.Offset.Direction.x double 0 0",
        "CustomData.Offset.Direction.y double 0 0",
        "CustomData.Offset.Direction.z double 0 1",
        "CustomData.Offset.Length double 8 2",
        "CustomData.ZAngle double 0 0.5",
        "CustomData.StemCylinderDiameter double 8 4",
        "CustomData.StemFrustumLength double 8 35",
        "CustomData.StemFrustumTopDiameter double 8 8",
    };
    EXPECT_EQ(describedAsWritten(root), expected);
    const auto sphere = smartPointerDowncast<cmm::PositionOffsetQualificationSphere>(root);
    ASSERT_NE(sphere->getCustomData(), nullptr);
    EXPECT_EQ(sphere->getCustomData()->stemCylinderDiameter, 4.0);
    EXPECT_EQ(sphere->getCustomData()->offset.z, 2.0);
    EXPECT_FALSE(root->contains(u"CustomData"));
}

} // namespace
