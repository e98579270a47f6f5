/*
 * Implements the byte-wise stream cipher of traditional ZIP encryption and a stream that applies
 * it in passing. The password sets three keys; each byte is combined with a key stream byte, and
 * its plain value then moves the keys on. Header and data must therefore pass through one
 * ZipCipher in order and without gaps, which is why checkHeader and makeHeader leave the keys
 * where the entry's data begins.
 */
#include "kvr/util/ZipCipher.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace kvr::util {

namespace {

// zlib's own table: one CRC-32 step without the inversions that crc32() adds at
// both ends, which is exactly the step the key schedule takes.
const z_crc_t* crcTable()
{
    static const z_crc_t* const table = get_crc_table();
    return table;
}

struct Keys {
    std::uint32_t k0, k1, k2;
    const z_crc_t* table;

    void update(std::uint8_t plain)
    {
        // The order matters: k1 takes the low byte of the new k0, and k2 the high byte of the new
        // k1.
        k0 = table[(k0 ^ plain) & 0xFF] ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
        k2 = table[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8);
    }
    std::uint8_t streamByte() const
    {
        // The 32-bit type holds the largest product, 65535 * 65534, without overflow.
        const std::uint32_t t = (k2 & 0xFFFF) | 2;
        return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
    }
};

} // namespace

ZipCipher::ZipCipher(ZipPassword password) : password_(std::move(password)) { resetKeys(); }

void ZipCipher::resetKeys()
{
    // Fixed start values of the format; with others, no existing archive could be decrypted.
    Keys keys{0x12345678u, 0x23456789u, 0x34567890u, crcTable()};
    for (std::uint8_t byte : password_)
        keys.update(byte);
    keys_[0] = keys.k0;
    keys_[1] = keys.k1;
    keys_[2] = keys.k2;
}

// The key state lives in locals while a buffer is processed; the keys advance with
// the plain byte in both directions.
template <bool encrypting>
void ZipCipher::process(void* buffer, std::uint32_t count)
{
    Keys keys{keys_[0], keys_[1], keys_[2], crcTable()};
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Kept apart because the next store overwrites the buffer, while encryption still needs
        // the plain byte for the update.
        const std::uint8_t in = bytes[i];
        const std::uint8_t out = in ^ keys.streamByte();
        bytes[i] = out;
        keys.update(encrypting ? in : out);
    }
    keys_[0] = keys.k0;
    keys_[1] = keys.k1;
    keys_[2] = keys.k2;
}

void ZipCipher::encrypt(void* buffer, std::uint32_t count) { process<true>(buffer, count); }
void ZipCipher::decrypt(void* buffer, std::uint32_t count) { process<false>(buffer, count); }

bool ZipCipher::checkHeader(std::uint8_t* header, std::uint8_t checkByte)
{
    resetKeys();
    decrypt(header, headerSize);
    return header[headerSize - 1] == checkByte;
}

void ZipCipher::makeHeader(std::uint8_t* header, std::uint8_t checkByte)
{
    resetKeys();
    header[headerSize - 1] = checkByte;
    encrypt(header, headerSize);
}

ZipDecryptionStream::ZipDecryptionStream(kvr::base::StreamBase* inner, std::unique_ptr<ZipCipher> cipher)
    : inner_(inner), cipher_(std::move(cipher))
{
}

ZipDecryptionStream::~ZipDecryptionStream() = default;

std::uint32_t ZipDecryptionStream::read(void* buffer, std::uint32_t count)
{
    const std::uint32_t got = inner_->read(buffer, count);
    // Only the bytes delivered are decrypted; going on to count would advance the keys too far
    // after a short read.
    cipher_->decrypt(buffer, got);
    return got;
}

void ZipDecryptionStream::write(const void* data, std::uint32_t size)
{
    // Allocated at the first write, so a stream that is only read needs no buffer.
    if (!scratch_)
        scratch_ = std::make_unique_for_overwrite<std::uint8_t[]>(scratchSize);
    const auto* source = static_cast<const std::uint8_t*>(data);
    while (size != 0) {
        // A write of 10000 bytes goes out as 4096, 4096 and 1808.
        const std::uint32_t chunk = std::min(size, scratchSize);
        std::memcpy(scratch_.get(), source, chunk);
        // The keys move on before the inner write, so a chunk whose write raised cannot simply be
        // sent again.
        cipher_->encrypt(scratch_.get(), chunk);
        inner_->write(static_cast<const void*>(scratch_.get()), chunk);
        source += chunk;
        size -= chunk;
    }
}

} // namespace kvr::util
