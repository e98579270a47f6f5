#pragma once
// The history of the stored forms of the CMM library's classes: one table of version
// transitions, and the conversion functions that rewrite an older stored array into the
// form of the row's version. Each function is named after its row (version, sub number).
//
// The functions edit the member array of the converted object by exact keys; a member
// the stored form of that version must hold and does not fails the conversion of the
// whole document with the array's "Item '...' not found.".

#include "kvr/base/version/VersionTransition.h"

#include <cstdint>
#include <span>
#include <string>

namespace kvr::base {
class VersionTransitionContext;
}

namespace kvr::mch::cmm {

// The table in registration order (105 rows, 0.81.0.0 to 1.6.2.83).
std::span<const base::VersionTransition> getCmmTransitions();
// Hands the table to the process's transition registry; later calls do nothing.
void registerArrayTransitions();

// Former classes of this library whose data now continues as a class of another one.
namespace former {
inline constexpr std::int32_t movementParametersUid = 0x80003;
inline constexpr std::int32_t stepGaugeUid = 0x80044;
inline constexpr std::int32_t stepGaugeCollectionUid = 0x80047;
inline constexpr std::int32_t stepGaugeDataUid = 0x80048;
inline constexpr std::int32_t calibrationInfoUid = 0x8004A;
inline constexpr std::int32_t stepGaugeAlignmentUid = 0x8004D;
inline constexpr std::int32_t stepGaugeAlignmentSettingsUid = 0x8005D;
} // namespace former

// Their successors.
namespace successor {
inline constexpr std::int32_t movementParametersCtmUid = 0x120006;
inline constexpr std::int32_t stepGaugeCollectionUid = 0x1D002B;
inline constexpr std::int32_t stepGaugeUid = 0x1D002C;
inline constexpr std::int32_t stepGaugeDataUid = 0x1D002E;
inline constexpr std::int32_t stepGaugeAlignmentUid = 0x1D0030;
inline constexpr std::int32_t stepGaugeAlignmentCtmUid = 0x1D0031;
inline constexpr std::int32_t calibrationInfoUid = 0x1D0034;
} // namespace successor

// The classes of libraries this program does not contain that the lens and probe data of
// 0.82 are rebuilt into; their arrays stay plain arrays carrying the UIDs.
namespace foreign {
inline constexpr std::int32_t probeTopCollectionUid = 0xE0021;
inline constexpr std::int32_t probeMiddleCollectionUid = 0xE0022;
inline constexpr std::int32_t probeBottomCollectionUid = 0xE0023;
inline constexpr std::int32_t probeOrientedCollectionUid = 0xE0025;
inline constexpr std::int32_t probeSystemCollectionUid = 0xE0027;
inline constexpr std::int32_t probeDataUid = 0xE0028;
inline constexpr std::int32_t lensDataUid = 0x110001;
} // namespace foreign

// The default calibration file names that data of 1.3.0.135 to 1.6.2.31 kept for the
// machine types 11 and 12 (the first of type 11 until 1.3.2.13).
inline constexpr const char16_t* firstDefaultFileNameType11 = u"QNA-2_Calibration.xml";
inline constexpr const char16_t* defaultFileNameType11 = u"QNA-2_Calibration_2.xml";
inline constexpr const char16_t* defaultFileNameType12 = u"QNA-4_Calibration.xml";

// Touch settings, distributions and movement settings.
void v0_82_0_1_1_Transition(base::VersionTransitionContext& context);
void v1_0_0_17_1_Transition(base::VersionTransitionContext& context);
void v1_0_0_1_1_Transition(base::VersionTransitionContext& context);
void v1_1_0_3_1_Transition(base::VersionTransitionContext& context);
void v1_2_0_1_1_Transition(base::VersionTransitionContext& context);
void v1_4_0_67_7_Limited(base::VersionTransitionContext& context);
void v1_3_0_52_1_Transition(base::VersionTransitionContext& context);
void v1_3_6_5_3_Limited(base::VersionTransitionContext& context);
void v1_4_0_163_1_Transition(base::VersionTransitionContext& context);

// Lens and probe data.
void v0_82_0_3_2_Transition(base::VersionTransitionContext& context);
void v0_82_0_7_2_Transition(base::VersionTransitionContext& context);
void v0_82_0_8_1_Transition(base::VersionTransitionContext& context);
void v0_84_0_4_1_Transition(base::VersionTransitionContext& context);
void clearNameGeneratorPrefix(base::VersionTransitionContext& context, const std::u16string& name);
void moveDefaultToCollection(base::VersionTransitionContext& context, const std::u16string& name);
void addProbeDataCollection(std::int32_t uid, const std::u16string& name, base::VersionTransitionContext& context);

// The CMM properties under "Data" of CmmPropertiesData.
void v1_0_0_7_1_Transition(base::VersionTransitionContext& context);
void v1_2_0_11_6_Transition(base::VersionTransitionContext& context);
void v1_2_0_17_1_Transition(base::VersionTransitionContext& context);
void v1_3_0_135_1_Transition(base::VersionTransitionContext& context);
void v1_3_2_13_1_Transition(base::VersionTransitionContext& context);
void v1_3_2_23_1_Transition(base::VersionTransitionContext& context);
void v1_3_5_5_1_Transition(base::VersionTransitionContext& context);
void v1_6_2_31_1_Transition(base::VersionTransitionContext& context);
// The suffix of a full serial-number text: the text after its last "-", or the last four
// characters of a text without one; a suffix of fewer than four characters raises the
// serial number's suffix error.
std::u16string serialNumberSuffixOf(const std::u16string& serialNumber);

// Calibration information and step gauges before they moved to the calibration library.
void v1_3_0_48_1_Transition(base::VersionTransitionContext& context);
void v1_3_0_50_1_Transition(base::VersionTransitionContext& context);
void v1_3_0_67_1_Transition(base::VersionTransitionContext& context);
void v1_3_0_74_1_Transition(base::VersionTransitionContext& context);
void v1_3_0_83_1_Transition(base::VersionTransitionContext& context);
void v1_3_0_101_1_Transition(base::VersionTransitionContext& context);
void v1_3_0_107_1_Transition(base::VersionTransitionContext& context);
void v1_3_0_127_1_Transition(base::VersionTransitionContext& context);
void v1_3_0_213_6_Transition(base::VersionTransitionContext& context);
void v1_6_1_21_1_Transition(base::VersionTransitionContext& context);
void v1_4_1_47_1_Transition(base::VersionTransitionContext& context);
void v1_6_0_211_1_Transition(base::VersionTransitionContext& context);
void v1_6_0_205_1_Transition(base::VersionTransitionContext& context);
void v1_6_0_217_1_Transition(base::VersionTransitionContext& context);
void v1_3_2_29_2_Limited(base::VersionTransitionContext& context);
void v1_6_0_223_1_Transition(base::VersionTransitionContext& context);
void v1_6_0_229_1_Transition(base::VersionTransitionContext& context);

// Position-offset qualifiers and their qualification spheres.
void v1_3_6_17_1_Transition(base::VersionTransitionContext& context);
void v1_6_2_39_1_Transition(base::VersionTransitionContext& context);
void v1_6_2_65_1_Transition(base::VersionTransitionContext& context);
void v1_6_2_73_1_Transition(base::VersionTransitionContext& context);
void v1_6_2_81_1_Transition(base::VersionTransitionContext& context);
void v1_6_2_83_1_Transition(base::VersionTransitionContext& context);
// The qualifier rows that change nothing.
void unchangedQualifier(base::VersionTransitionContext& context);

} // namespace kvr::mch::cmm
