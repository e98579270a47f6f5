// The calibration library's announcement: which UIDs its factory makes, its
// registration run twice, and its transition table, alone and closed with the tables of
// every library in the order of the start-up.

#include "kvr/dev/calib/CalibModule.h"

#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/version/DataVersion.h"
#include "kvr/base/version/TransitionTables.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"

#include "support/StartUpTables.h"
#include "support/SavedDocument.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace kvr::base;
namespace calib = kvr::dev::calib;
using kvr::test::document::hexUid;
using kvr::xml::test::utf8;

// ---------------------------------------------------------------------------------------
// The factory

TEST(CalibFactory, MakesEveryStoredClassAndNothingElse)
{
    // The classes of the library by their class numbers; the factory makes each of them
    // with its own UID.
    const std::set<std::uint32_t> made = {
        0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0E, 0x0F, 0x10,
        0x11, 0x12, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1E, 0x1F, 0x20, 0x22,
        0x23, 0x24, 0x2A, 0x2B, 0x2C, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34,
    };
    // Abstract bases, numbers that name no class, and numbers above the last class.
    const std::set<std::uint32_t> refused = {0x00, 0x01, 0x0C, 0x0D, 0x13, 0x14, 0x15, 0x1D,  0x21,  0x25,
                                             0x26, 0x27, 0x28, 0x29, 0x2D, 0x35, 0x36, 0x100, 0xFFFF};
    for (const std::uint32_t number : made) {
        // The module number 0x1D fills the upper half and the class number the lower 16 bits, so
        // the OR works like an addition: 0x0B gives 0x1D000B. A class number above 0xFFFF would
        // spill into the module half.
        const kvr::Uid uid = 0x1D0000u | number;
        SCOPED_TRACE(hexUid(uid));
        const std::unique_ptr<kvr::Identifiable> object = calib::createObject(uid);
        // ASSERT because the two checks below dereference the object. It ends the whole test at
        // the first class that cannot be made, while a wrong UID fails just its own check.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getUid(), uid);
        EXPECT_TRUE(object->isOfType(uid));
    }
    // The gaps between the made numbers are here too, such as 0x0C and 0x0D, and so is 0x35,
    // directly above the highest class 0x34. If one of these numbers becomes a class, it has to
    // move to the other set, and the counts below change with it.
    for (const std::uint32_t number : refused)
        EXPECT_EQ(calib::createObject(0x1D0000u | number), nullptr) << hexUid(0x1D0000u | number);
    // Another module's numbers are not this factory's.
    EXPECT_EQ(calib::createObject(0x120006), nullptr);
    // The lower halves of these two foreign UIDs, 6 and 2, are class numbers that this library
    // does make. A factory that looked at the lower half alone would return an object here.
    EXPECT_EQ(calib::createObject(0x020002), nullptr);

    // A set drops duplicates, so the 38 also shows that no class number is entered twice above.
    EXPECT_EQ(made.size(), 38u);
    EXPECT_EQ(calib::getFactoryUids().size(), 38u);
    // Every UID the factory names is one it makes, and every one it makes has rows.
    std::set<std::int32_t> withRows;
    // The set is keyed by a signed integer, which is why the unsigned factory UID is cast before
    // the lookup below.
    for (const VersionTransition& row : calib::getCalibTransitions())
        withRows.insert(row._uid);
    // This fails when a class gets into the factory list without being made, or without any row in
    // the transition table.
    for (const kvr::Uid uid : calib::getFactoryUids()) {
        EXPECT_NE(calib::createObject(uid), nullptr) << hexUid(uid);
        EXPECT_TRUE(withRows.contains(static_cast<std::int32_t>(uid))) << hexUid(uid);
    }
}

