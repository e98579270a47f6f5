// The device library's factory, its transition table and the conversions that bring
// step-gauge maps saved with numeric keys into the current shape.

#include "kvr/dev/DevModule.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/version/TransitionTables.h"
#include "kvr/dev/LinkMoveSettings.h"
#include "kvr/dev/MeasurementDeviceType.h"
#include "kvr/dev/MovementParametersCtm.h"

#include "support/DependencyDocument.h"
#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace kvr::base;
using dependencytest::Document;
using Kind = ArrayDependencyItemType;
namespace dev = kvr::dev;

using kvr::test::silent;

// Keeps the array's index order, so comparing the result with a list also checks the order of the
// elements.
std::vector<std::string> idsOf(const Array& array)
{
    std::vector<std::string> ids;
    for (std::uint32_t index = 0; index < array.getSize(); ++index)
        ids.push_back(kvr::StringConverter::toUtf8(array.getId(index)));
    return ids;
}

TEST(DevModule, TheFactoryMakesExactlyItsRecords)
{
    const std::map<kvr::Uid, std::string> expected = {
        {0x120005, "LinkMoveSettingsCtm"},
        {0x120006, "MovementParametersCtm"},
        {0x120008, "MachineTypeIdCtm"},
        {0x120009, "MeasurementDeviceTypeCtm"},
    };
    // The sweep runs past both ends of the known UIDs and through the gaps between them. It also
    // meets 0x120001, the UID of PropertiesCtm, for which this factory must return null.
    for (kvr::Uid uid = 0x11FFF0; uid <= 0x120100; ++uid) {
        const std::unique_ptr<kvr::Identifiable> object = dev::createObject(uid);
        const auto row = expected.find(uid);
        if (row == expected.end()) {
            EXPECT_EQ(object, nullptr) << std::hex << uid;
            continue;
        }
        ASSERT_NE(object, nullptr) << std::hex << uid;
        EXPECT_EQ(object->getUid(), uid);
        EXPECT_EQ(kvr::StringConverter::toUtf8(object->getTypeName()), row->second);
        // The cast to a reference throws when the object is not an Array, so this line checks the
        // class as well as the emptiness.
        EXPECT_EQ(dynamic_cast<Array&>(*object).getSize(), 0u);
    }
    // The temporary owner lives until the end of the full expression, which is just long enough
    // for the call on the dereferenced object. Do not keep the reference beyond this line.
    EXPECT_EQ(dynamic_cast<dev::LinkMoveSettingsCtm&>(*dev::createObject(0x120005)).getMaximumBlendingTolerance(), 250.0);
}

TEST(DevModule, InitializingTwiceRegistersOnceAndTheTableCloses)
{
    dev::initializeModule();
    // The second call must leave the list of registered tables as it is; the count below would
    // otherwise be 2.
    dev::initializeModule();
    const std::span<const VersionTransition> table = dev::getDevTransitions();
    EXPECT_EQ(table.size(), 18u);
    int registrations = 0;
    // Tables are compared by address, not content, which works because getDevTransitions hands out
    // the same storage on each call. A match adds 1.
    for (const TransitionTable& registered : getRegisteredTransitionTables())
        registrations += registered.data() == table.data();
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(kvr::GlobalObjectFactory::make(0x120006, true)->getUid(), 0x120006u);
}

TEST(DevModule, NumberNames)
{
    // Numbers outside 0 to 12 fall back to "XX", the name of number 0, so a name does not lead
    // back to a single number.
    const std::vector<std::pair<std::int64_t, const char*>> directions = {
        {0, "XX"},    {1, "YY"},    {2, "ZZ"},    {3, "XY1"},   {4, "XY2"},   {5, "XZ1"},  {6, "XZ2"},  {7, "YZ1"},
        {8, "YZ2"},   {9, "XYZ1"},  {10, "XYZ2"}, {11, "XYZ3"}, {12, "XYZ4"}, {13, "XX"},  {-1, "XX"},
    };
    for (const auto& [number, name] : directions)
        EXPECT_EQ(kvr::StringConverter::toUtf8(dev::measuringDirectionName(number)), name) << number;
}

