// Documents of the array writer: addresses, tags and attributes of the arrays, values
// and references, data versions, and the settings objects held while writing.

#include "kvr/base/Messages.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/WString.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/Messages.h"
#include "support/DependencyDocument.h"
#include "support/XmlTestSupport.h"
#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

namespace kvr::xml::test {
namespace {

using base::Array;

using kvr::test::silent;

// Runs the writer on the tree with the test registry and gives back the document as UTF-8, so that
// the tests below can search it with narrow literals. The data version that writeArray returns is
// passed on only to a caller that asks for it.
std::string written(const SmartPointer<Array>& array, Vrm* version = nullptr)
{
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(4096));
    const Vrm std = ArrayWriter::writeArray(base::StreamPointer(stream.get()), moduleId, array,
                                            &dependencytest::testRegistry());
    if (version)
        *version = std;
    return utf8(utf16Text(bytesOf(*stream)));
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An empty array closes itself in one tag and, as the root, takes address 1. No class in this tree
// asks for a later data version, so the returned version stays at the first one.
TEST(ArrayWriter, WritesAnEmptyRootAsOneEmptyElement)
{
    Vrm version;
    const std::string text = written(SmartPointer<Array>(new Array), &version);
    EXPECT_TRUE(contains(text, "<data ver=\"0.81.0\" scd=\"1.6.2-97\" root=\"1\">\r\n <arr addr=\"1\" size=\"0\"/>\r\n</data>"))
        << text;
    EXPECT_EQ(version, base::firstDataVersion);
}

// Addresses follow the walk from the root: the root is 1, the shared array gets 2 through "a", and
// the array under "b" gets 3. When the walk meets the shared array again inside array 3, it refers
// to 2 and gives no new address, hence the check that no address 4 turns up.
TEST(ArrayWriter, WritesASharedArrayOnceUnderTheAddressItGotFirst)
{
    SmartPointer<Array> root(new Array);
    SmartPointer<Array> shared(new Array);
    shared->addInt(1, silent);
    SmartPointer<Array> other(new Array);
    // This setting has to show as the attribute duplicateIDs="true" of array 3, which the last
    // positive check includes in its fragment.
    other->allowDuplicateIds();
    other->addArray(shared, silent);
    root->addArray(u"a", shared, silent);
    root->addArray(u"b", other, silent);
    const std::string text = written(root);
    EXPECT_TRUE(contains(text, "<id>a</id>\r\n   <array>2</array>")) << text;
    EXPECT_TRUE(contains(text, "<id>b</id>\r\n   <array>3</array>")) << text;
    EXPECT_TRUE(contains(text, "<arr addr=\"3\" size=\"1\" bwp=\"1\" duplicateIDs=\"true\">\r\n  <elem idx=\"0\">\r\n   "
                               "<array>2</array>"))
        << text;
    EXPECT_FALSE(contains(text, "addr=\"4\"")) << text;
}

// One value to add to a fresh array and the fragment that must then stand in the document. As only
// a fragment is compared, a case spells out just the part it is about.
struct ValueCase {
    const char* name;
    std::function<void(Array&)> add;
    std::string element;
};

TEST(ArrayWriter, WritesValuesWithTheirFlagsQuantitiesAndEscapedTexts)
{
    // The four flag cases belong together: 4 and 6 leave the attribute out, while 5 and 0 write
    // it. A missing attribute therefore stands for more than one flag value, and zero is not
    // treated as missing. In the texts, the tab becomes &#9; and the accented letter its decimal
    // reference &#233;.
    const ValueCase cases[] = {
        {"markup", [](Array& a) { a.addWString(u"a<b", silent); }, "<wstring>a&lt;b</wstring>"},
        {"tab and accent", [](Array& a) { a.addWString(u"\t\u00E9", silent); }, "<wstring>&#9;&#233;</wstring>"},
        {"empty text", [](Array& a) { a.addWString(u"", silent); }, "<wstring/>"},
        {"empty identifier", [](Array& a) { a.addElement(std::make_unique<base::Int>(1), u"", silent); },
         "<id/>\r\n   <int>1</int>"},
        {"nil", [](Array& a) { a.addNil(silent); }, "<nil/>"},
        {"flags 4", [](Array& a) { a.setFlags(a.addInt(1, silent), 4, silent); }, "<int>1</int>"},
        {"flags 6", [](Array& a) { a.setFlags(a.addInt(1, silent), 6, silent); }, "<int>1</int>"},
        {"flags 5", [](Array& a) { a.setFlags(a.addInt(1, silent), 5, silent); }, "<int flags=\"5\">1</int>"},
        {"flags 0", [](Array& a) { a.setFlags(a.addInt(1, silent), 0, silent); }, "<int flags=\"0\">1</int>"},
        {"quantity", [](Array& a) { a.setQuantityId(a.addDouble(2.5, silent), 1, silent); },
         "<double qty=\"1\">2.5</double>"},
        {"bool", [](Array& a) { a.addBool(true, silent); }, "<bool>true</bool>"},
    };
    // Each case starts from a new root, so its value is the sole element of array 1 and the flags
    // or quantity of one case cannot reach the next.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPointer<Array> root(new Array);
        c.add(*root);
        const std::string text = written(root);
        EXPECT_TRUE(contains(text, c.element)) << text;
    }
}

// A reference is stored as the address of its base array, the path from there and the type
// expected at its end. Here the base is the root, so the base element holds 1. The separator is
// written even though the path was built without naming one.
TEST(ArrayWriter, WritesAReferenceWithItsBasePathAndType)
{
    SmartPointer<Array> root(new Array);
    SmartPointer<Array> middle(new Array);
    middle->addInt(u"x", 2, silent);
    root->addArray(u"a", middle, silent);
    root->addReference(u"r", base::ArrayElementReference(base::TypeInfo(base::ValueTypeIds::Int), base::ItemPath(u"a.x"),
                                                         root.get()),
                       silent);
    const std::string text = written(root);
    EXPECT_TRUE(contains(text, "<reference lnk=\"false\" usg=\"1\">\r\n    <base>1</base>\r\n    <item sep=\".\">a.x</item>"
                               "\r\n    <type>101</type>\r\n   </reference>"))
        << text;
}

// The base of a reference is looked up among the addresses that the walk has given out. Nothing in
// the root holds the outside array, and a reference does not bring its base into the document, so
// the lookup fails and the writing ends with an exception.
TEST(ArrayWriter, RefusesAReferenceWhoseBaseIsOutsideTheTree)
{
    SmartPointer<Array> outside(new Array);
    outside->addInt(u"x", 2, silent);
    SmartPointer<Array> root(new Array);
    root->addReference(u"r", base::ArrayElementReference(base::TypeInfo(base::ValueTypeIds::Int), base::ItemPath(u"x"),
                                                         outside.get()),
                       silent);
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(256));
    EXPECT_TRUE(testsupport::raises([&] { ArrayWriter::writeArray(base::StreamPointer(stream.get()), moduleId, root); },
                                    cat::MSG_ObjectAddressNotFound));
}

