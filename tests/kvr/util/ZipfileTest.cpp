/*
 * Builds zip archives in memory, reads them back, and checks both the stored bytes and the way
 * failures surface. An archive object sits on one stream and has at most one entry open; entry
 * streams are thin handles on that open entry and lose it when another entry is opened. New
 * entries reach the archive's directory on a flush, so tests that reopen the stream flush first.
 * Damaged input comes from patching bytes at fixed header offsets, and write failures from a
 * stream with a byte budget.
 */
#include "support/ZipTestSupport.h"
#include "support/LogRecorder.h"
#include "support/Raises.h"

#include "kvr/base/Messages.h"
#include "kvr/os/FileBase.h"
#include "kvr/util/Messages.h"

#include <optional>

namespace {

using kvr::base::makeSmartPointer;
using kvr::os::WindowsFileProperties;
using kvr::os::WindowsPath;
using kvr::util::Zipfile;
using kvr::util::ZipfileStream;
using namespace ziptest;
namespace cat = kvr::util::cat;

// The directory is taken from whatever the stream already holds; an empty stream starts a new
// archive. Callers keep the stream's own smart pointer alive for as long as they use the result.
SmartPointer<Zipfile> openZip(StreamBase* stream, bool append = false)
{
    return makeSmartPointer<Zipfile>(stream, append);
}

using testsupport::raisedBy;

// A check that meets damage either answers false or raises "Corrupt zip file.".
void expectFalseOrCorrupt(const std::function<bool()>& check, const std::string& what)
{
    bool answer = false;
    if (const auto raised = raisedBy([&] { answer = check(); }))
        EXPECT_EQ(raised->getMessageEntry(), &cat::MSG_CorruptZipFile) << what;
    else
        EXPECT_FALSE(answer) << what;
}

TEST(ZipfileTest, EntriesWrittenAreReadBackWholeWithTheirCrc)
{
    const std::vector<std::string> samples = {"", "x", textBytes(200000), randomBytes(100000, 1),
                                              textBytes(70000) + randomBytes(9000, 4)};
    // An empty password writes plain entries, so one body covers plain and encrypted archives.
    for (const std::string pass : {"", "secret"}) {
        SCOPED_TRACE(pass);
        std::vector<EntryData> entries;
        for (std::size_t i = 0; i < samples.size(); ++i)
            entries.push_back({u"dir\\entry" + kvr::StringConverter::toWString(std::to_string(i)) + u".bin",
                               samples[i], pass});
        auto stream = memoryStream(zipBytes(entries));
        auto zip = openZip(stream.get());
        ASSERT_EQ(zip->getCount(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::u16string& path = entries[i].path;
            EXPECT_EQ(zip->isEncrypted(WindowsPath(path)), !pass.empty());
            EXPECT_EQ(zip->getCrc(WindowsPath(path)), crcOf(samples[i]));
            for (std::uint32_t chunk : {1u, 4096u, 300000u}) {
                // Reading byte by byte is left out for the 200000-byte sample alone; the one of
                // exactly 100000 bytes still goes through it.
                if (chunk == 1 && samples[i].size() > 100000)
                    continue;
                EXPECT_EQ(readEntry(*zip, path, pass, chunk), samples[i]) << i << " " << chunk;
            }
        }
        EXPECT_TRUE(zip->checkIntegrity(password(pass)));
        EXPECT_TRUE(zip->checkPassword(password(pass), false));
    }
}

// Local headers in creation order; central headers in path order; encrypted entries
// with flags 9, zeros in the local header and a descriptor after their data; plain
// entries with flags 0 and the values patched into the local header.
TEST(ZipfileTest, WrittenLayout)
{
    const std::string plainData = textBytes(10000);
    const std::string secretData = textBytes(20000);
    const std::string bytes = zipBytes({{u"z.txt", plainData, ""}, {u"a.txt", secretData, "pw"}});

    // The first local header starts the stream. Its fixed part is 30 bytes: flags at 6, method at
    // 8, CRC-32 at 14, compressed size at 18, uncompressed size at 22, name length at 26 and extra
    // length at 28.
    const std::uint32_t z = 0;
    ASSERT_EQ(get32(bytes, z), 0x04034B50u);
    EXPECT_EQ(get16(bytes, z + 4), 10);
    EXPECT_EQ(get16(bytes, z + 6), 0);
    EXPECT_EQ(get16(bytes, z + 8), 8);
    EXPECT_EQ(get32(bytes, z + 14), crcOf(plainData));
    const std::uint32_t zCompressed = get32(bytes, z + 18);
    EXPECT_EQ(get32(bytes, z + 22), plainData.size());
    EXPECT_EQ(get16(bytes, z + 26), 5);
    EXPECT_EQ(get16(bytes, z + 28), 0);
    EXPECT_EQ(bytes.substr(z + 30, 5), "z.txt");

    // The next header must follow the deflated data directly. A descriptor after the plain entry
    // would move it, and the signature test below would miss it.
    const std::uint32_t a = z + 30 + 5 + zCompressed;
    ASSERT_EQ(get32(bytes, a), 0x04034B50u) << "no descriptor after a plain entry";
    EXPECT_EQ(get16(bytes, a + 6), 9);
    EXPECT_EQ(get32(bytes, a + 14), 0u);
    EXPECT_EQ(get32(bytes, a + 18), 0u);
    EXPECT_EQ(get32(bytes, a + 22), 0u);
    // Without a comment the end record is the last 22 bytes of the archive, and its field at 16
    // holds the offset of the central directory.
    const std::uint32_t directory = get32(bytes, bytes.size() - 22 + 16);
    // a.txt was written last, so its descriptor ends where the directory begins. It is three
    // 4-byte values without a signature: CRC-32, compressed size, uncompressed size.
    const std::uint32_t descriptor = directory - 12;
    EXPECT_EQ(get32(bytes, descriptor), crcOf(secretData));
    const std::uint32_t aCompressed = get32(bytes, descriptor + 4);
    // The compressed size spans everything between the name and the descriptor, which includes the
    // 12-byte encryption header in front of the deflated data.
    EXPECT_EQ(aCompressed, descriptor - (a + 30 + 5));
    EXPECT_EQ(get32(bytes, descriptor + 8), secretData.size());

    // Central directory: a.txt first.
    ASSERT_EQ(get32(bytes, directory), 0x02014B50u);
    EXPECT_EQ(get16(bytes, directory + 8), 9);
    EXPECT_EQ(get32(bytes, directory + 16), crcOf(secretData));
    EXPECT_EQ(get32(bytes, directory + 20), aCompressed);
    EXPECT_EQ(get32(bytes, directory + 42), a);
    EXPECT_EQ(bytes.substr(directory + 46, 5), "a.txt");
    // A central header has 46 fixed bytes before its name. With no extra field and no comment, the
    // next one starts 46 + 5 = 51 bytes further on.
    const std::uint32_t second = directory + 46 + 5;
    EXPECT_EQ(get16(bytes, second + 8), 0);
    EXPECT_EQ(get32(bytes, second + 42), z);
    EXPECT_EQ(bytes.substr(second + 46, 5), "z.txt");
    EXPECT_EQ(get16(bytes, bytes.size() - 22 + 10), 2);
}

TEST(ZipfileTest, NonAsciiNamesAreStoredAsUtf8AndFoundAgain)
{
    const std::u16string name = u"Stra\u00DFe\\\u65E5\u672C.txt";
    const std::string bytes = zipBytes({{name, "data", ""}});
    // The backslash is stored as a slash. The literal is split after \x9F because the following
    // "e" is a hex digit and would otherwise be taken into the escape.
    EXPECT_NE(bytes.find("Stra\xC3\x9F" "e/\xE6\x97\xA5\xE6\x9C\xAC.txt"), std::string::npos);
    // Bit 11 of the flags marks the name as UTF-8; it has to be set in the local header here and
    // in the central header below.
    EXPECT_EQ(get16(bytes, 6) & 0x0800, 0x0800);
    const std::size_t directory = get32(bytes, bytes.size() - 22 + 16);
    EXPECT_EQ(get16(bytes, directory + 4), 0x0A00) << "made by: Windows NTFS";
    EXPECT_EQ(get16(bytes, directory + 8) & 0x0800, 0x0800);
    auto stream = memoryStream(bytes);
    auto zip = openZip(stream.get());
    EXPECT_EQ(zip->getEntryPath(0).getText(), name);
    // The lookup ignores case while the stored spelling is kept, as the path compared above shows.
    EXPECT_EQ(readEntry(*zip, u"STRA\u00DFE\\\u65E5\u672C.TXT"), "data");
}

TEST(ZipfileTest, FailuresNameTheirCause)
{
    auto stream = memoryStream(zipBytes({{u"plain.txt", "p", ""}, {u"secret.txt", textBytes(3000), "right"}}));
    auto zip = openZip(stream.get());
    struct Case {
        const char* name;
        std::function<void()> action;
        const kvr::MessageEntry* message;
        std::u16string reason;
    };
    WindowsFileProperties properties;
    // All cases run against the same archive, so each failure also has to leave it usable for the
    // next. The reason text carries the path as the caller spelled it: 'PLAIN.txt', although the
    // entry is stored as 'plain.txt'.
    const Case cases[] = {
        {"open for writing", [&] { zip->open(WindowsPath(u"plain.txt"), kvr::os::FileBase::ModeWrite, {}); },
         &cat::MSG_UnableToOpenFile, u"Unable to open file 'plain.txt'."},
        {"missing entry", [&] { zip->open(WindowsPath(u"none.txt"), kvr::os::FileBase::ModeRead, {}); },
         &cat::MSG_FileNotFound, u"File 'none.txt' not found."},
        {"isEncrypted of a missing entry", [&] { zip->isEncrypted(WindowsPath(u"none")); }, &cat::MSG_FileNotFound,
         u"File 'none' not found."},
        {"getCrc of a missing entry", [&] { zip->getCrc(WindowsPath(u"none")); }, &cat::MSG_FileNotFound,
         u"File 'none' not found."},
        {"properties of a missing entry", [&] { zip->getFileProperties(WindowsPath(u"none"), properties); },
         &cat::MSG_FileNotFound, u"File 'none' not found."},
        {"entry that exists", [&] { zip->openWriteStream(WindowsPath(u"PLAIN.txt"), properties, {}); },
         &cat::MSG_FileAlreadyExists, u"File 'PLAIN.txt' already exists."},
        {"no password", [&] { zip->open(WindowsPath(u"secret.txt"), kvr::os::FileBase::ModeRead, {}); },
         &cat::MSG_NoPassword, u"No password."},
        {"wrong password", [&] { readEntry(*zip, u"secret.txt", "wrong"); }, &cat::MSG_BadPassword,
         u"Bad password."},
    };
    for (const Case& c : cases) {
        const std::optional<kvr::Exception> e = raisedBy(c.action);
        ASSERT_TRUE(e.has_value()) << c.name;
        EXPECT_EQ(e->getMessageEntry(), c.message) << c.name;
        EXPECT_EQ(e->getReason(), c.reason) << c.name;
    }
    // After the refused attempts, the wrong password among them, the right one still opens the
    // entry.
    EXPECT_EQ(readEntry(*zip, u"secret.txt", "right"), textBytes(3000));
}

// The check byte lets one wrong password in 256 through; reading such an entry to
// its end must fail instead of delivering garbage as the entry.
TEST(ZipfileTest, WrongPasswordThatPassesTheCheckByteIsCaughtAtTheEnd)
{
    auto stream = memoryStream(zipBytes({{u"s.txt", textBytes(5000), "right"}}));
    auto zip = openZip(stream.get());
    int passed = 0;
    // At one in 256, 4000 tries let about 15 wrong passwords through on average, well above the
    // three that end the loop.
    for (int i = 0; i < 4000 && passed < 3; ++i) {
        const std::string wrong = "wrong" + std::to_string(i);
        const std::optional<kvr::Exception> e = raisedBy([&] { readEntry(*zip, u"s.txt", wrong); });
        ASSERT_TRUE(e.has_value()) << wrong << " read as a whole entry";
        // Refused by the check byte, which is the ordinary case and not the one tested here.
        if (e->getMessageEntry() == &cat::MSG_BadPassword)
            continue;
        // Decryption with a wrong key yields garbage, so the failure has to come from inflating it
        // or from the size and CRC-32 comparison.
        EXPECT_EQ(e->getMessageEntry(), &cat::MSG_CorruptZipFile) << wrong;
        expectFalseOrCorrupt([&] { return zip->checkIntegrity(password(wrong)); }, wrong);
        ++passed;
    }
    EXPECT_EQ(passed, 3) << "too few wrong passwords passed the check byte to test";
}

TEST(ZipfileTest, DamagedEntriesAreCorruptNotShort)
{
    const std::string text = textBytes(30000);
    struct Case {
        const char* name;
        std::string archive;
        std::string pass;
    };
    std::vector<Case> cases;
    for (const std::string pass : {"", "pw"}) {
        std::string bytes = zipBytes({{u"e.txt", text, pass}});
        // Skips the local header, the 5-byte name and the 12-byte encryption header to land 200
        // bytes into the encrypted data. The plain entry has no encryption header, so there the
        // same offset is byte 212 of its data.
        bytes[30 + 5 + 12 + 200] ^= 0x10;
        cases.push_back({pass.empty() ? "flipped deflated byte" : "flipped encrypted byte", bytes, pass});
    }
    RawZip stored;
    stored.entries = {{"e.txt", text}};
    std::string flippedStored = stored.build();
    // Stored data has no structure that could break, so this change shows only in the CRC-32.
    flippedStored[30 + 5 + 100] ^= 0x01;
    cases.push_back({"flipped stored byte", flippedStored, ""});

    // A central header that claims more, or fewer, bytes than the data holds.
    std::string bigger = stored.build();
    const std::size_t directory = get32(bigger, bigger.size() - 22 + 16);
    // Offset 24 is the low byte of the uncompressed size. 30000 is 0x7530, so adding one gives
    // 0x7531 and subtracting one below gives 0x752F, neither with a carry into the next byte.
    bigger[directory + 24] = static_cast<char>(bigger[directory + 24] + 1);
    cases.push_back({"uncompressed size too large", bigger, ""});
    std::string smaller = stored.build();
    // The directory offset found for the other copy holds here too, as both are built from the
    // same entries.
    smaller[directory + 24] = static_cast<char>(smaller[directory + 24] - 1);
    cases.push_back({"uncompressed size too small", smaller, ""});
    RawZip deflated;
    deflated.entries = {{"e.txt", text, true}};
    std::string wrongCrc = deflated.build();
    const std::size_t deflatedDirectory = get32(wrongCrc, wrongCrc.size() - 22 + 16);
    // The data inflates to its full length without complaint; the stored CRC-32 is the one thing
    // that disagrees.
    wrongCrc[deflatedDirectory + 16] ^= 0x01;
    cases.push_back({"crc differs", wrongCrc, ""});

    // An entry that declares no bytes yet holds five: read to its end like any other,
    // whether its CRC-32 is that of nothing (0) or of the bytes it holds.
    const std::string five = "12345";
    for (const bool deflate : {false, true}) {
        RawZip declaredEmpty;
        declaredEmpty.entries = {{"e.txt", five, deflate}};
        // A size of 0 and a CRC-32 of 0 agree with each other, so a reader that trusted the header
        // and skipped the data would report a valid empty entry.
        declaredEmpty.entries.back().declaredSize = 0;
        declaredEmpty.entries.back().declaredCrc = 0;
        cases.push_back({deflate ? "deflated, declared empty" : "stored, declared empty", declaredEmpty.build(), ""});
    }
    RawZip sizeZero;
    sizeZero.entries = {{"e.txt", five, true}};
    // Here the CRC-32 still matches the five bytes, which leaves the size as the contradiction to
    // be noticed.
    sizeZero.entries.back().declaredSize = 0;
    cases.push_back({"deflated, declared 0 bytes with the crc of its 5", sizeZero.build(), ""});
    std::string secret = zipBytes({{u"e.txt", five, "pw"}});
    const std::size_t secretDirectory = get32(secret, secret.size() - 22 + 16);
    // Clears the CRC-32 at 16 and the uncompressed size at 24 in the central header. The
    // compressed size at 20, between them, stays, so the entry's data is still located correctly.
    for (const std::size_t field : {secretDirectory + 16, secretDirectory + 24})
        secret.replace(field, 4, 4, '\0');
    cases.push_back({"encrypted, declared empty", secret, "pw"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = memoryStream(c.archive);
        auto zip = openZip(stream.get());
        EXPECT_RAISES(readEntry(*zip, u"e.txt", c.pass), cat::MSG_CorruptZipFile);
        // The whole-archive check has to reject the same damage that reading the entry does.
        expectFalseOrCorrupt([&] { return zip->checkIntegrity(password(c.pass)); }, c.name);
    }
}

// An entry that declares the largest size its headers hold (0xFFFFFFFF, which ZIP64
// puts there when the true size is in its extra field) and inflates further is corrupt
// as soon as it passes that size; what it delivered is never counted round to less.
TEST(ZipfileTest, AnEntryInflatingBeyondTheLargestDeclaredSizeIsCorrupt)
{
    // 4097 MiB is 4296015872 bytes, 1048577 more than 0xFFFFFFFF. Counted in 32 bits it would wrap
    // to 1048576 and look like a small entry.
    constexpr std::uint64_t inflated = (4097ull << 20);
    RawZip zip;
    zip.entries.emplace_back("big.bin", "", true, zip64SizeField(inflated));
    // The shift turns the size back into a count: 4097 repeats of a block of 1 MiB.
    zip.entries.back().content = deflateRepeated({}, std::string(1u << 20, '\0'), inflated >> 20, {});
    zip.entries.back().declaredSize = 0xFFFFFFFF;
    auto stream = memoryStream(zip.build());
    auto z = openZip(stream.get());
    z->open(WindowsPath(u"big.bin"), 1, {});
    kvr::util::ZipfileStream in(z.get());
    std::vector<char> buffer(1u << 20);
    std::uint64_t delivered = 0;
    const auto raised = testsupport::raisedBy([&] {
        // The pieces are counted in 64 bits and overwritten, so the test never holds more than 1
        // MiB of the inflated data.
        for (std::uint32_t got; (got = in.read(buffer.data(), static_cast<std::uint32_t>(buffer.size()))) != 0;)
            delivered += got;
    });
    EXPECT_TRUE(testsupport::carries(raised, cat::MSG_CorruptZipFile));
    // Reaching the declared size is allowed, but not a byte beyond it may be handed out before the
    // raise.
    EXPECT_LE(delivered, 0xFFFFFFFFu);
}

TEST(ZipfileTest, EntryDataOutsideTheStreamIsCorrupt)
{
    RawZip zip;
    zip.entries = {{"a.txt", "aaaa"}, {"b.txt", "bbbb"}};
    std::string bytes = zip.build();
    const std::size_t directory = get32(bytes, bytes.size() - 22 + 16);
    // a.txt: local header offset far away; b.txt: compressed size beyond the end.
    bytes[directory + 42 + 3] = 0x40;
    // The second central header follows the 46 fixed bytes and the 5-byte name of the first.
    // Fields are little-endian: 0x40 in the top byte moves a.txt's offset to 1 GiB, and 0x10 in
    // the third byte raises b.txt's compressed size from 4 to 1048580.
    const std::size_t second = directory + 46 + 5;
    bytes[second + 20 + 2] = 0x10;
    auto stream = memoryStream(bytes);
    auto z = openZip(stream.get());
    // Opening the archive succeeded in spite of both values; they are noticed when the entry
    // concerned is read.
    EXPECT_RAISES(readEntry(*z, u"a.txt"), cat::MSG_CorruptZipFile);
    EXPECT_RAISES(readEntry(*z, u"b.txt"), cat::MSG_CorruptZipFile);
}

TEST(ZipfileTest, CheckPasswordAndIntegrity)
{
    auto mixed = memoryStream(zipBytes({{u"a", "1", ""}, {u"b", textBytes(100), "pw"}, {u"c", "3", "pw"}}));
    auto zip = openZip(mixed.get());
    // The plain entry in the mixed archive does not keep the password of the encrypted ones from
    // being accepted.
    EXPECT_TRUE(zip->checkPassword(password("pw"), false));
    EXPECT_TRUE(zip->checkPassword(password("pw"), true));
    EXPECT_FALSE(zip->checkPassword(password("no"), false));
    EXPECT_TRUE(zip->checkIntegrity(password("pw")));

    auto plain = memoryStream(zipBytes({{u"a", "1", ""}}));
    // With no encrypted entry there is nothing to contradict a password, so whatever is given is
    // accepted.
    EXPECT_TRUE(openZip(plain.get())->checkPassword(password("anything"), false));

    // Another writer's plain entry with a descriptor: zeros in the local header.
    RawZip described;
    described.entries = {{"d.txt", "data", false, "", "", 0x0008}};
    std::string bytes = described.build();
    // Bytes 14 to 25 of the local header are the CRC-32 and the two sizes, four bytes each.
    for (int i = 14; i < 26; ++i)
        bytes[i] = 0;
    auto other = memoryStream(bytes);
    auto otherZip = openZip(other.get());
    // The integrity check is stricter than reading: it answers false for these zeros, while the
    // read below does not depend on them and delivers the data.
    EXPECT_FALSE(otherZip->checkIntegrity({}));
    EXPECT_EQ(readEntry(*otherZip, u"d.txt"), "data");
}

// A failure while an entry is written leaves no record pointing at it; entries
// finished before stay readable, and the archive can take further entries.
TEST(ZipfileTest, FailedEntryLeavesNoRecord)
{
    const std::string first = textBytes(3000);
    const std::string big = randomBytes(40000, 9);
    constexpr std::uint64_t unlimited = 1ull << 40;
    for (const std::string pass : {"", "pw"}) {
        SCOPED_TRACE(pass);
        // Leaves the lambda without closing; the destructor of the entry stream finishes the
        // entry.
        auto writeFirst = [&](Zipfile& zip) {
            zip.openWriteStream(WindowsPath(u"first.txt"), WindowsFileProperties(), password(pass));
            ZipfileStream out(&zip);
            out.write(first.data(), static_cast<std::uint32_t>(first.size()));
        };
        auto writeBig = [&](Zipfile& zip) {
            zip.openWriteStream(WindowsPath(u"big.bin"), WindowsFileProperties(), password(pass));
            ZipfileStream out(&zip);
            // The step must divide the size evenly, here 40 writes of 1000 bytes, since each write
            // takes a full 1000 bytes from the buffer.
            for (std::size_t at = 0; at < big.size(); at += 1000)
                out.write(big.data() + at, 1000);
            // Closed explicitly so that a failure while finishing the entry raises out of the
            // lambda and reaches raisedBy.
            out.close();
        };
        // How many bytes each entry hands to the stream, header patches included.
        auto dry = makeSmartPointer<FailingStream>(unlimited);
        auto dryZip = openZip(dry.get());
        writeFirst(*dryZip);
        // The budget falls by the bytes written, so the difference is what the entry cost. Nothing
        // has been flushed, which keeps the directory out of the figure.
        const std::uint64_t firstBytes = unlimited - dry->budget;
        writeBig(*dryZip);
        const std::uint64_t bigBytes = unlimited - dry->budget - firstBytes;

        // In the local header, the encryption header, the data, the end of the
        // deflate data, the descriptor or the patched local header.
        for (std::uint64_t into : {std::uint64_t(10), std::uint64_t(40), std::uint64_t(20000), bigBytes - 20, bigBytes - 5}) {
            SCOPED_TRACE(testing::Message() << "into " << into);
            // The budget covers the whole first entry and then runs out inside big.bin. Its local
            // header with the 7-byte name ends at 37, so 40 stops three bytes into the encryption
            // header, or in the data when there is no password. 20 before the end lies ahead of
            // the 12-byte descriptor, 5 before the end within it.
            auto stream = makeSmartPointer<FailingStream>(firstBytes + into);
            auto zip = openZip(stream.get());
            writeFirst(*zip);
            const std::optional<kvr::Exception> failure = raisedBy([&] { writeBig(*zip); });
            ASSERT_TRUE(failure.has_value()) << into;
            EXPECT_EQ(failure->getMessageEntry(), &kvr::base::cat::MSG_ErrorWritingStream);
            EXPECT_EQ(zip->getCount(), 1u) << into;
            // The state is back to zero, so a new entry can be opened on the same archive object.
            EXPECT_EQ(zip->getEntryState(), 0u);

            // The given-up data does not stay behind the directory.
            stream->budget = unlimited;
            zip->flush();
            // Up to tens of thousands of bytes of big.bin may have been written, far more than the
            // directory needs. The end record still has to be the last thing in the stream, as
            // readers look for it there.
            EXPECT_TRUE(endsWithEndRecord(contentOf(*stream))) << into;

            zip->openWriteStream(WindowsPath(u"after.txt"), WindowsFileProperties(), password(pass));
            // The temporary is destroyed at the end of this statement, which finishes the entry
            // before the flush.
            ZipfileStream(zip.get()).write("after", 5);
            zip->flush();

            // A second archive object knows nothing but what was flushed to the stream, so it
            // shows what really was recorded.
            auto reread = openZip(stream.get());
            EXPECT_EQ(reread->getCount(), 2u) << into;
            EXPECT_EQ(readEntry(*reread, u"first.txt", pass), first);
            EXPECT_EQ(readEntry(*reread, u"after.txt", pass), "after");
            EXPECT_TRUE(reread->checkIntegrity(password(pass)));
        }
    }
}

TEST(ZipfileTest, EntryStreamDroppedByAPassingExceptionIsGivenUp)
{
    auto stream = memoryStream();
    auto zip = openZip(stream.get());
    zip->openWriteStream(WindowsPath(u"kept.txt"), WindowsFileProperties(), {});
    ZipfileStream(zip.get()).write("kept", 4);
    const std::optional<kvr::Exception> failure = raisedBy([&] {
        zip->openWriteStream(WindowsPath(u"half.txt"), WindowsFileProperties(), password("pw"));
        // Destroyed while the exception unwinds. In that case the destructor has to abandon the
        // entry, whereas the temporary that wrote "kept.txt" ended normally and finished its
        // entry.
        auto out = makeSmartPointer<ZipfileStream>(zip.get());
        out->write("half of it", 10);
        // The caller's source fails half-way.
        throw kvr::Exception(kvr::LogTextBase(&kvr::base::cat::MSG_ErrorWritingStream),
                             KVR_SITE(kvr::base::cat::FNC_write, kvr::base::cat::CLS_FileStream));
    });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(zip->getEntryState(), 0u);
    zip->flush();
    auto reread = openZip(stream.get());
    // Had the half-written entry been finished on the way out, the count would be 2 and "half.txt"
    // would look complete.
    EXPECT_EQ(reread->getCount(), 1u);
    EXPECT_EQ(readEntry(*reread, u"kept.txt"), "kept");
}

// Dropping a zip file writes nothing, as it could not report a failure: an entry being
// written is given up, a directory not flushed since is lost, and the loss is logged.
TEST(ZipfileTest, ZipfileDroppedWhileAnEntryIsWrittenKeepsTheFlushedOnes)
{
    auto stream = memoryStream();
    std::string beforeDrop;
    kvr::test::LogRecorder log;
    {
        auto zip = openZip(stream.get());
        zip->openWriteStream(WindowsPath(u"done.txt"), WindowsFileProperties(), password("pw"));
        ZipfileStream(zip.get()).write("done", 4);
        zip->flush();
        zip->openWriteStream(WindowsPath(u"open.txt"), WindowsFileProperties(), password("pw"));
        // Written through the archive itself without an entry stream, so no other destructor
        // settles the entry before the archive is dropped with it still open.
        zip->writeEntry(textBytes(50000).data(), 50000);
        // Copied while the archive object still exists; the comparison after the scope shows
        // whether its destructor wrote anything.
        beforeDrop = contentOf(*stream);
    }
    // One message covers the whole loss, and no other message may be logged with it.
    EXPECT_EQ(log.messageIds(), std::vector<int>{kvr::util::cat::MSG_ArchiveChangesNotWritten.id});
    const std::string bytes = contentOf(*stream);
    EXPECT_TRUE(bytes == beforeDrop) << "written when dropped";

    // Flushed and dropped: nothing to lose, nothing logged.
    log.clear();
    auto flushed = memoryStream();
    {
        auto zip = openZip(flushed.get());
        zip->openWriteStream(WindowsPath(u"done.txt"), WindowsFileProperties(), password("pw"));
        ZipfileStream(zip.get()).write("done", 4);
        zip->flush();
    }
    EXPECT_TRUE(log.items().empty());
    auto reread = openZip(flushed.get());
    EXPECT_EQ(readEntry(*reread, u"done.txt", "pw"), "done");
}

TEST(ZipfileTest, OpeningAnotherEntryFinishesTheFirstAndItsStreamLetsGo)
{
    auto stream = memoryStream();
    auto zip = openZip(stream.get());
    WindowsFileProperties properties;
    zip->openWriteStream(WindowsPath(u"one.txt"), properties, password("pw"));
    auto first = makeSmartPointer<ZipfileStream>(zip.get());
    first->write("first", 5);
    // While an entry is written, its size grows with the bytes taken but its position stays 0.
    // setPosition neither raises nor closes the stream, and the text read back below shows it
    // moved nothing.
    EXPECT_EQ(first->getSize(), 5u);
    EXPECT_EQ(first->getPosition(), 0u);
    first->setPosition(3);
    EXPECT_TRUE(first->isOpen());

    // Finishes "one.txt" as if its stream had been closed. From here on the first stream is
    // detached: it reports closed and refuses writes.
    zip->openWriteStream(WindowsPath(u"two.txt"), properties, {});
    auto second = makeSmartPointer<ZipfileStream>(zip.get());
    EXPECT_FALSE(first->isOpen());
    EXPECT_RAISES(first->write("x", 1), kvr::base::cat::MSG_ErrorWritingStream);
    second->write("sec", 3);
    first = nullptr; // must not finish "two.txt"
    // Would fail if releasing the detached stream had closed the entry that is open now.
    second->write("ond", 3);
    second = nullptr;
    zip->flush();

    EXPECT_EQ(readEntry(*zip, u"one.txt", "pw"), "first");
    EXPECT_EQ(readEntry(*zip, u"two.txt"), "second");

    zip->open(WindowsPath(u"two.txt"), kvr::os::FileBase::ModeRead, {});
    ZipfileStream in(zip.get());
    char buffer[4];
    EXPECT_EQ(in.getSize(), 6u);
    EXPECT_EQ(in.read(buffer, 4), 4u);
    // Moving the position has no effect on a reader: 4 of the 6 bytes are gone, so the next read
    // delivers the last 2 and the one after it 0.
    in.setPosition(0);
    EXPECT_EQ(in.getPosition(), 4u);
    EXPECT_EQ(in.read(buffer, 4), 2u);
    EXPECT_EQ(in.read(buffer, 4), 0u);
    // Meeting the end adds a flag but does not close the entry; that takes the close below.
    EXPECT_EQ(zip->getEntryState(), Zipfile::EntryOpen | Zipfile::EntryReading | Zipfile::EntryExhausted);
    in.close();
    EXPECT_EQ(zip->getEntryState(), 0u);
}

TEST(ZipfileTest, LookupsBetweenReadsDoNotDisturbTheOpenEntry)
{
    RawZip raw;
    // Lengths from 5000 to 5049 make each entry differ, so a mix-up cannot go unnoticed. Even
    // numbers are deflated, odd ones stored, and the entry kept open, e0, is a deflated one.
    for (int i = 0; i < 50; ++i)
        raw.entries.push_back({std::string("e").append(std::to_string(i)), textBytes(5000 + i), i % 2 == 0});
    auto stream = memoryStream(raw.build());
    auto zip = openZip(stream.get());
    zip->open(WindowsPath(u"e0"), kvr::os::FileBase::ModeRead, {});
    ZipfileStream in(zip.get());
    std::string data(100, '\0');
    ASSERT_EQ(in.read(data.data(), 100), 100u);
    // These read further central headers.
    EXPECT_FALSE(zip->isEncrypted(WindowsPath(u"e49")));
    // Lookups and the open entry share one stream, so the reader has to find its own place again
    // after they have moved it.
    EXPECT_EQ(zip->getCrc(WindowsPath(u"e30")), crcOf(textBytes(5030)));
    // The remaining 4900 bytes take six full reads of 777 and a last one of 238.
    char buffer[777];
    while (std::uint32_t got = in.read(buffer, sizeof buffer))
        data.append(buffer, got);
    EXPECT_EQ(data, textBytes(5000));
}

// A directory read once serves readers over other handles of the same bytes: they
// find and read every entry, checks included, while the directory stays as it was
// read; no one writes entries into it any more. A directory that cannot be read
// whole is not shared.
TEST(ZipfileTest, SharedDirectoryServesReadersOnOtherHandlesAndStaysFixed)
{
    const std::vector<EntryData> entries = {
        {u"b\\plain.txt", textBytes(5000), ""}, {u"a.bin", randomBytes(40000, 7), "pw"}, {u"c", "", ""}};
    const std::string bytes = zipBytes(entries);
    auto ownerStream = memoryStream(bytes);
    auto owner = openZip(ownerStream.get());
    // Sharing freezes the directory for its owner as well, which is why both archives refuse new
    // entries further down.
    const auto directory = owner->shareDirectory();
    ASSERT_TRUE(directory->isFrozen());

    auto otherStream = memoryStream(bytes);
    auto reader = makeSmartPointer<Zipfile>(otherStream.get(), directory);
    EXPECT_EQ(reader->getCount(), entries.size());
    for (const EntryData& entry : entries) {
        SCOPED_TRACE(std::string(entry.path.begin(), entry.path.end()));
        // Reads of the two archives alternate on purpose of the test: each has its own stream and
        // position, and neither may disturb the other.
        EXPECT_EQ(readEntry(*reader, entry.path, entry.password), entry.data);
        EXPECT_EQ(readEntry(*owner, entry.path, entry.password), entry.data);
        EXPECT_EQ(reader->getCrc(WindowsPath(entry.path)), crcOf(entry.data));
    }
    EXPECT_RAISES(readEntry(*reader, u"a.bin", "wrong"), cat::MSG_BadPassword);
    EXPECT_TRUE(reader->checkIntegrity(password("pw")));
    // Index 0 is a.bin although b\plain.txt was written first, because the directory is kept in
    // path order.
    EXPECT_EQ(reader->getEntryPath(0), WindowsPath(u"a.bin"));

    WindowsFileProperties properties;
    for (Zipfile* zip : {owner.get(), reader.get()})
        EXPECT_RAISES(zip->openWriteStream(WindowsPath(u"new.txt"), properties, {}), cat::MSG_UnableToOpenFile);

    // The reader's handle, not the owner's, carries its entry data.
    std::string damaged = bytes;
    // The first match is the name in the local header. Past the name and the 12-byte encryption
    // header, the change lands 300 bytes into the encrypted data.
    damaged[bytes.find("a.bin") + 5 + 12 + 300] ^= 0x21;
    auto damagedStream = memoryStream(damaged);
    auto damagedReader = makeSmartPointer<Zipfile>(damagedStream.get(), directory);
    EXPECT_RAISES(readEntry(*damagedReader, u"a.bin", "pw"), cat::MSG_CorruptZipFile);
    EXPECT_EQ(readEntry(*owner, u"a.bin", "pw"), entries[1].data);

    std::string brokenHeader = bytes;
    // The last central header is the one of "c". Opening the archive does not stumble over its
    // broken signature; shareDirectory does, as it has to read the directory whole.
    brokenHeader[brokenHeader.rfind("PK\x01\x02")] = 'X';
    auto brokenStream = memoryStream(brokenHeader);
    auto broken = openZip(brokenStream.get());
    EXPECT_RAISES(broken->shareDirectory(), cat::MSG_WrongFormat);
}

TEST(ZipfileTest, ExistingArchiveTakesNewEntriesAndKeepsItsOwn)
{
    RawZip raw;
    raw.entries = {{"old/one.txt", textBytes(1000), true, "UT\5\0\1abcd", "note"}, {"old/", ""}};
    raw.comment = "archive comment";
    auto stream = memoryStream(raw.build());
    {
        auto zip = openZip(stream.get());
        zip->openWriteStream(WindowsPath(u"new.txt"), WindowsFileProperties(), password("pw"));
        ZipfileStream(zip.get()).write("new", 3);
        zip->flush();
    }
    auto zip = openZip(stream.get());
    // The two entries the archive came with, the folder entry "old/" among them, plus the new one.
    EXPECT_EQ(zip->getCount(), 3u);
    EXPECT_EQ(zip->getComment(), "archive comment");
    EXPECT_EQ(readEntry(*zip, u"old\\one.txt"), textBytes(1000));
    EXPECT_EQ(readEntry(*zip, u"new.txt", "pw"), "new");
    EXPECT_EQ(zip->getEntryPath(0).getText(), u"new.txt");
    // "OLD" sorts after new.txt and, with case ignored, before both old entries, so the first
    // position not less than it is 1.
    EXPECT_EQ(zip->lowerBound(WindowsPath(u"OLD")), 1u);
}

TEST(ZipfileTest, AppendedArchiveCountsOffsetsFromTheStreamStart)
{
    // The tail imitates an empty archive's end record: its signature followed by zeros, 34 bytes
    // in all. Appending must treat it as part of the content in front and not as a directory to
    // continue.
    const std::string executable = randomBytes(5000, 8) + "PK\5\6" + std::string(30, '\0');
    auto stream = memoryStream(executable);
    writeEntries(*stream, {{u"payload\\a.txt", textBytes(2000), "pw"}, {u"__info__", "info", "pw"}}, true);
    const std::string bytes = contentOf(*stream);
    EXPECT_EQ(bytes.substr(0, executable.size()), executable);
    // The first local header follows directly, at offset 5034.
    EXPECT_EQ(get32(bytes, executable.size()), 0x04034B50u);

    // Opened without the append flag. Offsets counted from the start of the archive part would
    // lead the reads below into the random bytes.
    auto zip = openZip(stream.get());
    EXPECT_EQ(zip->getCount(), 2u);
    EXPECT_EQ(readEntry(*zip, u"__info__", "pw"), "info");
    EXPECT_EQ(readEntry(*zip, u"payload\\a.txt", "pw"), textBytes(2000));
}

TEST(ZipfileTest, FilePropertiesTravelWithTheEntry)
{
    WindowsFileProperties properties;
    kvr::AnsiTime time;
    // The arguments are hour, minute, second, year, month and day, as the checks below confirm.
    time.set(14, 30, 21, 2021, 3, 4);
    properties.setLastWriteTime(time);
    properties.setAttributes(0x21);
    auto stream = memoryStream();
    {
        auto zip = openZip(stream.get());
        zip->openWriteStream(WindowsPath(u"f.txt"), properties, {});
        // No entry stream was made and nothing was written, so the flush itself has to finish the
        // open entry, which then reads back as empty.
        zip->flush();
    }
    auto zip = openZip(stream.get());
    WindowsFileProperties read;
    zip->getFileProperties(WindowsPath(u"f.txt"), read);
    EXPECT_EQ(read.getAttributes(), 0x21u);
    kvr::AnsiTime written;
    read.getLastWriteTime(written);
    EXPECT_EQ(written.getYear(), 2021);
    EXPECT_EQ(written.getMonth(), 3);
    EXPECT_EQ(written.getDay(), 4);
    EXPECT_EQ(written.getHour(), 14);
    EXPECT_EQ(written.getMinute(), 30);
    // Zip times count seconds in steps of two, so 21 is stored as 10 and comes back as 20.
    EXPECT_EQ(written.getSecond(), 20);
    // The access time was never set; it comes back as the one time the entry stores.
    read.getLastAccessTime(written);
    EXPECT_EQ(written.getSecond(), 20);
    EXPECT_EQ(readEntry(*zip, u"f.txt"), "");
}

} // namespace