TEST(CalibFactory, TheRegistrationRunsOnce)
{
    // The second call must leave the list of registered tables as it is; if it registered again,
    // the count below would be 2.
    calib::initializeModule();
    calib::initializeModule();
    int registrations = 0;
    // A table is recognised by the address of its first row and not by its contents, so an equal
    // copy elsewhere would not count. Each comparison adds 0 or 1. This relies on
    // getCalibTransitions giving the same storage at each call.
    for (const TransitionTable& registered : getRegisteredTransitionTables())
        registrations += registered.data() == calib::getCalibTransitions().data();
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(calib::getCalibTransitions().size(), 101u);

    // The program-wide factory must now answer as the library's own does: an object for 0x1D000B,
    // null for 0x1D0001, which is among the refused numbers above.
    const std::unique_ptr<kvr::Identifiable> made = kvr::GlobalObjectFactory::make(0x1D000B);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getUid(), 0x1D000Bu);
    EXPECT_EQ(kvr::GlobalObjectFactory::make(0x1D0001), nullptr);
}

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
    // The spaces have to be gone before this test. "Transition(ref)" then loses its last five
    // characters and becomes "TransitionRef", a kind without blanks or brackets.
    if (kind.ends_with("(ref)"))
        kind = kind.substr(0, kind.size() - 5) + "Ref";
    // Later cases override earlier ones. The refusing function is a function too, so it must be
    // tested after hasFunction or it would read "f"; a reference shows its target whatever
    // function the row holds.
    std::string conversion = row.hasFunction() ? "f" : "-";
    if (row._function == &markConversionImpossible)
        conversion = "impossible";
    if (row.isReference())
        conversion = "ref " + vrmText(row._vrmOfOriginal) + "/" + std::to_string(row._subOfOriginal);
    return vrmText(row._vrm) + "/" + std::to_string(row._sub) + " " + kind + " " + hexUid(row._uid) + " " + conversion;
}

