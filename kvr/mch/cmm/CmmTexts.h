/*
 * Gives each settings class a struct of named text constants and, beside them, lists for walking
 * through the same texts. The `keys` lists are built from the key constants, so access by name and
 * access by position use the same text. Names and descriptions are tied to their keys by position
 * alone: inserting or moving a key means doing the same in the lists next to it. Each list takes
 * its length from its initialiser, so the compiler does not notice when two lists of one struct
 * differ in length.
 */
#pragma once
// The fixed texts of the CMM library's settings classes: the keys of their stored
// members, the names and descriptions of their parameters and the display names of the
// classes. Keys are compared exactly: "Approach distance" (a key) and "Approach
// Distance" (a parameter name) are different texts.
//
// All of them are constant data, built before any code runs and never changed, so no
// initialisation order is involved. `keys` lists a class's stored members in the order
// in which the class appends them; `names` and `descriptions` follow the same order
// unless said otherwise.

#include <array>

namespace kvr::mch::cmm {

// The member name under which the stored holders keep their content.
inline constexpr const char16_t* dataKey = u"Data";

// CmmProperties uses these constants one by one for both writing and reading. Changing a text cuts
// off arrays already stored: the flags would fall back to their defaults, while type, accuracy and
// suffix are required. Positions in `keys` say nothing about the stored order; typeKey is at index
// 4 here but is written first.
struct CmmPropertiesTexts {
    // The one flag here that reads as true when its key is missing.
    static constexpr const char16_t* ignoreControlKey = u"IgnoreControl";
    static constexpr const char16_t* motorizedProbeHeadAvailableKey = u"MotorizedProbeHeadAvailable";
    static constexpr const char16_t* accuracyKey = u"Accuracy";
    // Forms one serial number together with typeKey; neither is complete without the other.
    static constexpr const char16_t* serialNumberSuffixKey = u"SerialNumberSuffix";
    static constexpr const char16_t* typeKey = u"Type";
    // May rightly be missing from a stored array, as it is written only while the zoom lens
    // permission is granted.
    static constexpr const char16_t* zoomLensAvailableKey = u"ZoomLensAvailable";
    static constexpr const char16_t* touchProbeCapableKey = u"TouchProbeCapable";
    static constexpr const char16_t* touchProbeAvailableKey = u"TouchProbeAvailable";
    static constexpr const char16_t* touchProbeServiceKey = u"TouchProbeService";
    static constexpr const char16_t* videoCapableKey = u"VideoCapable";
    static constexpr const char16_t* videoAvailableKey = u"VideoAvailable";
    static constexpr const char16_t* videoServiceKey = u"VideoService";
    // The key of the properties as a whole object.
    static constexpr const char16_t* objectKey = u"Cmm";

    // In declaration order; the stored form has an order of its own (CmmProperties).
    static constexpr std::array keys{ignoreControlKey,     motorizedProbeHeadAvailableKey,
                                     accuracyKey,          serialNumberSuffixKey,
                                     typeKey,              zoomLensAvailableKey,
                                     touchProbeCapableKey, touchProbeAvailableKey,
                                     touchProbeServiceKey, videoCapableKey,
                                     videoAvailableKey,    videoServiceKey};
};

// The list lengths differ: five keys and five names, but four descriptions. A loop over `keys`
// must therefore check the index before taking a description, as index 4 has none.
struct VideoSettingsTexts {
    static constexpr const char16_t* collectionName = u"Video Settings";
    static constexpr const char16_t* displayName = u"Video Settings";

    // The keys of this struct contain spaces, unlike those of the touch settings, and must keep
    // them to match stored data.
    static constexpr const char16_t* approachDistanceKey = u"Approach distance";
    static constexpr const char16_t* usePreferredDirectionKey = u"Use preferred direction";
    static constexpr const char16_t* preferredDirectionKey = u"Preferred direction";
    static constexpr const char16_t* styleKey = u"Style";
    // Link and focus settings define the same text for themselves. The constants are separate, so
    // changing one leaves the stored form of the other classes alone.
    static constexpr const char16_t* movementSettingsKey = u"Movement settings";
    static constexpr std::array keys{approachDistanceKey, usePreferredDirectionKey, preferredDirectionKey, styleKey,
                                     movementSettingsKey};

    // A name can differ from its key by more than capitals: index 4 has the key "Movement
    // settings" and the name "Movement Parameters".
    static constexpr std::array names{u"Approach Distance", u"Use Preferred Direction", u"Preferred Direction",
                                      u"Style", u"Movement Parameters"};
    // The movement settings have no description of their own.
    static constexpr std::array descriptions{u"The approach distance.",
                                             u"Specifies whether the preferred direction is used.",
                                             u"The preferred direction.", u"The style."};
};

// Has eight keys and eight names in matching order but no descriptions, so code that handles the
// settings structs alike cannot count on that list.
struct TouchSettingsTexts {
    static constexpr const char16_t* collectionName = u"Touch Settings";
    static constexpr const char16_t* displayName = u"Touch Settings";

