/*
 * Compares the traditional zip stream cipher with a plain model of its key update, then tests the
 * encrypted 12-byte header and the stream wrapper that applies the cipher between a caller and an
 * inner stream. A cipher object carries its keys from call to call, so the bytes depend on all
 * that went through it before, but not on how that was cut into pieces. The seeded byte helpers
 * return the same data for the same arguments, which lets a test rebuild its input later.
 */
#include "support/ZipTestSupport.h"

#include "kvr/util/ZipCipher.h"

#include <cstring>

namespace {

using kvr::base::streamtest::RecordingStream;
using kvr::util::ZipCipher;
using kvr::util::ZipDecryptionStream;
using namespace ziptest;

// One key update written out as the application note gives it, with zlib's crc32
// for the CRC step: an independent check of the table-driven cipher.
struct ReferenceKeys {
    std::uint32_t k[3] = {0x12345678u, 0x23456789u, 0x34567890u};

    static std::uint32_t crcStep(std::uint32_t key, std::uint8_t byte)
    {
        // zlib's crc32 complements the running value on entry and on exit. The two complements
        // here cancel that and leave the bare register step.
        return ~static_cast<std::uint32_t>(crc32(~key & 0xFFFFFFFFu, &byte, 1));
    }
    void update(std::uint8_t byte)
    {
        // The order matters: k[1] takes the low byte of the new k[0], and k[2] the top byte of the
        // new k[1].
        k[0] = crcStep(k[0], byte);
        k[1] = (k[1] + (k[0] & 0xFF)) * 134775813u + 1;
        k[2] = crcStep(k[2], static_cast<std::uint8_t>(k[1] >> 24));
    }
    std::uint8_t streamByte() const
    {
        const std::uint32_t t = (k[2] | 2) & 0xFFFF;
        // With the untouched start keys, t is 0x7892, and 0x7892 * 0x7893 shifted down by 8 ends
        // in 0xAB.
        return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
    }
};

TEST(ZipCipherTest, MatchesTheReferenceAlgorithmAndDecryptsWhatItEncrypts)
{
    for (const std::string& pass : std::vector<std::string>{"", "a", "secret password", std::string("\xFF\x00\x80", 3)}) {
        SCOPED_TRACE(pass);
        const std::string plain = randomBytes(1000, 7) + textBytes(1000);

        ReferenceKeys reference;
        for (char c : pass)
            reference.update(static_cast<std::uint8_t>(c));
        std::string expected = plain;
        for (char& c : expected) {
            const auto p = static_cast<std::uint8_t>(c);
            c = static_cast<char>(p ^ reference.streamByte());
            // The keys advance by the plain byte, hence the copy in p taken before c is
            // overwritten.
            reference.update(p);
        }

        ZipCipher encryptor(password(pass));
        std::string cipher = plain;
        // Uneven pieces: the key state carries over between calls.
        encryptor.encrypt(cipher.data(), 3);
        encryptor.encrypt(cipher.data() + 3, static_cast<std::uint32_t>(cipher.size() - 3));
        EXPECT_EQ(cipher, expected) << pass;

        ZipCipher decryptor(password(pass));
        decryptor.decrypt(cipher.data(), static_cast<std::uint32_t>(cipher.size()));
        EXPECT_EQ(cipher, plain);

        std::string again = plain;
        // The reset goes back to the keys as they stood after the password, not to the bare start
        // values.
        encryptor.resetKeys();
        encryptor.encrypt(again.data(), static_cast<std::uint32_t>(again.size()));
        EXPECT_EQ(again, expected);
    }
}

TEST(ZipCipherTest, HeaderCheckAcceptsOnlyItsCheckByteAndContinuesTheKeystream)
{
    ZipCipher writer(password("pw"));
    std::uint8_t header[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};
    writer.makeHeader(header, 0xA7);
    std::string data = "entry data";
    writer.encrypt(data.data(), static_cast<std::uint32_t>(data.size()));

    for (int check = 0; check < 256; ++check) {
        std::uint8_t copy[12];
        std::memcpy(copy, header, 12);
        ZipCipher reader(password("pw"));
        EXPECT_EQ(reader.checkHeader(copy, static_cast<std::uint8_t>(check)), check == 0xA7);
        // The copy is decrypted in place whether or not the check byte matched.
        EXPECT_EQ(copy[11], 0xA7);
        EXPECT_EQ(copy[0], 1);
        if (check == 0xA7) {
            std::string plain = data;
            // This works because checkHeader has moved the keys on by the 12 header bytes, as
            // makeHeader did for the writer.
            reader.decrypt(plain.data(), static_cast<std::uint32_t>(plain.size()));
            EXPECT_EQ(plain, "entry data");
        }
    }
}

TEST(ZipCipherTest, StreamEncryptsInPiecesAndLeavesTheCallersBytesAlone)
{
    auto inner = kvr::base::makeSmartPointer<RecordingStream>();
    const std::string plain = randomBytes(10000, 3);
    {
        ZipDecryptionStream stream(inner.get(), std::make_unique<ZipCipher>(password("k")));
        stream.write(plain.data(), static_cast<std::uint32_t>(plain.size()));
        EXPECT_EQ(stream.getPosition(), 0u);
        EXPECT_EQ(stream.getSize(), 10000u);
    }
    // 10000 bytes are 4096 + 4096 + 1808: the caller's data goes through a bounded buffer.
    EXPECT_EQ(inner->takeCalls(), (std::vector<std::string>{"write 4096", "write 4096", "write 1808"}));
    EXPECT_EQ(plain, randomBytes(10000, 3));

    std::string expected = plain;
    ZipCipher(password("k")).encrypt(expected.data(), 10000);
    EXPECT_EQ(inner->content(), expected);

    inner->setPosition(0);
    ZipDecryptionStream reader(inner.get(), std::make_unique<ZipCipher>(password("k")));
    std::string back(10000, '\0');
    std::uint32_t total = 0;
    while (std::uint32_t got = reader.read(back.data() + total, 777))
        total += got;
    EXPECT_EQ(total, 10000u);
    EXPECT_EQ(back, plain);
}

} // namespace
