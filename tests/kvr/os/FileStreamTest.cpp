/*
 * Runs the plain and the buffered file stream against real files and compares both what the
 * streams return and what has reached the disk. A test writes or reads through the stream, while
 * the fixture's read() looks at the file independently, which makes it visible when buffered bytes
 * are still pending. The buffered stream exposes the stream beneath it, whose position shows how
 * far it has read ahead. Both kinds share the StreamBase interface, so the small helpers and the
 * truncation test treat them alike.
 */
#include "support/OsTestSupport.h"

#include "kvr/base/Messages.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/Messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvr::base::BufferedFileStream;
using kvr::base::FileStream;
using kvr::base::StreamBase;
using kvr::os::FileBase;
using kvr::os::WindowsPath;
using testsupport::raisedBy;

class FileStreams : public ostest::PrefixTest {};

// Cuts the string to the number of bytes read() reports, so a short read at the end of the file
// gives a shorter string and a read past it an empty one.
std::string readBytes(StreamBase& stream, std::uint32_t count)
{
    std::string bytes(count, '\0');
    bytes.resize(stream.read(bytes.data(), count));
    return bytes;
}

void put(StreamBase& stream, const std::string& bytes)
{
    stream.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Bytes that differ from their neighbours, so that a byte out of place shows.
std::string pattern(std::size_t size, char offset = 0)
{
    // The term i * 7 alone repeats after 256 bytes; i / 251 shifts the sequence so that blocks do
    // not look alike: byte 0 is 0, byte 256 is 1. Each byte depends only on its index and the
    // offset, so a shorter pattern is the beginning of a longer one, which the truncation test
    // relies on.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251 + offset) & 0xFF);
    return bytes;
}

TEST_F(FileStreams, FileStreamReadsWritesAndPositionsTheFile)
{
    auto stream = kvr::base::makeSmartPointer<FileStream>();
    EXPECT_FALSE(stream->isOpen());
    stream->open(WindowsPath(u"C:\\f.bin"), FileBase::ModeOverwrite);
    EXPECT_TRUE(stream->isOpen());
    put(*stream, "hello world");
    EXPECT_EQ(stream->getPosition(), 11u);
    EXPECT_EQ(stream->getSize(), 11u);
    // Position 6 is where "world" begins. Overwriting five bytes there keeps the length at 11.
    stream->setPosition(6);
    put(*stream, "WORLD");
    stream->flush();
    stream->close();
    EXPECT_FALSE(stream->isOpen());
    EXPECT_EQ(read("f.bin"), "hello WORLD");

    // The same object is opened again after close(), now for reading. From position 4 only 7 of
    // the 11 bytes remain, so a request for 100 is cut short, and the next one returns nothing
    // without raising an error.
    stream->open(WindowsPath(u"C:\\f.bin"), FileBase::ModeRead);
    stream->setPosition(4);
    EXPECT_EQ(readBytes(*stream, 100), "o WORLD");
    EXPECT_EQ(readBytes(*stream, 100), "");
}

TEST_F(FileStreams, FileStreamWrapsPositionAndWriteFailuresAndPassesTheOthers)
{
    write("r.bin", "abc");
    FileStream stream;
    // Looks at both layers of a wrapped failure: the outer exception comes from the stream class,
    // its cause from the file underneath. The assertions leave the lambda before a missing
    // exception or cause could be dereferenced.
    const auto expectWrapped = [](const std::optional<kvr::Exception>& e, const kvr::MessageEntry& message,
                                  const kvr::MessageEntry& cause) {
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->getMessageEntry(), &message);
        EXPECT_EQ(e->getClassEntry(), &kvr::base::cat::CLS_FileStream);
        ASSERT_NE(e->getCause(), nullptr);
        EXPECT_EQ(e->getCause()->getMessageEntry(), &cause);
    };
    expectWrapped(raisedBy([&] { stream.setPosition(0); }), kvr::base::cat::MSG_ErrorSettingPosition,
                  kvr::os::cat::MSG_FileNotOpen);
    expectWrapped(raisedBy([&] { put(stream, "x"); }), kvr::base::cat::MSG_ErrorWritingStream,
                  kvr::os::cat::MSG_FileNotOpen);
    char byte = 0;
    // These five operations hand the file's exception on unchanged, so the outer message is
    // already that of the unopened file. The calls run while the list is being built, before the
    // first check.
    for (const auto& e : {raisedBy([&] { stream.read(&byte, 1); }), raisedBy([&] { (void)stream.getSize(); }),
                          raisedBy([&] { (void)stream.getPosition(); }), raisedBy([&] { stream.flush(); }),
                          raisedBy([&] { stream.close(); })}) {
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->getMessageEntry(), &kvr::os::cat::MSG_FileNotOpen);
    }

    const auto missing = raisedBy([&] { stream.open(WindowsPath(u"C:\\missing"), FileBase::ModeRead); });
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->getMessageEntry(), &kvr::os::cat::MSG_OpenFileFailed);

    stream.open(WindowsPath(u"C:\\r.bin"), FileBase::ModeRead);
    // The stream is open now but only for reading: the outer message is the same as before, and
    // the cause tells the refused write from the unopened file.
    expectWrapped(raisedBy([&] { put(stream, "x"); }), kvr::base::cat::MSG_ErrorWritingStream,
                  kvr::os::cat::MSG_WriteFailed);
    EXPECT_EQ(read("r.bin"), "abc");
}