TEST(CalibTransitionTable, RowsInRegistrationOrder)
{
    const std::vector<std::string> expected = {
        "0.81.0.0/34 Birth 0x1D0002 -",
        "0.81.0.0/35 Birth 0x1D0004 -",
        "0.81.0.0/36 Birth 0x1D0003 -",
        "1.3.0.12/1 Birth 0x1D0005 -",
        "1.3.0.17/1 Birth 0x1D0006 -",
        "1.3.0.17/2 Birth 0x1D0008 -",
        "1.3.0.17/3 Birth 0x1D0007 -",
        "1.3.0.17/4 Birth 0x1D0009 -",
        "1.3.0.17/5 Birth 0x1D000A -",
        "1.3.0.36/2 Birth 0x1D000B -",
        "1.3.0.36/3 Birth 0x1D000E -",
        "1.3.0.36/4 Birth 0x1D000F -",
        "1.3.0.36/5 Birth 0x1D0011 -",
        "1.3.0.36/6 Birth 0x1D0010 -",
        "1.3.0.36/7 Birth 0x1D0012 -",
        "1.3.0.47/2 Limited 0x1D000B f",
        "1.3.0.54/1 Birth 0x1D0016 -",
        "1.3.0.54/2 Birth 0x1D0018 -",
        "1.3.0.54/3 Birth 0x1D0017 -",
        "1.3.0.54/4 Birth 0x1D0019 -",
        "1.3.0.55/1 Transition 0x1D0005 f",
        "1.3.0.59/1 Birth 0x1D001A -",
        "1.3.0.59/2 Birth 0x1D001B -",
        "1.3.0.75/1 Birth 0x1D001C -",
        "1.3.0.77/1 Transition 0x1D000B impossible",
        "1.3.0.77/2 Transition 0x1D0011 impossible",
        "1.3.0.77/3 Transition 0x1D000E impossible",
        "1.3.0.85/1 Transition 0x1D000B f",
        "1.3.0.85/2 Transition 0x1D001B f",
        "1.3.0.89/1 Transition 0x1D001C f",
        "1.3.0.89/2 Transition 0x1D000B f",
        "1.3.0.103/1 Transition 0x1D001B f",
        "1.3.0.105/1 Transition 0x1D000B f",
        "1.3.0.111/1 Transition 0x1D0012 f",
        "1.3.0.119/1 Transition 0x1D0018 f",
        "1.3.0.119/2 Transition 0x1D0019 f",
        "1.3.0.133/1 Transition 0x1D000B f",
        "1.3.0.141/1 Birth 0x1D0022 -",
        "1.3.0.141/2 Birth 0x1D0023 -",
        "1.3.0.141/3 Birth 0x1D001E -",
        "1.3.0.141/4 Birth 0x1D001F -",
        "1.3.0.141/5 Birth 0x1D0020 -",
        "1.3.0.141/6 Birth 0x1D0024 -",
        "1.3.0.143/1 Transition 0x1D0006 f",
        "1.3.0.145/1 Transition 0x1D001B f",
        "1.3.0.147/1 Transition 0x1D001E f",
        "1.3.0.149/1 Transition 0x1D000B f",
        "1.3.0.163/1 Transition 0x1D001B f",
        "1.3.0.213/1 Transition 0x1D0018 f",
        "1.3.0.213/2 Transition 0x1D0019 f",
        "1.3.0.213/3 Transition 0x1D001F f",
        "1.3.0.213/4 Transition 0x1D001B f",
        "1.3.0.213/5 Transition 0x1D001C f",
        "1.3.0.222/1 Transition 0x1D000E f",
        "1.3.0.222/2 Transition 0x1D000F f",
        "1.3.2.21/1 Transition 0x1D001B f",
        "1.3.4.3/1 Transition 0x1D0017 f",
        "1.3.5.7/1 Transition 0x1D001C f",
        "1.4.0.5/1 TransitionRef 0x1D0017 ref 1.3.4.3/1",
        "1.4.0.35/1 TransitionRef 0x1D001C ref 1.3.5.7/1",
        "1.4.1.49/1 Transition 0x1D0009 f",
        "1.6.0.203/1 Birth 0x1D002B -",
        "1.6.0.209/1 Birth 0x1D002C -",
        "1.6.0.215/1 Birth 0x1D002E -",
        "1.6.0.221/1 Birth 0x1D0030 -",
        "1.6.0.227/1 Birth 0x1D0031 -",
        "1.6.0.233/1 Transition 0x1D0031 f",
        "1.6.0.239/1 Birth 0x1D002A -",
        "1.6.0.241/1 Birth 0x1D002F -",
        "1.6.0.243/1 Transition 0x1D0030 f",
        "1.6.0.249/2 Write 0x1D0031 -",
        "1.6.0.249/3 Limited 0x1D002F f",
        "1.6.0.251/1 Read 0x1D002F -",
        "1.6.0.251/2 Read 0x1D002A -",
        "1.6.0.253/1 Transition 0x1D0005 f",
        "1.6.0.255/1 Birth 0x1D0032 -",
        "1.6.1.3/1 Read 0x1D0032 -",
        "1.6.1.3/2 Limited 0x1D0018 f",
        "1.6.1.5/1 Read 0x1D0032 -",
        "1.6.1.5/2 Limited 0x1D002C f",
        "1.6.1.7/1 Birth 0x1D0033 -",
        "1.6.1.9/1 Read 0x1D0033 -",
        "1.6.1.9/3 Limited 0x1D0018 f",
        "1.6.1.11/1 Read 0x1D0033 -",
        "1.6.1.11/3 Limited 0x1D0019 f",
        "1.6.1.13/1 Read 0x1D0033 -",
        "1.6.1.13/3 Limited 0x1D001F f",
        "1.6.1.15/1 Read 0x1D0033 -",
        "1.6.1.15/3 Limited 0x1D001B f",
        "1.6.1.17/1 Read 0x1D0033 -",
        "1.6.1.17/3 Limited 0x1D001C f",
        "1.6.1.19/1 Birth 0x1D0034 -",
        "1.6.1.25/1 Read 0x1D0033 -",
        "1.6.1.25/3 Limited 0x1D0034 f",
        "1.6.1.27/1 Read 0x1D0032 -",
        "1.6.1.27/2 Limited 0x1D0019 f",
        "1.6.1.43/2 Limited 0x1D0034 f",
        "1.6.1.45/2 Limited 0x1D0034 f",
        "1.6.1.47/1 Read 0x1D0009 -",
        "1.6.1.47/2 Limited 0x1D001B f",
        "1.6.1.49/1 Transition 0x1D000B f",
    };
    std::vector<std::string> actual;
    for (const VersionTransition& row : calib::getCalibTransitions())
        actual.push_back(rowText(row));
    EXPECT_EQ(actual, expected);

    // Rows that share a conversion call the one function of the first of them.
    const auto functionAt = [](const kvr::Vrm& vrm, std::int32_t sub) {
        for (const VersionTransition& row : calib::getCalibTransitions())
            if (row._vrm == vrm && row._sub == sub)
                return row._function;
        // A missing row gives the empty function, which equals none of the functions compared
        // below, so a lost row fails the test. The type is spelled out because both returns of the
        // lambda must agree.
        return VersionTransitionFunction{};
    };
    using T = calib::ArrayTransitions;
    EXPECT_EQ(functionAt({1, 3, 0, 222}, 2), &T::v1_3_0_222_1_RotationTable2);
    EXPECT_EQ(functionAt({1, 6, 1, 27}, 2), &T::v1_6_1_3_2_StepGaugeMeasurementData);
    for (const kvr::Vrm& vrm : {kvr::Vrm{1, 6, 1, 11}, {1, 6, 1, 13}, {1, 6, 1, 15}, {1, 6, 1, 17}, {1, 6, 1, 25}})
        EXPECT_EQ(functionAt(vrm, 3), &T::v1_6_1_9_3_StepGaugeMeasurementData) << vrmText(vrm);
    std::set<VersionTransitionFunction> functions;
    for (const VersionTransition& row : calib::getCalibTransitions())
        if (row._function && row._function != &markConversionImpossible)
            functions.insert(row._function);
    EXPECT_EQ(functions.size(), 38u);
}

