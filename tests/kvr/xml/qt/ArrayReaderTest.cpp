// The array reader's answers to hand-written documents: values, identifiers, flags and
// versions as read, and the failure of every document it must refuse.

#include "kvr/Messages.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/ValueType.h"
#include "kvr/xml/Messages.h"
#include "kvr/xml/qt/ArrayReader.h"
#include "support/DependencyDocument.h"
#include "support/XmlTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

namespace kvr::xml::test {
namespace {

using base::Array;

// A document of the given arrays (the text inside `data`), UTF-16 with the mark.
std::string document(const std::u16string& arrays, const std::u16string& dataAttributes = u"ver=\"0.81.0\" root=\"1\"")
{
    // Unless a test gives other attributes, the data element names address 1 as its root, so the
    // arrays passed in must define that address for the document to yield an array.
    return utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<data " + dataAttributes + u">" + arrays +
                      u"</data>");
}

// Passes the test registry, by which the classes of the stored objects in these documents are
// known.
SmartPointer<Array> read(const std::string& bytes)
{
    return ArrayReader::readArray(streamOf(bytes), false, {}, {}, {}, &dependencytest::testRegistry());
}

// The message chain of the failure of reading the document; empty when it is read.
std::vector<int> failureOf(const std::string& bytes)
{
    // The array that was read is dropped, as only the failure matters here.
    const auto raised = testsupport::raisedBy([&] { read(bytes); });
    return raised ? messageChain(*raised) : std::vector<int>{};
}

// Parsing and building are two steps here: parseArray returns a producer, and produce then makes
// the array. A document can thus be taken in completely before any array is built from it.
TEST(ArrayReader, ReadsIdentifiersFlagsQuantitiesAndVersions)
{
    // The declared size is the largest 32-bit number although four elements follow: the reader
    // must neither trust it as the count nor reserve room for it. The text holds one character
    // twice, once as a whole reference and once as two references to its surrogate halves.
    const SmartPointer<base::ArrayProducer> producer = ArrayReader::parseArray(
        streamOf(document(u"<arr addr=\"1\" size=\"4294967295\">"
                          u"<elem idx=\"0\"><id></id><int flags=\"1\">7</int></elem>"
                          u"<elem idx=\"1\"><id>d</id><double qty=\"1\" flags=\"4\">2.5</double></elem>"
                          u"<elem idx=\"2\"><id>t</id><wstring>ab&#128512;&#xD83D;&#xDE00;</wstring></elem>"
                          u"<elem idx=\"3\"><nil/></elem>"
                          u"</arr>")),
        false, &dependencytest::testRegistry());
    const SmartPointer<Array> root = producer->produce({}, {}, {});
    ASSERT_EQ(root->getSize(), 4u);
    // An empty id tag reads as no identifier at all.
    EXPECT_FALSE(root->hasId(0));
    EXPECT_EQ(root->getFlags(0), 1);
    EXPECT_EQ(root->getInt(0u), 7);
    EXPECT_EQ(root->getQuantityId(1), 1);
    // The flags written as 4 in the document are the default ones, which fits the writer leaving
    // the attribute out for that value.
    EXPECT_EQ(root->getFlags(1), base::ValueType::defaultFlags);
    // Both spellings end as the same surrogate pair, so halves given as separate references are
    // joined again.
    EXPECT_EQ(root->getWString(u"t"), u"ab\U0001F600\U0001F600");
    EXPECT_EQ(root->getType(3u), base::ValueTypeIds::Nil);
}

// The document has ver but no scd. The saved current version then takes the value of ver, so code
// using it finds a version in either case. Only the parse is run here, and the result is read from
// the dependency list, not from a finished array.
TEST(ArrayReader, TakesTheStoredDataVersionAsCurrentWhenThereIsNone)
{
    ArrayReader reader;
    reader.parse(streamOf(document(u"<arr addr=\"1\" size=\"0\"/>", u"ver=\"1.5.3-4\" root=\"1\"")));
    const base::ArrayDataInfo& info = reader.getArrayHandler().getDependencyList()->getDataInfo();
    EXPECT_EQ(info.dataVersion, Vrm(1, 5, 3, 4));
    EXPECT_EQ(info.savedCurrentDataVersion, Vrm(1, 5, 3, 4));
    EXPECT_EQ(info.rootAddress, 1u);
}

// The same two elements are accepted or refused by the duplicateIDs attribute of their array
// alone.
TEST(ArrayReader, KeepsIdentifiersUniqueUnlessDuplicatesAreAllowed)
{
    const std::u16string twice = u"<elem idx=\"0\"><id>a</id><int>1</int></elem><elem idx=\"1\"><id>a</id><int>2</int></elem>";
    EXPECT_EQ(read(document(u"<arr addr=\"1\" size=\"2\" duplicateIDs=\"true\">" + twice + u"</arr>"))->getSize(), 2u);
    // Leaving the attribute out and setting it to false must mean the same.
    for (const std::u16string attribute : {u"", u" duplicateIDs=\"false\""}) {
        SCOPED_TRACE(utf8(attribute));
        const std::vector<int> chain = failureOf(document(u"<arr addr=\"1\" size=\"2\"" + attribute + u">" + twice + u"</arr>"));
        // The chain must hold something before its first message is read.
        ASSERT_FALSE(chain.empty());
        EXPECT_EQ(chain.front(), base::cat::MSG_UnableToAdd.id);
    }
}

// A document and the message numbers its failure must carry.
struct Refused {
    const char* name;
    std::string bytes;
    std::vector<int> chain; // outermost first; empty: read without failure
};

// Makes the value the only element of the root array at address 1. A case that needs a second
// array appends it at address 2 behind the result.
std::u16string one(const std::u16string& value)
{
    return u"<arr addr=\"1\" size=\"1\"><elem idx=\"0\">" + value + u"</elem></arr>";
}

// Arrays nested in each other through their addresses, array k holding array k + 1: the
// document's elements stay four deep however deep the arrays nest.
std::string chainOf(std::uint32_t levels)
{
    std::u16string arrays;
    // For three levels, array 1 holds 2 and array 2 holds 3. The loop stops before the last array,
    // which is added below without elements because it has no successor to name.
    for (std::uint32_t address = 1; address < levels; ++address)
        arrays += u"<arr addr=\"" + StringConverter::intToWString(std::int32_t(address)) +
                  u"\" size=\"1\"><elem idx=\"0\"><array>" + StringConverter::intToWString(std::int32_t(address + 1)) +
                  u"</array></elem></arr>";
    return document(arrays + u"<arr addr=\"" + StringConverter::intToWString(std::int32_t(levels)) +
                    u"\" size=\"0\"/>");
}

// Each case is a small document with one deviation, so the message chain points at the rule that
// was broken. The chain matters as much as the failure itself: a document refused for another
// reason than the intended one does not match.
TEST(ArrayReader, RefusesDocumentsItCannotRead)
{
    const int notFound = cat::MSG_AttributeNotFound.id;
    // This message comes from the common kvr catalogue, not from the xml or base ones, so the
    // namespace is written out.
    const int conversion = kvr::cat::MSG_WrongFormat.id;
    // A stored object of the class Point at address 2. The cases append it behind a root array,
    // and some refer to it by the wrong kind of value tag: an array or settings value must not
    // name a stored object, nor may a stored-object value name a plain array.
    const std::u16string sto = u"<sto addr=\"2\" size=\"1\" uid=\"" +
                               StringConverter::intToWString(dependencytest::Point::uid) +
                               u"\"><elem idx=\"0\"><id>x</id><int>4</int></elem></sto>";
    // A broken attribute is reported in two layers, the tag outside and the reason inside: data
    // without root gives 10, the number of MSG_InvalidDataTag, and below it the missing attribute.
    // Failures that concern the tree as a whole lie under MSG_UnableToConstructData instead.
    // Examples are an address that no array defines, two arrays holding each other, and nesting
    // beyond defaultNestingLimit. The case of twenty thousand levels must end with the same
    // message as the one just over the limit, and not by exhausting the stack.
    const Refused cases[] = {
        {"version without a point", document(one(u"<int>1</int>"), u"ver=\"081\" root=\"1\""), {10, 17}},
        {"bad stored current version",
         document(one(u"<int>1</int>"), u"ver=\"0.81.0\" scd=\"x.1\" root=\"1\""),
         {10, 16}},
        {"data without root", document(one(u"<int>1</int>"), u"ver=\"0.81.0\""), {10, notFound}},
        {"capital value tag", document(one(u"<Double>1</Double>")), {8}},
        {"unknown value tag", document(one(u"<decimal>1</decimal>")), {8}},
        {"array address not a number", document(one(u"<array>two</array>")), {11, conversion}},
        {"storable without uid", document(u"<sto addr=\"1\" size=\"0\"/>"), {12, notFound}},
        {"array without uid", document(u"<arr addr=\"1\" size=\"0\"/>"), {}},
        {"element without index",
         document(u"<arr addr=\"1\" size=\"1\"><elem><int>1</int></elem></arr>"),
         {14, notFound}},
        {"quantity on a bool", document(one(u"<bool qty=\"1\">true</bool>")), {base::cat::MSG_ValueNotQuantifiable.id}},
        {"quantity on an array is ignored",
         document(one(u"<array qty=\"1\">2</array>") + u"<arr addr=\"2\" size=\"0\" bwp=\"1\"/>"),
         {}},
        {"value not of its type", document(one(u"<int>1.5</int>")), {base::cat::MSG_CanNotConvert.id}},
        {"type text not a number",
         document(one(
             u"<reference lnk=\"false\" usg=\"1\"><base>1</base><item sep=\".\"></item><type>x</type></reference>")),
         {}},
        {"element outside an array", document(u"<elem idx=\"0\"><int>1</int></elem>"), {1009}},
        {"value outside an element", document(u"<arr addr=\"1\" size=\"1\"><int>1</int></arr>"), {1009}},
        {"two values in one element", document(one(u"<int>1</int><int>2</int>")), {1009}},
        {"element without value", document(one(u"<id>a</id>")), {1014}},
        {"unknown tag inside data", document(u"<list/>"), {1009}},
        {"other root element", utf16Bytes(u"<root/>"), {1009}},
        {"index out of sequence",
         document(u"<arr addr=\"1\" size=\"2\"><elem idx=\"1\"><int>1</int></elem></arr>"),
         {14, 1010}},
        {"address defined twice", document(u"<arr addr=\"1\" size=\"0\"/><arr addr=\"1\" size=\"0\"/>"), {11, 1013}},
        {"undefined address", document(one(u"<array>5</array>")), {base::cat::MSG_UnableToConstructData.id, 636}},
        {"root naming no array", document(u""), {base::cat::MSG_UnableToConstructData.id, 636}},
        {"arrays nested as deep as allowed", chainOf(base::ArrayDependencyList::defaultNestingLimit), {}},
        {"arrays nested one level deeper",
         chainOf(base::ArrayDependencyList::defaultNestingLimit + 1),
         {base::cat::MSG_UnableToConstructData.id, base::cat::MSG_ArraysNestedTooDeep.id}},
        {"arrays nested twenty thousand levels deep",
         chainOf(20000),
         {base::cat::MSG_UnableToConstructData.id, base::cat::MSG_ArraysNestedTooDeep.id}},
        {"root naming an address not given",
         document(u"<arr addr=\"2\" size=\"0\"/>"),
         {base::cat::MSG_UnableToConstructData.id, 636}},
        {"arrays holding each other",
         document(one(u"<array>2</array>") +
                  u"<arr addr=\"2\" size=\"1\"><elem idx=\"0\"><array>1</array></elem></arr>"),
         {base::cat::MSG_UnableToConstructData.id, 635}},
        {"stored object of a known class", document(one(u"<storable>2</storable>") + sto), {}},
        // Never written by the format, each is refused rather than read somehow.
        {"attribute twice", document(u"<arr addr=\"1\" size=\"0\" addr=\"1\"/>"), {1019}},
        {"attribute twice on a value", document(one(u"<int flags=\"1\" flags=\"5\">1</int>")), {1019}},
        {"two identifiers in one element", document(one(u"<id>a</id><id>b</id><int>1</int>")), {1009}},
        {"stored-object value naming a plain array",
         document(one(u"<storable>2</storable>") + u"<arr addr=\"2\" size=\"0\"/>"),
         {1020}},
        {"array value naming a stored object", document(one(u"<array>2</array>") + sto), {1020}},
        {"settings value naming a stored object", document(one(u"<cust>2</cust>") + sto), {1020}},
        {"undefined entity", document(one(u"<wstring>a&undefined;b</wstring>")), {1021}},
        {"undefined entity in an attribute", document(u"<arr addr=\"1\" size=\"0\" uid=\"&undefined;\"/>"), {1021}},
        {"stored object of an unknown class",
         document(one(u"<storable>2</storable>") + u"<sto addr=\"2\" size=\"0\" uid=\"2147418113\"/>"),
         {base::cat::MSG_UnableToConstructData.id}},
    };
    // A mismatch does not end the loop, so one run shows every case that fails, each under its
    // name.
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> chain = failureOf(c.bytes);
        if (c.chain.size() < chain.size())
            chain.resize(c.chain.size());
        EXPECT_EQ(chain, c.chain);
    }
}

