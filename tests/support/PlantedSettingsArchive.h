#pragma once
// Settings archives as any local user can plant them where the installer reads them:
// the documents our writers write, grown by comments after their declaration (they
// still read as the same documents) to the size a test needs, in entries laid out by
// hand in the clear and deflated without their content ever being held whole.

#include "kvr/base/data/Array.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/util/archive/ArchiveManifest.h"
#include "kvr/xml/ArrayWriter.h"

#include "support/XmlTestSupport.h"
#include "support/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The document our writer writes for the array (UTF-16 after a byte-order mark).
inline std::string documentOf(const kvr::base::SmartPointer<kvr::base::Array>& array)
{
    kvr::base::SmartPointer<kvr::base::MemoryStream> stream(new kvr::base::MemoryStream(4096));
    kvr::xml::ArrayWriter::writeArray(kvr::base::StreamPointer(stream.get()), 2, array);
    return kvr::xml::test::bytesOf(*stream);
}

// A fresh manifest, as a settings archive holds it.
inline std::string manifestDocument()
{
    const kvr::util::ArchiveManifest manifest;
    return documentOf(manifest.toArray());
}

// The document grown to exactly `size` bytes (an even number, at least 14 more than
// the document has) by comments between its declaration and its root.
inline ziptest::DeflatedContent grownDocument(const std::string& document, std::uint64_t size)
{
    using kvr::xml::test::utf16Bytes;
    EXPECT_EQ(document.substr(0, 2), "\xFF\xFE") << "a document of our writer";
    const std::u16string text = kvr::xml::test::utf16Text(document);
    const std::size_t declarationEnd = text.find(u"?>") + 2;
    const std::string head = utf16Bytes(text.substr(0, declarationEnd));
    std::string tail = utf16Bytes(text.substr(declarationEnd), false);
    const std::string piece = utf16Bytes(u"\r\n<!-- " + std::u16string(500, u'x') + u" -->", false);
    const std::uint64_t room = size - head.size() - tail.size();
    EXPECT_TRUE(room >= 14 && room % 2 == 0 && size > document.size()) << size;
    const std::uint64_t repeat = (room - 14) / piece.size();
    const std::uint64_t filler = (room - repeat * piece.size()) / 2 - 7;
    tail = utf16Bytes(u"<!--" + std::u16string(filler, u'x') + u"-->", false) + tail;
    return ziptest::deflateRepeated(head, piece, repeat, tail);
}

inline ziptest::DeflatedContent deflatedDocument(const std::string& document)
{
    return ziptest::deflateRepeated(document, {}, 0, {});
}

struct PlantedEntry {
    std::string name;
    ziptest::DeflatedContent content;
    // Stands for the uncompressed size in the headers when set.
    std::optional<std::uint32_t> declaredSize = std::nullopt;
    std::string extra = {};
};

// The archive's bytes, every entry in the clear.
inline std::string plantedArchive(const std::vector<PlantedEntry>& entries)
{
    ziptest::RawZip zip;
    for (const PlantedEntry& entry : entries) {
        zip.entries.emplace_back(entry.name, std::string(), true, entry.extra);
        zip.entries.back().content = entry.content;
        zip.entries.back().declaredSize = entry.declaredSize;
    }
    return zip.build();
}

} // namespace testsupport
