#include "host/Paths.h"
#include "kvr/StringConverter.h"
#include "kvr/os/oswin32/StackTrace.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>
#include <regex>

namespace kvr::os {
namespace {

__attribute__((noinline)) std::u16string traceFromHere(std::uintptr_t crashAddress)
{
    return getStackTrace(u"Crash address", crashAddress);
}

using kvr::test::utf8;

// Source files and line numbers come from the debug information, which an optimised build
// without -g does not carry; functions come from the symbol table, which every build has.
constexpr bool hasDebugInformation = KVR_DEBUG_INFO;

TEST(StackTraceTest, TheTraceListsTheCallersFramesAndEndsWithTheOsLine)
{
    const std::string plain = utf8(traceFromHere(0));
    EXPECT_TRUE(std::regex_match(plain, std::regex("Stack trace:\n(0x[0-9A-F]{16}\n)+OS Identifier: Linux [^\n]+")))
        << plain;

    const std::string titled = utf8(traceFromHere(0xABC));
    EXPECT_EQ(titled.rfind("Crash address:\n0x0000000000000ABC\nStack trace:\n0x", 0), 0u) << titled;

    // The first frame lies in the caller.
    const std::string firstFrame = plain.substr(std::string("Stack trace:\n0x").size(), 16);
    const std::string described =
        utf8(describeAddress(static_cast<std::uintptr_t>(std::stoull(firstFrame, nullptr, 16))));
    EXPECT_NE(described.find("traceFromHere"), std::string::npos) << described;
    if (hasDebugInformation) {
        EXPECT_NE(described.find("StackTraceTest.cpp("), std::string::npos) << described;
    }
}

TEST(StackTraceTest, AddressesAreDescribedByFunctionFileAndLine)
{
    const auto address = reinterpret_cast<std::uintptr_t>(&traceFromHere);
    const std::string described = utf8(describeAddress(address));
    const std::string location = hasDebugInformation ? R"(.*StackTraceTest\.cpp\(1[0-9]\))" : R"(.*\([0-9]+\))";
    EXPECT_TRUE(std::regex_match(described, std::regex(location + R"( : 0x[0-9a-f]{16} .*traceFromHere.*)")))
        << described;
    EXPECT_EQ(describeAddress(0x10), u"");
}

TEST(StackTraceTest, ResolvingLeavesWhatItCannotPlace)
{
    const std::u16string text = u"2026-01-01T00:00:00R\nCrash address:\n0x0000000000000010\nStack trace:\n"
                                u"0xZZ\nOS Identifier: Linux";
    // Not an ELF file: the text comes back as it was.
    EXPECT_EQ(resolveStackTrace(u"C:\\missing.exe", text), text);
    // The program itself, but addresses outside its code.
    EXPECT_EQ(resolveStackTrace(host::getModuleFileName(), text), text);
}

TEST(StackTraceTest, TextsAreRecognisedAsStackTracesWithTheirBuildKind)
{
    struct Case {
        std::u16string text;
        bool containsTrace;
        std::int32_t buildKind;
    };
    const Case cases[] = {
        {u"", false, StackTraceUnknown},
        {u"2026-01-01T10:00:00R\nStack trace:\n0x1", true, StackTraceRelease},
        {u"2026-01-01T10:00:00D\nx", false, StackTraceDebug},
        {u"2026-01-01T10:00:00\nStack trace:", true, StackTraceUnknown},
        {u"R", false, StackTraceRelease},
        {u"\nD", false, StackTraceUnknown},
        // Line ends as the report file holds them.
        {u"2026-01-01T10:00:00R\r\nStack trace:\r\n0x1", true, StackTraceRelease},
        {u"2026-01-01T10:00:00D\r\n", false, StackTraceDebug},
        {u"R\r", false, StackTraceRelease},
        {u"\r\nR", false, StackTraceUnknown},
        {u"2026-01-01T10:00:00R\r\r\n", false, StackTraceUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.text));
        EXPECT_EQ(containsStackTrace(c.text), c.containsTrace);
        EXPECT_EQ(getStackTraceBuildKind(c.text), c.buildKind);
    }
}

} // namespace
} // namespace kvr::os
