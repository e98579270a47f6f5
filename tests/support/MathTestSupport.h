#pragma once
// Helpers of the math tests: texts written by and read into the keyword text forms,
// binary images, and the bit patterns of doubles.

#include "kvr/StringConverter.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/base/stream/Writer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace kvr::math::test {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

// What `write(writer)` puts on a UTF-16 text writer.
template <class F>
std::u16string writtenText(F&& write)
{
    base::WStringWriter writer;
    write(writer);
    return writer.getWString();
}

// A CR LF line reader over the text, in UTF-16 as the text writer stores it.
class TextSource {
public:
    explicit TextSource(const std::u16string& text)
        : bytes_(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)),
          reader_(new base::ConstMemoryStream(bytes_.data(), static_cast<std::uint32_t>(bytes_.size())), true, u"\r\n")
    {}
    base::TextReader& reader() { return reader_; }

private:
    std::string bytes_;
    base::TextReader reader_;
};

// A binary image in memory, read back from its start.
class BinaryImage {
public:
    BinaryImage() : stream_(base::makeSmartPointer<base::MemoryStream>(64)), writer_(stream_.get()) {}
    explicit BinaryImage(const std::string& bytes) : BinaryImage()
    {
        stream_->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }

    base::BinaryWriter& writer() { return writer_; }
    // A reader from the first byte.
    base::BinaryReader reader()
    {
        stream_->setPosition(0);
        return base::BinaryReader(stream_.get());
    }
    std::string bytes() const
    {
        return stream_->getSize() ? std::string(stream_->getData(), stream_->getSize()) : std::string();
    }

private:
    base::SmartPointer<base::MemoryStream> stream_;
    base::BinaryWriter writer_;
};

inline std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

} // namespace kvr::math::test
