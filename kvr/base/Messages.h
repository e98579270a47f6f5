/*
 * Defines the numbered UTF-16 messages, and the class and function names, that kvr::base code can
 * cite when it raises or logs something. A message entry ties a constant to a number, a text and
 * the namespace entry NS_kvr_base; a name entry made with the macro takes just the constant and
 * that namespace entry. Nothing here checks or raises anything: the reporting code picks a
 * constant and supplies the values for the numbered placeholders in its text. Entries are grouped
 * by topic, but all live in the one flat namespace cat, so an identifier can be defined only once
 * and is shared by whatever classes need it.
 */
#pragma once
// The message catalogue of namespace kvr::base (module 2).

#include "kvr/Namespaces.h"

namespace kvr::base::cat {

using ::kvr::ns::NS_kvr_base;

// --- reference counting, smart pointers, weak links ---------------------------------
KVR_MESSAGE(MSG_ReferenceCounterOverflow, 59, u"Overflow of reference counter.", NS_kvr_base);
// Many texts start with U+E000, a Unicode private-use code point without a standard meaning or
// glyph. It is part of the stored text, one UTF-16 unit long, so an exact comparison or a copy of
// the text has to include it. Whether it is present is decided per message, not per group: number
// 59 above has none, while this one has.
KVR_MESSAGE(MSG_SmartHandleBodyInvalid, 80, u"\uE000The body of the SmartHandleBase is not valid.", NS_kvr_base);
// Same wording as number 80 but for the class name. The separate number tells which of the two
// wrappers held the bad body, even where only the number is kept.
KVR_MESSAGE(MSG_SmartPointerBodyInvalid, 81, u"\uE000The body of the SmartPointer is not valid.", NS_kvr_base);
// Speaks of the pointer itself, where 80 and 81 speak of a body, so a failed weak link can be told
// from a failed owning one.
KVR_MESSAGE(MSG_WeakPurePointerInvalid, 84, u"\uE000The pure pointer of the WeakPurePointer is not valid.",
            NS_kvr_base);
// Counterpart of number 59 at the other end of the range: for a counter that cannot go below zero,
// one release too many, such as a decrement at 0, is an underflow, while 59 stands for one
// increment too many.
KVR_MESSAGE(MSG_ReferenceCounterUnderflow, 101, u"\uE000Underflow of reference counter.", NS_kvr_base);

// The macro gets no separate text, so the name that is logged can only come from the identifier.
// Renaming such a constant therefore touches log output as well as source code. The CLS_ and FNC_
// prefixes keep a class and a function of the same name apart.
KVR_LOG_NAME(CLS_SmartBodyTmpl, NS_kvr_base);
KVR_LOG_NAME(CLS_SmartPointer, NS_kvr_base);
KVR_LOG_NAME(CLS_SmartHandleBase, NS_kvr_base);
KVR_LOG_NAME(CLS_WeakPurePointer, NS_kvr_base);
KVR_LOG_NAME(FNC_incrementReference, NS_kvr_base);
KVR_LOG_NAME(FNC_decrementReference, NS_kvr_base);
KVR_LOG_NAME(FNC_getValidBody, NS_kvr_base);

// --- units and quantities ------------------------------------------------------------
KVR_MESSAGE(MSG_IncompatibleQuantities, 29, u"Incompatible quantities.", NS_kvr_base);
// Concerns an identifier that is not acceptable as such, whereas number 64 stands for a quantity
// that was looked up and not found. Keep the two apart, because they point to different causes:
// bad input or a missing entry.
KVR_MESSAGE(MSG_InvalidQuantityIdentifier, 35, u"Invalid quantity identifier.", NS_kvr_base);
KVR_MESSAGE(MSG_QuantityNotFound, 64, u"Quantity not found.", NS_kvr_base);
// The text has no placeholder, so it does not tell which unit was missing. Code that needs this in
// the log has to record it by other means.
KVR_MESSAGE(MSG_UnitNotFound, 103, u"\uE000Unit not found.", NS_kvr_base);

KVR_LOG_NAME(CLS_Quantity, NS_kvr_base);
KVR_LOG_NAME(CLS_FixedUnitDefinition, NS_kvr_base);
KVR_LOG_NAME(CLS_UnitReference, NS_kvr_base);
KVR_LOG_NAME(CLS_UnitManager, NS_kvr_base);
// getName, create, get and convert are general names and carry no class. A log reader needs the
// class entry next to them, for example CLS_UnitManager with FNC_get, to know which function is
// meant.
KVR_LOG_NAME(FNC_getName, NS_kvr_base);
KVR_LOG_NAME(FNC_create, NS_kvr_base);
KVR_LOG_NAME(FNC_get, NS_kvr_base);
KVR_LOG_NAME(FNC_convert, NS_kvr_base);

// --- data versions: transition classification and transition lines -----------------
KVR_MESSAGE(MSG_TransitionWithoutBirth, 152, u"\uE000Transition without birth.", NS_kvr_base);
// Order matters in this rule: it is about a transition that comes after a global transition line.
// Number 193 in the registry group covers a different order error, a global line declared after a
// data branch.
KVR_MESSAGE(MSG_TransitionAfterGlobalTransitionLine, 154,
            u"\uE000Transition not allowed after global transition line.", NS_kvr_base);
KVR_MESSAGE(MSG_InvalidTransitionOrder, 155, u"\uE000Invalid transition order.", NS_kvr_base);
// The text carries its own advice, naming the two alternatives. If those terms change in the
// registration code, this wording has to follow.
KVR_MESSAGE(MSG_NotALine, 156, u"\uE000This is not a line. Use a transition or retransition.", NS_kvr_base);
// Gaps and repeats have separate messages. Sub numbers 1, 2, 4 would be discontinuous because 3 is
// absent, while 1, 2, 2 is the case for number 158.
KVR_MESSAGE(MSG_SubNumbersDiscontinuous, 157, u"\uE000The order of the sub numbers is discontinuous.",
            NS_kvr_base);
KVR_MESSAGE(MSG_DuplicateSubNumbers, 158, u"\uE000Duplicate sub numbers specified.", NS_kvr_base);
KVR_MESSAGE(MSG_LineBaseNotSpecified, 160, u"\uE000Base transition of limited line not specified.", NS_kvr_base);
// Lists the accepted kinds in words. A new kind of limited line would have to be added to this
// sentence as well as to the check that uses it.
KVR_MESSAGE(MSG_LineBaseKindInvalid, 161, u"\uE000Base transition is not Limited, Relimited or LimitedRef.",
            NS_kvr_base);
// The rule spans more than the line itself: an object in a relimited line must not also be used by
// other transitions, so adding an unrelated transition can be what triggers it.
KVR_MESSAGE(MSG_RelimitedLineTypesUsedElsewhere, 162,
            u"\uE000Invalid relimited transition line usage, because some objects are used by other transitions.",
            NS_kvr_base);
// The closing question is a hint for the developer: the original line is apparently matched
// through its write pattern, so a changed set of writes can make an existing line impossible to
// find.
KVR_MESSAGE(MSG_OriginalLimitedLineNotFound, 168,
            u"\uE000The original limited line was not found. Does the write pattern match?", NS_kvr_base);
// Read together with number 170: within one line the VRMs must be equal and the UIDs must differ.
// Members 5 and 6, both at VRM 100, satisfy both; 5 at 100 with 6 at 101 breaks this rule, and 5
// twice at 100 breaks the other.
KVR_MESSAGE(MSG_LineVersionsDiffer, 169, u"\uE000The VRMs of all version transition line members must be equal.",
            NS_kvr_base);
KVR_MESSAGE(MSG_LineUidsNotUnique, 170, u"\uE000The UIDs of all version transition line members must be unique.",
            NS_kvr_base);
// Applies to ordinary lines, which take Read and Write. Reference lines have their own pair,
// ReadRef and WriteRef, under number 176, so the two kinds of member are not interchangeable.
KVR_MESSAGE(MSG_LineMemberKindInvalid, 171, u"\uE000Only Read and Write are valid line members.", NS_kvr_base);
// With sub numbers 1, 2 and 3 in play, a base with sub 2 would break this rule and a base with sub
// 3 would meet it.
KVR_MESSAGE(MSG_LineBaseSubNotMaximum, 172,
            u"\uE000The base transition of a limited line must have the maximum sub number.", NS_kvr_base);
KVR_MESSAGE(MSG_LineMemberCountMismatch, 173, u"\uE000The number of limited line members does not match.",
            NS_kvr_base);
KVR_MESSAGE(MSG_ReferenceLineMemberKindInvalid, 176,
            u"\uE000Only ReadRef and WriteRef are valid reference line members.", NS_kvr_base);
// A reference line stands for one original line as a whole. Members that each refer to a valid
// original still fail this rule if those originals belong to different lines.
KVR_MESSAGE(MSG_ReferenceLineOriginalsDiffer, 177,
            u"\uE000All reference line members must refer to the same original reference line.", NS_kvr_base);
// Even a consistent reference line is refused if its original lies further back than the previous
// data branch, or not in a branch before it at all.
KVR_MESSAGE(MSG_ReferenceLineNotPreviousBranch, 178,
            u"\uE000The reference transition line does not refer to the previous data branch.", NS_kvr_base);

// The registry's names are split over two groups: checkBirth and checkGlobal stand here,
// checkRebirth and checkRetransition in the registry group further down. Look in both before
// adding one, since a second definition of the same constant does not compile.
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
// Three messages cover absent functions: 22 asks for an override in a subclass, 23 says only that
// the function is not implemented, and 48 is the variant for collections.
KVR_MESSAGE(MSG_FunctionMustBeImplementedBySubclass, 22, u"Function must be implemented by a subclass.",
            NS_kvr_base);
KVR_MESSAGE(MSG_FunctionNotImplemented, 23, u"Function not implemented.", NS_kvr_base);
// The index is used to name the element because the identifier is exactly what is absent.
KVR_MESSAGE(MSG_ElementHasNoIdentifier, 24, u"Element with index [%1|Index] has no identifier.", NS_kvr_base);
KVR_MESSAGE(MSG_IncompatibleConversionResult, 28, u"Incompatible conversion result.", NS_kvr_base);
KVR_MESSAGE(MSG_IncompatibleTypes, 30, u"Incompatible types.", NS_kvr_base);
// Takes three arguments: the index, then the first and last allowed positions. The outer square
// brackets are literal text and the inner ones belong to the placeholders, so 7, 0 and 4 give
// "Index 7 is out of range [0..4]." The end is printed as given, so pass the last valid index if
// the range is to read as inclusive.
KVR_MESSAGE(MSG_IndexOutOfRange, 31, u"Index [%1|Index] is out of range [[%2|Start]..[%3|End]].", NS_kvr_base);
// The quotes are part of the text and keep an empty or blank-padded identifier visible. Number 27
// words the same kind of failure for an identifier that does not exist.
KVR_MESSAGE(MSG_ItemNotFound, 42, u"Item '[%1|Identifier]' not found.", NS_kvr_base);
KVR_MESSAGE(MSG_SpecifiedBaseNotFound, 72, u"Specified base not found.", NS_kvr_base);
KVR_MESSAGE(MSG_UpdatesDoNotMatch, 79, u"The array with updates does not match.", NS_kvr_base);
// About a list that was altered while its children were being notified. Number 149 differs: there
// a notification is already in progress when something else is asked for.
KVR_MESSAGE(MSG_ChildListChangedDuringNotification, 85, u"The list with children changed during notification.",
            NS_kvr_base);
KVR_MESSAGE(MSG_TypeInformationUnavailable, 87, u"Type information unavailable.", NS_kvr_base);
KVR_MESSAGE(MSG_UnableToAdd, 92, u"Unable to add.", NS_kvr_base);
KVR_MESSAGE(MSG_UnableToInsert, 97, u"Unable to insert.", NS_kvr_base);
KVR_MESSAGE(MSG_UnableToSet, 99, u"Unable to set.", NS_kvr_base);
// An update has to be matched to its target, and an element without an identifier offers nothing
// to match by name; hence a message apart from the general "Unable to" texts.
KVR_MESSAGE(MSG_UnableToUpdateElementWithoutIdentifier, 100, u"Unable to update an element without identifier.",
            NS_kvr_base);
KVR_MESSAGE(MSG_UnexpectedTypeConversionValue, 102, u"Unexpected type conversion value.", NS_kvr_base);
// Stands for a change that was refused, not for one that went wrong, so it needs a number of its
// own.
KVR_MESSAGE(MSG_VetoArrayChange, 117, u"Veto array change.", NS_kvr_base);
// The opposite of number 42: here the identifier was expected to be free and is taken.
KVR_MESSAGE(MSG_ElementAlreadyExists, 120, u"Element '[%1|Identifier]' already exists.", NS_kvr_base);
// The text quotes the function name makeNewDerived(), which the compiler cannot check. Renaming
// that function means editing this literal too.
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
// Internal and display paths have separate names, so a log can show which of the two forms was
// being built.
KVR_LOG_NAME(FNC_determineInternalPath, NS_kvr_base);
KVR_LOG_NAME(FNC_determineDisplayPath, NS_kvr_base);
KVR_LOG_NAME(FNC_makeNew, NS_kvr_base);
KVR_LOG_NAME(CLS_Array, NS_kvr_base);
KVR_LOG_NAME(CLS_ArrayElement, NS_kvr_base);
KVR_LOG_NAME(CLS_ArrayElementNode, NS_kvr_base);
// From here to FNC_updateStorableValue the names are in alphabetical order. Keeping to it makes a
// duplicate easy to spot before the compiler rejects it.
KVR_LOG_NAME(FNC_addElement, NS_kvr_base);
KVR_LOG_NAME(FNC_checkIndex, NS_kvr_base);
KVR_LOG_NAME(FNC_convertValue, NS_kvr_base);
KVR_LOG_NAME(FNC_findElement, NS_kvr_base);
KVR_LOG_NAME(FNC_getArray, NS_kvr_base);
// The getters have a constant per value type, from Bool to WString, because a typed read may
// involve a conversion, and the name shows which target type was asked for.
KVR_LOG_NAME(FNC_getBool, NS_kvr_base);
KVR_LOG_NAME(FNC_getChar, NS_kvr_base);
KVR_LOG_NAME(FNC_getDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_getElement, NS_kvr_base);
KVR_LOG_NAME(FNC_getFlags, NS_kvr_base);
KVR_LOG_NAME(FNC_getFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_getId, NS_kvr_base);
KVR_LOG_NAME(FNC_getIndex, NS_kvr_base);
KVR_LOG_NAME(FNC_getInt, NS_kvr_base);
KVR_LOG_NAME(FNC_getLinkCount, NS_kvr_base);
KVR_LOG_NAME(FNC_getLong, NS_kvr_base);
KVR_LOG_NAME(FNC_getQuantityId, NS_kvr_base);
KVR_LOG_NAME(FNC_getReferenceToContainerValue, NS_kvr_base);
KVR_LOG_NAME(FNC_getShort, NS_kvr_base);
KVR_LOG_NAME(FNC_getString, NS_kvr_base);
KVR_LOG_NAME(FNC_getUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_getUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_getULong, NS_kvr_base);
KVR_LOG_NAME(FNC_getValue, NS_kvr_base);
KVR_LOG_NAME(FNC_getWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_getWString, NS_kvr_base);
KVR_LOG_NAME(FNC_hasId, NS_kvr_base);
KVR_LOG_NAME(FNC_insertValue, NS_kvr_base);
KVR_LOG_NAME(FNC_isQuantifiable, NS_kvr_base);
KVR_LOG_NAME(FNC_isUsed, NS_kvr_base);
KVR_LOG_NAME(FNC_makeNode, NS_kvr_base);
KVR_LOG_NAME(FNC_notifyChildren, NS_kvr_base);
KVR_LOG_NAME(FNC_remove, NS_kvr_base);
KVR_LOG_NAME(FNC_removeContainerValue, NS_kvr_base);
KVR_LOG_NAME(FNC_setContainerValue, NS_kvr_base);
KVR_LOG_NAME(FNC_setCurrent, NS_kvr_base);
KVR_LOG_NAME(FNC_setFlags, NS_kvr_base);
KVR_LOG_NAME(FNC_setId, NS_kvr_base);
// The typed setters named in this list are for integer types: Int, Long, Short, UChar, UInt and
// ULong. FNC_setValue is the name without a type.
KVR_LOG_NAME(FNC_setInt, NS_kvr_base);
KVR_LOG_NAME(FNC_setLong, NS_kvr_base);
KVR_LOG_NAME(FNC_setShort, NS_kvr_base);
KVR_LOG_NAME(FNC_setType, NS_kvr_base);
KVR_LOG_NAME(FNC_setUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_setUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_setULong, NS_kvr_base);
KVR_LOG_NAME(FNC_setUsed, NS_kvr_base);
KVR_LOG_NAME(FNC_setValue, NS_kvr_base);
KVR_LOG_NAME(FNC_swap, NS_kvr_base);
KVR_LOG_NAME(FNC_update, NS_kvr_base);
KVR_LOG_NAME(FNC_updateArrayValue, NS_kvr_base);
KVR_LOG_NAME(FNC_updateElement, NS_kvr_base);
KVR_LOG_NAME(FNC_updateStorableValue, NS_kvr_base);

// --- typed values, value conversion, the value-type factory, stored objects -------------
KVR_MESSAGE(MSG_CanNotConvert, 6, u"Can not convert.", NS_kvr_base);
// Says "not implemented correctly" rather than "not implemented", so it also fits an override that
// exists but returns an unsuitable object. Number 121 does the same for makeNewDerived().
KVR_MESSAGE(MSG_CloneNotImplemented, 10, u"Clone function is not implemented correctly.", NS_kvr_base);
KVR_MESSAGE(MSG_InvalidReferenceType, 37, u"Invalid reference type.", NS_kvr_base);
KVR_MESSAGE(MSG_StringDoesNotContainNil, 76, u"String does not contain nil.", NS_kvr_base);
KVR_MESSAGE(MSG_TypeNotSupported, 88, u"Type not supported.", NS_kvr_base);
// Numbers 105 and 106 separate an unknown type from an unknown name of a type, so a failed lookup
// by text can be recognised by its number.
KVR_MESSAGE(MSG_UnknownType, 105, u"Unknown type.", NS_kvr_base);
KVR_MESSAGE(MSG_UnknownTypeName, 106, u"Unknown type name.", NS_kvr_base);
// A matter of ability: this value cannot hold storables whatever is put in it. Numbers 111 and 112
// are about content: the value does not contain a reference or a storable.
KVR_MESSAGE(MSG_ValueCanNotHoldStorables, 110, u"Value can not hold storables.", NS_kvr_base);
KVR_MESSAGE(MSG_ValueDoesNotContainReference, 111, u"Value does not contain a reference.", NS_kvr_base);
KVR_MESSAGE(MSG_ValueDoesNotContainStorable, 112, u"Value does not contain a storable.", NS_kvr_base);
KVR_MESSAGE(MSG_ValueNotQuantifiable, 115, u"Value is not quantifiable.", NS_kvr_base);

// The value classes below are named after the type they carry, next to Nil for no value. They
// share their wording with conversion names such as FNC_toBool, and the CLS_ prefix keeps the two
// sets distinct.
KVR_LOG_NAME(CLS_ValueType, NS_kvr_base);
KVR_LOG_NAME(CLS_ValueEnum, NS_kvr_base);
KVR_LOG_NAME(CLS_ValueConverter, NS_kvr_base);
KVR_LOG_NAME(CLS_ValueTypeFactory, NS_kvr_base);
KVR_LOG_NAME(CLS_QuantifiedValue, NS_kvr_base);
KVR_LOG_NAME(CLS_Nil, NS_kvr_base);
KVR_LOG_NAME(CLS_Bool, NS_kvr_base);
KVR_LOG_NAME(CLS_Char, NS_kvr_base);
KVR_LOG_NAME(CLS_UChar, NS_kvr_base);
KVR_LOG_NAME(CLS_WChar, NS_kvr_base);
KVR_LOG_NAME(CLS_Short, NS_kvr_base);
KVR_LOG_NAME(CLS_Int, NS_kvr_base);
KVR_LOG_NAME(CLS_UInt, NS_kvr_base);
KVR_LOG_NAME(CLS_Long, NS_kvr_base);
KVR_LOG_NAME(CLS_ULong, NS_kvr_base);
KVR_LOG_NAME(CLS_Float, NS_kvr_base);
KVR_LOG_NAME(CLS_Double, NS_kvr_base);
KVR_LOG_NAME(CLS_String, NS_kvr_base);
KVR_LOG_NAME(CLS_WString, NS_kvr_base);
KVR_LOG_NAME(CLS_ArrayValue, NS_kvr_base);
KVR_LOG_NAME(CLS_StorableValue, NS_kvr_base);
KVR_LOG_NAME(CLS_ReferenceValue, NS_kvr_base);
KVR_LOG_NAME(CLS_Storable, NS_kvr_base);

// The from and to names form pairs, one for each direction of a conversion. Two of them are easy
// to miss: FNC_toString and FNC_toWString stand in the group for references further down, and must
// not be defined here a second time.
KVR_LOG_NAME(FNC_fromString, NS_kvr_base);
KVR_LOG_NAME(FNC_fromWString, NS_kvr_base);
KVR_LOG_NAME(FNC_toBool, NS_kvr_base);
KVR_LOG_NAME(FNC_toChar, NS_kvr_base);
KVR_LOG_NAME(FNC_toUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_toWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_toShort, NS_kvr_base);
KVR_LOG_NAME(FNC_toULong, NS_kvr_base);
KVR_LOG_NAME(FNC_toInt, NS_kvr_base);
KVR_LOG_NAME(FNC_toUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_toLong, NS_kvr_base);
KVR_LOG_NAME(FNC_toDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_toFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_toArray, NS_kvr_base);
KVR_LOG_NAME(FNC_fromBool, NS_kvr_base);
KVR_LOG_NAME(FNC_fromChar, NS_kvr_base);
KVR_LOG_NAME(FNC_fromShort, NS_kvr_base);
KVR_LOG_NAME(FNC_fromULong, NS_kvr_base);
KVR_LOG_NAME(FNC_fromInt, NS_kvr_base);
KVR_LOG_NAME(FNC_fromLong, NS_kvr_base);
KVR_LOG_NAME(FNC_fromDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_fromFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_fromUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_fromUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_fromWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_fromArray, NS_kvr_base);
KVR_LOG_NAME(FNC_getStorable, NS_kvr_base);
KVR_LOG_NAME(FNC_setStorable, NS_kvr_base);
KVR_LOG_NAME(FNC_getReference, NS_kvr_base);
KVR_LOG_NAME(FNC_setQuantityId, NS_kvr_base);
KVR_LOG_NAME(FNC_clone, NS_kvr_base);
KVR_LOG_NAME(FNC_compare, NS_kvr_base);
KVR_LOG_NAME(FNC_newInstance, NS_kvr_base);
KVR_LOG_NAME(CLS_TemporaryValue, NS_kvr_base);
KVR_LOG_NAME(FNC_getType, NS_kvr_base);
KVR_LOG_NAME(FNC_getTypeName, NS_kvr_base);
KVR_LOG_NAME(FNC_make, NS_kvr_base);
// Named by width, unlike the pairs that follow, because the size of long depends on the platform:
// 32 bits on 64-bit Windows, 64 bits on common 64-bit Unix systems.
KVR_LOG_NAME(FNC_int64ToInt32, NS_kvr_base);
KVR_LOG_NAME(FNC_int64ToUInt32, NS_kvr_base);
// Start of a complete table of conversions between eleven types, from Bool to Double. A type has
// no entry to itself, so there are 11 x 10 = 110 names, ten per source type. A twelfth type would
// need 22 more: eleven from it and eleven to it.
KVR_LOG_NAME(FNC_boolToChar, NS_kvr_base);
KVR_LOG_NAME(FNC_boolToUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_boolToWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_boolToShort, NS_kvr_base);
KVR_LOG_NAME(FNC_boolToInt, NS_kvr_base);
KVR_LOG_NAME(FNC_boolToUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_boolToLong, NS_kvr_base);
KVR_LOG_NAME(FNC_boolToULong, NS_kvr_base);
KVR_LOG_NAME(FNC_boolToFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_boolToDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_charToBool, NS_kvr_base);
KVR_LOG_NAME(FNC_charToUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_charToWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_charToShort, NS_kvr_base);
KVR_LOG_NAME(FNC_charToInt, NS_kvr_base);
KVR_LOG_NAME(FNC_charToUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_charToLong, NS_kvr_base);
KVR_LOG_NAME(FNC_charToULong, NS_kvr_base);
KVR_LOG_NAME(FNC_charToFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_charToDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_ucharToBool, NS_kvr_base);
KVR_LOG_NAME(FNC_ucharToChar, NS_kvr_base);
KVR_LOG_NAME(FNC_ucharToWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_ucharToShort, NS_kvr_base);
KVR_LOG_NAME(FNC_ucharToInt, NS_kvr_base);
KVR_LOG_NAME(FNC_ucharToUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_ucharToLong, NS_kvr_base);
KVR_LOG_NAME(FNC_ucharToULong, NS_kvr_base);
KVR_LOG_NAME(FNC_ucharToFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_ucharToDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_wcharToBool, NS_kvr_base);
KVR_LOG_NAME(FNC_wcharToChar, NS_kvr_base);
KVR_LOG_NAME(FNC_wcharToUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_wcharToShort, NS_kvr_base);
KVR_LOG_NAME(FNC_wcharToInt, NS_kvr_base);
KVR_LOG_NAME(FNC_wcharToUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_wcharToLong, NS_kvr_base);
KVR_LOG_NAME(FNC_wcharToULong, NS_kvr_base);
KVR_LOG_NAME(FNC_wcharToFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_wcharToDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_shortToBool, NS_kvr_base);
KVR_LOG_NAME(FNC_shortToChar, NS_kvr_base);
KVR_LOG_NAME(FNC_shortToUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_shortToWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_shortToInt, NS_kvr_base);
KVR_LOG_NAME(FNC_shortToUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_shortToLong, NS_kvr_base);
KVR_LOG_NAME(FNC_shortToULong, NS_kvr_base);
KVR_LOG_NAME(FNC_shortToFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_shortToDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_intToBool, NS_kvr_base);
KVR_LOG_NAME(FNC_intToChar, NS_kvr_base);
KVR_LOG_NAME(FNC_intToUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_intToWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_intToShort, NS_kvr_base);
KVR_LOG_NAME(FNC_intToUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_intToLong, NS_kvr_base);
KVR_LOG_NAME(FNC_intToULong, NS_kvr_base);
// The direction matters in these names. In plain C++ with IEEE floats, the int 16777217 becomes
// 16777216 as a float, while in the other direction 2.7 becomes 2 as an int. One shared name for
// both would hide which loss a report is about.
KVR_LOG_NAME(FNC_intToFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_intToDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_uintToBool, NS_kvr_base);
KVR_LOG_NAME(FNC_uintToChar, NS_kvr_base);
KVR_LOG_NAME(FNC_uintToUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_uintToWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_uintToShort, NS_kvr_base);
KVR_LOG_NAME(FNC_uintToInt, NS_kvr_base);
KVR_LOG_NAME(FNC_uintToLong, NS_kvr_base);
KVR_LOG_NAME(FNC_uintToULong, NS_kvr_base);
KVR_LOG_NAME(FNC_uintToFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_uintToDouble, NS_kvr_base);
// Long and Int are separate here even though both have 32 bits on Windows. They are distinct C++
// types, and on platforms with a 64-bit long the step from Long to Int can lose the upper half.
KVR_LOG_NAME(FNC_longToBool, NS_kvr_base);
KVR_LOG_NAME(FNC_longToChar, NS_kvr_base);
KVR_LOG_NAME(FNC_longToUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_longToWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_longToShort, NS_kvr_base);
KVR_LOG_NAME(FNC_longToInt, NS_kvr_base);
KVR_LOG_NAME(FNC_longToUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_longToULong, NS_kvr_base);
KVR_LOG_NAME(FNC_longToFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_longToDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_ulongToBool, NS_kvr_base);
KVR_LOG_NAME(FNC_ulongToChar, NS_kvr_base);
KVR_LOG_NAME(FNC_ulongToUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_ulongToWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_ulongToShort, NS_kvr_base);
KVR_LOG_NAME(FNC_ulongToInt, NS_kvr_base);
KVR_LOG_NAME(FNC_ulongToUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_ulongToLong, NS_kvr_base);
KVR_LOG_NAME(FNC_ulongToFloat, NS_kvr_base);
KVR_LOG_NAME(FNC_ulongToDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_floatToBool, NS_kvr_base);
KVR_LOG_NAME(FNC_floatToChar, NS_kvr_base);
KVR_LOG_NAME(FNC_floatToUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_floatToWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_floatToShort, NS_kvr_base);
KVR_LOG_NAME(FNC_floatToInt, NS_kvr_base);
KVR_LOG_NAME(FNC_floatToUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_floatToLong, NS_kvr_base);
// A negative or too large floating-point value has no defined result when plain C++ converts it to
// an unsigned integer, so conversions of this kind need a range check before the cast.
KVR_LOG_NAME(FNC_floatToULong, NS_kvr_base);
KVR_LOG_NAME(FNC_floatToDouble, NS_kvr_base);
KVR_LOG_NAME(FNC_doubleToBool, NS_kvr_base);
KVR_LOG_NAME(FNC_doubleToChar, NS_kvr_base);
KVR_LOG_NAME(FNC_doubleToUChar, NS_kvr_base);
KVR_LOG_NAME(FNC_doubleToWChar, NS_kvr_base);
KVR_LOG_NAME(FNC_doubleToShort, NS_kvr_base);
KVR_LOG_NAME(FNC_doubleToInt, NS_kvr_base);
KVR_LOG_NAME(FNC_doubleToUInt, NS_kvr_base);
KVR_LOG_NAME(FNC_doubleToLong, NS_kvr_base);
KVR_LOG_NAME(FNC_doubleToULong, NS_kvr_base);
KVR_LOG_NAME(FNC_doubleToFloat, NS_kvr_base);

// --- streams, writers, encoders, binary coding, text reader, tokenizer, item paths ---
KVR_MESSAGE(MSG_EndOfFileReached, 15, u"End of file reached.", NS_kvr_base);
// A failed allocation and a block that would exceed its permitted size, number 45, are kept apart:
// the first depends on the memory at hand, the second on the size asked for.
KVR_MESSAGE(MSG_ErrorAllocatingMemory, 16, u"\uE000Error allocating memory.", NS_kvr_base);
KVR_MESSAGE(MSG_ErrorSettingPosition, 19, u"Error setting position.", NS_kvr_base);
KVR_MESSAGE(MSG_ErrorWritingStream, 20, u"Error writing stream.", NS_kvr_base);
KVR_MESSAGE(MSG_MemoryBlockTooBig, 45, u"\uE000Memory block becomes too big.", NS_kvr_base);
// Differs from number 15 by the word "unexpected": reaching the end of a file can be the normal
// finish of reading, while this one means data ran out where more was needed.
KVR_MESSAGE(MSG_UnexpectedEndOfStream, 125, u"\uE000Unexpected end of stream.", NS_kvr_base);
KVR_MESSAGE(MSG_IllegalCharacter, 135, u"\uE000Illegal character.", NS_kvr_base);
// The wording implies a tolerated number of errors, in contrast to number 135, which concerns a
// single illegal character.
KVR_MESSAGE(MSG_TooManyEncodingErrors, 146, u"\uE000Too many encoding errors.", NS_kvr_base);

KVR_LOG_NAME(CLS_StreamBase, NS_kvr_base);
KVR_LOG_NAME(CLS_MemoryStream, NS_kvr_base);
KVR_LOG_NAME(CLS_ConstMemoryStream, NS_kvr_base);
KVR_LOG_NAME(CLS_SliceStream, NS_kvr_base);
KVR_LOG_NAME(CLS_FileStream, NS_kvr_base);
KVR_LOG_NAME(CLS_CharacterEncoderBase, NS_kvr_base);
KVR_LOG_NAME(CLS_Ascii7BitEncoder, NS_kvr_base);
KVR_LOG_NAME(CLS_NativeBinaryDecoder, NS_kvr_base);
KVR_LOG_NAME(CLS_Ascii7BitDecoder, NS_kvr_base);
KVR_LOG_NAME(CLS_TextReader, NS_kvr_base);
KVR_LOG_NAME(CLS_Tokenizer, NS_kvr_base);
KVR_LOG_NAME(CLS_ItemPath, NS_kvr_base);
// Names such as read, write, next and at are too general to identify a function alone; log them
// with the matching stream, reader or path class.
KVR_LOG_NAME(FNC_setPosition, NS_kvr_base);
KVR_LOG_NAME(FNC_read, NS_kvr_base);
KVR_LOG_NAME(FNC_write, NS_kvr_base);
KVR_LOG_NAME(FNC_truncate, NS_kvr_base);
KVR_LOG_NAME(FNC_addNumberOfReplacements, NS_kvr_base);
KVR_LOG_NAME(FNC_decode, NS_kvr_base);
KVR_LOG_NAME(FNC_readLine, NS_kvr_base);
KVR_LOG_NAME(FNC_next, NS_kvr_base);
KVR_LOG_NAME(FNC_at, NS_kvr_base);
KVR_LOG_NAME(FNC_takeLast, NS_kvr_base);

// --- functors, listener lists, threads, the event-posting thread ----------------------
KVR_MESSAGE(MSG_CalleeNotValid, 5, u"\uE000Callee not valid.", NS_kvr_base);
// Cancelling a thread has its own number, so a requested stop can be told from number 198, an
// exception that occurred in the thread.
KVR_MESSAGE(MSG_ThreadCancellation, 8, u"\uE000Thread Cancellation.", NS_kvr_base);
KVR_MESSAGE(MSG_Unknown, 104, u"\uE000Unknown.", NS_kvr_base);
// Concerns adding the same functor twice, which would otherwise lead to two calls for one event in
// a plain list.
KVR_MESSAGE(MSG_FunctorAlreadyInList, 130, u"\uE000Functor already in list.", NS_kvr_base);
// A text for the case that there is nothing to report. Code that treats the presence of a message
// as a failure has to allow for this entry.
KVR_MESSAGE(MSG_NoException, 147, u"No exception.", NS_kvr_base);
// The text says only "Internal error."; that the main thread is concerned shows in the constant
// and the number alone, so the number has to be kept in any report.
KVR_MESSAGE(MSG_InternalErrorMainThread, 148, u"Internal error.", NS_kvr_base);
KVR_MESSAGE(MSG_ExceptionInThread, 198, u"\uE000Exception in thread.", NS_kvr_base);

KVR_LOG_NAME(CLS_Functor0TmplBase, NS_kvr_base);
KVR_LOG_NAME(CLS_Functor1TmplBase, NS_kvr_base);
KVR_LOG_NAME(CLS_FunctorList1, NS_kvr_base);
KVR_LOG_NAME(CLS_ThreadImp, NS_kvr_base);
KVR_LOG_NAME(CLS_TreadFunctor, NS_kvr_base);
KVR_LOG_NAME(CLS_Thread, NS_kvr_base);
KVR_LOG_NAME(CLS_EventPostThread, NS_kvr_base);
KVR_LOG_NAME(FNC_execute, NS_kvr_base);
KVR_LOG_NAME(FNC_add_W, NS_kvr_base);
// Has the same name as the class, as a constructor does. FNC_Array and FNC_Cache below follow the
// same pattern, and only the prefix separates them from the CLS_ constants.
KVR_LOG_NAME(FNC_ThreadImp, NS_kvr_base);
KVR_LOG_NAME(FNC_run, NS_kvr_base);
KVR_LOG_NAME(FNC_serviceCancellation, NS_kvr_base);
KVR_LOG_NAME(FNC_isMainThread, NS_kvr_base);
KVR_LOG_NAME(FNC_threadFunction, NS_kvr_base);

// --- stored log records, log sequences, transferable data, the class catalogue --------
KVR_LOG_NAME(CLS_BaseModule, NS_kvr_base);
KVR_LOG_NAME(FNC_provideCatalogueMaker, NS_kvr_base);

// --- references into the data tree, reference values, customizable changes --------
KVR_MESSAGE(MSG_CanNotTranslateModification, 7, u"\uE000Can not translate modification.", NS_kvr_base);
// With an empty path the text reads "Invalid base (path: '').", so the quotes show that the path
// was empty rather than left out.
KVR_MESSAGE(MSG_InvalidBase, 34, u"Invalid base (path: '[%1|Path]').", NS_kvr_base);
// Number 86 means the feature is not supported at all, number 87 that the information is
// unavailable. They sit next to each other numerically but in different groups here.
KVR_MESSAGE(MSG_TypeInformationNotSupported, 86, u"Type information is not supported.", NS_kvr_base);
// One of four texts on mismatched types: 30, 89, 90 and 107. Their wording hardly differs, so the
// number is what leads back to the reporting place.
KVR_MESSAGE(MSG_TypesAreIncompatible, 89, u"Types are incompatible.", NS_kvr_base);
KVR_MESSAGE(MSG_UnableToResolvePath, 98, u"Unable to resolve path.", NS_kvr_base);
// A prohibition, not a failed attempt: number 98 means that resolving was tried without success,
// while this one means it may not be done in the present situation.
KVR_MESSAGE(MSG_ResolvePathNotAllowed, 144, u"Resolve path is not allowed.", NS_kvr_base);

KVR_LOG_NAME(CLS_Reference, NS_kvr_base);
KVR_LOG_NAME(CLS_StrictReference, NS_kvr_base);
KVR_LOG_NAME(CLS_CustomizableChange, NS_kvr_base);
KVR_LOG_NAME(FNC_resolveItemPath, NS_kvr_base);
KVR_LOG_NAME(FNC_getPath, NS_kvr_base);
KVR_LOG_NAME(FNC_advancedLinkItem, NS_kvr_base);
KVR_LOG_NAME(FNC_translateModification, NS_kvr_base);
KVR_LOG_NAME(FNC_toString, NS_kvr_base);
KVR_LOG_NAME(FNC_toWString, NS_kvr_base);

// --- settings objects, structured objects, composite parameters, summary formats ----
KVR_MESSAGE(MSG_CustomizableMustHaveOwner, 12, u"Customizable must have owner.", NS_kvr_base);
KVR_MESSAGE(MSG_UnmatchingTypes, 107, u"Unmatching types.", NS_kvr_base);
// Close to number 29, "Incompatible quantities.", but a separate message. Choose by the number
// already used around the code in question, so that reports stay comparable.
KVR_MESSAGE(MSG_QuantitiesDoNotMatch, 63, u"Quantities do not match.", NS_kvr_base);
KVR_MESSAGE(MSG_ValueIsNotACustomizable, 82, u"The corresponding value is not a Customizable.", NS_kvr_base);
KVR_MESSAGE(MSG_ErrorGettingSummaryFormat, 18, u"Error getting summary format.", NS_kvr_base);

KVR_LOG_NAME(CLS_Customizable, NS_kvr_base);
KVR_LOG_NAME(FNC_getReferenceToThis, NS_kvr_base);
KVR_LOG_NAME(FNC_referTo, NS_kvr_base);
KVR_LOG_NAME(CLS_Structured, NS_kvr_base);
KVR_LOG_NAME(FNC_beforeSet, NS_kvr_base);
KVR_LOG_NAME(CLS_ContainerParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_CustomizableParameter, NS_kvr_base);
KVR_LOG_NAME(FNC_getSummaryFormat, NS_kvr_base);

// --- display paths, array copies, comparison and the place of arrays in the tree -----
KVR_MESSAGE(MSG_DisplayPathNotAvailable, 53, u"Display path is not available, because the reference is not linked.",
            NS_kvr_base);
// The constraint joins two facts: a reference counted as internal must have its base inside the
// same structure, or a copy of that structure would still point into the original.
KVR_MESSAGE(MSG_InternalReferenceOutsideBase, 145,
            u"May not have internal references with a base pointer pointing outside.", NS_kvr_base);
// Owner and index have separate messages, since an object can have an owner and still have no
// position in it. Number 633 is a variant that also gives the UID.
KVR_MESSAGE(MSG_HasNoOwner, 26, u"Has no owner.", NS_kvr_base);
KVR_MESSAGE(MSG_HasNoIndex, 25, u"Has no index.", NS_kvr_base);
KVR_MESSAGE(MSG_ValueHasNoLinks, 113, u"Value has no links.", NS_kvr_base);
KVR_MESSAGE(MSG_PathNotFound, 60, u"Path not found.", NS_kvr_base);

KVR_LOG_NAME(FNC_getDisplayPath, NS_kvr_base);
KVR_LOG_NAME(FNC_Array, NS_kvr_base);
KVR_LOG_NAME(FNC_getOwnIndex, NS_kvr_base);
KVR_LOG_NAME(FNC_getOwnId, NS_kvr_base);
KVR_LOG_NAME(FNC_getLink, NS_kvr_base);
KVR_LOG_NAME(FNC_getHolder, NS_kvr_base);
KVR_LOG_NAME(FNC_detachElement, NS_kvr_base);
KVR_LOG_NAME(FNC_getReferenceTo, NS_kvr_base);

// --- array iterators --------------------------------------------------------------------
KVR_MESSAGE(MSG_IteratorOutOfBounds, 43, u"Iterator out of bounds.", NS_kvr_base);
KVR_LOG_NAME(CLS_ArrayIterator, NS_kvr_base);
// Written out by hand because the text "operator++" cannot be part of a C++ identifier, and the
// macro takes no text of its own. It also shows what a name entry consists of: the text and the
// address of the namespace entry. Other operators would need the same form.
inline constexpr ::kvr::LogNameEntry FNC_operatorIncrement{"operator++", &NS_kvr_base};

// --- parameters and parameter sets -------------------------------------------------
KVR_MESSAGE(MSG_IdentifierDoesNotExist, 27, u"Identifier '[%1|Identifier]' does not exist.", NS_kvr_base);
KVR_MESSAGE(MSG_InvalidArgument, 33, u"Invalid argument.", NS_kvr_base);
// Takes the identifier of the parameter concerned, so the caller has to know it before reporting.
KVR_MESSAGE(MSG_NoDefaultValueAvailable, 52, u"No default value available for '[%1|Identifier]'.", NS_kvr_base);
KVR_MESSAGE(MSG_TypesDoNotMatch, 90, u"Types do not match.", NS_kvr_base);
// Comes before number 114 in logic: without a value list there is nothing to compare with, and
// only when a list is present can a value be missing from it.
KVR_MESSAGE(MSG_ValueListNotPresent, 109, u"ValueList not present.", NS_kvr_base);
KVR_MESSAGE(MSG_ValueIsNotInList, 114, u"Value is not in list.", NS_kvr_base);

KVR_LOG_NAME(CLS_Parameter, NS_kvr_base);
KVR_LOG_NAME(CLS_ParameterSet, NS_kvr_base);
KVR_LOG_NAME(CLS_BoolParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_NumberParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_IntegerNumberParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_ShortParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_IntParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_LongParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_UCharParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_UIntParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_ULongParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_DoubleParameter, NS_kvr_base);
KVR_LOG_NAME(FNC_getDefaultValue, NS_kvr_base);
KVR_LOG_NAME(FNC_createValues, NS_kvr_base);
KVR_LOG_NAME(FNC_checkValues, NS_kvr_base);
// Plain values and edit values have separate names in both conversion and validation.
// wstringToEditValue is the way back from text, and the validation names distinguish messages
// about range from those about format.
KVR_LOG_NAME(FNC_valueToWString, NS_kvr_base);
KVR_LOG_NAME(FNC_editValueToWString, NS_kvr_base);
KVR_LOG_NAME(FNC_validateEditValue, NS_kvr_base);
KVR_LOG_NAME(FNC_getEditValueValidationMessage, NS_kvr_base);
KVR_LOG_NAME(FNC_wstringToEditValue, NS_kvr_base);
KVR_LOG_NAME(FNC_getValidationRangeMessage, NS_kvr_base);
KVR_LOG_NAME(FNC_getValidationFormatMessage, NS_kvr_base);

// --- collections, their facade and sorted view ---------------------------------------
KVR_MESSAGE(MSG_CollectionHasNoDefault, 14, u"Collection does not have default functionality.", NS_kvr_base);
KVR_MESSAGE(MSG_CollectionFunctionNotImplemented, 48, u"Collection function must be implemented in derived class.",
            NS_kvr_base);
// The name that could not be produced is inserted between quotes, which also makes leading or
// trailing blanks visible.
KVR_MESSAGE(MSG_NameCanNotBeGenerated, 49, u"Name '[%1|Name]' can not be generated.", NS_kvr_base);
KVR_MESSAGE(MSG_EmptyNamesNotAllowed, 201, u"Empty names are not allowed.", NS_kvr_base);
// Two arguments fill three places: number 2 appears twice, so the new name is passed once. With
// "A" and "B" the first line reads "Can not rename 'A' to 'B'." and the next repeats 'B'. The
// adjacent literals are joined without any added character, and the line breaks come from \n
// alone.
KVR_MESSAGE(MSG_CanNotRenameNameExists, 202,
            u"Can not rename '[%1|originalname]' to '[%2|newname]'.\nThe name '[%2|newname]' already exists.\n"
            u"Please specify a different name.",
            NS_kvr_base);

KVR_LOG_NAME(CLS_CollectionInterface, NS_kvr_base);
KVR_LOG_NAME(CLS_CollectionBase, NS_kvr_base);
KVR_LOG_NAME(CLS_Collection, NS_kvr_base);
KVR_LOG_NAME(FNC_markChanged, NS_kvr_base);
KVR_LOG_NAME(FNC_findDefault, NS_kvr_base);
KVR_LOG_NAME(FNC_removeElement, NS_kvr_base);
KVR_LOG_NAME(FNC_swapElements, NS_kvr_base);
KVR_LOG_NAME(FNC_getDefaultElement, NS_kvr_base);
KVR_LOG_NAME(FNC_setDefaultElement, NS_kvr_base);
KVR_LOG_NAME(FNC_removeDefault, NS_kvr_base);
// Goes by the name of a correction that is done only when required, so a log entry with this name
// does not by itself mean that a name was changed.
KVR_LOG_NAME(FNC_correctNameIfNecessary, NS_kvr_base);

// --- members of settings and log data read from stored data ----------------------------
KVR_LOG_NAME(CLS_ImageMetaData, NS_kvr_base);
KVR_LOG_NAME(CLS_DimensionSettingsElement, NS_kvr_base);
KVR_LOG_NAME(CLS_LogFileData, NS_kvr_base);
KVR_LOG_NAME(FNC_getDisplaySettings, NS_kvr_base);

// --- most-recently-used caches --------------------------------------------------------
KVR_LOG_NAME(CLS_Cache, NS_kvr_base);
KVR_LOG_NAME(FNC_Cache, NS_kvr_base);
// A cache finds its entries by key, so renaming an element has to keep the lookup and the stored
// name in agreement.
KVR_LOG_NAME(FNC_renameElement, NS_kvr_base);

// --- text, character, file and path parameters -------------------------------------
KVR_LOG_NAME(CLS_StringParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_WStringParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_CharParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_WCharParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_WindowsFileParameter, NS_kvr_base);
KVR_LOG_NAME(CLS_WindowsDirectoryParameter, NS_kvr_base);
// A general validation name, in addition to the range, format and edit-value variants in the
// parameter group above.
KVR_LOG_NAME(FNC_getValidationMessage, NS_kvr_base);
KVR_LOG_NAME(FNC_setValueList, NS_kvr_base);
// --- version-transition registry ------------------------------------------------------
KVR_MESSAGE(MSG_MaximumVrmNotFound, 153, u"\uE000Maximum VRM for UID [%1|UID] is not found.", NS_kvr_base);
// A general statement that a transition is blocked. Number 164 is about how the blocking function
// was written, not about the data being converted.
KVR_MESSAGE(MSG_TransitionBlocked, 163, u"\uE000Transition blocked.", NS_kvr_base);
// The macro name TRANSITION_BLOCKED is quoted in the text. It is invisible to the compiler there,
// so a rename of the macro has to be carried over by hand.
KVR_MESSAGE(MSG_BlockedFunctionNotMarked, 164,
            u"\uE000Blocked transaction function should use macro TRANSITION_BLOCKED.", NS_kvr_base);
KVR_MESSAGE(MSG_NewerTransitionFound, 167, u"\uE000A newer transition has been found.", NS_kvr_base);
// Numbers 179 and 180 are the same conflict with two different tables: a version such as 100:2
// must not be used by a transition and also by a GTL or a DBL.
KVR_MESSAGE(MSG_TransitionOnGlobalLine, 179,
            u"\uE000Version number [%1|VRM]:[%2|Sub] is used by a transition and a GTL.", NS_kvr_base);
KVR_MESSAGE(MSG_TransitionOnBranchLine, 180,
            u"\uE000Version number [%1|VRM]:[%2|Sub] is used by a transition and a DBL.", NS_kvr_base);
// Rebirth and retransition have separate messages, 181 and 182, for the same rule: neither is
// allowed after a DBL.
KVR_MESSAGE(MSG_RebirthAfterBranchLine, 181, u"\uE000Rebirth [%1|VRM]:[%2|Sub] not allowed after a DBL.",
            NS_kvr_base);
KVR_MESSAGE(MSG_RetransitionAfterBranchLine, 182,
            u"\uE000Retransition [%1|VRM]:[%2|Sub] not allowed after a DBL.", NS_kvr_base);
// Six arguments, original first: 1 to 3 describe the original transition and 4 to 6 the reference.
// Messages 184 to 188 use the opposite order, so an argument list copied from one of them would
// report the two sides swapped.
KVR_MESSAGE(MSG_ReferenceKindMismatch, 183,
            u"\uE000The types of the original transition ([%1|Original VRM]:[%2|Original Sub],[%3|Original Type]) and "
            u"the reference transition ([%4|Reference VRM]:[%5|Reference Sub],[%6|Reference Type])\n do not match.",
            NS_kvr_base);
// Placeholder numbers follow the arguments, not the sentence. The reference transition is passed
// as 1 and 2 and the original as 3 and 4, although the original is printed first. For reference
// 200:1 and original 150:3, the arguments are 200, 1, 150, 3.
KVR_MESSAGE(MSG_OriginalNotAfterBranchLine, 184,
            u"\uE000The original transition ([%3|Original VRM]:[%4|Original Sub]) of reference transition "
            u"([%1|Reference VRM]:[%2|Reference Sub])\nmust have been added after a DBL.",
            NS_kvr_base);
// One label is cut across two literals: "Reference " and "Sub]" join to "[%2|Reference Sub]". The
// blank at the end of the first piece is needed to keep the label intact.
KVR_MESSAGE(MSG_BranchLineBetweenReferenceAndOriginal, 185,
            u"\uE000No data branch lines are allowed between reference transition ([%1|Reference VRM]:[%2|Reference "
            u"Sub]) and\noriginal transition ([%3|Original VRM]:[%4|Original Sub]).",
            NS_kvr_base);
// Similar to number 185 but for global transition lines, and measured from the branch of the
// reference transition rather than from the transition itself.
KVR_MESSAGE(MSG_GlobalLineBetweenReferenceAndOriginal, 186,
            u"\uE000No global transition lines are allowed between the branch of the reference transition "
            u"([%1|Reference VRM]:[%2|Reference Sub]) and\noriginal transition ([%3|Original VRM]:[%4|Original Sub]).",
            NS_kvr_base);
// Original and reference transitions belong together one to one. This covers the case of too many
// references, and number 189 the case of originals after a DBL that have none.
KVR_MESSAGE(MSG_OriginalReferencedTwice, 187,
            u"\uE000Multiple reference transitions ([%1|Reference VRM]:[%2|Reference Sub]) are refering to the same "
            u"original transition ([%3|Original VRM]:[%4|Original Sub]).",
            NS_kvr_base);
// Uses the argument order of number 184, so the same four values can be passed in the same order
// when a search for the original fails.
KVR_MESSAGE(MSG_OriginalTransitionNotFound, 188,
            u"\uE000The original transition ([%3|Original VRM]:[%4|Original Sub]) that belongs to the reference "
            u"transition ([%1|Reference VRM]:[%2|Reference Sub])\nhas not been found.",
            NS_kvr_base);
KVR_MESSAGE(MSG_BranchTransitionsWithoutReferences, 189,
            u"\uE000Transitions found that were added after a DBL, but have no reference transitions.", NS_kvr_base);
KVR_MESSAGE(MSG_BranchLineTableIncorrect, 191, u"\uE000The data branch line table is incorrect.", NS_kvr_base);
KVR_MESSAGE(MSG_GlobalLineTableOrderIncorrect, 192,
            u"\uE000The order of the versions in the global transition line table is incorrect.", NS_kvr_base);
// The cause can lie in either of two tables, which is why the text asks for both to be checked.
// The second literal continues the sentence, so the blank after "DBL" has to stay.
KVR_MESSAGE(MSG_GlobalLineAfterBranchLine, 193,
            u"\uE000Global transition line declared after a data branch in the same branch.\nCheck both GTL and DBL "
            u"tables.",
            NS_kvr_base);
KVR_MESSAGE(MSG_UnknownTransitionType, 194, u"\uE000Unknown transition type.", NS_kvr_base);
// The blocked range is one argument, printed in round brackets. Numbers 195 and 196 differ only in
// the kind of line that falls inside the range.
KVR_MESSAGE(MSG_BlockingRangeBlocksBranchLines, 195,
            u"\uE000The blocking range blocks ([%1|Range]) data branch line(s).", NS_kvr_base);
KVR_MESSAGE(MSG_BlockingRangeBlocksGlobalLines, 196,
            u"\uE000The blocking range blocks ([%1|Range]) global transition line(s).", NS_kvr_base);

KVR_LOG_NAME(FNC_getMaximumVrm, NS_kvr_base);
KVR_LOG_NAME(FNC_throwTransitionBlockedException, NS_kvr_base);
KVR_LOG_NAME(FNC_checkTransition, NS_kvr_base);
KVR_LOG_NAME(FNC_checkRebirth, NS_kvr_base);
KVR_LOG_NAME(FNC_checkRetransition, NS_kvr_base);
KVR_LOG_NAME(FNC_checkOriginal, NS_kvr_base);
KVR_LOG_NAME(FNC_linkReferenceToOriginal, NS_kvr_base);
// The number belongs to a set that runs on without gaps through the next two groups, up to 639,
// apart from the lower numbers used above.
KVR_LOG_NAME(FNC_checkOriginalTransitionsWithoutReferences, NS_kvr_base);
KVR_LOG_NAME(FNC_registerTransitions, NS_kvr_base);
KVR_LOG_NAME(FNC_checkBlockingRange, NS_kvr_base);

// --- version-transition controller and conversion handler ------------------------------
KVR_MESSAGE(MSG_ConversionRangeBlocked, 620, u"\uE000Conversion range ([%2|Range]) of UID=[%1|UID] is blocked.",
            NS_kvr_base);
KVR_MESSAGE(MSG_ConversionBlocked, 621, u"\uE000Conversion is blocked.", NS_kvr_base);
KVR_MESSAGE(MSG_ImpossibleConversion, 622, u"Impossible conversion. Please send the data file to [%1|Address].",
            NS_kvr_base);
KVR_MESSAGE(MSG_NoConversionNeeded, 623, u"\uE000No conversion was needed.", NS_kvr_base);
// A record of a planned step, not an error: it identifies a transition by UID, version and sub
// number, passed in that order.
KVR_MESSAGE(MSG_TransitionScheduled, 624, u"\uE000Transition: UID=[%1|UID], version=[%2|Version], sub=[%3|Sub].",
            NS_kvr_base);

KVR_LOG_NAME(CLS_VersionTransitionController, NS_kvr_base);
KVR_LOG_NAME(CLS_ConversionHandler, NS_kvr_base);
KVR_LOG_NAME(FNC_performTransitions, NS_kvr_base);
KVR_LOG_NAME(FNC_checkBlockers, NS_kvr_base);
KVR_LOG_NAME(FNC_addObject, NS_kvr_base);
KVR_LOG_NAME(FNC_perform, NS_kvr_base);

// --- conversion along the dependency list ----------------------------------------------
KVR_MESSAGE(MSG_ConversionAborted, 625, u"Conversion aborted.", NS_kvr_base);
// Aborted and incompatible are kept separate: 625 says a conversion was stopped, 626 that the data
// version itself does not fit.
KVR_MESSAGE(MSG_IncompatibleDataVersion, 626, u"Incompatible data version.", NS_kvr_base);
KVR_MESSAGE(MSG_UnknownConversionMethod, 627, u"\uE000Unknown conversion method.", NS_kvr_base);
KVR_MESSAGE(MSG_SavedVersionOnBlackList, 628,
            u"\uE000The saved current data version ([%1|Scd]) is on the black list.", NS_kvr_base);
// Written for the user of the application: it names the file and warns that older versions may not
// open it once it is saved. The word "After" matters, since the warning is tied to saving and not
// to the conversion.
KVR_MESSAGE(MSG_FileConverted, 629,
            u"File '[%1|Path]' has been converted.\nAfter saving the file, it can probably not be opened in "
            u"previous versions of the application.",
            NS_kvr_base);
// Counterpart of number 623, "No conversion was needed." Both state an outcome, so neither should
// be read as a failure in itself.
KVR_MESSAGE(MSG_FileConversionNeeded, 630, u"\uE000File conversion was needed.", NS_kvr_base);

KVR_LOG_NAME(CLS_ArrayDependencyList, NS_kvr_base);
KVR_LOG_NAME(FNC_runTransitions, NS_kvr_base);

// --- producing the data of a read document ----------------------------------------------
KVR_MESSAGE(MSG_UnableToConstructData, 631, u"\uE000Unable to construct data.", NS_kvr_base);
// Several identifiers share the single second placeholder, so they have to be combined into one
// argument before the message is filled.
KVR_MESSAGE(MSG_DataIsShared, 632, u"\uE000Data is shared. (UID=[%1|UID], IDs=[%2|Identifiers]).", NS_kvr_base);
KVR_MESSAGE(MSG_ItemHasNoOwner, 633, u"\uE000Item has no owner. (UID=[%1|UID]).", NS_kvr_base);
KVR_MESSAGE(MSG_UnableToLinkReference, 634, u"\uE000Unable to link reference.", NS_kvr_base);
// Arrays that contain each other form a cycle, which has no finite depth. Number 639 covers
// nesting that does end, or is not yet known to be a cycle, but goes beyond the permitted level.
KVR_MESSAGE(MSG_ArraysContainEachOther, 635, u"\uE000The arrays of the data contain each other.", NS_kvr_base);
// "Address" here labels an array within the data being read; in number 622 the same label marks
// where a file is to be sent. Labels have a meaning only within their own message.
KVR_MESSAGE(MSG_ArrayAddressNotDefined, 636, u"\uE000The array of address [%1|Address] is not defined.",
            NS_kvr_base);
// An object was made, but not of the class expected for its UID. This differs from number 631,
// where the data could not be constructed.
KVR_MESSAGE(MSG_ObjectOfWrongClass, 637, u"\uE000The object made for UID=[%1|UID] is of another class.",
            NS_kvr_base);
KVR_MESSAGE(MSG_ArrayHasNoDependencyItem, 638, u"\uE000The array has no dependency item.", NS_kvr_base);
// The limit is an argument, not part of the text, so the message stays correct when the limit is
// changed, provided the caller passes the value it checked against.
KVR_MESSAGE(MSG_ArraysNestedTooDeep, 639, u"\uE000The arrays of the data are nested deeper than [%1|Limit] levels.",
            NS_kvr_base);

KVR_LOG_NAME(CLS_ArrayProducer, NS_kvr_base);
// Dynamic and static dependency items are separate classes, and two function names below mirror
// this: resolveStaticItems and completeDynamicItems.
KVR_LOG_NAME(CLS_DynamicDependencyItem, NS_kvr_base);
KVR_LOG_NAME(CLS_StaticDependencyItem, NS_kvr_base);
KVR_LOG_NAME(FNC_produce, NS_kvr_base);
KVR_LOG_NAME(FNC_constructData, NS_kvr_base);
KVR_LOG_NAME(FNC_resolveStaticItems, NS_kvr_base);
KVR_LOG_NAME(FNC_completeDynamicItems, NS_kvr_base);
KVR_LOG_NAME(FNC_addToContainers, NS_kvr_base);
KVR_LOG_NAME(FNC_complete, NS_kvr_base);
// Backward pointers lead from an element to what holds it. A report with this name concerns that
// link, not the content of the element.
KVR_LOG_NAME(FNC_setBackwardPointers, NS_kvr_base);
KVR_LOG_NAME(FNC_makeReferences, NS_kvr_base);
KVR_LOG_NAME(FNC_getArrayElementNode, NS_kvr_base);
KVR_LOG_NAME(FNC_copyElement, NS_kvr_base);
// Copying and moving have separate names because they leave the source in different states: a copy
// keeps the element there, while a move takes it away.
KVR_LOG_NAME(FNC_moveElement, NS_kvr_base);
KVR_LOG_NAME(FNC_changeUid, NS_kvr_base);

} // namespace kvr::base::cat
