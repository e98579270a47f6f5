/*
 * Tests byte streams: some over memory, a window onto part of an inner stream, a buffering
 * wrapper, and copying between streams. The wrappers mostly sit on a RecordingStream, which logs
 * the calls that reach it, for example "read 4096=100" for 4096 bytes requested and 100 delivered.
 * Thus the tests check which calls go through as well as which bytes arrive. takeCalls returns the
 * log and empties it, so an expectation covers the calls since the last one, and a call with its
 * result unused just discards what the setup logged.
 */
#include "support/StreamTestSupport.h"

#include "kvr/Exception.h"
#include "kvr/base/stream/BufferedStream.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/Messages.h"
#include "kvr/base/stream/SliceStream.h"
#include "support/LogRecorder.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::base::streamtest::hex;
using kvr::base::streamtest::RecordingStream;

// Makes a single read and cuts the string to the number of bytes returned. It does not loop until
// the end, so a short read shows up as a shorter string.
std::string readAll(StreamBase& stream, std::uint32_t count)
{
    std::string bytes(count, '\0');
    bytes.resize(stream.read(bytes.data(), count));
    return bytes;
}

void put(StreamBase& stream, const std::string& bytes)
{
    stream.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

TEST(MemoryStream, EmptyStreamReadsNothingAndRefusesPositionsBeyondItsSize)
{
    MemoryStream stream(4096);
    EXPECT_EQ(stream.getSize(), 0u);
    // The growth step alone takes no memory; the capacity stays 0 until the first write.
    EXPECT_EQ(stream.getCapacity(), 0u);
    char byte = 0;
    EXPECT_EQ(stream.read(&byte, 1), 0u);
    // The end of the stream is a valid position, here 0 with size 0; one byte further is refused.
    stream.setPosition(0);
    EXPECT_RAISES(stream.setPosition(1), cat::MSG_ErrorSettingPosition);
    EXPECT_TRUE(stream.isOpen());
}

TEST(MemoryStream, GrowsByTheStepOrByExactlyWhatALargeWriteNeeds)
{
    struct Case {
        std::uint32_t growthStep;
        std::vector<std::uint32_t> writes;
        std::vector<std::uint32_t> capacities; // after each write
    };
    // A write that does not fit adds one step, or grows to the exact size needed if one step is
    // too little. In the fourth case 4096 bytes fill the first step, one more byte takes the
    // capacity to 8192, and then 14097 bytes are needed: 8192 + 4096 is only 12288, so the
    // capacity becomes 14097. With step 0 each growth is exact, giving 3 and then 5.
    const Case cases[] = {
        {4096, {10}, {4096}},
        {4096, {5000}, {5000}},
        {4096, {1, 4096}, {4096, 8192}},
        {4096, {4096, 1, 10000}, {4096, 8192, 14097}},
        {0, {3, 2}, {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        MemoryStream stream(c.growthStep);
        std::uint32_t total = 0;
        for (std::size_t i = 0; i < c.writes.size(); ++i) {
            const std::string bytes(c.writes[i], static_cast<char>('a' + i));
            put(stream, bytes);
            total += c.writes[i];
            EXPECT_EQ(stream.getCapacity(), c.capacities[i]) << "step " << c.growthStep << " write " << i;
            EXPECT_EQ(stream.getSize(), total);
            EXPECT_EQ(stream.getPosition(), total);
        }
    }
}

TEST(MemoryStream, OverwritingInsideKeepsTheSizeAndReadsBackWhatWasWritten)
{
    MemoryStream stream(4);
    put(stream, "abcdef");
    stream.setPosition(1);
    put(stream, "XY");
    EXPECT_EQ(stream.getSize(), 6u);
    EXPECT_EQ(stream.getPosition(), 3u);
    stream.setPosition(4);
    // Three bytes at position 4 of 6 overwrite two and append one, so the size grows by 1 only.
    put(stream, "ZZZ");
    EXPECT_EQ(stream.getSize(), 7u);
    stream.setPosition(0);
    EXPECT_EQ(readAll(stream, 100), "aXYdZZZ");
    EXPECT_EQ(readAll(stream, 100), "");
}

TEST(MemoryStream, AWriteBeyondTheLargestSizeFailsAndLeavesTheStreamAsItWas)
{
    MemoryStream stream(4096);
    // One byte must already be there: 1 + 0xFFFFFFFF is 4294967296, which wraps to 0 in 32 bits. A
    // plain sum would make the write seem to fit.
    put(stream, "x");
    const char source = 'y'; // never read: the write fails before copying
    const auto e = testsupport::raisedBy([&] { stream.write(static_cast<const void*>(&source), 0xFFFFFFFFu); });
    ASSERT_TRUE(e) << "write must fail";
    EXPECT_EQ(e->getMessageEntry(), &cat::MSG_ErrorWritingStream);
    // The failure comes in two layers: the outer error says that the write failed, its cause that
    // the block was too big.
    ASSERT_NE(e->getCause(), nullptr);
    EXPECT_EQ(e->getCause()->getMessageEntry(), &cat::MSG_MemoryBlockTooBig);
    EXPECT_EQ(e->getLogClassName(), u"CLS_MemoryStream");
    EXPECT_EQ(stream.getSize(), 1u);
    EXPECT_EQ(stream.getCapacity(), 4096u);
    EXPECT_EQ(stream.getPosition(), 1u);
}

TEST(StringStream, GivesAllWrittenBytesAsUtf16WhateverThePosition)
{
    StringStream stream(4096);
    EXPECT_EQ(stream.getWString(), u"");
    const char16_t text[] = u"ab";
    // This overload counts characters, not bytes: 2 characters become 4 bytes, low byte first.
    stream.write(text, 2);
    EXPECT_EQ(hex(stream), "61 00 62 00");
    // Position 1 lies in the middle of the first character. The text is still built from byte 0,
    // independent of the position.
    stream.setPosition(1);
    EXPECT_EQ(stream.getWString(), u"ab");
    // Moves to the end so that the next byte is appended. The 5 bytes then hold two characters and
    // half of a third.
    stream.setPosition(4);
    put(stream, "c"); // an odd last byte is no character
    EXPECT_EQ(stream.getWString(), u"ab");
}

TEST(ConstMemoryStream, ReadsTheCallersBytesOnlyAndIgnoresWrites)
{
    const char data[] = {'a', 'b', 'c'};
    ConstMemoryStream stream(data, 3);
    EXPECT_EQ(readAll(stream, 10), "abc");
    EXPECT_EQ(readAll(stream, 10), "");
    stream.setPosition(1);
    // The write is dropped without an error and without moving the position, so a caller cannot
    // notice it from either.
    put(stream, "XY");
    EXPECT_EQ(stream.getPosition(), 1u);
    EXPECT_EQ(std::string(data, 3), "abc");
    EXPECT_RAISES(stream.setPosition(4), cat::MSG_ErrorSettingPosition);
    stream.setPosition(3);
    EXPECT_EQ(readAll(stream, 10), "");
    // Closing only changes what isOpen answers; seeking and reading go on working on the caller's
    // bytes.
    stream.close();
    EXPECT_FALSE(stream.isOpen());
    stream.setPosition(0);
    EXPECT_EQ(readAll(stream, 2), "ab");
}

TEST(StreamCopy, CopiesWhatTheSourceStillYieldsInChunks)
{
    RecordingStream source("12345");
    MemoryStream target(16);
    EXPECT_EQ(target.copyFrom(source, 2), 5u);
    // A short read does not end the copy. After "read 2=1" the source is asked once more, and only
    // a read of 0 bytes stops the loop.
    EXPECT_EQ(source.takeCalls(), (std::vector<std::string>{"read 2=2", "read 2=2", "read 2=1", "read 2=0"}));
    EXPECT_EQ(hex(target), "31 32 33 34 35");

    MemoryStream again(16);
    EXPECT_EQ(again.copyFrom(source, 2), 0u);
    EXPECT_EQ(again.getSize(), 0u);

    source.setPosition(3);
    // The target comes first and the source second. The copy starts at the source's current
    // position, 3, so 2 of the 5 bytes are left.
    EXPECT_EQ(copyStream(again, source, 4096), 2u);
    EXPECT_EQ(hex(again), "34 35");
    EXPECT_EQ(again.copyFrom(source, 0), 0u);
}

TEST(SliceStream, IsAWindowThatNeverReachesPastItsLength)
{
    auto inner = kvr::base::makeSmartPointer<RecordingStream>("0123456789abcdefghij");
    inner->setPosition(10);
    // The window starts where the inner stream stands now, so it covers the inner bytes 10 to 13.
    SliceStream slice(inner.get(), 4);
    inner->takeCalls();
    EXPECT_EQ(slice.getSize(), 4u);
    EXPECT_EQ(readAll(slice, 10), "abcd");
    EXPECT_EQ(readAll(slice, 10), "");
    // The request for 10 bytes was cut to 4 before it reached the inner stream, and the second
    // read, at the window's end, did not reach it at all.
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"read 4=4"}));

    slice.setPosition(1);
    // Slice position 1 is inner position 10 + 1. The slice has no other start to count from, so
    // the offset must be added on each move.
    EXPECT_EQ(inner->getPosition(), 11u);
    EXPECT_EQ(slice.getPosition(), 1u);
    EXPECT_RAISES(slice.setPosition(5), cat::MSG_ErrorSettingPosition);
    EXPECT_EQ(inner->getPosition(), 11u);

    // A short inner read advances the slice by what came back.
    inner->readLimit = 1;
    EXPECT_EQ(readAll(slice, 3), "b");
    EXPECT_EQ(slice.getPosition(), 2u);
    inner->readLimit = 100;

    put(slice, "XY");
    EXPECT_EQ(slice.getPosition(), 4u);
    slice.setPosition(3);
    // From position 3 only one byte fits. P is written before the error is raised, so a failed
    // write can leave part of its data behind and the position moved to 4.
    EXPECT_RAISES(put(slice, "PQR"), cat::MSG_ErrorWritingStream);
    EXPECT_EQ(slice.getPosition(), 4u);
    EXPECT_EQ(inner->content(), "0123456789abXPefghij");
}

