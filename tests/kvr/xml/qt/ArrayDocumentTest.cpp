// Documents written by the array writer and read back by the array reader.

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/version/DataVersion.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"
#include "support/XmlTestSupport.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

namespace kvr::xml::test {
namespace {

using base::Array;
using base::SmartPointer;

using kvr::test::silent;

// Reads without naming a registry, as writeDocument writes without one, so both directions use the
// default.
base::SmartPointer<Array> readDocument(const std::string& bytes)
{
    return ArrayReader::readArray(streamOf(bytes), false, {}, {}, {});
}

// Returns the raw bytes and not text, so that a document can be compared byte for byte and handed
// to the reader unchanged.
std::string writeDocument(const SmartPointer<Array>& array)
{
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(4096));
    ArrayWriter::writeArray(base::StreamPointer(stream.get()), moduleId, array);
    return bytesOf(*stream);
}

// Fixes the whole layout: the nested array is written after its holder, not inside it, and the two
// are linked by address in both directions. The holder names it in the array element, and the
// nested array names its holder in bwp. The second element has no identifier and so gets no id
// tag.
TEST(ArrayDocument, ExampleIsWrittenByteForByteAndReadBack)
{
    SmartPointer<Array> root(new Array);
    root->addInt(u"Count", 7, silent);
    SmartPointer<Array> nested(new Array);
    nested->addUInt(3, silent);
    root->addArray(nested, silent);

    // Built from the same module functions that describe the running module, so a new module
    // version does not break the comparison.
    const std::u16string comment =
        getSoftwareModuleShortName(moduleId) + u", " + getSoftwareModuleVersion(moduleId).toWString();
    const std::u16string expected = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                    u"<!-- " + comment + u" -->\r\n"
                                    u"<data ver=\"0.81.0\" scd=\"1.6.2-97\" root=\"1\">\r\n"
                                    u" <arr addr=\"1\" size=\"2\">\r\n"
                                    u"  <elem idx=\"0\">\r\n"
                                    u"   <id>Count</id>\r\n"
                                    u"   <int>7</int>\r\n"
                                    u"  </elem>\r\n"
                                    u"  <elem idx=\"1\">\r\n"
                                    u"   <array>2</array>\r\n"
                                    u"  </elem>\r\n"
                                    u" </arr>\r\n"
                                    u" <arr addr=\"2\" size=\"1\" bwp=\"1\">\r\n"
                                    u"  <elem idx=\"0\">\r\n"
                                    u"   <uint>3</uint>\r\n"
                                    u"  </elem>\r\n"
                                    u" </arr>\r\n"
                                    u"</data>";
    const std::string bytes = writeDocument(root);
    // Comparing bytes covers the encoding too. The decoded text is printed only when the
    // comparison fails.
    EXPECT_EQ(bytes, utf16Bytes(expected)) << utf8(utf16Text(bytes));

    const SmartPointer<Array> read = readDocument(bytes);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getSize(), 2u);
    EXPECT_EQ(read->getId(0), u"Count");
    EXPECT_EQ(read->getInt(0u), 7);
    const SmartPointer<Array> readNested = read->getArray(1u);
    ASSERT_TRUE(readNested);
    ASSERT_EQ(readNested->getSize(), 1u);
    EXPECT_EQ(readNested->getUInt(0u), 3u);
    // The owner is not stored as a value of the array: it has to be restored from the address 1 in
    // bwp.
    EXPECT_EQ(readNested->getOwner().get(), read.get());
}

// The separator is the three characters <&" taken together, so the path has the two steps a and x.
// Both the attribute and the text must be escaped on writing and restored on reading, or the path
// could no longer be split.
TEST(ArrayDocument, ReadsBackAReferenceWhoseSeparatorIsMarkup)
{
    SmartPointer<Array> root(new Array);
    SmartPointer<Array> middle(new Array);
    middle->addInt(u"x", 2, silent);
    root->addArray(u"a", middle, silent);
    root->addReference(u"r",
                       base::ArrayElementReference(base::TypeInfo(base::ValueTypeIds::Int),
                                                   base::ItemPath(u"a<&\"x", u"<&\""), root.get()),
                       silent);
    const std::string bytes = writeDocument(root);
    EXPECT_NE(utf8(utf16Text(bytes)).find("<item sep=\"&lt;&amp;&quot;\">a&lt;&amp;&quot;x</item>"), std::string::npos)
        << utf8(utf16Text(bytes));
    const SmartPointer<Array> read = readDocument(bytes);
    // Index 1 is the reference, since the array "a" was added first.
    base::Reference* reference = read->getValue(1)->getReference();
    auto* item = dynamic_cast<base::ArrayElementNode*>(reference->getItem());
    ASSERT_NE(item, nullptr);
    // Reaching the value 2 shows that the path was resolved within the newly read tree and not
    // just copied as text.
    EXPECT_EQ(item->getValue()->toInt(false), 2);
}

} // namespace
} // namespace kvr::xml::test
