// Producing the finished tree of a read document: nested arrays placed innermost first,
// objects made from their arrays, the result chosen by the root's kind, and the failures
// of damaged documents.

#include "support/DependencyDocument.h"
#include "support/Raises.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/ValueEnum.h"
#include "kvr/base/version/ConversionHandler.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ReferenceValue.h"

#include <gtest/gtest.h>

namespace {

using namespace dependencytest;
using testsupport::raisedBy;

TEST(ArrayProducer, PlacesNestedArraysInnermostFirstAndMakesTheObjects)
{
    Document doc;
    // Addresses in no particular order: 7 { n, outer -> 2, again -> 5 }, 2 { middle -> 9 },
    // 9 { point -> 5 }, 5 { x }.
    Array& root = doc.define(7, Kind::Customizable, Settings::uid);
    root.addInt(u"n", 3, silent);
    doc.define(2, Kind::Array, 0, 7);
    doc.define(9, Kind::Array, 0, 2);
    doc.define(5, Kind::Storable, Point::uid, 9).addInt(u"x", 11, silent);
    doc.nest(7, u"outer", 2, 0x40);
    doc.nest(2, u"middle", 9);
    doc.nest(9, u"point", 5, 0x20);
    doc.nest(7, u"again", 5);
    // Counted from the root, which becomes the settings object.
    doc.refer(2, u"toN", 7, u"n", TypeInfo(ValueTypeIds::Int));
    doc.finish(7);

    const SmartPointer<Array> result = doc.produce();

    // The root is a settings object: it took over the root array's elements.
    auto* settings = dynamic_cast<Settings*>(result.get());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(root.getSize(), 0u);
    EXPECT_EQ(settings->getInt(u"n"), 3);
    const SmartPointer<Array> outer = settings->getArray(u"outer");
    EXPECT_EQ(outer, doc.arrays.at(2));
    EXPECT_EQ(outer->getOwner().get(), settings);
    EXPECT_EQ(settings->getFlags(settings->getIndex(u"outer")), 0x40);
    const SmartPointer<Array> middle = outer->getArray(u"middle");
    EXPECT_EQ(middle, doc.arrays.at(9));

    // Both places of the stored object hold the one object made from its array.
    const SmartPointer<Storable> point = middle->getStorable(u"point");
    ASSERT_TRUE(point);
    EXPECT_EQ(static_cast<Point&>(*point).x, 11);
    EXPECT_EQ(middle->getFlags(middle->getIndex(u"point")), 0x20);
    EXPECT_EQ(settings->getStorable(u"again"), point);
    EXPECT_TRUE(doc.list->getDynamicItems().empty());

    // The reference's base moved to the settings object with the elements.
    const Reference& toN = *static_cast<const ReferenceValue&>(*outer->getValue(u"toN")).getReference();
    EXPECT_EQ(toN.getBase(), settings);
    EXPECT_EQ(toN.getLinkedItem(), settings->getElementLink(u"n"));
}

TEST(ArrayProducer, KeptAsReadTheRootArrayComesBackAsItWasRead)
{
    Document doc;
    doc.list->setKeepAsRead(true);
    bool converted = false;
    settingsStep = [&](VersionTransitionContext&) { converted = true; };
    doc.define(1, Kind::Customizable, Settings::uid);
    doc.define(2, Kind::Storable, Point::uid, 1).addInt(u"x", 4, silent);
    doc.nest(1, u"point", 2);
    doc.refer(1, u"ref", 1, u"missing", TypeInfo(Array::valueType));
    doc.finish(1, oldVersion);
    const SmartPointer<LogSequence> log(new LogHistory(10));

    const SmartPointer<Array> result = doc.produce(log);

    EXPECT_EQ(result, doc.arrays.at(1));
    EXPECT_FALSE(converted);
    EXPECT_EQ(result->getArray(u"point"), doc.arrays.at(2));
    // The reference that does not resolve is only logged and stays in its element.
    EXPECT_EQ(log->size(), 1u);
    const auto* reference = dynamic_cast<const ReferenceValue*>(result->getValue(u"ref"));
    ASSERT_NE(reference, nullptr);
    EXPECT_FALSE(reference->getReference()->isLinked());
}

TEST(ArrayProducer, ARootStoredObjectYieldsItsArray)
{
    Document doc;
    doc.define(3, Kind::Storable, Point::uid).addInt(u"x", 1, silent);
    doc.finish(3);
    EXPECT_EQ(doc.produce(), doc.arrays.at(3));
}

TEST(ArrayProducer, DamagedDocumentsFailWithTheirCause)
{
    struct Case {
        const char* name;
        std::function<void(Document&)> build;
        int cause;
    };
    const std::vector<Case> cases = {
        {"arrays containing each other",
         [](Document& doc) {
             doc.define(1, Kind::Array);
             doc.define(2, Kind::Array, 0, 1);
             doc.nest(1, u"a", 2);
             doc.nest(2, u"b", 1);
             doc.finish(1);
         },
         cat::MSG_ArraysContainEachOther.id},
        {"an address never defined",
         [](Document& doc) {
             doc.define(1, Kind::Array);
             doc.nest(1, u"a", 4);
             doc.finish(1);
         },
         cat::MSG_ArrayAddressNotDefined.id},
        {"a stored object of another class",
         [](Document& doc) {
             doc.define(1, Kind::Array);
             doc.define(2, Kind::Storable, otherUid, 1);
             doc.nest(1, u"a", 2);
             doc.finish(1);
         },
         cat::MSG_ObjectOfWrongClass.id},
        {"a reference that does not resolve",
         [](Document& doc) {
             doc.define(1, Kind::Array).addInt(u"n", 1, silent);
             doc.refer(1, u"ref", 1, u"m", TypeInfo(kvr::base::ValueTypeIds::Int));
             doc.finish(1);
         },
         cat::MSG_UnableToLinkReference.id},
    };
    for (const Case& c : cases) {
        Document doc;
        c.build(doc);
        const SmartPointer<LogSequence> log(new LogHistory(10));
        const auto failure = raisedBy([&] { doc.produce(log); });
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->getMessageEntry(), &cat::MSG_UnableToConstructData) << c.name;
        ASSERT_NE(failure->getCause(), nullptr) << c.name;
        EXPECT_EQ(failure->getCause()->getMessageEntry()->id, c.cause) << c.name;
    }