TEST(SliceStream, PassesCloseFlushAndOpenStateToTheInnerStream)
{
    auto inner = kvr::base::makeSmartPointer<RecordingStream>("abc");
    SliceStream slice(inner.get(), 2);
    EXPECT_TRUE(slice.isOpen());
    slice.flush();
    slice.close();
    // Closing the window closes the whole inner stream, which matters to anyone else still using
    // it.
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"flush", "close"}));
}

TEST(WrappingStreams, WithoutAnInnerStreamRaiseTheFatalEmptyPointerError)
{
    // A null inner stream is accepted at construction, and the error comes with the first use.
    SliceStream slice(nullptr, 4);
    char byte = 0;
    EXPECT_FATAL(slice.isOpen());
    EXPECT_FATAL(slice.getSize());
    EXPECT_FATAL(slice.getPosition());
    EXPECT_FATAL(slice.setPosition(0));
    EXPECT_FATAL(slice.read(&byte, 1));
    EXPECT_FATAL(slice.write(&byte, 1u));
    EXPECT_FATAL(slice.flush());
    EXPECT_FATAL(slice.close());

    BufferedStream buffered(nullptr, 16, true);
    // Unlike the slice, a buffered stream without an inner stream simply says that it is not open.
    EXPECT_FALSE(buffered.isOpen());
    EXPECT_FATAL(buffered.getSize());
    EXPECT_FATAL(buffered.getPosition());
    EXPECT_FATAL(buffered.setPosition(0));
    EXPECT_FATAL(buffered.read(&byte, 1));
    EXPECT_FATAL(buffered.write(&byte, 1u));
    EXPECT_FATAL(buffered.flush());
    EXPECT_FATAL(buffered.close());
}