    static constexpr const char16_t* safetyDistanceKey = u"SafetyDistance";
    static constexpr const char16_t* materialDistanceKey = u"MaterialDistance";
    static constexpr const char16_t* preTouchKey = u"PreTouch";
    // The key alone says little; its name at index 3 is "Number of Repetitive Touches". The
    // distribution structs below use the same key text for a number of points, which is a
    // different value.
    static constexpr const char16_t* numberKey = u"Number";
    static constexpr const char16_t* touchMovementKey = u"TouchMovement";
    static constexpr const char16_t* backOffMovementKey = u"BackOffMovement";
    static constexpr const char16_t* clearanceMovementKey = u"ClearanceMovement";
    static constexpr const char16_t* distributionKey = u"Distribution";
    static constexpr std::array keys{safetyDistanceKey,  materialDistanceKey, preTouchKey,          numberKey,
                                     touchMovementKey,   backOffMovementKey,  clearanceMovementKey, distributionKey};

    // The literals decay to pointers when the array type is deduced, so texts of different lengths
    // fit in one list and the elements have the same type as those of `keys`.
    static constexpr std::array names{u"Safety Distance",    u"Material Distance",  u"Pre-Touch",
                                      u"Number of Repetitive Touches", u"Touch Movement", u"Backoff Movement",
                                      u"Clearance Movement", u"Distribution of Touches"};
};

struct LinkSettingsTexts {
    static constexpr const char16_t* collectionName = u"Link Move Settings";
    static constexpr const char16_t* displayName = u"Link Move Settings";

    // Begins with a small letter, unlike the other key of this struct. Since keys are compared
    // exactly, "Tolerance" would not find it.
    static constexpr const char16_t* toleranceKey = u"tolerance";
    static constexpr const char16_t* movementSettingsKey = u"Movement settings";
    static constexpr std::array keys{toleranceKey, movementSettingsKey};
};

// Offers single descriptions instead of lists, so there is no position to keep in step with
// `keys`.
struct FocusSettingsTexts {
    static constexpr const char16_t* collectionName = u"Focus Settings";
    static constexpr const char16_t* displayName = u"Focus Settings";

    static constexpr const char16_t* rangeKey = u"Range";
    static constexpr const char16_t* styleKey = u"Style";
    static constexpr const char16_t* movementSettingsKey = u"Movement settings";
    static constexpr std::array keys{rangeKey, styleKey, movementSettingsKey};

    // The value is the total length: a range of 4 covers the parts before and after the target
    // point together, not 4 on either side.
    static constexpr const char16_t* rangeDescription = u"Whole distance, i.e. before and after the target point.";
    // The description of the parameters that have none.
    static constexpr const char16_t* emptyDescription = u"";
};

// Its description texts hold one character each, so a test for an empty string does not catch
// them, unlike the empty description of the focus settings.
struct ClearanceSettingsTexts {
    static constexpr const char16_t* selectionKey = u"Selection";
    static constexpr const char16_t* distanceKey = u"Distance";
    static constexpr std::array keys{selectionKey, distanceKey};

    static constexpr std::array names{u"Selection", u"Distance"};
    // Developer texts without words: shown as nothing, never translated.
    static constexpr std::array descriptions{u"\uE000", u"\uE000"};
};

// One entry for each shape, with the same six positions in all three lists. Index 1, for example,
// gives the key "Circle", the name "Circle/Arc" and the description "Circle/Arc Distribution";
// only the key has to stay short and fixed for stored data.
struct PatternOfDistributionTexts {
    static constexpr const char16_t* lineKey = u"Line";
    static constexpr const char16_t* circleKey = u"Circle";
    static constexpr const char16_t* planeKey = u"Plane";
    static constexpr const char16_t* cylinderKey = u"Cylinder";
    static constexpr const char16_t* coneKey = u"Cone";
    static constexpr const char16_t* sphereKey = u"Sphere";
    static constexpr std::array keys{lineKey, circleKey, planeKey, cylinderKey, coneKey, sphereKey};