TEST_F(FileStreams, BufferedFileStreamReadsAheadAndMovesInsideItsBuffer)
{
    write("hundred.bin", pattern(100));
    BufferedFileStream stream;
    stream.open(WindowsPath(u"C:\\hundred.bin"), FileBase::ModeRead);
    StreamBase& file = *stream.getStream();
    EXPECT_EQ(readBytes(stream, 10), pattern(100).substr(0, 10));
    EXPECT_EQ(file.getPosition(), 100u); // one read of the whole buffer
    EXPECT_EQ(stream.getPosition(), 10u);
    EXPECT_EQ(stream.getSize(), 100u);

    // Offset 50 lies within the 100 bytes already buffered, so the move happens in memory and the
    // file's own position stays at 100.
    stream.setPosition(50);
    EXPECT_EQ(file.getPosition(), 100u);
    EXPECT_EQ(readBytes(stream, 5), pattern(100).substr(50, 5));

    // Offset 200 is outside the buffer and is passed on to the file. Standing past the end is
    // allowed; reading there just yields nothing.
    stream.setPosition(200);
    EXPECT_EQ(file.getPosition(), 200u);
    EXPECT_EQ(readBytes(stream, 5), "");
}

TEST_F(FileStreams, BufferedFileStreamWritesBehindAndSwitchesModesOnARealFile)
{
    const std::string first = pattern(10000, 1);
    {
        BufferedFileStream stream;
        stream.open(WindowsPath(u"C:\\data.bin"), FileBase::ModeReadWrite);
        for (int i = 0; i < 3; ++i)
            put(stream, first.substr(10 * i, 10));
        EXPECT_EQ(read("data.bin"), ""); // nothing written yet
        stream.flush();
        EXPECT_EQ(read("data.bin"), first.substr(0, 30));

        put(stream, first.substr(30, 10));
        // The 10 bytes before it are still pending and must go out first, or the large block would
        // land at offset 30 instead of 40. Both are on disk without a flush: 30 + 10 + 5000 =
        // 5040.
        put(stream, first.substr(40, 5000)); // pending bytes first, then the large write
        EXPECT_EQ(read("data.bin"), first.substr(0, 5040));
        put(stream, first.substr(5040));

        // Reading after writing, writing after reading, and back.
        stream.setPosition(100);
        EXPECT_EQ(readBytes(stream, 50), first.substr(100, 50));
        // The read stopped at 150, though the stream may have read further ahead. The write has to
        // land at 150, where the caller stands, which is why the position afterwards must be 160.
        put(stream, "XXXXXXXXXX");
        EXPECT_EQ(stream.getPosition(), 160u);
        EXPECT_EQ(readBytes(stream, 40), first.substr(160, 40));
        stream.setPosition(9995);
        put(stream, "0123456789"); // past the old end of the file
        // 9995 + 10 = 10005: the size has to include bytes written past the old end.
        EXPECT_EQ(stream.getSize(), 10005u);
        stream.setPosition(0);
        const std::string all = readBytes(stream, 20000);
        EXPECT_EQ(all.size(), 10005u);
        EXPECT_EQ(all.substr(150, 10), "XXXXXXXXXX");
        put(stream, "tail"); // at the end; pending until the close
        stream.close();
    }
    std::string expected = first;
    // Rebuilds the result in the order of the writes: the X run at 150, five digits over the last
    // five old bytes, then the other five digits and the tail, 10009 bytes in all.
    expected.replace(150, 10, "XXXXXXXXXX");
    expected.replace(9995, 5, "01234");
    expected += "56789tail";
    EXPECT_EQ(read("data.bin"), expected);
}