TEST(BufferedStream, ReadsAheadAndMovesInsideTheBufferWithoutTouchingTheInnerStream)
{
    auto inner = kvr::base::makeSmartPointer<RecordingStream>(std::string(100, 'x'));
    // Gives each byte the value of its offset, so a byte read tells where it came from. 100 values
    // stay below 128 and fit a signed char.
    for (std::uint32_t i = 0; i < 100; ++i)
        const_cast<char*>(inner->getData())[i] = static_cast<char>(i);
    BufferedStream stream(inner.get(), 4096, true);
    char bytes[10];
    EXPECT_EQ(stream.read(bytes, 10), 10u);
    EXPECT_EQ(bytes[9], 9);
    // A request for 10 bytes fills the whole buffer. The caller's position is then 10 while the
    // inner stream already stands at 100, so the two must not be confused.
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"read 4096=100"}));
    EXPECT_EQ(stream.getPosition(), 10u);
    EXPECT_EQ(stream.getSize(), 100u);

    stream.setPosition(50);
    EXPECT_EQ(stream.read(bytes, 1), 1u);
    EXPECT_EQ(bytes[0], 50);
    EXPECT_TRUE(inner->takeCalls().empty());

    stream.setPosition(100);
    // The buffer holds offsets 0 to 99. Position 100 no longer counts as inside it, so the move is
    // passed on.
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"seek 100"}));
    EXPECT_EQ(stream.read(bytes, 1), 0u);

    // A read of a buffer's size or more goes straight to the inner stream.
    stream.setPosition(0);
    inner->takeCalls();
    std::string large(5000, '\0');
    EXPECT_EQ(stream.read(large.data(), 5000), 100u);
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"read 5000=100"}));
}