    static constexpr std::array names{u"Line", u"Circle/Arc", u"Plane", u"Cylinder", u"Cone", u"Sphere"};
    static constexpr std::array descriptions{u"Line Distribution",     u"Circle/Arc Distribution",
                                             u"Plane Distribution",    u"Cylinder Distribution",
                                             u"Cone Distribution",     u"Sphere Distribution"};
};

struct LineDistributionTexts {
    static constexpr const char16_t* numberKey = u"Number";
    // A list of one element is still an array, so code can loop over it just as it does over the
    // longer ones.
    static constexpr std::array keys{numberKey};
    static constexpr std::array names{u"Points"};
    static constexpr std::array descriptions{u"Number of points."};
};

// Has the same key and name as the line distribution, but its description says "touch points".
// Merging the two structs would change a displayed text.
struct CircleDistributionTexts {
    static constexpr const char16_t* numberKey = u"Number";
    static constexpr std::array keys{numberKey};
    static constexpr std::array names{u"Points"};
    static constexpr std::array descriptions{u"Number of touch points."};
};

// Rows come before columns in all three lists; swapping them in one would label each number as the
// other.
struct PlaneDistributionTexts {
    static constexpr const char16_t* rowsKey = u"Rows";
    static constexpr const char16_t* columnsKey = u"Columns";
    static constexpr std::array keys{rowsKey, columnsKey};
    static constexpr std::array names{u"Rows", u"Columns"};
    static constexpr std::array descriptions{u"Number of rows.", u"Number of columns."};
};

// The kinds of distribution that spread their points on circles.
struct CircularDistributionKeys {
    // The structs derived from this one inherit these constants rather than copy them, so a
    // changed key changes the stored form of sphere, cylinder and cone together.
    static constexpr const char16_t* circlesKey = u"Circles";
    static constexpr const char16_t* numberKey = u"Number";
    static constexpr std::array keys{circlesKey, numberKey};
    static constexpr std::array names{u"Circles", u"Points per Circle"};
};

// Adds only the descriptions; keys and names come from the base, and the two entries here must
// follow the base's order of circles, then points per circle.
struct SphereDistributionTexts : CircularDistributionKeys {
    static constexpr std::array descriptions{u"Number of circles.", u"Number of points per circle."};
};

// Its descriptions read the same as the sphere's but are a list of their own, so either can be
// changed alone.
struct CylinderDistributionTexts : CircularDistributionKeys {
    static constexpr std::array descriptions{u"Number of circles.", u"Number of points per circle."};
};

struct ConeDistributionTexts : CircularDistributionKeys {
    // The circle count's description has no full stop.
    static constexpr std::array descriptions{u"Number of circles", u"Number of points per circle."};
};

// Describes what is common to the distributions: the margin, the choice between the two ways of
// specifying the points, and the spacing. The numbers of points, rows and circles are not keys
// here but belong to the structs of the single shapes.
struct DistributionTexts {
    static constexpr const char16_t* noTouchMarginKey = u"NoTouchMargin";
    static constexpr const char16_t* typeKey = u"Type";
    static constexpr const char16_t* spacingKey = u"Spacing";
    static constexpr std::array keys{noTouchMarginKey, typeKey, spacingKey};

    static constexpr std::array names{u"No-Touch Margin", u"Type", u"Spacing"};
    static constexpr std::array descriptions{
        u"Reduces the size of the touch target for generating the touch points.",
        u"Distribution of the touch points can be specified using a minimum number of points or a maximum spacing "
        u"between the points.",
        u"Maximum spacing between the touch points."};
    // The texts of the "Type" value list, for the values 0 and 1.
    static constexpr const char16_t* numberOfPointsChoice = u"Number of Points";
    // Belongs to value 1 of "Type". It has the same text as spacingKey and the third name, yet is
    // a constant of its own, so rewording the choice does not touch the stored key.
    static constexpr const char16_t* spacingChoice = u"Spacing";
};

// Collection name and display name differ here, plural for the collection and singular for the
// class, so one cannot stand in for the other as it could in the settings structs above.
struct PositionOffsetQualifierTexts {
    static constexpr const char16_t* collectionName = u"Position Offset Qualifiers";
    static constexpr const char16_t* displayName = u"Position Offset Qualifier";

    static constexpr const char16_t* mountingKey = u"mounting";
    // Written with a small first letter, while the qualification sphere uses "Product". The two
    // keys are different texts and cannot be shared between the classes.
    static constexpr const char16_t* productKey = u"product";
    static constexpr const char16_t* customProductKey = u"customProduct";
    static constexpr const char16_t* fovqPlacementKey = u"fovqPlacement";
    static constexpr const char16_t* extraClearanceHeightKey = u"extraClearanceHeight";
    static constexpr std::array keys{mountingKey, productKey, customProductKey, fovqPlacementKey,
                                     extraClearanceHeightKey};
};

// Its keys begin with capitals, unlike those of the qualifier above. It has no names or
// descriptions, so `keys` is the only list to keep in the order in which the members are appended.
struct PositionOffsetQualificationSphereTexts {
    static constexpr const char16_t* collectionName = u"Position Offset Qualification Spheres";
    static constexpr const char16_t* displayName = u"Position Offset Qualification Sphere";

    static constexpr const char16_t* productKey = u"Product";
    static constexpr const char16_t* serialNumberKey = u"SerialNumber";
    static constexpr const char16_t* mountingPositionKey = u"MountingPosition";
    static constexpr const char16_t* sphereDiameterKey = u"SphereDiameter";
    static constexpr const char16_t* verticalKey = u"Vertical";
    static constexpr const char16_t* xyAngleKey = u"XYAngle";
    static constexpr const char16_t* customDataKey = u"CustomData";
    static constexpr std::array keys{productKey,  serialNumberKey, mountingPositionKey, sphereDiameterKey,
                                     verticalKey, xyAngleKey,      customDataKey};
};

} // namespace kvr::mch::cmm
