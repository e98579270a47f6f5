/*
 * Defines the messages and the class and function names that log items and exceptions of this
 * module refer to. A throwing site picks one message and names its function and class; the
 * placeholders in the message are filled later from the item's arguments. All entries belong to
 * the namespace record NS_kvr.
 */
#pragma once
// The message catalogue of namespace kvr (module 1).

#include "kvr/Namespaces.h"

namespace kvr::cat {

using ::kvr::ns::NS_kvr;

// Some texts begin with U+E000, a private-use character, and others do not. It is part of the
// literal, so keep it in place when rewording a text.
KVR_MESSAGE(MSG_CanNotConvert, 1, u"\uE000Can not convert.", NS_kvr);
KVR_MESSAGE(MSG_CloneNotImplemented, 2, u"\uE000Clone function is not implemented correctly.", NS_kvr);
// With the argument 7 the placeholder gives "Invalid factory ID (7).", since the words after the
// bar are not printed.
KVR_MESSAGE(MSG_InvalidFactoryId, 3, u"\uE000Invalid factory ID ([%1|Factory ID]).", NS_kvr);
KVR_MESSAGE(MSG_NullPointer, 4, u"\uE000Null pointer.", NS_kvr);
KVR_MESSAGE(MSG_NumberContainsDecimals, 5, u"\uE000Number contains decimals.", NS_kvr);
KVR_MESSAGE(MSG_NumberTooBig, 6, u"Number is too big.", NS_kvr);
KVR_MESSAGE(MSG_NumberTooSmall, 7, u"Number is too small.", NS_kvr);
KVR_MESSAGE(MSG_InvalidMultiByteCharacters, 8, u"\uE000String contains invalid multi byte characters.", NS_kvr);
KVR_MESSAGE(MSG_InvalidWideCharacters, 9, u"\uE000String contains invalid wide characters.", NS_kvr);
KVR_MESSAGE(MSG_NotABoolean, 10, u"\uE000String does not contain a boolean.", NS_kvr);
KVR_MESSAGE(MSG_StringEmpty, 11, u"String is empty.", NS_kvr);
KVR_MESSAGE(MSG_StringTooLong, 12, u"String is too long.", NS_kvr);
KVR_MESSAGE(MSG_UnableToGenerateIid, 13, u"\uE000Unable to generate an IID.", NS_kvr);
// The four arguments must come in this order. An integer passed to LogText is written in decimal,
// so the second one has to be passed as ready-made hexadecimal text without "0x", which the
// message already contains. For UID 0x10003 the first two are 65539 and "10003". With fewer than
// four arguments the unmatched placeholders stay visible.
KVR_MESSAGE(MSG_UnableToMakeObject, 14,
            u"\uE000Unable to make the specified object (UID = [%1|Decimal UID] (0x[%2|Hexadecimal UID]), "
            u"factory = [%3|Factory Name], object ID = [%4|Object ID]).",
            NS_kvr);
KVR_MESSAGE(MSG_WrongFormat, 15, u"Wrong format.", NS_kvr);
// Several entries share the text "Internal error.", so only the number and the entry's name tell
// them apart.
KVR_MESSAGE(MSG_InternalErrorDowncast, 16, u"Internal error.", NS_kvr);
KVR_MESSAGE(MSG_InternalErrorLog, 17, u"Internal error.", NS_kvr);
// The fail message is an argument like any other, so wide text passed here goes through
// translation when it is inserted.
KVR_MESSAGE(MSG_AssertFailed, 19, u"\uE000Assert failed: [%1|Fail message]", NS_kvr);
KVR_MESSAGE(MSG_DateNotValid, 20, u"The date is not valid.", NS_kvr);
KVR_MESSAGE(MSG_Abort, 21, u"\uE000Abort: [%1|Abort string]", NS_kvr);
KVR_MESSAGE(MSG_InvalidIndexFormat, 22, u"\uE000Invalid index format.", NS_kvr);
KVR_MESSAGE(MSG_ExpectedIndexBegin, 23, u"\uE000Expected index begin bracket", NS_kvr);
KVR_MESSAGE(MSG_ExpectedIndexEnd, 24, u"\uE000Expected index end bracket", NS_kvr);
// Raised by the ProductVersion constructor when the first year is later than the release year.
KVR_MESSAGE(MSG_InternalErrorVersion28, 28, u"Internal error.", NS_kvr);
KVR_MESSAGE(MSG_VrmbcNotCompleted, 29, u"\uE000Vrmbc is finalized but not completed", NS_kvr);
// Raised by the same constructor for a release state in a phase other than gamma.
KVR_MESSAGE(MSG_InternalErrorVersion30, 30, u"Internal error.", NS_kvr);
// Raised there for a release state combined with an odd build number.
KVR_MESSAGE(MSG_InternalErrorVersion31, 31, u"Internal error.", NS_kvr);
KVR_MESSAGE(MSG_AutoPointerInvalid, 32, u"\uE000The body of the AutoPointer is not valid.", NS_kvr);
KVR_MESSAGE(MSG_AutoPointerArrayInvalid, 33, u"\uE000The body of the AutoPointerArray is not valid.", NS_kvr);
KVR_MESSAGE(MSG_UnsupportedNumericFormat, 34, u"Unsupported numeric format.", NS_kvr);
KVR_MESSAGE(MSG_NoEnumForInternalString, 35, u"\uE000The specified internal string has no corresponding enum value.", NS_kvr);
KVR_MESSAGE(MSG_InvalidSingleByteCharacters, 36, u"\uE000String contains invalid single byte characters.", NS_kvr);
KVR_MESSAGE(MSG_NoInternalStringForEnum, 37, u"\uE000The specified enum value has no corresponding internal string.", NS_kvr);
KVR_MESSAGE(MSG_NoDisplayStringForEnum, 38, u"\uE000The specified enum value has no corresponding display string.", NS_kvr);
// The number lies far above the others, which leaves room for new messages without renumbering.
KVR_MESSAGE(MSG_UnexpectedException, 9999, u"Unexpected exception.", NS_kvr);

// Class and function names are separate entries, so a site combines one of each.
KVR_LOG_NAME(CLS_GLOBAL, NS_kvr);
KVR_LOG_NAME(CLS_Cloneable, NS_kvr);
KVR_LOG_NAME(CLS_AutoPointerBase, NS_kvr);
KVR_LOG_NAME(CLS_AutoPointerArrayBase, NS_kvr);
KVR_LOG_NAME(CLS_Debug, NS_kvr);
KVR_LOG_NAME(CLS_Log, NS_kvr);
KVR_LOG_NAME(CLS_StringConverter, NS_kvr);
KVR_LOG_NAME(CLS_AnsiTime, NS_kvr);
KVR_LOG_NAME(CLS_EnumTypeInfo, NS_kvr);

KVR_LOG_NAME(FNC_clone, NS_kvr);
KVR_LOG_NAME(FNC_throwFatalExecptionForInvalidDowncast, NS_kvr);
KVR_LOG_NAME(FNC_throwFatalExceptionForInvalidAutoPointer, NS_kvr);
KVR_LOG_NAME(FNC_throwFatalExceptionForInvalidAutoPointerArray, NS_kvr);
KVR_LOG_NAME(FNC_handleFailedAssert, NS_kvr);
KVR_LOG_NAME(FNC_write, NS_kvr);
KVR_LOG_NAME(FNC_split, NS_kvr);
KVR_LOG_NAME(FNC_toInternalWString, NS_kvr);
KVR_LOG_NAME(FNC_fromInternalWString, NS_kvr);
KVR_LOG_NAME(FNC_toDisplayWString, NS_kvr);
KVR_LOG_NAME(FNC_integerNumberToNumericFormattedWString, NS_kvr);
KVR_LOG_NAME(FNC_wcsToMbs, NS_kvr);
KVR_LOG_NAME(FNC_mbsToWcs, NS_kvr);
KVR_LOG_NAME(FNC_wstringToSingleByteString, NS_kvr);
KVR_LOG_NAME(FNC_wstringToIndex, NS_kvr);
KVR_LOG_NAME(FNC_stringToBool, NS_kvr);
KVR_LOG_NAME(FNC_wstringToBool, NS_kvr);
KVR_LOG_NAME(FNC_stringToChar, NS_kvr);
KVR_LOG_NAME(FNC_wstringToChar, NS_kvr);
KVR_LOG_NAME(FNC_stringToWChar, NS_kvr);
KVR_LOG_NAME(FNC_wstringToWChar, NS_kvr);
KVR_LOG_NAME(FNC_stringToInt, NS_kvr);
KVR_LOG_NAME(FNC_wstringToInt, NS_kvr);
KVR_LOG_NAME(FNC_stringToLong, NS_kvr);
KVR_LOG_NAME(FNC_wstringToLong, NS_kvr);
KVR_LOG_NAME(FNC_stringToShort, NS_kvr);
KVR_LOG_NAME(FNC_wstringToShort, NS_kvr);
KVR_LOG_NAME(FNC_stringToUInt, NS_kvr);
KVR_LOG_NAME(FNC_wstringToUInt, NS_kvr);
KVR_LOG_NAME(FNC_stringToULong, NS_kvr);
KVR_LOG_NAME(FNC_wstringToULong, NS_kvr);
KVR_LOG_NAME(FNC_stringToUChar, NS_kvr);
KVR_LOG_NAME(FNC_wstringToUChar, NS_kvr);
KVR_LOG_NAME(FNC_stringToFloat, NS_kvr);
KVR_LOG_NAME(FNC_wstringToFloat, NS_kvr);
KVR_LOG_NAME(FNC_stringToDouble, NS_kvr);
KVR_LOG_NAME(FNC_wstringToDouble, NS_kvr);

// --- versions, enumerations, class identities, the object factory ------------------
KVR_LOG_NAME(CLS_Vrmbc, NS_kvr);
KVR_LOG_NAME(CLS_ProductVersion, NS_kvr);
KVR_LOG_NAME(CLS_GlobalObjectFactory, NS_kvr);
KVR_LOG_NAME(CLS_Iid, NS_kvr);
KVR_LOG_NAME(FNC_validate, NS_kvr);
// A constructor is logged under its class's name, hence this entry beside CLS_ProductVersion.
KVR_LOG_NAME(FNC_ProductVersion, NS_kvr);
KVR_LOG_NAME(FNC_registerPredefinedFactory, NS_kvr);
KVR_LOG_NAME(FNC_make, NS_kvr);
KVR_LOG_NAME(FNC_Iid, NS_kvr);

} // namespace kvr::cat