// The calibration library's records as the tests see them: settings records of the
// UID they are made for.
class CalibrationStandIn : public Customizable {
public:
    explicit CalibrationStandIn(kvr::Uid uid) : uid_(uid) {}
    kvr::Uid getUid() const override { return uid_; }
    // Answers for its own UID first and then for those of its base classes, so the record also
    // passes where any settings record is asked for.
    bool isOfType(kvr::Uid u) const override { return u == uid_ || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"CalibrationStandIn"; }

private:
    kvr::Uid uid_;
};

std::unique_ptr<kvr::Identifiable> makeCalibrationStandIn(kvr::Uid uid)
{
    // Answers for two UIDs and returns null for others, as the device factory does for UIDs it
    // does not know.
    if (uid == dev::stepGaugeBrandUid || uid == dev::stepGaugeMeasurementDirectionUid)
        return std::make_unique<CalibrationStandIn>(uid);
    return nullptr;
}

// The device table and what the calibration library adds for the two records it hands
// data to: their births, and the members that its table gives the limited line of
// 1.6.0.251.
const VersionTransitionRegistry& deviceRegistry()
{
    using K = VersionTransitionKind;
    // The device table is copied because four records have to be added to it. Building it inside a
    // static initializer does this once per process.
    static std::vector<VersionTransition> table = [] {
        std::vector<VersionTransition> all(dev::getDevTransitions().begin(), dev::getDevTransitions().end());
        // The births lie before 1.6.0-243, the oldest version the tests save at, so both records
        // already exist for that data.
        all.push_back({K::Birth, dev::stepGaugeBrandUid, {1, 6, 0, 200}, 1});
        all.push_back({K::Birth, dev::stepGaugeMeasurementDirectionUid, {1, 6, 0, 200}, 2});
        // Write is a line kind and cannot stand alone: the registry tests refuse one that directly
        // follows a birth. These two share version 1.6.0-251 with the limited line they belong to.
        all.push_back({K::Write, dev::stepGaugeBrandUid, {1, 6, 0, 251}, 1});
        all.push_back({K::Write, dev::stepGaugeMeasurementDirectionUid, {1, 6, 0, 251}, 2});
        return all;
    }();
    // Constructed after the table and therefore destroyed before it, so the registry does not
    // outlive the records it points to.
    static const kvr::test::ClosedRegistry instance(table);
    return instance.get();
}

TEST(DevModule, TheTableClosesWithTheCalibrationMembersOfItsLimitedLine)
{
    // Whichever test comes first builds the registry. If building throws, the static stays
    // uninitialized and the next call tries again, so a bad table fails the other users too.
    EXPECT_NO_THROW(deviceRegistry());
}

// A stored map of the class, saved at the version, whose elements are empty arrays of
// the given keys (plain arrays, or settings records of `elementUid`).
struct SavedMap {
    // With elementUid 0 the elements are plain arrays, the shape of old data. Another value stores
    // them as settings records of that UID.
    SavedMap(kvr::Uid uid, const kvr::Vrm& saved, const std::vector<std::u16string>& keys, kvr::Uid elementUid = 0)
    {
        // Both factories are in place before the document is produced, so that device and
        // calibration records can be made from their UIDs. Repeating this for each map is harmless
        // to the device table, which registers once.
        dev::initializeModule();
        kvr::GlobalObjectFactory::registerPredefinedFactory(makeCalibrationStandIn, 0x1D);
        doc.list->setTransitionRegistry(&deviceRegistry());
        doc.define(1, Kind::Customizable, uid);
        // Key 1 is the map itself, so elements start at 2. The keys "0" and "12" become objects 2
        // and 3, both nested in 1.
        std::uint32_t key = 2;
        for (const std::u16string& id : keys) {
            doc.define(key, elementUid ? Kind::Customizable : Kind::Array, elementUid, 1);
            doc.nest(1, id, key);
            ++key;
        }
        // The saved version decides which conversions run: 1.6.0-243 gets renaming and nesting,
        // 1.6.0-249 nesting alone, and 1.6.0-251 neither.
        doc.finish(1, saved);
    }
    Document doc;
};

