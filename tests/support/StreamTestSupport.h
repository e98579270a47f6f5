/*
 * Lets stream tests state expected errors, bytes and calls as short readable text. The two macros
 * run a statement and fail when it returns; they compare the catalogue message by address, and an
 * exception of another type passes through them. The hexadecimal helpers convert in both
 * directions, so stream content can be compared or prepared as text. The recording stream keeps
 * its data in the memory stream it derives from and adds a log of the calls made through its
 * overrides.
 */
#pragma once
// Streams for tests: byte texts in hexadecimal, and a memory stream that records
// what is done to it.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// Expects `statement` to raise a kvr::Exception with the given catalogue message.
#define EXPECT_RAISES(statement, message)                                                              \
    do {                                                                                               \
        try {                                                                                          \
            statement;                                                                                 \
            ADD_FAILURE() << #statement " raised nothing";                                             \
        } catch (const ::kvr::Exception& e) {                                                          \
            EXPECT_EQ(e.getMessageEntry(), &(message)) << ::kvr::StringConverter::toUtf8(e.getReason()); \
        }                                                                                              \
    } while (false)

// Expects `statement` to raise the fatal error of an empty counted pointer.
#define EXPECT_FATAL(statement)                                                                  \
    do {                                                                                         \
        try {                                                                                    \
            statement;                                                                           \
            ADD_FAILURE() << #statement " raised nothing";                                       \
        } catch (const ::kvr::FatalException& e) {                                               \
            EXPECT_EQ(e.getMessageEntry(), &::kvr::base::cat::MSG_SmartPointerBodyInvalid);      \
        }                                                                                        \
    } while (false)

namespace kvr::base::streamtest {

// "61 00 62" for the bytes 0x61, 0x00, 0x62.
inline std::string hex(const void* data, std::size_t size)
{
    std::string text;
    // Read as unsigned, since a negative char would be widened with its sign and 0xFF would print
    // as FFFFFFFF.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // Room for a space, two digits and the closing zero. The first byte has no space before
        // it, so the text neither starts nor ends with one.
        char digits[4];
        std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += digits;
    }
    return text;
}

// Reads the buffer directly and not through read(), so it adds nothing to the log of a recording
// stream.
inline std::string hex(const MemoryStream& stream)
{
    return hex(stream.getData(), stream.getSize());
}

// The bytes of a text written as hex() writes it.
inline std::string bytesOf(const std::string& hexText)
{
    std::string bytes;
    // Each step skips two digits and a separator: "61 00 62" has 8 characters and gives pairs at
    // 0, 3 and 6. A single digit left at the end is ignored, and a pair that does not start as a
    // number makes std::stoul throw.
    for (std::size_t i = 0; i + 2 <= hexText.size(); i += 3)
        bytes.push_back(static_cast<char>(std::stoul(hexText.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Records every call as a short text ("read 4096=100", "write 10", "seek 50",
// "flush", "close"); reads can be cut to at most `readLimit` bytes.
class RecordingStream : public MemoryStream {
public:
    RecordingStream() : MemoryStream(4096) {}
    explicit RecordingStream(const std::string& content) : MemoryStream(4096)
    {
        // The qualified calls bypass the overrides below, so filling the stream leaves `calls`
        // empty; going back to 0 lets the test read from the first byte.
        MemoryStream::write(static_cast<const void*>(content.data()), static_cast<std::uint32_t>(content.size()));
        MemoryStream::setPosition(0);
    }

    std::uint32_t read(void* buffer, std::uint32_t count) override
    {
        const std::uint32_t got = MemoryStream::read(buffer, std::min(count, readLimit));
        // Logs the count asked for, not the one after the cut: a request for 4096 with a limit of
        // 100 and enough data gives "read 4096=100". A read that throws is not logged.
        calls.push_back("read " + std::to_string(count) + "=" + std::to_string(got));
        return got;
    }
    using MemoryStream::write;
    void write(const void* data, std::uint32_t size) override
    {
        // Logged before the data is passed on, as in setPosition, so a call that throws still
        // appears.
        calls.push_back("write " + std::to_string(size));
        MemoryStream::write(data, size);
    }
    void setPosition(std::uint32_t position) override
    {
        calls.push_back("seek " + std::to_string(position));
        MemoryStream::setPosition(position);
    }
    void flush() override { calls.push_back("flush"); }
    // Like flush, this is only logged and does not reach the memory stream, so content() can still
    // be checked after the code under test has closed it.
    void close() override { calls.push_back("close"); }

    // A std::string must not be built from a null pointer, so a stream without a buffer gives the
    // empty text.
    std::string content() const { return std::string(getData() ? getData() : "", getSize()); }
    // Empties the log as it returns it, so the next check sees only later calls.
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    std::uint32_t readLimit = std::numeric_limits<std::uint32_t>::max();
};

} // namespace kvr::base::streamtest