TEST_F(FileStreams, BufferedFileStreamOpenedForAppendingWritesAtTheEnd)
{
    write("log.txt", "old\n");
    BufferedFileStream stream;
    // No position is set before writing: append mode alone must put the new line behind the old
    // one.
    stream.open(WindowsPath(u"C:\\log.txt"), FileBase::ModeAppend);
    put(stream, "new\n");
    stream.close();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(read("log.txt"), "old\nnew\n");
}

} // namespace

// Truncating ends the file at the position; a buffered stream writes its pending
// bytes first. A file opened only for reading cannot be shortened.
TEST_F(FileStreams, TruncateEndsTheFileAtThePosition)
{
    auto plain = kvr::base::makeSmartPointer<FileStream>();
    plain->open(WindowsPath(u"C:\\plain.bin"), FileBase::ModeOverwrite);
    auto buffered = kvr::base::makeSmartPointer<BufferedFileStream>();
    buffered->open(WindowsPath(u"C:\\buffered.bin"), FileBase::ModeOverwrite);
    // The casts give both pointers one common type, which the list needs in order to be deduced.
    for (StreamBase* stream : {static_cast<StreamBase*>(plain.get()), static_cast<StreamBase*>(buffered.get())}) {
        put(*stream, pattern(10000));
        // Neither write lengthens the file, so its size stays at 10000 until truncate() cuts it.
        // The last write ends at 3000 + 3 = 3003, and there the file must end; "tail" at 9000 is
        // lost with the rest.
        stream->setPosition(9000);
        put(*stream, "tail");
        stream->setPosition(3000);
        put(*stream, "cut");
        stream->truncate();
        EXPECT_EQ(stream->getSize(), 3003u);
        EXPECT_EQ(stream->getPosition(), 3003u);
        stream->close();
    }
    const std::string expected = pattern(3000) + "cut";
    EXPECT_EQ(read("plain.bin"), expected);
    EXPECT_EQ(read("buffered.bin"), expected);

    plain->open(WindowsPath(u"C:\\plain.bin"), FileBase::ModeRead);
    // With the position at 10, a truncation that went through would leave ten bytes and be plain
    // to see in the final comparison.
    plain->setPosition(10);
    const auto failure = raisedBy([&] { plain->truncate(); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->getMessageEntry(), &kvr::base::cat::MSG_ErrorWritingStream);
    EXPECT_EQ(read("plain.bin"), expected);
}

// A positioned read leaves the file stream's position where it was; at the end it
// delivers what is there.
TEST_F(FileStreams, ReadAtLeavesThePositionAlone)
{
    write("at.bin", pattern(5000));
    auto stream = kvr::base::makeSmartPointer<FileStream>();
    stream->open(WindowsPath(u"C:\\at.bin"), FileBase::ModeRead);
    stream->setPosition(100);
    std::string bytes(300, '\0');
    EXPECT_EQ(stream->readAt(4000, bytes.data(), 300), 300u);
    EXPECT_EQ(bytes, pattern(5000).substr(4000, 300));
    EXPECT_EQ(stream->getPosition(), 100u);
    // Only 100 of the 5000 bytes lie beyond 4900, so the count is 100 and not 300. An offset past
    // the end gives 0 and no exception.
    EXPECT_EQ(stream->readAt(4900, bytes.data(), 300), 100u);
    EXPECT_EQ(stream->readAt(6000, bytes.data(), 300), 0u);
    // An ordinary read still continues from 100, which shows that the positioned reads did not
    // move the file beneath the stream.
    EXPECT_EQ(readBytes(*stream, 10), pattern(5000).substr(100, 10));
}