TEST(DeviceConversions, NumberedMapsComeOutKeyedByName)
{
    // elementUid is the class expected of the converted elements. The stored ones are always plain
    // arrays here, since SavedMap is called without its last argument.
    struct Case {
        const char* name;
        kvr::Uid uid;
        std::vector<std::u16string> keys;
        std::vector<std::string> expected;
        kvr::Uid elementUid;
    };
    // The direction map ends up with the single key "Koba" because two conversions follow each
    // other: "0" and "12" first become "XX" and "XYZ4", and then both move below the brand.
    const std::vector<Case> cases = {
        {"device types", dev::MachineTypeIdCtm::uid, {u"0", u"2", u"3"}, {"Video", "Fork", "None"},
         dev::MeasurementDeviceTypeCtm::uid},
        {"any other device number is a touch probe", dev::MachineTypeIdCtm::uid, {u"9"}, {"Touch"},
         dev::MeasurementDeviceTypeCtm::uid},
        {"measuring directions", dev::MeasurementDeviceTypeCtm::uid, {u"0", u"12"}, {"Koba"}, dev::stepGaugeBrandUid},
        {"an empty map", dev::MachineTypeIdCtm::uid, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedMap saved(c.uid, {1, 6, 0, 243}, c.keys);
        const SmartPointer<Array> root = saved.doc.produce();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getUid(), c.uid);
        EXPECT_EQ(idsOf(*root), c.expected);
        for (std::uint32_t index = 0; index < root->getSize(); ++index)
            EXPECT_EQ(root->getArray(index)->getUid(), c.elementUid) << index;
    }

    // The directions keep their names inside the brand.
    SavedMap directions(dev::MeasurementDeviceTypeCtm::uid, {1, 6, 0, 243}, {u"0", u"12"});
    // The smart pointer keeps the brand alive after the temporary root is gone.
    const SmartPointer<Array> brand = directions.doc.produce()->getArray(u"Koba");
    EXPECT_EQ(idsOf(*brand), (std::vector<std::string>{"XX", "XYZ4"}));
    EXPECT_EQ(brand->getArray(u"XYZ4")->getUid(), kvr::Uid(dev::stepGaugeMeasurementDirectionUid));
}

TEST(DeviceConversions, TwoNumbersOfOneNameFail)
{
    // The first list fails because 1 and 7 both name "Touch", so the second element finds its key
    // taken. The second list fails because "x" is not a number.
    for (const std::vector<std::u16string>& keys : {std::vector<std::u16string>{u"1", u"7"},
                                                     std::vector<std::u16string>{u"x"}}) {
        SavedMap saved(dev::MachineTypeIdCtm::uid, {1, 6, 0, 243}, keys);
        // Declared outside the lambda so that the test can see it stayed empty after the failure.
        SmartPointer<Array> root;
        const auto failure = testsupport::raisedBy([&] { root = saved.doc.produce(); });
        ASSERT_TRUE(failure);
        EXPECT_FALSE(root);
        if (keys.size() == 2) {
            // The failure arrives wrapped in outer ones, so the loop goes down to the innermost
            // cause, where the collision is reported. This is checked for the colliding keys
            // alone.
            const kvr::LogItemBase* cause = failure.operator->();
            while (cause->getCause())
                cause = cause->getCause();
            EXPECT_EQ(cause->getMessageEntry(), &cat::MSG_UnableToSet);
        }
    }
}

TEST(DeviceConversions, DirectionsNestUnderTheBrand)
{
    // Saved after the renaming: the directions are records already.
    SavedMap saved(dev::MeasurementDeviceTypeCtm::uid, {1, 6, 0, 249}, {u"XX", u"YY"},
                   dev::stepGaugeMeasurementDirectionUid);
    const SmartPointer<Array> root = saved.doc.produce();
    EXPECT_EQ(idsOf(*root), std::vector<std::string>{"Koba"});
    const SmartPointer<Array> brand = root->getArray(u"Koba");
    EXPECT_EQ(brand->getUid(), kvr::Uid(dev::stepGaugeBrandUid));
    EXPECT_EQ(idsOf(*brand), (std::vector<std::string>{"XX", "YY"}));
    EXPECT_EQ(brand->getArray(u"YY")->getUid(), kvr::Uid(dev::stepGaugeMeasurementDirectionUid));

    // Saved after the nesting: nothing moves again.
    SavedMap current(dev::MeasurementDeviceTypeCtm::uid, {1, 6, 0, 251}, {u"XX"},
                     dev::stepGaugeMeasurementDirectionUid);
    // Data saved at 1.6.0-251 itself counts as converted. Running the nesting again would give
    // "Koba" here in place of "XX".
    EXPECT_EQ(idsOf(*current.doc.produce()), std::vector<std::string>{"XX"});
}

} // namespace