// One object is stored under two identifiers, so both elements must name address 2. Its class
// raises the document's data version above the first one, as the registry knows versions for it.
TEST(ArrayWriter, TakesTheDataVersionFromTheClassesOfTheTree)
{
    SmartPointer<Array> root(new Array);
    SmartPointer<dependencytest::Point> point(new dependencytest::Point);
    point->x = 5;
    root->addStorable(u"p", point, silent);
    root->addStorable(u"q", point, silent);
    Vrm version;
    const std::string text = written(root, &version);
    Vrm reference, latest;
    // Fills both versions for the class. Either is accepted as the result, so this test does not
    // tie the writer to one of them.
    dependencytest::testRegistry().getMaximumVrm(dependencytest::Point::uid, true, reference, latest);
    EXPECT_NE(version, base::firstDataVersion);
    EXPECT_TRUE(version == reference || version == latest);
    // Ties the two outputs together: the version returned to the caller must be the one that
    // stands in the document.
    EXPECT_TRUE(contains(text, "ver=\"" + utf8(version.toWString()) + "\"")) << text;
    EXPECT_TRUE(contains(text, "<sto addr=\"2\" size=\"1\" uid=\"" + std::to_string(dependencytest::Point::uid) + "\">"))
        << text;
    EXPECT_TRUE(contains(text, "<id>q</id>\r\n   <storable>2</storable>")) << text;
}

// A type uid that the registry does not know makes the root a class whose version cannot be found.
// The writer then fails instead of falling back to the first data version.
TEST(ArrayWriter, RefusesAClassWithoutRegisteredVersions)
{
    SmartPointer<Array> root(new Array);
    root->setTypeUid(0x7FFF0001);
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(256));
    EXPECT_TRUE(testsupport::raises(
        [&] {
            ArrayWriter::writeArray(base::StreamPointer(stream.get()), moduleId, root, &dependencytest::testRegistry());
        },
        base::cat::MSG_MaximumVrmNotFound));
}

