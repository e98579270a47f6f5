#pragma once
// Traditional PKWARE encryption of ZIP entries: the key state, the 12-byte
// encryption header with its check byte, and the stream that decrypts an entry's
// stored bytes while they are read and encrypts them while they are written.

#include "kvr/base/stream/StreamBase.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kvr::util {

// Each byte enters the key schedule unchanged; empty means "not encrypted" to every
// user of the cipher.
using ZipPassword = std::vector<std::uint8_t>;

// The keys advance with every byte, so one key state serves one entry in one
// direction from its start: the header first, then the entry's data.
class ZipCipher {
public:
    static constexpr std::uint32_t headerSize = 12;

    explicit ZipCipher(ZipPassword password);

    // Back to the state right after the password.
    void resetKeys();
    void encrypt(void* buffer, std::uint32_t count);
    void decrypt(void* buffer, std::uint32_t count);
    // Resets the keys and decrypts the header in place; true when its last byte is
    // the check byte. A wrong password passes once in 256 tries: only the entry's
    // CRC-32 tells those apart.
    bool checkHeader(std::uint8_t* header, std::uint8_t checkByte);
    // Resets the keys, sets the last byte to the check byte and encrypts the header
    // in place; the caller fills bytes 0 to 10 with random values first.
    void makeHeader(std::uint8_t* header, std::uint8_t checkByte);

private:
    template <bool encrypting>
    void process(void* buffer, std::uint32_t count);

    std::uint32_t keys_[3];
    ZipPassword password_;
};

// Strictly sequential: the keystream cannot be repositioned, so setPosition does
// nothing and getPosition is always 0.
class ZipDecryptionStream : public kvr::base::StreamBase {
public:
    static constexpr std::uint32_t scratchSize = 4096;

    // Takes a reference on `inner` and the key state, which continues from where the
    // header left it.
    ZipDecryptionStream(kvr::base::StreamBase* inner, std::unique_ptr<ZipCipher> cipher);
    ~ZipDecryptionStream() override;

    std::uint32_t getSize() const override { return inner_->getSize(); }
    void setPosition(std::uint32_t) override {}
    std::uint32_t getPosition() const override { return 0; }
    // Decrypts in the caller's buffer.
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    using StreamBase::write;
    // Encrypts in pieces of at most 4096 bytes in a scratch buffer, so the caller's
    // bytes stay unchanged.
    void write(const void* data, std::uint32_t size) override;
    void close() override {}
    void flush() override { inner_->flush(); }
    bool isOpen() const override { return inner_->isOpen(); }

private:
    kvr::base::StreamPointer inner_;
    std::unique_ptr<ZipCipher> cipher_;
    std::unique_ptr<std::uint8_t[]> scratch_;
};

} // namespace kvr::util
