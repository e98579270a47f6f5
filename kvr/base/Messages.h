#pragma once
// The message catalogue of namespace kvr::base (module 2).

#include "kvr/Namespaces.h"

namespace kvr::base::cat {

using ::kvr::ns::NS_kvr_base;

// --- reference counting, smart pointers, weak links ---------------------------------
KVR_MESSAGE(MSG_ReferenceCounterOverflow, 59, u"Overflow of reference counter.", NS_kvr_base);
KVR_MESSAGE(MSG_SmartHandleBodyInvalid, 80, u"\uE000The body of the SmartHandleBase is not valid.", NS_kvr_base);
KVR_MESSAGE(MSG_SmartPointerBodyInvalid, 81, u"\uE000The body of the SmartPointer is not valid.", NS_kvr_base);
KVR_MESSAGE(MSG_WeakPurePointerInvalid, 84, u"\uE000The pure pointer of the WeakPurePointer is not valid.",
            NS_kvr_base);
KVR_MESSAGE(MSG_ReferenceCounterUnderflow, 101, u"\uE000Underflow of reference counter.", NS_kvr_base);

KVR_LOG_NAME(CLS_SmartBodyTmpl, NS_kvr_base);
KVR_LOG_NAME(CLS_SmartPointer, NS_kvr_base);
KVR_LOG_NAME(CLS_SmartHandleBase, NS_kvr_base);
KVR_LOG_NAME(CLS_WeakPurePointer, NS_kvr_base);
KVR_LOG_NAME(FNC_incrementReference, NS_kvr_base);
KVR_LOG_NAME(FNC_decrementReference, NS_kvr_base);
KVR_LOG_NAME(FNC_getValidBody, NS_kvr_base);

// --- units and quantities ------------------------------------------------------------
KVR_MESSAGE(MSG_IncompatibleQuantities, 29, u"Incompatible quantities.", NS_kvr_base);
KVR_MESSAGE(MSG_InvalidQuantityIdentifier, 35, u"Invalid quantity identifier.", NS_kvr_base);
KVR_MESSAGE(MSG_QuantityNotFound, 64, u"Quantity not found.", NS_kvr_base);
KVR_MESSAGE(MSG_UnitNotFound, 103, u"\uE000Unit not found.", NS_kvr_base);

KVR_LOG_NAME(CLS_Quantity, NS_kvr_base);
KVR_LOG_NAME(CLS_FixedUnitDefinition, NS_kvr_base);
KVR_LOG_NAME(CLS_UnitReference, NS_kvr_base);
KVR_LOG_NAME(CLS_UnitManager, NS_kvr_base);
KVR_LOG_NAME(FNC_getName, NS_kvr_base);
KVR_LOG_NAME(FNC_create, NS_kvr_base);
KVR_LOG_NAME(FNC_get, NS_kvr_base);
KVR_LOG_NAME(FNC_convert, NS_kvr_base);

// --- data versions: transition classification and transition lines -----------------
KVR_MESSAGE(MSG_TransitionWithoutBirth, 152, u"\uE000Transition without birth.", NS_kvr_base);
KVR_MESSAGE(MSG_TransitionAfterGlobalTransitionLine, 154,
            u"\uE000Transition not allowed after global transition line.", NS_kvr_base);
KVR_MESSAGE(MSG_InvalidTransitionOrder, 155, u"\uE000Invalid transition order.", NS_kvr_base);
KVR_MESSAGE(MSG_NotALine, 156, u"\uE000This is not a line. Use a transition or retransition.", NS_kvr_base);
KVR_MESSAGE(MSG_SubNumbersDiscontinuous, 157, u"\uE000The order of the sub numbers is discontinuous.",
            NS_kvr_base);
KVR_MESSAGE(MSG_DuplicateSubNumbers, 158, u"\uE000Duplicate sub numbers specified.", NS_kvr_base);
KVR_MESSAGE(MSG_LineBaseNotSpecified, 160, u"\uE000Base transition of limited line not specified.", NS_kvr_base);
KVR_MESSAGE(MSG_LineBaseKindInvalid, 161, u"\uE000Base transition is not Limited, Relimited or LimitedRef.",
            NS_kvr_base);
KVR_MESSAGE(MSG_RelimitedLineTypesUsedElsewhere, 162,
            u"\uE000Invalid relimited transition line usage, because some objects are used by other transitions.",
            NS_kvr_base);
KVR_MESSAGE(MSG_OriginalLimitedLineNotFound, 168,
            u"\uE000The original limited line was not found. Does the write pattern match?", NS_kvr_base);
KVR_MESSAGE(MSG_LineVersionsDiffer, 169, u"\uE000The VRMs of all version transition line members must be equal.",
            NS_kvr_base);
KVR_MESSAGE(MSG_LineUidsNotUnique, 170, u"\uE000The UIDs of all version transition line members must be unique.",
            NS_kvr_base);
KVR_MESSAGE(MSG_LineMemberKindInvalid, 171, u"\uE000Only Read and Write are valid line members.", NS_kvr_base);
KVR_MESSAGE(MSG_LineBaseSubNotMaximum, 172,
            u"\uE000The base transition of a limited line must have the maximum sub number.", NS_kvr_base);
KVR_MESSAGE(MSG_LineMemberCountMismatch, 173, u"\uE000The number of limited line members does not match.",
            NS_kvr_base);
KVR_MESSAGE(MSG_ReferenceLineMemberKindInvalid, 176,
            u"\uE000Only ReadRef and WriteRef are valid reference line members.", NS_kvr_base);
KVR_MESSAGE(MSG_ReferenceLineOriginalsDiffer, 177,
            u"\uE000All reference line members must refer to the same original reference line.", NS_kvr_base);
KVR_MESSAGE(MSG_ReferenceLineNotPreviousBranch, 178,
            u"\uE000The reference transition line does not refer to the previous data branch.", NS_kvr_base);

KVR_LOG_NAME(CLS_VersionTransitionClassification, NS_kvr_base);
KVR_LOG_NAME(CLS_VersionTransitionLine, NS_kvr_base);
KVR_LOG_NAME(CLS_VersionTransitionRegistry, NS_kvr_base);
KVR_LOG_NAME(FNC_classify, NS_kvr_base);
KVR_LOG_NAME(FNC_checkBirth, NS_kvr_base);
KVR_LOG_NAME(FNC_checkGlobal, NS_kvr_base);
KVR_LOG_NAME(FNC_checkIntegrity, NS_kvr_base);
KVR_LOG_NAME(FNC_closeRegistration, NS_kvr_base);

// --- arrays, their elements, links and change notifications -------------------------
KVR_MESSAGE(MSG_ElementNodeWithoutArray, 2, u"An array element node must point back to an array.", NS_kvr_base);
KVR_MESSAGE(MSG_CurrentElementNotAvailable, 11, u"Current element not available.", NS_kvr_base);
KVR_MESSAGE(MSG_FunctionMustBeImplementedBySubclass, 22, u"Function must be implemented by a subclass.",
            NS_kvr_base);
KVR_MESSAGE(MSG_FunctionNotImplemented, 23, u"Function not implemented.", NS_kvr_base);
KVR_MESSAGE(MSG_ElementHasNoIdentifier, 24, u"Element with index [%1|Index] has no identifier.", NS_kvr_base);
KVR_MESSAGE(MSG_IncompatibleConversionResult, 28, u"Incompatible conversion result.", NS_kvr_base);
KVR_MESSAGE(MSG_IncompatibleTypes, 30, u"Incompatible types.", NS_kvr_base);
KVR_MESSAGE(MSG_IndexOutOfRange, 31, u"Index [%1|Index] is out of range [[%2|Start]..[%3|End]].", NS_kvr_base);
KVR_MESSAGE(MSG_ItemNotFound, 42, u"Item '[%1|Identifier]' not found.", NS_kvr_base);
KVR_MESSAGE(MSG_SpecifiedBaseNotFound, 72, u"Specified base not found.", NS_kvr_base);
KVR_MESSAGE(MSG_UpdatesDoNotMatch, 79, u"The array with updates does not match.", NS_kvr_base);
KVR_MESSAGE(MSG_ChildListChangedDuringNotification, 85, u"The list with children changed during notification.",
            NS_kvr_base);
KVR_MESSAGE(MSG_TypeInformationUnavailable, 87, u"Type information unavailable.", NS_kvr_base);
KVR_MESSAGE(MSG_UnableToAdd, 92, u"Unable to add.", NS_kvr_base);
KVR_MESSAGE(MSG_UnableToInsert, 97, u"Unable to insert.", NS_kvr_base);
KVR_MESSAGE(MSG_UnableToSet, 99, u"Unable to set.", NS_kvr_base);
KVR_MESSAGE(MSG_UnableToUpdateElementWithoutIdentifier, 100, u"Unable to update an element without identifier.",
            NS_kvr_base);
KVR_MESSAGE(MSG_UnexpectedTypeConversionValue, 102, u"Unexpected type conversion value.", NS_kvr_base);
KVR_MESSAGE(MSG_VetoArrayChange, 117, u"Veto array change.", NS_kvr_base);
KVR_MESSAGE(MSG_ElementAlreadyExists, 120, u"Element '[%1|Identifier]' already exists.", NS_kvr_base);
KVR_MESSAGE(MSG_MakeNewDerivedNotImplemented, 121,
            u"Internal Error: makeNewDerived() was not implemented correctly.", NS_kvr_base);
KVR_MESSAGE(MSG_NotificationBusy, 149, u"Notification busy", NS_kvr_base);
KVR_MESSAGE(MSG_ErrorGettingValue, 207, u"Error getting value.", NS_kvr_base);

KVR_LOG_NAME(CLS_PathNode, NS_kvr_base);
KVR_LOG_NAME(CLS_LinkParentBase, NS_kvr_base);
KVR_LOG_NAME(CLS_LinkParent, NS_kvr_base);
KVR_LOG_NAME(CLS_LinkChildBase, NS_kvr_base);
KVR_LOG_NAME(CLS_LinkChild, NS_kvr_base);
KVR_LOG_NAME(FNC_onNotifyBack, NS_kvr_base);
KVR_LOG_NAME(FNC_getTypeInfo, NS_kvr_base);
KVR_LOG_NAME(FNC_checkNotificationBusy, NS_kvr_base);
KVR_LOG_NAME(FNC_determineInternalPath, NS_kvr_base);
KVR_LOG_NAME(FNC_determineDisplayPath, NS_kvr_base);
KVR_LOG_NAME(FNC_makeNew, NS_kvr_base);

} // namespace kvr::base::cat
