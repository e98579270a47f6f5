// The CMM library's fixed texts and permissions, compared with the texts the stored
// files and the permission sets of the measuring software use.

#include "kvr/mch/cmm/CmmPermissions.h"
#include "kvr/mch/cmm/CmmTexts.h"
#include "kvr/mch/cmm/Messages.h"
#include "kvr/mch/cmm/SerialNumber.h"

#include "kvr/StringConverter.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace kvr::mch::cmm;

// Copies a fixed table into a vector of strings, so that EXPECT_EQ compares characters; comparing
// the char16_t pointers themselves would compare addresses. N is deduced from the table, so a
// table that gains or loses an entry still compiles and shows up as a failed comparison with the
// expected list.
template <std::size_t N>
std::vector<std::u16string> texts(const std::array<const char16_t*, N>& list)
{
    return std::vector<std::u16string>(list.begin(), list.end());
}

// Takes the expected side, written as a braced list. Such a list gives the std::array overload
// nothing to deduce N from, so this overload is the one chosen for it.
std::vector<std::u16string> texts(std::initializer_list<const char16_t*> list)
{
    return std::vector<std::u16string>(list.begin(), list.end());
}

TEST(CmmTexts, PropertiesAndSerialNumber)
{
    // Comparing whole lists fixes the order and the number of entries as well as the spelling:
    // "Type", for example, has to stay at index 4.
    EXPECT_EQ(texts(CmmPropertiesTexts::keys),
              texts({u"IgnoreControl", u"MotorizedProbeHeadAvailable", u"Accuracy", u"SerialNumberSuffix", u"Type",
                     u"ZoomLensAvailable", u"TouchProbeCapable", u"TouchProbeAvailable", u"TouchProbeService",
                     u"VideoCapable", u"VideoAvailable", u"VideoService"}));
    EXPECT_EQ(std::u16string(CmmPropertiesTexts::objectKey), u"Cmm");
    EXPECT_EQ(std::u16string(touchDevicePermissions), u"Touch device permissions");
    EXPECT_EQ(std::u16string(videoDevicePermissions), u"Video device permissions");
    EXPECT_EQ(std::u16string(SerialNumber::placeholderSuffix), u"XXXX");
    EXPECT_EQ(std::u16string(dataKey), u"Data");
}

TEST(CmmTexts, NumberedSourceLocationsNameTheLibrarysNamespace)
{
    // The three constants are put in an array in the order of their numbers, because the loop
    // derives the expected number from the position: index 0 has to hold number 1, index 2 number
    // 3.
    const kvr::mch::cmm::cat::NumberedSourceLocation locations[] = {
        kvr::mch::cmm::cat::SRC_1, kvr::mch::cmm::cat::SRC_2, kvr::mch::cmm::cat::SRC_3};
    for (std::int32_t index = 0; index < 3; ++index) {
        EXPECT_EQ(locations[index].number, index + 1);
        // This compares the address, so a second namespace object with the same number and name
        // would not pass.
        EXPECT_EQ(locations[index].ns, &kvr::ns::NS_kvr_mch_cmm);
        // The same module number is expected from the permissions in EveryPermissionOfTheLibrary.
        EXPECT_EQ(locations[index].ns->moduleNumber, 8);
        EXPECT_STREQ(locations[index].ns->name, "NS_kvr_mch_cmm");
    }
}