// The conversions the registry gives a class after a saved version, as row texts.
std::vector<std::string> conversionsAfter(std::int32_t uid, const kvr::Vrm& saved)
{
    std::vector<std::string> rows;
    // A class without conversions gives a null pointer here and an empty list to the caller, the
    // same answer as for a class saved after its last conversion.
    const VersionTransitionRegistry::Conversions* conversions = kvr::test::startUpRegistry().getConversions(uid);
    if (!conversions)
        return rows;
    for (auto it = conversions->upper_bound(saved); it != conversions->end(); ++it)
        rows.push_back(vrmText(it->second->_vrm) + "/" + std::to_string(it->second->_sub));
    return rows;
}

TEST(CalibTransitionTable, ClosesWithEveryLibraryInStartUpOrder)
{
    const VersionTransitionRegistry& registry = kvr::test::startUpRegistry();
    EXPECT_FALSE(registry.isRegistrationOpen());

    // The library's data version is its newest row, and no row of any library is newer
    // than the data version of the program.
    kvr::Vrm newest;
    for (const VersionTransition& row : calib::getCalibTransitions()) {
        kvr::Vrm reference, plain;
        registry.getMaximumVrm(row._uid, false, reference, plain);
        newest = std::max({newest, reference, plain});
    }
    EXPECT_EQ(vrmText(newest), "1.6.1.49");
    // Written as "not less", so a row of exactly the program's data version passes.
    for (const VersionTransition& row : kvr::test::startUpTables())
        EXPECT_FALSE(currentDataVersion < row._vrm) << rowText(row);

    struct Case {
        const char* name;
        std::int32_t uid;
        kvr::Vrm saved;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"a calibration table of 1.3.0.84",
         0x1D000B,
         {1, 3, 0, 84},
         {"1.3.0.85/1", "1.3.0.89/2", "1.3.0.105/1", "1.3.0.133/1", "1.3.0.149/1", "1.6.1.49/1"}},
        {"a calibration table of 1.3.0.76 meets the refusal first",
         0x1D000B,
         {1, 3, 0, 76},
         {"1.3.0.77/1", "1.3.0.85/1", "1.3.0.89/2", "1.3.0.105/1", "1.3.0.133/1", "1.3.0.149/1", "1.6.1.49/1"}},
        {"verification data of 1.6.1.10", 0x1D0019, {1, 6, 1, 10}, {"1.6.1.11/3", "1.6.1.27/2"}},
        {"verification data of 1.6.1.27", 0x1D0019, {1, 6, 1, 27}, {}},
        {"a verification of the 1.4 branch", 0x1D0017, {1, 4, 0, 1}, {"1.4.0.5/1"}},
        {"forks are never converted", 0x1D0007, {1, 3, 0, 17}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order is compared as well, oldest first.
        EXPECT_EQ(conversionsAfter(c.uid, c.saved), c.rows);
    }
}

} // namespace