// Records whether the settings object is being modified at every write; fails on demand.
class WatchingStream : public base::MemoryStream {
public:
    // The watched object is kept as a plain reference and must outlive the stream. The test below
    // declares the settings before the stream for this reason.
    WatchingStream(const base::Customizable& watched, bool fail) : MemoryStream(4096), watched_(watched), fail_(fail) {}
    using MemoryStream::write;
    void write(const void* data, std::uint32_t size) override
    {
        // Recorded ahead of the throw, so a failing write is observed too. The result is
        // accumulated: a single write outside the modification turns it false for good.
        heldAtEveryWrite = heldAtEveryWrite && watched_.isBeingModified();
        if (fail_)
            throw Exception(LogTextBase(&base::cat::MSG_CanNotConvert), KVR_SITE(cat::FNC_parse, cat::CLS_XmlReader));
        MemoryStream::write(data, size);
    }
    bool heldAtEveryWrite = true;

private:
    const base::Customizable& watched_;
    bool fail_;
};

// The writer must keep the settings object in modification from the first write to the last and
// release it on both ways out, by a normal return and by an exception from the stream.
TEST(ArrayWriter, HoldsSettingsObjectsInModificationUntilTheDocumentEnds)
{
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing stream" : "working stream");
        SmartPointer<dependencytest::Settings> settings(new dependencytest::Settings);
        settings->addInt(u"n", 1, silent);
        SmartPointer<Array> root(new Array);
        root->addArray(u"s", settings, silent);
        SmartPointer<WatchingStream> stream(new WatchingStream(*settings, fail));
        const auto raised = testsupport::raisedBy([&] {
            ArrayWriter::writeArray(base::StreamPointer(stream.get()), moduleId, root, &dependencytest::testRegistry());
        });
        // The failure must come through to the caller, not be swallowed, and the working stream
        // must cause none.
        EXPECT_EQ(raised.has_value(), fail);
        if (!raised) {
            const std::string text = utf8(utf16Text(bytesOf(*stream)));
            EXPECT_TRUE(contains(text, "<cust>2</cust>")) << text;
            EXPECT_TRUE(contains(text, "<cus addr=\"2\" size=\"1\" uid=")) << text;
        }
        EXPECT_TRUE(stream->heldAtEveryWrite);
        // Checked after both runs: had the release been skipped when the exception passed through,
        // the object would still count as being modified here.
        EXPECT_FALSE(settings->isBeingModified());
    }
}

// A tree may nest deeper than the stack reaches: the walk that gives the addresses keeps
// its path in the writer, and the arrays are written once each, outermost first.
TEST(ArrayWriter, WritesATreeNestedAHundredThousandLevelsDeep)
{
    // The root counts as the first level, so the loop below adds 99999 arrays.
    constexpr int levels = 100000;
    SmartPointer<Array> root(new Array);
    // A raw pointer is enough, since each array is held by the one before it and the root keeps
    // the whole chain alive.
    Array* last = root.get();
    for (int level = 1; level < levels; ++level) {
        SmartPointer<Array> next(new Array);
        last->addArray(u"n", next, silent);
        last = next.get();
    }
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(4096));
    ArrayWriter::writeArray(base::StreamPointer(stream.get()), moduleId, root, &dependencytest::testRegistry());
    const std::u16string text = utf16Text(bytesOf(*stream));
    std::size_t arrays = 0;
    // The space in the search text matters: without it the "<array>" value in each holding array
    // would be counted as well.
    for (std::size_t at = text.find(u"<arr "); at != std::u16string::npos; at = text.find(u"<arr ", at + 1))
        ++arrays;
    EXPECT_EQ(arrays, std::size_t(levels));
    EXPECT_NE(text.find(u"<arr addr=\"2\" size=\"1\" bwp=\"1\">"), std::u16string::npos);
    // The innermost array has the highest address, 100000, and names its holder, 99999. Being
    // empty, it is written as one closed tag.
    EXPECT_NE(text.find(u"<arr addr=\"100000\" size=\"0\" bwp=\"99999\"/>"), std::u16string::npos);
}

} // namespace
} // namespace kvr::xml::test
