/*
 * Checks how an archive manifest travels between its object form and its Array form. Most tests
 * build an input array with minimalManifest, hand it to fromArray, and compare the getters or the
 * array that toArray gives back. Helpers supply version records, packed times of the older format
 * and the expected local times. When a test writes a manifest, prepareForWrite comes before
 * toArray, because it brings the time stamp, the module list and the stored current version up to
 * date. The tests share no state; each builds its own manifests and arrays.
 */
#include "kvr/EnumTypeInfo.h"
#include "kvr/SoftwareModule.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/util/archive/ArchiveManifest.h"
#include "support/ArrayTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <ctime>

namespace kvr::util {
namespace {

using base::Array;
using base::SmartPointer;
using test::nobody;

// Spells a version as the nested record that the manifest uses for dataVrm, scdVersion and the
// version of a module. All four parts are added even when they are zero, so a version without a
// build still carries a build element.
SmartPointer<Array> vrmArray(const Vrm& vrm)
{
    SmartPointer<Array> array(new Array());
    array->addUChar(u"version", vrm.getVersion(), nobody);
    array->addUChar(u"release", vrm.getRelease(), nobody);
    array->addUChar(u"modification", vrm.getModification(), nobody);
    array->addUChar(u"build", vrm.getBuild(), nobody);
    return array;
}

// A manifest array as an older program may have written it: the required elements
// only, times as given.
SmartPointer<Array> minimalManifest(std::uint32_t packedCreation, const Vrm& dataVrm)
{
    SmartPointer<Array> array(new Array());
    // The two times differ in form on purpose: the creation time is a number and is read as packed
    // local time, while the modification time is decimal text and is read as plain seconds since
    // 1970.
    array->addUInt(u"creationTime", packedCreation, nobody);
    array->addWString(u"modificationTime", u"1000000000", nobody);
    SmartPointer<Array> modules(new Array());
    SmartPointer<Array> module(new Array());
    // One module with id 2 and version 1.4.2-2. UsedSoftwareTakesItsVersionFromTheModules depends
    // on exactly this pair, so changing it here breaks that test.
    module->addUInt(u"moduleId", 2, nobody);
    module->addArray(u"vrm", vrmArray(Vrm(1, 4, 2, 2)), nobody);
    modules->addArray(module, nobody);
    array->addArray(u"modules", modules, nobody);
    array->addArray(u"dataVrm", vrmArray(dataVrm), nobody);
    return array;
}

// The packed local time of older manifests, as the format describes it.
std::uint32_t packTime(int year, int month0, int day, int hour, int minute, int second, bool dst)
{
    // Counts every month as 31 days, so the result is no true count of seconds and must be
    // unpacked field by field. For 2009, month 0, day 15, 08:30:05 it goes 468 months, 14522 days,
    // 348536 hours, 20912190 minutes, 1254731405 seconds. The cast to unsigned comes first so that
    // the whole chain is computed unsigned.
    const std::uint32_t d =
        (((((static_cast<std::uint32_t>(year - 1970) * 12 + month0) * 31 + day - 1) * 24 + hour) * 60 + minute) * 60) +
        second;
    // The lowest bit carries the daylight saving flag. The winter example becomes 2509462810,
    // which is above the largest signed 32-bit value, so the type must stay unsigned.
    return 2 * d + (dst ? 1 : 0);
}

// Computes the expected time with mktime in the time zone the test runs in, so no fixed number of
// seconds can stand in the cases.
std::int64_t localTime(int year, int month0, int day, int hour, int minute, int second, int dst)
{
    std::tm fields{};
    // The C library counts years from 1900 and months from 0, so 2009 becomes 109 while month0 is
    // passed on unchanged.
    fields.tm_year = year - 1900;
    fields.tm_mon = month0;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = dst;
    return std::mktime(&fields);
}

// A manifest that was never read takes its creation time from the first write, so both times are
// the same text. The versions expected here are the first data version, 0.81.0, and the current
// one, 1.6.2-97; raising either in the program means changing them here too.
TEST(ArchiveManifest, FreshManifestWrittenAtOnce)
{
    ArchiveManifest manifest;
    manifest.prepareForWrite();
    const SmartPointer<Array> array = manifest.toArray();

    EXPECT_EQ(array->getWString(u"creationTime"), array->getWString(u"modificationTime"));
    EXPECT_EQ(manifest.getDataVrm(), Vrm(0, 81, 0));
    EXPECT_EQ(manifest.getScdVersion(), Vrm(1, 6, 2, 97));
    EXPECT_EQ(array->getArray(u"modules")->getSize(), getAllSoftwareModules()->size());
    EXPECT_FALSE(array->contains(u"savePath"));
    EXPECT_FALSE(array->contains(u"lastUpdate"));
    // The installer has no product of its own: its product version is the empty one,
    // which is not written.
    EXPECT_FALSE(array->contains(u"usedSoftware"));

    // Reading the array back must restore the values, which ties toArray and fromArray to the same
    // keys and forms.
    ArchiveManifest read;
    read.fromArray(*array, false);
    EXPECT_EQ(read.getCreationTime().getTime(), manifest.getCreationTime().getTime());
    EXPECT_EQ(read.getModules(), manifest.getModules());
    EXPECT_EQ(read.getDataVrm(), manifest.getDataVrm());
    EXPECT_EQ(read.getScdVersion(), manifest.getScdVersion());
}

// Packs each date, lets fromArray unpack it, and compares with mktime for the same fields. The
// cases cover the flag bit, the 31st at the last second of a day, and day 1 of month 11, where the
// packed day part is zero and the month part is at its highest.
TEST(ArchiveManifest, LegacyPackedTimesReadAsLocalTime)
{
    struct Case {
        const char* name;
        int year, month0, day, hour, minute, second;
        bool dst;
    } cases[] = {
        {"winter", 2009, 0, 15, 8, 30, 5, false},
        {"summer with daylight saving", 2010, 6, 31, 23, 59, 59, true},
        {"first day", 1999, 11, 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveManifest manifest;
        manifest.fromArray(
            *minimalManifest(packTime(c.year, c.month0, c.day, c.hour, c.minute, c.second, c.dst), Vrm(1, 2, 0)),
            false);
        EXPECT_EQ(manifest.getCreationTime().getTime(),
                  localTime(c.year, c.month0, c.day, c.hour, c.minute, c.second, c.dst ? 1 : 0));
        EXPECT_EQ(manifest.getModificationTime().getTime(), 1000000000);
    }
}

// The first half reads a manifest without optional elements: the save path and last update stay
// empty. The second half gives usedSoftware values that must not pass through as they stand; the
// read still succeeds and puts defaults in their place.
TEST(ArchiveManifest, OptionalElementsAndClamps)
{
    ArchiveManifest plain;
    plain.fromArray(*minimalManifest(0, Vrm(1, 3, 0, 4)), false);
    EXPECT_EQ(plain.getScdVersion(), Vrm(1, 3, 0, 4)) << "scdVersion missing reads as a copy of dataVrm";
    EXPECT_TRUE(plain.getSavePath().isEmpty());
    EXPECT_TRUE(plain.getLastUpdate().empty());

    SmartPointer<Array> array = minimalManifest(0, Vrm(1, 3, 0));
    SmartPointer<Array> software(new Array());
    // 70000 does not fit in 16 bits. It must read as 0, not as the 4464 that plain truncation
    // would leave.
    software->addUInt(u"moduleId", 70000, nobody);
    software->addWString(u"developmentPhase", u"no such phase", nobody);
    software->addUInt(u"copyrightBeginYear", 2004, nobody);
    // 65535 would fit in 16 bits, yet the release year is expected to read as 0, while the begin
    // year 2004 next to it is kept.
    software->addUInt(u"copyrightEndYear", 65535, nobody);
    array->addArray(u"usedSoftware", software, nobody);
    array->addWString(u"savePath", u"C:\\Settings\\Vorn.uopt", nobody);
    ArchiveManifest clamped;
    clamped.fromArray(*array, false);
    EXPECT_EQ(clamped.getUsedSoftware().getModuleId(), 0);
    EXPECT_EQ(clamped.getUsedSoftware().getReleaseYear(), 0);
    EXPECT_EQ(clamped.getUsedSoftware().getFirstYear(), 2004);
    EXPECT_EQ(clamped.getUsedSoftware().getDevelopmentPhase(), DevelopmentPhase::PreAlpha);
    EXPECT_EQ(clamped.getSavePath().getText(), u"C:\\Settings\\Vorn.uopt");
}

// The usedSoftware record has a module id but no version of its own. The reader looks up id 2 in
// the modules list and takes 1.4.2-2 from there, so the result depends on both elements being
// present.
TEST(ArchiveManifest, UsedSoftwareTakesItsVersionFromTheModules)
{
    SmartPointer<Array> array = minimalManifest(0, Vrm(1, 3, 0));
    SmartPointer<Array> software(new Array());
    software->addUInt(u"moduleId", 2, nobody);
    software->addWString(u"developmentPhase", u"Gamma", nobody);
    software->addWString(u"releaseState", u"Release", nobody);
    software->addUInt(u"copyrightBeginYear", 2004, nobody);
    software->addUInt(u"copyrightEndYear", 2011, nobody);
    array->addArray(u"usedSoftware", software, nobody);
    ArchiveManifest manifest;
    manifest.fromArray(*array, false);
    EXPECT_EQ(manifest.getUsedSoftware().getModuleId(), 2);
    EXPECT_EQ(manifest.getUsedSoftware().getVrm(), Vrm(1, 4, 2, 2));
    EXPECT_EQ(manifest.getUsedSoftware().getDevelopmentPhase(), DevelopmentPhase::Gamma);
    EXPECT_EQ(manifest.getUsedSoftware().getReleaseState(), ReleaseState::Release);

    // Written back, the record survives.
    const SmartPointer<Array> written = manifest.toArray();
    ASSERT_TRUE(written->contains(u"usedSoftware"));
    EXPECT_EQ(written->getArray(u"usedSoftware")->getWString(u"releaseState"), u"Release");
    EXPECT_EQ(written->getArray(u"usedSoftware")->getUInt(u"copyrightEndYear"), 2011u);
}

// Each case spoils one required element of an otherwise good manifest, and fromArray must raise.
// The input has 1.3.0 as its data version, so a read that stored values before finding the error
// would show in the comparison with the earlier version.
TEST(ArchiveManifest, RequiredElementsMissingOrMistyped)
{
    struct Case {
        const char16_t* key;
        bool replaceWithText;
    } cases[] = {{u"creationTime", false}, {u"modules", false}, {u"dataVrm", false}, {u"creationTime", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(StringConverter::toUtf8(c.key) + (c.replaceWithText ? " not a number" : " missing"));
        SmartPointer<Array> array = minimalManifest(0, Vrm(1, 3, 0));
        // Removed in both kinds of case, so that the text added below is the only value under the
        // key.
        array->remove(std::u16string_view(c.key), nobody);
        if (c.replaceWithText)
            array->addWString(c.key, u"12 o'clock", nobody);
        ArchiveManifest manifest;
        const Vrm before = manifest.getDataVrm();
        EXPECT_TRUE(testsupport::raisedBy([&] { manifest.fromArray(*array, false); }).has_value());
        EXPECT_EQ(manifest.getDataVrm(), before) << "a failed read changes nothing";
    }
}

// The data version only goes up. A version without a build counts as finished and ranks above its
// own builds, so 1.6.2 beats 1.6.2-97 in either order. Versions below 0.81.0 leave the starting
// value in place.
TEST(ArchiveManifest, RaiseDataVrmFollowsTheVersionOrder)
{
    struct Case {
        const char* name;
        Vrm first, second, expected;
    } cases[] = {
        {"higher then lower", Vrm(1, 2, 0), Vrm(1, 1, 0), Vrm(1, 2, 0)},
        {"finished release above its builds", Vrm(1, 6, 2), Vrm(1, 6, 2, 97), Vrm(1, 6, 2)},
        {"build then finished", Vrm(1, 6, 2, 97), Vrm(1, 6, 2), Vrm(1, 6, 2)},
        {"below the first data version", Vrm(0, 50, 0), Vrm(0, 80, 9), Vrm(0, 81, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveManifest manifest;
        manifest.raiseDataVrm(c.first);
        manifest.raiseDataVrm(c.second);
        EXPECT_EQ(manifest.getDataVrm(), c.expected);
    }
}

// Takes an old manifest through read, change, write and read again. The creation time must survive
// the change of format and the data version must stay at 1.3.0, while the module list, the current
// version and the modification time are replaced.
TEST(ArchiveManifest, RewritingAnOlderManifest)
{
    SmartPointer<Array> array = minimalManifest(packTime(2008, 2, 3, 4, 5, 6, false), Vrm(1, 3, 0));
    array->addArray(u"scdVersion", vrmArray(Vrm(1, 3, 0, 8)), nobody);
    array->addWString(u"savePath", u"C:\\old", nobody);
    array->addWString(u"lastUpdate", u"yesterday", nobody);
    ArchiveManifest manifest;
    manifest.fromArray(*array, false);
    const std::int64_t created = manifest.getCreationTime().getTime();

    // Lower than the 1.3.0 that was read, so it must have no effect.
    manifest.raiseDataVrm(Vrm(0, 81, 0));
    // An empty path takes the element out of the written array instead of writing it empty.
    manifest.setSavePath(kvr::os::WindowsPath());
    manifest.setLastUpdate(u"");
    manifest.prepareForWrite();
    const SmartPointer<Array> written = manifest.toArray();

    ArchiveManifest again;
    again.fromArray(*written, false);
    EXPECT_EQ(again.getCreationTime().getTime(), created);
    EXPECT_GT(again.getModificationTime().getTime(), 1000000000);
    EXPECT_EQ(again.getScdVersion(), Vrm(1, 6, 2, 97));
    EXPECT_EQ(again.getDataVrm(), Vrm(1, 3, 0));
    EXPECT_EQ(again.getModules(), *getAllSoftwareModules());
    EXPECT_FALSE(written->contains(u"savePath"));
    EXPECT_FALSE(written->contains(u"lastUpdate"));
}

TEST(ArchiveManifest, Dump)
{
    SmartPointer<Array> array = minimalManifest(0, Vrm(1, 3, 0, 4));
    array->addArray(u"scdVersion", vrmArray(Vrm(1, 6, 2)), nobody);
    ArchiveManifest manifest;
    manifest.fromArray(*array, false);
    base::WStringWriter writer;
    manifest.dump(writer);
    const std::u16string text = writer.getWString();
    // A search backwards from position 0 can match only at position 0, so this tests that the text
    // starts with the heading.
    EXPECT_EQ(text.rfind(u"ArchiveManifest\r\nCreation Time: ", 0), 0u);
    EXPECT_NE(text.find(u"\r\nModules:\r\n- "), std::u16string::npos);
    // The build follows a hyphen, as in 1.3.0-4, and is left out when the version has none, as in
    // 1.6.2 below.
    EXPECT_NE(text.find(u"\r\nStored Target Data Version (STD): 1.3.0-4\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"\r\nStored Current Data Version (SCD): 1.6.2\r\n"), std::u16string::npos);
}

// Tries a version below the first data version, the current one and one far above it, each as both
// arguments.
TEST(ArchiveManifest, ConversionHandlerNeverConverts)
{
    ArchiveManifestConversionHandler handler;
    for (const Vrm& version : {Vrm(0, 50, 0), Vrm(1, 6, 2, 97), Vrm(9, 9, 9)}) {
        const auto decision = handler.checkConversion(version, version);
        EXPECT_EQ(decision.first, base::ConversionHandler::NoConversion);
        EXPECT_EQ(decision.second, base::ConversionHandler::ReasonNone);
    }
}

} // namespace
} // namespace kvr::util
