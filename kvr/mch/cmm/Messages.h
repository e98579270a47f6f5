/*
 * Gathers the message texts and the log names for classes and functions, all bound to one
 * namespace record. Code elsewhere refers to them by constant, for example when it builds a log
 * site from a function name and a class name.
 */
#pragma once
// The message catalogue of namespace kvr::mch::cmm (module 8).

#include "kvr/Namespaces.h"

namespace kvr::mch::cmm::cat {

using ::kvr::ns::NS_kvr_mch_cmm;

// Each entry gives a constant, its number, the text and the namespace record. The numbers have
// gaps, so a neighbour's number plus one is not the rule here.
KVR_MESSAGE(MSG_ArrayEmpty, 1, u"Array empty.", NS_kvr_mch_cmm);
// Messages 66 and 67 concern half of the safety and of the material distance; 68 and 69 concern
// the whole of each and add advice after a blank line.
KVR_MESSAGE(MSG_TouchVelocityNotReachedInHalfSafety, 66,
            u"Touch movement velocity cannot be reached within 50% of the safety distance.", NS_kvr_mch_cmm);
KVR_MESSAGE(MSG_NoStopInHalfMaterialDistance, 67, u"Machine can not be stopped within 50% of the material distance.",
            NS_kvr_mch_cmm);
KVR_MESSAGE(MSG_TouchVelocityNotReachedInSafetyDistance, 68,
            u"Touch movement velocity cannot be reached within the safety distance.\n\nEither increase the safety "
            u"distance, lower the touch movement velocity, or increase the acceleration.",
            NS_kvr_mch_cmm);
KVR_MESSAGE(MSG_MaterialDistanceTooShort, 69,
            u"Material distance is too short to come to a full stop.\n\nEither increase the material distance, lower "
            u"the touch movement velocity, or increase the deceleration.",
            NS_kvr_mch_cmm);
KVR_MESSAGE(MSG_SuffixDoesNotMatchType, 170,
            u"Serial number suffix is neither equal to 'XXXX' nor does it match the type.", NS_kvr_mch_cmm);

KVR_LOG_NAME(CLS_SerialNumber, NS_kvr_mch_cmm);
KVR_LOG_NAME(CLS_CmmProperties, NS_kvr_mch_cmm);
KVR_LOG_NAME(CLS_CmmPropertiesData, NS_kvr_mch_cmm);
KVR_LOG_NAME(CLS_TouchSettingsElement, NS_kvr_mch_cmm);
KVR_LOG_NAME(CLS_CmmDefaults, NS_kvr_mch_cmm);
KVR_LOG_NAME(CLS_PoqProduct, NS_kvr_mch_cmm);
KVR_LOG_NAME(CLS_ArrayTransitions, NS_kvr_mch_cmm);
KVR_LOG_NAME(CLS_VideoMoveSettingsElement, NS_kvr_mch_cmm);
// The log name differs from the type name of the entry, which is "FocusMoveSettingsElm"; a search
// through logs has to use this one.
KVR_LOG_NAME(CLS_FocusMoveSettingsElement, NS_kvr_mch_cmm);
KVR_LOG_NAME(CLS_LinkMoveSettingsElement, NS_kvr_mch_cmm);
KVR_LOG_NAME(CLS_PatternOfDistribution, NS_kvr_mch_cmm);

// The library's three numbered source locations: a number with the library's namespace
// record. The sites of this program name their file and line (KVR_SITE) and read none
// of them; they belong to the library's catalogue all the same.
struct NumberedSourceLocation {
    std::int32_t number;
    // Points at the shared record without owning it; the constants below can be constexpr because
    // that record has static storage.
    const ::kvr::MessageNamespaceEntry* ns;
};
inline constexpr NumberedSourceLocation SRC_1{1, &NS_kvr_mch_cmm};
inline constexpr NumberedSourceLocation SRC_2{2, &NS_kvr_mch_cmm};
inline constexpr NumberedSourceLocation SRC_3{3, &NS_kvr_mch_cmm};

// Function names carry no class. A site pairs one with a CLS_ name, as in
// FNC_getMovementParameters with CLS_LinkMoveSettingsElement, so one function name can serve
// several classes.
KVR_LOG_NAME(FNC_SerialNumber, NS_kvr_mch_cmm);
KVR_LOG_NAME(FNC_checkAcceleration, NS_kvr_mch_cmm);
KVR_LOG_NAME(FNC_addToArray, NS_kvr_mch_cmm);
KVR_LOG_NAME(FNC_fromArray, NS_kvr_mch_cmm);
KVR_LOG_NAME(FNC_fromStored, NS_kvr_mch_cmm);
KVR_LOG_NAME(FNC_createParameterSet, NS_kvr_mch_cmm);
KVR_LOG_NAME(FNC_getMovementParameters, NS_kvr_mch_cmm);
KVR_LOG_NAME(FNC_getArray, NS_kvr_mch_cmm);
KVR_LOG_NAME(FNC_v1_3_2_23_1_Transition, NS_kvr_mch_cmm);

} // namespace kvr::mch::cmm::cat