TEST(BufferedStream, HoldsWritesBackUntilFlushCloseOrAPositionOutsideThePendingBytes)
{
    auto inner = kvr::base::makeSmartPointer<RecordingStream>();
    BufferedStream stream(inner.get(), 4096, false);
    for (int i = 0; i < 3; ++i)
        put(stream, std::string(10, static_cast<char>('a' + i)));
    EXPECT_TRUE(inner->takeCalls().empty());
    // Size and position include the 30 pending bytes, although the inner stream has received
    // nothing yet.
    EXPECT_EQ(stream.getSize(), 30u);
    EXPECT_EQ(stream.getPosition(), 30u);
    stream.flush();
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"write 30", "flush"}));

    put(stream, "0123456789");
    stream.setPosition(35); // inside the pending bytes
    EXPECT_TRUE(inner->takeCalls().empty());
    stream.setPosition(0);
    // The pending bytes belong at 30 to 39, so they must be written before the seek; the other
    // order would put them at 0.
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"write 10", "seek 0"}));

    stream.setPosition(40);
    inner->takeCalls();
    put(stream, "0123456789");
    put(stream, std::string(5000, 'L'));
    // The large write skips the buffer, but the 10 pending bytes have to go first to keep the
    // order. The inner size is then 40 + 10 + 5000 = 5050.
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"write 10", "write 5000"}));
    EXPECT_EQ(inner->getSize(), 5050u);

    put(stream, "tail");
    stream.close();
    // Closing writes the pending bytes and closes the inner stream without a separate flush call.
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"write 4", "close"}));
}

TEST(BufferedStream, FillsTheBufferAndWritesItWholeWhenAWriteCrossesItsEnd)
{
    auto inner = kvr::base::makeSmartPointer<RecordingStream>();
    BufferedStream stream(inner.get(), 8, false);
    put(stream, "abcdef");
    put(stream, "ghijk");
    // After 6 bytes the buffer of 8 has room for "gh". It is written full in one call, and "ijk"
    // stays pending until the flush, so the position is 8 + 3 = 11.
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"write 8"}));
    EXPECT_EQ(stream.getPosition(), 11u);
    EXPECT_EQ(stream.getSize(), 11u);
    stream.flush();
    EXPECT_EQ(inner->content(), "abcdefghijk");
}

