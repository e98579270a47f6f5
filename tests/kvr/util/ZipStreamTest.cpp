/*
 * Runs a compressing stream wrapper in both directions: what is read through it gets inflated from
 * an inner stream, what is written to it gets deflated. zlib is the independent counterpart,
 * packing the input of the reading side and inflating the output of the writing side. A recording
 * inner stream shows which calls and block sizes reach the layer below. Writers have to be closed
 * or destroyed before their output is examined, since deflate data is complete only then.
 */
#include "support/ZipTestSupport.h"

#include "kvr/util/Messages.h"
#include "kvr/util/ZipStream.h"
#include "kvr/base/Messages.h"

namespace {

using kvr::base::streamtest::RecordingStream;
using kvr::util::ZipStream;
using namespace ziptest;
namespace cat = kvr::util::cat;

// Reads to the end and checks the state left there: the stream has closed itself, the position
// counts inflated bytes, and one more read still answers 0. A chunk of 0 would end the loop at
// once with the stream still open.
std::string inflateAll(const std::string& compressed, std::uint32_t chunk)
{
    ZipStream stream(memoryStream(compressed).get(), ZipStream::ModeRead);
    std::string out;
    std::string buffer(chunk, '\0');
    while (std::uint32_t got = stream.read(buffer.data(), chunk))
        out.append(buffer.data(), got);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.getPosition(), out.size());
    EXPECT_EQ(stream.read(buffer.data(), chunk), 0u);
    return out;
}

TEST(ZipStreamTest, InflatesAndDeflatesRawDeflateLikeAnyOtherImplementation)
{
    const std::string samples[] = {"", "x", textBytes(300000), randomBytes(70000, 11),
                                   textBytes(5000) + randomBytes(5000, 2)};
    for (const std::string& data : samples) {
        SCOPED_TRACE("case " + std::to_string(&data - &samples[0]));
        // zlib's own raw deflate, read in odd and in large pieces.
        const std::string compressed = rawDeflate(data);
        EXPECT_EQ(inflateAll(compressed, 1), data);
        EXPECT_EQ(inflateAll(compressed, 100000), data);

        // Ours, inflated by zlib directly.
        auto inner = kvr::base::makeSmartPointer<RecordingStream>();
        {
            ZipStream writer(inner.get(), ZipStream::ModeWrite);
            writer.write(data.data(), static_cast<std::uint32_t>(data.size()));
            EXPECT_EQ(writer.getPosition(), data.size());
            writer.close();
            // The position above counts plain bytes, this count the deflated ones handed to the
            // inner stream, tail included.
            EXPECT_EQ(writer.getCompressedCount(), inner->getSize());
        }
        bool ok = false;
        EXPECT_EQ(rawInflate(inner->content(), ok), data);
        EXPECT_TRUE(ok);
    }
}

TEST(ZipStreamTest, InnerStreamSeesBlocksOfAtMost4096Bytes)
{
    // Random bytes do not shrink, so 1 MiB needs at least 256 writes of 4096 bytes.
    const std::string data = randomBytes(1 << 20, 5);
    auto inner = kvr::base::makeSmartPointer<RecordingStream>();
    ZipStream writer(inner.get(), ZipStream::ModeWrite);
    writer.write(data.data(), static_cast<std::uint32_t>(data.size()));
    writer.close();
    // Closing twice must be harmless: a further call on the inner stream would show up in the list
    // below.
    writer.close();
    std::uint64_t written = 0;
    for (const std::string& call : inner->takeCalls()) {
        SCOPED_TRACE(call);
        ASSERT_EQ(call.rfind("write ", 0), 0u) << call;
        // Skips the six characters of "write ", so that "write 4096" gives 4096.
        const std::uint64_t size = std::stoul(call.substr(6));
        EXPECT_LE(size, 4096u);
        written += size;
    }
    EXPECT_EQ(written, writer.getCompressedCount());
    EXPECT_EQ(written, inner->getSize());

    inner->setPosition(0);
    inner->takeCalls();
    ZipStream reader(inner.get(), ZipStream::ModeRead);
    std::string out(data.size(), '\0');
    std::uint32_t total = 0;
    // The extra 1 keeps the request above zero once the buffer is full, as a read of 0 bytes would
    // answer 0 without having met the end.
    while (std::uint32_t got = reader.read(out.data() + total, static_cast<std::uint32_t>(out.size()) - total + 1))
        total += got;
    EXPECT_EQ(out, data);
    for (const std::string& call : inner->takeCalls())
        EXPECT_EQ(call.rfind("read 4096=", 0), 0u) << call;
    EXPECT_EQ(reader.getCompressedCount(), inner->getSize());
}

TEST(ZipStreamTest, DamagedOrShortenedDataIsCorruptNotAShortSuccess)
{
    const std::string data = textBytes(50000);
    const std::string compressed = rawDeflate(data);
    std::string flipped = compressed;
    flipped[0] = static_cast<char>(0xFF); // block type 3 does not exist
    const std::pair<const char*, std::string> cases[] = {
        {"no data at all", ""},
        {"cut in the middle", compressed.substr(0, compressed.size() / 2)},
        {"last byte missing", compressed.substr(0, compressed.size() - 1)},
        {"invalid block type", flipped},
    };
    for (const auto& [name, bytes] : cases) {
        ZipStream stream(memoryStream(bytes).get(), ZipStream::ModeRead);
        std::string buffer(4096, '\0');
        // Bytes inflated before the damage may be delivered first, hence the loop; the raise then
        // leaves a closed stream.
        EXPECT_RAISES(
            while (stream.read(buffer.data(), 4096) != 0) {}, cat::MSG_CorruptZipFile);
        EXPECT_FALSE(stream.isOpen()) << name;
        EXPECT_EQ(stream.read(buffer.data(), 4096), 0u) << name;
    }
}

TEST(ZipStreamTest, StreamRulesOfPositionSizeAndMode)
{
    const std::string compressed = rawDeflate("abc");
    ZipStream reader(memoryStream(compressed).get(), ZipStream::ModeRead);
    char buffer[8];
    EXPECT_EQ(reader.read(buffer, 0), 0u);
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.getSize(), 0u);
    EXPECT_RAISES(reader.setPosition(0), cat::MSG_CanNotChangePosition);
    EXPECT_RAISES(reader.write("x", 1), kvr::base::cat::MSG_ErrorWritingStream);
    EXPECT_EQ(reader.read(buffer, 8), 3u);
    reader.close();
    reader.close();

    auto inner = kvr::base::makeSmartPointer<RecordingStream>();
    {
        ZipStream writer(inner.get(), ZipStream::ModeWrite);
        writer.write("abc", 3);
        // Reading from a writer answers 0, whereas writing to a reader raises.
        EXPECT_EQ(writer.read(buffer, 8), 0u);
    }
    // The destructor finished the data.
    bool ok = false;
    EXPECT_EQ(rawInflate(inner->content(), ok), "abc");
    EXPECT_TRUE(ok);
}

} // namespace