TEST(CmmTexts, MoveSettings)
{
    EXPECT_EQ(std::u16string(VideoSettingsTexts::collectionName), u"Video Settings");
    EXPECT_EQ(std::u16string(VideoSettingsTexts::displayName), u"Video Settings");
    // Keys and names are separate texts even where they look alike: the key "Approach distance"
    // differs from its name in one capital, and the key "Movement settings" goes with the name
    // "Movement Parameters". Replacing a key by its name would change the text under which the
    // member is found.
    EXPECT_EQ(texts(VideoSettingsTexts::keys), texts({u"Approach distance", u"Use preferred direction",
                                                      u"Preferred direction", u"Style", u"Movement settings"}));
    EXPECT_EQ(texts(VideoSettingsTexts::names), texts({u"Approach Distance", u"Use Preferred Direction",
                                                       u"Preferred Direction", u"Style", u"Movement Parameters"}));
    // There are four descriptions for five keys. The last key, "Movement settings", has none, so
    // code that walks the keys must not use its index on this list unchecked.
    EXPECT_EQ(texts(VideoSettingsTexts::descriptions),
              texts({u"The approach distance.", u"Specifies whether the preferred direction is used.",
                     u"The preferred direction.", u"The style."}));

    EXPECT_EQ(std::u16string(TouchSettingsTexts::collectionName), u"Touch Settings");
    EXPECT_EQ(std::u16string(TouchSettingsTexts::displayName), u"Touch Settings");
    // Keys and names run in parallel, eight of each, so an entry has to be inserted at the same
    // position in both. The key "Number" at index 3, for instance, belongs to "Number of
    // Repetitive Touches".
    EXPECT_EQ(texts(TouchSettingsTexts::keys),
              texts({u"SafetyDistance", u"MaterialDistance", u"PreTouch", u"Number", u"TouchMovement",
                     u"BackOffMovement", u"ClearanceMovement", u"Distribution"}));
    EXPECT_EQ(texts(TouchSettingsTexts::names),
              texts({u"Safety Distance", u"Material Distance", u"Pre-Touch", u"Number of Repetitive Touches",
                     u"Touch Movement", u"Backoff Movement", u"Clearance Movement", u"Distribution of Touches"}));

    EXPECT_EQ(std::u16string(LinkSettingsTexts::collectionName), u"Link Move Settings");
    EXPECT_EQ(std::u16string(LinkSettingsTexts::displayName), u"Link Move Settings");
    // Comparison is case-sensitive, and "tolerance" starts with a small letter, unlike the other
    // keys of the move settings.
    EXPECT_EQ(texts(LinkSettingsTexts::keys), texts({u"tolerance", u"Movement settings"}));

    EXPECT_EQ(std::u16string(FocusSettingsTexts::collectionName), u"Focus Settings");
    EXPECT_EQ(std::u16string(FocusSettingsTexts::displayName), u"Focus Settings");
    // This is the order of the members in the element. The parameter set checked in
    // MoveSettingsCollectionsTest lists the movement settings before the style, so the two orders
    // must not be taken for one another.
    EXPECT_EQ(texts(FocusSettingsTexts::keys), texts({u"Range", u"Style", u"Movement settings"}));
    EXPECT_EQ(std::u16string(FocusSettingsTexts::rangeDescription),
              u"Whole distance, i.e. before and after the target point.");
    EXPECT_EQ(std::u16string(FocusSettingsTexts::emptyDescription), u"");
}

