/*
 * Defines the error texts as UTF-16 views known at compile time and gathers them in one array, so
 * a text can be reached by its own constant or by its position. The views point at string
 * literals, which live as long as the program, so copying or returning one needs no allocation and
 * cannot dangle. Constants and array are inline, so each translation unit that includes them
 * shares the same objects. A position counts from zero in the listed order; it is not a driver
 * error number.
 */
#pragma once
// The error texts of the digital-probe network: the PC interface card, its serial
// line, the network and module numbers and the modules' readings. Developer texts,
// shown as they are. Which driver error number each one stands for belongs to the
// driver; the order here is the order the driver's header gives them.

#include <array>
#include <string_view>

namespace kvr::dev::instr::dpr {

// The leading U+E000 is a private-use character and takes one UTF-16 code unit, so this view has
// size 9 although "No error" has 8 characters. Code that compares or measures the texts has to
// count it.
inline constexpr std::u16string_view errorNoError = u"\uE000No error";
inline constexpr std::u16string_view errorDriverNotInstalled = u"\uE000Solartron Driver not installed";
inline constexpr std::u16string_view errorCardTimeOut = u"\uE000Card time out";
inline constexpr std::u16string_view errorInterfaceWrite = u"\uE000I/F write to, PC interface error";
inline constexpr std::u16string_view errorInterfaceRead = u"\uE000I/F read to, PC interface error";
inline constexpr std::u16string_view errorNetworkNumberOutOfRange = u"\uE000Network number out of range";
inline constexpr std::u16string_view errorTimeOut = u"\uE000Time out";
inline constexpr std::u16string_view errorParity = u"\uE000Parity error";
inline constexpr std::u16string_view errorBroadcastNotAllowed = u"\uE000Broadcast address not allowed";
inline constexpr std::u16string_view errorBroadcastExpected = u"\uE000Broadcast address [00] expected";
inline constexpr std::u16string_view errorReadingHoldoff =
    u"\uE000Reading holdoff, Orbit Module has not updated reading yet";
inline constexpr std::u16string_view errorUnderRange = u"\uE000Under range";
inline constexpr std::u16string_view errorOverRange = u"\uE000Over range";
inline constexpr std::u16string_view errorUnknown = u"\uE000Unknown error";
inline constexpr std::u16string_view errorNotConnected = u"\uE000Not connected to Orbit Network";
inline constexpr std::u16string_view errorUnrecognisedController = u"\uE000Unrecognised network controller";
inline constexpr std::u16string_view errorBaudRate = u"\uE000Incorrect RS232 baud rate";
inline constexpr std::u16string_view errorOrbitSpeed = u"\uE000Incorrect Orbit speed";
inline constexpr std::u16string_view errorMissingAcknowledgement = u"\uE000Missing module acknowledgement";
// Close to the "out of range" text but a separate entry: that one is at position 5 of the array,
// this one at 19. Merging them would shift each later position.
inline constexpr std::u16string_view errorNetworkNumberOutOfBounds = u"\uE000Network number out of bounds";
inline constexpr std::u16string_view errorModuleNumberOutOfBounds = u"\uE000Module number out of bounds";
inline constexpr std::u16string_view errorIdLength = u"\uE000Incorrect 'Id' string length";
inline constexpr std::u16string_view errorModuleTypeLength = u"\uE000Incorrect 'ModuleType' string length";
inline constexpr std::u16string_view errorVersionLength = u"\uE000Incorrect 'Version' string length";
// Last of 25 texts, at position 24. The array deduces its size from its list, so a constant added
// here but not there still compiles and is simply absent from the array.
inline constexpr std::u16string_view errorAddressAllocated = u"\uE000Module address already allocated";

// All of them, in the order above.
inline constexpr std::array errorTexts{
    errorNoError,          errorDriverNotInstalled,     errorCardTimeOut,
    errorInterfaceWrite,   errorInterfaceRead,          errorNetworkNumberOutOfRange,
    errorTimeOut,          errorParity,                 errorBroadcastNotAllowed,
    errorBroadcastExpected, errorReadingHoldoff,        errorUnderRange,
    errorOverRange,        errorUnknown,                errorNotConnected,
    errorUnrecognisedController, errorBaudRate,         errorOrbitSpeed,
    errorMissingAcknowledgement, errorNetworkNumberOutOfBounds, errorModuleNumberOutOfBounds,
    errorIdLength,         errorModuleTypeLength,       errorVersionLength,
    errorAddressAllocated};

} // namespace kvr::dev::instr::dpr