// A stored object whose document is older than the current version has to pass through the version
// step of its class before the object is filled. The step works on the array of stored values, not
// on the finished object.
TEST(ArrayReader, ConvertsDataOfAnOlderVersionWhileReading)
{
    // Lets the reader create the test objects: without a factory for their module it could not
    // turn the stored array into a Point.
    kvr::GlobalObjectFactory::registerPredefinedFactory(dependencytest::makeTestObject, dependencytest::testModule);
    // The steps are shared by the tests through global pointers, so those of the settings class
    // are cleared to leave the Point step as the only one at work.
    dependencytest::settingsStep = dependencytest::settingsLaterStep = nullptr;
    // Adding 100 makes the step visible and countable: 4 becomes 104 if it runs once, and would
    // become 204 if it ran twice.
    dependencytest::pointStep = [](base::VersionTransitionContext& context) {
        context.getArray()->setInt(u"x", context.getArray()->getInt(u"x") + 100, Iid::silent());
    };
    const std::u16string pointUid = StringConverter::intToWString(dependencytest::Point::uid);
    const std::u16string arrays = one(u"<storable>2</storable>") + u"<sto addr=\"2\" size=\"1\" uid=\"" + pointUid +
                                  u"\"><elem idx=\"0\"><id>x</id><int>4</int></elem></sto>";
    // Both documents name 1.6.0-7 as their saved current version. Data from 1.5.0-20 lies before
    // the step and gives 104, while data already at 1.6.0-7 needs no conversion and keeps its 4.
    for (const auto& [version, expected] : {std::pair{u"1.5.0-20", 104}, std::pair{u"1.6.0-7", 4}}) {
        SCOPED_TRACE(utf8(version));
        const SmartPointer<Array> root =
            read(document(arrays, u"ver=\"" + std::u16string(version) + u"\" scd=\"1.6.0-7\" root=\"1\""));
        // The element is fetched as a general stored object, so the downcast also checks that the
        // reader made the right class. The assertion guards the access to x below.
        const auto point = base::smartDowncast<dependencytest::Point>(root->getStorable(0u));
        ASSERT_TRUE(point);
        EXPECT_EQ(point->x, expected);
    }
    // Removes the step again, so that it does not change Point objects read by tests that run
    // later in the same process.
    dependencytest::pointStep = nullptr;
}

} // namespace
} // namespace kvr::xml::test