TEST(CmmTexts, ClearanceAndDistributions)
{
    EXPECT_EQ(texts(ClearanceSettingsTexts::keys), texts({u"Selection", u"Distance"}));
    EXPECT_EQ(texts(ClearanceSettingsTexts::names), texts({u"Selection", u"Distance"}));
    // Each description is the single private-use character U+E000 with no text after it, which is
    // a string of length one; an empty string would fail here.
    EXPECT_EQ(texts(ClearanceSettingsTexts::descriptions), texts({u"\uE000", u"\uE000"}));

    // Six kinds, with keys, names and descriptions matched by index. Only the circle differs
    // between key and name: "Circle" is the key, "Circle/Arc" the name.
    EXPECT_EQ(texts(PatternOfDistributionTexts::keys),
              texts({u"Line", u"Circle", u"Plane", u"Cylinder", u"Cone", u"Sphere"}));
    EXPECT_EQ(texts(PatternOfDistributionTexts::names),
              texts({u"Line", u"Circle/Arc", u"Plane", u"Cylinder", u"Cone", u"Sphere"}));
    EXPECT_EQ(texts(PatternOfDistributionTexts::descriptions),
              texts({u"Line Distribution", u"Circle/Arc Distribution", u"Plane Distribution",
                     u"Cylinder Distribution", u"Cone Distribution", u"Sphere Distribution"}));

    // Line and circle share the key "Number" and the name "Points"; only their descriptions
    // differ, "Number of points." against "Number of touch points."
    EXPECT_EQ(texts(LineDistributionTexts::keys), texts({u"Number"}));
    EXPECT_EQ(texts(LineDistributionTexts::names), texts({u"Points"}));
    EXPECT_EQ(texts(LineDistributionTexts::descriptions), texts({u"Number of points."}));
    EXPECT_EQ(texts(CircleDistributionTexts::keys), texts({u"Number"}));
    EXPECT_EQ(texts(CircleDistributionTexts::names), texts({u"Points"}));
    EXPECT_EQ(texts(CircleDistributionTexts::descriptions), texts({u"Number of touch points."}));
    EXPECT_EQ(texts(PlaneDistributionTexts::keys), texts({u"Rows", u"Columns"}));
    EXPECT_EQ(texts(PlaneDistributionTexts::names), texts({u"Rows", u"Columns"}));
    EXPECT_EQ(texts(PlaneDistributionTexts::descriptions), texts({u"Number of rows.", u"Number of columns."}));
    // The braced list in the loop compiles only while the three tables have the same std::array
    // type. Giving one of them a third entry would stop the build here before any comparison runs.
    for (const auto& keys : {SphereDistributionTexts::keys, CylinderDistributionTexts::keys, ConeDistributionTexts::keys})
        EXPECT_EQ(texts(keys), texts({u"Circles", u"Number"}));
    for (const auto& names :
         {SphereDistributionTexts::names, CylinderDistributionTexts::names, ConeDistributionTexts::names})
        EXPECT_EQ(texts(names), texts({u"Circles", u"Points per Circle"}));
    EXPECT_EQ(texts(SphereDistributionTexts::descriptions),
              texts({u"Number of circles.", u"Number of points per circle."}));
    EXPECT_EQ(texts(CylinderDistributionTexts::descriptions),
              texts({u"Number of circles.", u"Number of points per circle."}));
    // The cone's circle count has no full stop.
    EXPECT_EQ(texts(ConeDistributionTexts::descriptions),
              texts({u"Number of circles", u"Number of points per circle."}));

    // These are the three members that every distribution gets after those of its own kind;
    // DistributionTest finds the same keys in the same order at indices 1 to 3.
    EXPECT_EQ(texts(DistributionTexts::keys), texts({u"NoTouchMargin", u"Type", u"Spacing"}));
    EXPECT_EQ(texts(DistributionTexts::names), texts({u"No-Touch Margin", u"Type", u"Spacing"}));
    EXPECT_EQ(texts(DistributionTexts::descriptions),
              texts({u"Reduces the size of the touch target for generating the touch points.",
                     u"Distribution of the touch points can be specified using a minimum number of points or a "
                     u"maximum spacing between the points.",
                     u"Maximum spacing between the touch points."}));
}

TEST(CmmTexts, Qualifiers)
{
    // The collection's text is in the plural and the display text in the singular, here and for
    // the qualification spheres below. For the move settings above, both texts are the same.
    EXPECT_EQ(std::u16string(PositionOffsetQualifierTexts::collectionName), u"Position Offset Qualifiers");
    EXPECT_EQ(std::u16string(PositionOffsetQualifierTexts::displayName), u"Position Offset Qualifier");
    // These keys start with small letters, while the sphere's keys below start with capitals:
    // "product" here and "Product" there are different keys.
    EXPECT_EQ(texts(PositionOffsetQualifierTexts::keys),
              texts({u"mounting", u"product", u"customProduct", u"fovqPlacement", u"extraClearanceHeight"}));
    EXPECT_EQ(std::u16string(PositionOffsetQualificationSphereTexts::collectionName),
              u"Position Offset Qualification Spheres");
    EXPECT_EQ(std::u16string(PositionOffsetQualificationSphereTexts::displayName),
              u"Position Offset Qualification Sphere");
    EXPECT_EQ(texts(PositionOffsetQualificationSphereTexts::keys),
              texts({u"Product", u"SerialNumber", u"MountingPosition", u"SphereDiameter", u"Vertical", u"XYAngle",
                     u"CustomData"}));
}

