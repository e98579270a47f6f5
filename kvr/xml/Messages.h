/*
 * Defines the numbered messages and the class and function names that the module's exceptions are
 * built from. A throw joins a message and its parameters in a LogText and adds a KVR_SITE with an
 * FNC_ and a CLS_ name, as DefaultHandler::fatalError does. Parameters are filled by position, so
 * a change to the meaning of %1, %2 or %3 in a text must be made at its throws as well. Each
 * message has a number of its own, and the numbers do not strictly follow the order of the lines.
 */
#pragma once
// The message catalogue of namespace kvr::xml (module 37). Every text is a developer
// text: shown untranslated.

#include "kvr/Namespaces.h"

namespace kvr::xml::cat {

using ::kvr::ns::NS_kvr_xml;

// --- reader interfaces and adapters --------------------------------------------------
KVR_MESSAGE(MSG_AttributeIndexOutOfRange, 1, u"\uE000Attribute index out of range.", NS_kvr_xml);
// For a lookup by name that must succeed; getIndex answers -1 instead.
KVR_MESSAGE(MSG_AttributeNotFound, 2, u"\uE000Attribute not found.", NS_kvr_xml);
// DefaultHandler::fatalError passes ParseInfo::toWString() here, so the description can run over
// several lines, each ended by a line feed, before the closing full stop.
KVR_MESSAGE(MSG_FatalParseError, 6, u"\uE000Fatal parse error: [%1|error description].", NS_kvr_xml);

// --- array reader --------------------------------------------------------------------
KVR_MESSAGE(MSG_InvalidTagName, 8, u"\uE000Invalid tag name.", NS_kvr_xml);
KVR_MESSAGE(MSG_InvalidDataTag, 10, u"\uE000Invalid data tag.", NS_kvr_xml);
KVR_MESSAGE(MSG_InvalidArrayTag, 11, u"\uE000Invalid array tag.", NS_kvr_xml);
KVR_MESSAGE(MSG_InvalidStorableTag, 12, u"\uE000Invalid storable tag.", NS_kvr_xml);
KVR_MESSAGE(MSG_InvalidCustomizableTag, 13, u"\uE000Invalid customizable tag.", NS_kvr_xml);
KVR_MESSAGE(MSG_InvalidArrayElementTag, 14, u"\uE000Invalid array element tag.", NS_kvr_xml);
KVR_MESSAGE(MSG_InvalidValueTag, 15, u"\uE000Invalid value tag.", NS_kvr_xml);
KVR_MESSAGE(MSG_InvalidScdVersion, 16, u"\uE000Invalid SCD version.", NS_kvr_xml);
KVR_MESSAGE(MSG_InvalidStdVersion, 17, u"\uE000Invalid STD version.", NS_kvr_xml);

// --- array writer --------------------------------------------------------------------
KVR_MESSAGE(MSG_ObjectAddressNotFound, 18, u"\uE000Object address not found.", NS_kvr_xml);

// --- limits and checks of this implementation ------------------------------------------
KVR_MESSAGE(MSG_NoInputData, 1001, u"\uE000The XML input source has no data to read.", NS_kvr_xml);
KVR_MESSAGE(MSG_Utf32NotSupported, 1002,
            u"\uE000The document is encoded in UTF-32, which can not be read (byte [%1|Offset]).", NS_kvr_xml);
KVR_MESSAGE(MSG_InvalidUtf8, 1003, u"\uE000Invalid UTF-8 byte sequence at byte [%1|Offset].", NS_kvr_xml);
KVR_MESSAGE(MSG_UnknownEncoding, 1004,
            u"\uE000Unknown character encoding '[%1|Encoding]' declared at byte [%2|Offset].", NS_kvr_xml);
// The first parameter is the value of the byte, the second its position.
KVR_MESSAGE(MSG_InvalidAsciiCharacter, 1005, u"\uE000A US-ASCII document holds the byte [%1|Byte] at byte [%2|Offset].",
            NS_kvr_xml);
// Limits.h sets the bound for one token at 4 * 1024 * 1024 = 4194304. The limit counts characters
// while the offset counts bytes, so the two can not be compared directly.
KVR_MESSAGE(MSG_TokenTooLong, 1006,
            u"\uE000A text or tag of the document is longer than [%1|Limit] characters (byte [%2|Offset]).",
            NS_kvr_xml);
KVR_MESSAGE(MSG_DocumentTypeNotAllowed, 1007, u"\uE000The document has a document type declaration, which is not allowed.",
            NS_kvr_xml);
KVR_MESSAGE(MSG_NestingTooDeep, 1008, u"\uE000The elements of the document are nested deeper than [%1|Limit] levels.",
            NS_kvr_xml);
// The misplaced element comes first, the one around it second.
KVR_MESSAGE(MSG_TagOutOfPlace, 1009, u"\uE000The element '[%1|Tag]' is not allowed inside '[%2|Tag]'.", NS_kvr_xml);
// The index found comes first, the expected one second.
KVR_MESSAGE(MSG_IndexOutOfSequence, 1010,
            u"\uE000The element index [%1|Index] is out of sequence; [%2|Index] was expected.", NS_kvr_xml);
KVR_MESSAGE(MSG_ParseFailed, 1011, u"\uE000The XML parser stopped without a report.", NS_kvr_xml);
KVR_MESSAGE(MSG_AddressDefinedTwice, 1013, u"\uE000The array address [%1|Address] is defined twice.", NS_kvr_xml);
KVR_MESSAGE(MSG_ElementWithoutValue, 1014, u"\uE000The array element [%1|Index] holds no value.", NS_kvr_xml);
// For a value as a handler collects it, possibly from several pieces of text; 1006 is for a single
// token of the parser. This one gives no offset.
KVR_MESSAGE(MSG_TextTooLong, 1015,
            u"\uE000A text or attribute value of the document is longer than [%1|Limit] characters.", NS_kvr_xml);
// For a character that stands in the document's bytes; 1022 is for a character reference.
KVR_MESSAGE(MSG_ForbiddenCharacterAt, 1016,
            u"\uE000The document holds the character [%1|Character], which XML does not allow (byte [%2|Offset]).",
            NS_kvr_xml);
// 1017 named a character reference the reader refused; it stays unused.
KVR_MESSAGE(MSG_CharacterNotWritable, 1018,
            u"\uE000The text holds the character [%1|Character] at [%2|Index], which an XML document can not hold.",
            NS_kvr_xml);
KVR_MESSAGE(MSG_DuplicateAttribute, 1019, u"\uE000The element '[%1|Tag]' has the attribute '[%2|Name]' twice.",
            NS_kvr_xml);
// %1 is the tag of the value that names the address, %3 the tag under which that array is written;
// the message makes sense only when the two differ.
KVR_MESSAGE(MSG_ValueNamesOtherKind, 1020,
            u"\uE000A '[%1|Tag]' value names the array [%2|Address], which is written as '[%3|Tag]'.", NS_kvr_xml);
KVR_MESSAGE(MSG_UndefinedEntity, 1021, u"\uE000The document refers to the entity '[%1|Name]', which is not defined.",
            NS_kvr_xml);
KVR_MESSAGE(MSG_ReferenceToNoCharacter, 1022,
            u"\uE000The document holds the character reference '[%1|Reference]', which stands for no character of a "
            u"text (byte [%2|Offset]).",
            NS_kvr_xml);
KVR_MESSAGE(MSG_ReadError, 1012, u"\uE000The document could not be read (byte [%1|Offset]).", NS_kvr_xml);

KVR_LOG_NAME(CLS_Attributes, NS_kvr_xml);
KVR_LOG_NAME(CLS_DefaultHandler, NS_kvr_xml);
KVR_LOG_NAME(CLS_ArrayHandler, NS_kvr_xml);
KVR_LOG_NAME(CLS_ArrayWriter, NS_kvr_xml);
KVR_LOG_NAME(CLS_XmlReader, NS_kvr_xml);
KVR_LOG_NAME(CLS_XmlWriter, NS_kvr_xml);
KVR_LOG_NAME(CLS_QtInputSource, NS_kvr_xml);
KVR_LOG_NAME(CLS_QtContentHandler, NS_kvr_xml);
KVR_LOG_NAME(CLS_QtLexicalHandler, NS_kvr_xml);

// These names carry no class, so one constant can serve methods of several classes; the CLS_ name
// beside it in KVR_SITE tells them apart.
KVR_LOG_NAME(FNC_getUri, NS_kvr_xml);
KVR_LOG_NAME(FNC_getLocalName, NS_kvr_xml);
KVR_LOG_NAME(FNC_getQName, NS_kvr_xml);
KVR_LOG_NAME(FNC_getType, NS_kvr_xml);
KVR_LOG_NAME(FNC_getValue, NS_kvr_xml);
KVR_LOG_NAME(FNC_fatalError, NS_kvr_xml);
KVR_LOG_NAME(FNC_parse, NS_kvr_xml);
KVR_LOG_NAME(FNC_next, NS_kvr_xml);
KVR_LOG_NAME(FNC_startElement, NS_kvr_xml);
KVR_LOG_NAME(FNC_characters, NS_kvr_xml);
// Also the site given for attribute values, since they go through the same NUL check as texts.
KVR_LOG_NAME(FNC_writeText, NS_kvr_xml);
KVR_LOG_NAME(FNC_skippedEntity, NS_kvr_xml);
KVR_LOG_NAME(FNC_endDocument, NS_kvr_xml);
KVR_LOG_NAME(FNC_startDTD, NS_kvr_xml);
KVR_LOG_NAME(FNC_startData, NS_kvr_xml);
KVR_LOG_NAME(FNC_startArray, NS_kvr_xml);
KVR_LOG_NAME(FNC_startArrayElement, NS_kvr_xml);
KVR_LOG_NAME(FNC_startValue, NS_kvr_xml);
KVR_LOG_NAME(FNC_setVersions, NS_kvr_xml);
KVR_LOG_NAME(FNC_addPlaceholder, NS_kvr_xml);
KVR_LOG_NAME(FNC_checkPlace, NS_kvr_xml);
KVR_LOG_NAME(FNC_getAddress, NS_kvr_xml);

} // namespace kvr::xml::cat