    // A class no factory knows fails with the factory's own exception inside.
    Document doc;
    doc.define(1, Kind::Customizable, (kvr::Uid(testModule) << 16) | 9);
    doc.finish(1);
    const auto failure = raisedBy([&] { doc.produce(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->getMessageEntry(), &cat::MSG_UnableToConstructData);
    EXPECT_NE(failure->getCause(), nullptr);

    // Without a list there is nothing to produce.
    const SmartPointer<ArrayProducer> empty(new ArrayProducer(SmartPointer<ArrayDependencyList>()));
    EXPECT_THROW(empty->produce({}, {}, {}), kvr::FatalException);
}

TEST(ArrayProducer, ARefusedConversionIsAbortedUnwrapped)
{
    struct Refuser {
        bool onEvent(ConversionEvent& event)
        {
            event.accepted = false;
            return true;
        }
    } refuser;
    Document doc;
    doc.define(1, Kind::Customizable, Settings::uid);
    doc.finish(1, oldVersion);
    SmartPointer<ConversionHandler> handler(new ConversionHandler());
    handler->setRegistry(&testRegistry());
    handler->addListener(&refuser, &Refuser::onEvent);
    const SmartPointer<LogSequence> log(new LogHistory(10));
    log->add(kvr::LogItem(kvr::LogTextBase(&cat::MSG_ConversionBlocked), KVR_SITE(cat::FNC_convert, cat::CLS_ArrayDependencyList),
                          kvr::LogTypeInfo),
             kvr::Iid::null());

    EXPECT_TRUE(testsupport::raises([&] { doc.produce(log, handler); }, cat::MSG_ConversionAborted));
    EXPECT_EQ(log->size(), 0u);
    handler->removeListener(&refuser, &Refuser::onEvent);
}

TEST(ArrayProducer, SharedDataIsReportedWithTheDebugOption)
{
    Document doc;
    doc.define(1, Kind::Array);
    doc.define(2, Kind::Array, 0, 1).addInt(u"x", 1, silent);
    doc.nest(1, u"first", 2);
    doc.nest(1, u"", 2);
    doc.finish(1);
    const SmartPointer<LogSequence> log(new LogHistory(10));

    kvr::debug::storageLogSharing = true;
    const SmartPointer<Array> result = doc.produce(log);
    kvr::debug::storageLogSharing = false;

    EXPECT_EQ(result->getArray(u"first"), result->getArray(1));
    const std::vector<std::u16string> reasons = reasonsOf(*log);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find(u"UID=0x00000000, IDs='first', '[1]'"), std::u16string::npos)
        << kvr::StringConverter::toUtf8(reasons[0]);
}

// Our writer gives containers lower addresses than their contents. A chain of a hundred
// thousand arrays in that order, each holding the next, is put together with work that
// grows with its length (a walk over all remaining items per level took minutes), and
// placed innermost first: the bottom is in place before its holder is.
TEST(ArrayProducer, PutsTogetherAChainAHundredThousandArraysDeep)
{
    constexpr std::uint32_t levels = 100000;
    Document doc;
    doc.list->setNestingLimit(levels);
    for (std::uint32_t key = 1; key <= levels; ++key)
        doc.define(key, Kind::Array);
    for (std::uint32_t key = 1; key < levels; ++key)
        doc.nest(key, u"n", key + 1);
    doc.arrays.at(levels)->addInt(u"bottom", 7, silent);
    doc.finish(1);
    const SmartPointer<Array> root = doc.produce();
    ASSERT_EQ(root, doc.arrays.at(1));
    std::uint32_t depth = 1;
    SmartPointer<Array> bottom = root;
    while (bottom->contains(u"n")) {
        bottom = bottom->getArray(u"n");
        ++depth;
    }
    EXPECT_EQ(depth, levels);
    EXPECT_EQ(bottom->getInt(u"bottom"), 7);

    // One level more than the list allows is refused.
    Document deeper;
    deeper.list->setNestingLimit(3);
    for (std::uint32_t key = 1; key <= 4; ++key)
        deeper.define(key, Kind::Array);
    for (std::uint32_t key = 1; key < 4; ++key)
        deeper.nest(key, u"n", key + 1);
    deeper.finish(1);
    const auto failure = raisedBy([&] { deeper.produce(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->getMessageEntry(), &cat::MSG_UnableToConstructData);
    ASSERT_NE(failure->getCause(), nullptr);
    EXPECT_EQ(failure->getCause()->getMessageEntry(), &cat::MSG_ArraysNestedTooDeep);
}

} // namespace