// One expected permission. The name is narrow text, so that it can be joined with suffixes and
// given to SCOPED_TRACE; it is converted to UTF-16 only for the comparison.
struct PermissionRow {
    std::string name;
    std::uint16_t group;
    std::uint16_t number;
    std::u16string description;
};

TEST(CmmPermissions, EveryPermissionOfTheLibrary)
{
    // The order of the rows counts, because they are compared with the declared permissions index
    // by index. These ten single permissions come first and the generated families follow.
    std::vector<PermissionRow> expected = {
        {"ServiceFlagForUsableUse", 1, 1, u"Devices are usable when they are switched on for service"},
        {"CalibrationCmmDialogActionView", 1, 18, u"View Tools.calib debug"},
        {"CalibrationFactoryAlignmentView", 1, 20, u"View the calibration factory alignment"},
        {"CheckCalibrationView", 1, 19, u"View the switch to switch between record and playback"},
        {"MeasuringDeviceServiceView", 1, 8, u"View measuring device service"},
        {"QualifyLensActionView", 10045, 3, u"Qualify lens"},
        {"QualifyProbeActionView", 10041, 6, u"Qualify probe"},
        {"TouchAvailabilityFlagEdit", 10042, 4, u"Touch availability edit"},
        {"VideoAvailabilityFlagEdit", 10046, 5, u"Video Measuring Device"},
        {"ZoomLensDeviceView", 1, 7, u"View zoom lens device"},
    };
    // A family is four permissions on one collection; `first` is the number of its "View"
    // permission, and the other three take the numbers after it.
    struct Family {
        const char* collection;
        std::uint16_t first;
    };
    // Seven families of four give 28 rows, 38 with the single ones. The first numbers lie four
    // apart, so the families fill 10001 to 10028 without gap or overlap.
    for (const Family& family : {Family{"FocusSettingsCollection", 10001}, Family{"LinkSettingsCollection", 10005},
                                 Family{"TouchSettingsCollection", 10009}, Family{"VideoSettingsCollection", 10013},
                                 Family{"LensCollection", 10017}, Family{"LightCollection", 10021},
                                 Family{"ProbeCollection", 10025}}) {
        const char* suffixes[] = {"View", "Use", "Ctrl", "Edit"};
        // The step moves suffix, group and number together. For "LensCollection" and step 2 the
        // row is "LensCollectionCtrl", group 10039, number 10019, description "LensCollection
        // SharedListCtrl". The group thus depends on the suffix alone and is shared by all seven
        // families. The casts are needed because the sums are of type int, which a braced
        // initializer would not narrow.
        for (std::uint16_t step = 0; step < 4; ++step)
            expected.push_back({std::string(family.collection) + suffixes[step],
                                static_cast<std::uint16_t>(10037 + step),
                                static_cast<std::uint16_t>(family.first + step),
                                kvr::StringConverter::fromUtf8(std::string(family.collection) + " SharedList" +
                                                               suffixes[step])});
    }

    const auto& declared = permission::declaredPermissions;
    // An ASSERT, because the loop uses the index of the expected rows on the declared list and
    // would read past its end if that were shorter.
    ASSERT_EQ(std::size(declared), expected.size());
    std::set<std::uint64_t> keys;
    std::set<std::u16string> names;
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const PermissionRow& row = expected[index];
        SCOPED_TRACE(row.name);
        const kvr::base::MetaPermission& permission = *declared[index];
        EXPECT_EQ(permission.getName(), kvr::StringConverter::fromUtf8(row.name));
        EXPECT_EQ(permission.getModuleId(), 8);
        EXPECT_EQ(permission.getGroupId(), row.group);
        EXPECT_EQ(permission.getNumber(), row.number);
        EXPECT_EQ(permission.getDescription(), row.description);
        EXPECT_TRUE(permission.isActive());
        // insert() reports false in `second` when the key is already in the set, so a key taken by
        // an earlier row fails at the row that repeats it. The names are checked in the same way.
        EXPECT_TRUE(keys.insert(permission.getKey()).second) << "key used twice";
        EXPECT_TRUE(names.insert(permission.getName()).second) << "name used twice";
    }
}

} // namespace