TEST(BufferedStream, PendingBytesBehindAPositionMovedBackSurvive)
{
    auto inner = kvr::base::makeSmartPointer<RecordingStream>();
    {
        BufferedStream stream(inner.get(), 16, false);
        put(stream, "abcdefgh");
        stream.setPosition(2);
        put(stream, "XY");
        EXPECT_EQ(stream.getPosition(), 4u);
        EXPECT_EQ(stream.getSize(), 8u);
        // The buffer now holds "abXYefgh" with the position at 4. All 8 bytes must be written, not
        // only the 4 before the position, or "efgh" would be lost.
        stream.flush();
        // Flushing does not move the position.
        EXPECT_EQ(stream.getPosition(), 4u);
        // Leaves one pending byte at offset 4. The 20 dashes that follow cover offsets 1 to 20, so
        // this byte must reach the inner stream before them; written later, it would show up among
        // the dashes.
        put(stream, "Z");
        stream.setPosition(1);
        put(stream, std::string(20, '-')); // bypasses the buffer, at the right place
        EXPECT_EQ(stream.getPosition(), 21u);
    }
    EXPECT_EQ(inner->content(), "a--------------------");
}

TEST(BufferedStream, SwitchingBetweenReadingAndWritingLosesAndRepeatsNothing)
{
    auto inner = kvr::base::makeSmartPointer<RecordingStream>("0123456789");
    BufferedStream stream(inner.get(), 4, true);
    EXPECT_EQ(readAll(stream, 2), "01");
    // The inner stream stands at 4 after reading ahead, so it has to be moved back to 2 before
    // these bytes are written; otherwise they would replace "45".
    put(stream, "ab"); // at 2, although 4 bytes were read ahead
    EXPECT_EQ(readAll(stream, 3), "456");
    stream.flush(); // keeps the read-ahead bytes and the position
    EXPECT_EQ(stream.getPosition(), 7u);
    // Written at 7, inside the bytes "4567" read ahead before. It replaces the 7, and reading goes
    // on at 8.
    put(stream, "c");
    EXPECT_EQ(readAll(stream, 10), "89");
    EXPECT_EQ(inner->content(), "01ab456c89");
}

// An inner stream whose writes fail, as a full disk makes them fail.
class FullStream : public RecordingStream {
public:
    using RecordingStream::write;
    // Logs the attempt before it throws and stores nothing, so the content stays empty.
    void write(const void*, std::uint32_t size) override
    {
        calls.push_back("write " + std::to_string(size));
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_ErrorWritingStream),
                             KVR_SITE(cat::FNC_write, cat::CLS_StreamBase));
    }
};

// A write that fails reaches the caller that flushes or closes; destruction writes
// nothing, as it could not report a failure, and logs the bytes it drops.
TEST(BufferedStream, WriteFailuresReachTheCallerAndDestructionOnlyDropsAndLogs)
{
    struct Case {
        const char* name;
        bool failing;
        std::function<void(BufferedStream&)> finish;
        bool raises;
        std::vector<int> logged;
    };
    // The fourth case shows that a working inner stream loses the bytes too if the owner neither
    // flushes nor closes. The first two log nothing at destruction: once a flush or close has
    // failed and raised its error, the bytes count as reported and are not dropped a second time.
    const std::vector<Case> cases = {
        {"closed", true, [](BufferedStream& s) { s.close(); }, true, {}},
        {"flushed", true, [](BufferedStream& s) { s.flush(); }, true, {}},
        {"released", true, [](BufferedStream&) {}, false, {cat::MSG_ErrorWritingStream.id}},
        {"released sound", false, [](BufferedStream&) {}, false, {cat::MSG_ErrorWritingStream.id}},
        {"closed sound", false, [](BufferedStream& s) { s.close(); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmartPointer<RecordingStream> inner =
            c.failing ? SmartPointer<RecordingStream>(new FullStream) : kvr::base::makeSmartPointer<RecordingStream>();
        kvr::test::LogRecorder log;
        {
            BufferedStream stream(inner.get(), 16, false);
            put(stream, "abc");
            EXPECT_EQ(testsupport::raisedMessageId([&] { c.finish(stream); }) != 0, c.raises);
            // Discards the calls made by finish, so whatever is logged after this block must come
            // from the destructor.
            inner->takeCalls();
        }
        EXPECT_TRUE(inner->takeCalls().empty()) << "written at destruction";
        EXPECT_EQ(log.messageIds(), c.logged);
        if (!c.failing) {
            EXPECT_EQ(inner->content(), c.logged.empty() ? "abc" : "");
        }
        // Only this test's own reference is left, so the wrapper gave up its reference even after
        // a failed close.
        EXPECT_EQ(inner->getReferenceCount(), 1u);
    }
    // Reading leaves nothing to lose.
    kvr::test::LogRecorder log;
    {
        auto inner = kvr::base::makeSmartPointer<RecordingStream>("0123456789");
        BufferedStream stream(inner.get(), 4, true);
        EXPECT_EQ(readAll(stream, 2), "01");
    }
    EXPECT_TRUE(log.items().empty());
}

// The same random operations on a buffered stream and on a plain memory stream give
// the same results, for buffer sizes around the sizes of the operations.
TEST(BufferedStream, BehavesLikeTheUnbufferedStreamUnderRandomOperations)
{
    for (const std::uint32_t bufferSize : {1u, 3u, 8u, 64u}) {
        for (const bool reading : {true, false}) {
            // The seed is fixed for each combination and differs between them (2 and 3 for size 1,
            // up to 128 and 129 for size 64), so a failing step can be repeated.
            std::mt19937 random(bufferSize * 2 + reading);
            auto inner = kvr::base::makeSmartPointer<MemoryStream>(16);
            MemoryStream model(16);
            BufferedStream stream(inner.get(), bufferSize, reading);
            for (int step = 0; step < 3000; ++step) {
                const auto operation = random() % 10;
                // Mostly within the buffer, sometimes past it.
                const std::uint32_t count =
                    random() % 4 == 0 ? random() % (3 * bufferSize + 2) : random() % (bufferSize + 1);
                // Of the ten values, 0 to 3 write, 4 and 5 read, 6 to 8 move the position and 9
                // flushes. The model needs no flush, as it holds nothing back.
                if (operation < 4) {
                    std::string bytes(count, '\0');
                    for (char& b : bytes)
                        b = static_cast<char>('a' + random() % 26);
                    put(stream, bytes);
                    put(model, bytes);
                } else if (operation < 6) {
                    ASSERT_EQ(readAll(stream, count), readAll(model, count)) << "step " << step;
                } else if (operation < 9) {
                    // Near the position half of the time, so that moves stay inside the buffer.
                    const std::uint32_t size = model.getSize();
                    // Subtracts at most the position itself, because the unsigned difference would
                    // wrap below 0. At position 2 with a buffer of 8 the range is 0 to 16, which
                    // the next statement limits to the size.
                    const std::uint32_t near = model.getPosition() - std::min(model.getPosition(), bufferSize) +
                                               random() % (2 * bufferSize + 1);
                    // size + 1 makes the end itself a possible target and avoids a modulo by 0
                    // while the stream is empty.
                    const std::uint32_t position = random() % 2 ? std::min(near, size) : random() % (size + 1);
                    stream.setPosition(position);
                    model.setPosition(position);
                } else {
                    stream.flush();
                }
                // Stops at the first difference, since later steps would only repeat it.
                ASSERT_EQ(stream.getPosition(), model.getPosition()) << "step " << step;
                ASSERT_EQ(stream.getSize(), model.getSize()) << "step " << step;
            }
            // Bytes may still be pending, and the comparison reads the inner stream directly.
            stream.flush();
            EXPECT_EQ(hex(*inner), hex(model)) << "buffer " << bufferSize;
        }
    }
}

} // namespace
