/*
 * Checks how an Array treats elements that are references into another tree: how typed reads are
 * judged in each conversion mode, how such an element prints, and which change reports follow when
 * it is added, retargeted, written through or loses its target. Each test builds a ReferenceTree,
 * makes references from its root to a path such as a.x, and stores them under the identifier r in
 * a separate array. The first two tests run tables whose rows create their own reference. The last
 * test is one sequence, and each step relies on the links that the earlier steps left behind.
 */
#include "kvr/base/data/Array.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/Bool.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/ReferenceValue.h"

#include "support/ArrayChangeRecorder.h"
#include "support/ReferenceTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace {

using namespace kvr::base;
using kvr::test::ArrayChangeRecorder;
using kvr::test::caller;
using kvr::test::nobody;
using kvr::test::ReferenceTree;
using kvr::test::silent;
using testsupport::raisedBy;
using Subject = ArrayChangeSubject;

using MakeReference = std::function<std::unique_ptr<ReferenceBase>()>;

// An element reference from the tree's root to `path`, expecting `type`.
std::unique_ptr<ReferenceBase> expecting(const ReferenceTree& tree, const TypeInfo& type, const std::u16string& path)
{
    // Nothing is looked up here, so a path without a target, such as a.zz, still gives a reference
    // that carries the expected type. The start node is passed as a raw pointer; every test
    // declares its tree before the array that holds the reference, so the array is destroyed
    // first.
    return std::make_unique<ArrayElementReference>(type, ItemPath(path), tree.root.get());
}

// A plain Reference states no expected type, so its type can only come from the item at its path.
// That is why a path to nothing behaves differently here than in expecting().
std::unique_ptr<ReferenceBase> plainTo(const ReferenceTree& tree, const std::u16string& path)
{
    auto reference = std::make_unique<Reference>(tree.root.get());
    reference->setPath(ItemPath(path));
    return reference;
}

std::unique_ptr<ReferenceBase> elementTo(const ReferenceTree& tree, const std::u16string& path)
{
    return std::make_unique<ArrayElementReference>(tree.referenceTo(path));
}

TEST(ArrayReference, StrictModeJudgesAReferenceByTheTypeOfItsTarget)
{
    using Expected = std::variant<std::int64_t, std::u16string, const kvr::MessageEntry*>;
    using Getter = std::function<Expected(const Array&)>;
    // The getters widen bool and int to std::int64_t, so one alternative of Expected serves both
    // and a true flag compares equal to 1.
    const Getter getBool = [](const Array& a) { return Expected(std::int64_t(a.getBool(u"r"))); };
    // Reads by position while the other two read by identifier. Both reach the same element,
    // because r is the only one in the array.
    const Getter getInt = [](const Array& a) { return Expected(std::int64_t(a.getInt(0u))); };
    const Getter getWString = [](const Array& a) { return Expected(a.getWString(u"r")); };

    ReferenceTree tree;
    tree.root->addBool(u"flag", true, silent);
    const TypeInfo boolType(ValueTypeIds::Bool);
    const auto toFlag = [&] { return expecting(tree, boolType, u"flag"); };
    const auto toText = [&] { return expecting(tree, TypeInfo(ValueTypeIds::WString), u"a.s"); };
    // The type is known although the path leads nowhere: the strict check against bool passes, and
    // the failure comes later, when the read resolves the path.
    const auto toNothing = [&] { return expecting(tree, boolType, u"a.zz"); };
    const auto plainToFlag = [&] { return plainTo(tree, u"flag"); };
    const auto plainToNothing = [&] { return plainTo(tree, u"a.zz"); };

    struct Case {
        const char* name;
        MakeReference reference;
        TypeConversionMode mode;
        Getter get;
        Expected expected;
        // The message of the inner exception, or null when the failure carries no cause. It has no
        // effect in rows that expect a value.
        const kvr::MessageEntry* cause;
    };
    using Mode = TypeConversionMode;
    // Messages are held and compared by address, so they are kept as pointers that fit the last
    // alternative of Expected.
    const auto* incompatible = &cat::MSG_IncompatibleTypes;
    const auto* errorGetting = &cat::MSG_ErrorGettingValue;
    const auto* unavailable = &cat::MSG_TypeInformationUnavailable;
    const Case cases[] = {
        {"bool target as bool, strict", toFlag, Mode::Strict, getBool, std::int64_t(1), nullptr},
        {"bool target as bool, convert", toFlag, Mode::Convert, getBool, std::int64_t(1), nullptr},
        {"bool target as bool, forced", toFlag, Mode::Forced, getBool, std::int64_t(1), nullptr},
        {"bool target as int, strict", toFlag, Mode::Strict, getInt, incompatible, nullptr},
        {"bool target as int, convert", toFlag, Mode::Convert, getInt, std::int64_t(1), nullptr},
        {"text target as text, strict", toText, Mode::Strict, getWString, u"text", nullptr},
        {"text target as bool, strict", toText, Mode::Strict, getBool, incompatible, nullptr},
        // A strict reference is judged by the type it expects; reading it resolves.
        {"unresolvable as bool, strict", toNothing, Mode::Strict, getBool, errorGetting,
         &cat::MSG_UnableToResolvePath},
        // A plain reference is typed by its item, but reads nothing through it.
        {"plain to bool as bool, strict", plainToFlag, Mode::Strict, getBool, errorGetting,
         &cat::MSG_InvalidReferenceType},
        {"plain to nothing as bool, strict", plainToNothing, Mode::Strict, getBool, unavailable, unavailable},
        {"plain to nothing as bool, convert", plainToNothing, Mode::Convert, getBool, errorGetting,
         &cat::MSG_InvalidReferenceType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new array for each row keeps the identifier r free and the mode of the previous row
        // from carrying over.
        Array array;
        // The temporary from the factory lives only until the end of this statement. The element
        // must therefore keep its own copy for the read that follows.
        array.addReference(u"r", *c.reference(), silent);
        array.setTypeConversionMode(c.mode, silent);
        // get_if yields null when the row expects a value, so the type stored in expected decides
        // between the failure branch and the comparison.
        if (const auto* message = std::get_if<const kvr::MessageEntry*>(&c.expected)) {
            const auto e = raisedBy([&] { c.get(array); });
            ASSERT_TRUE(e);
            EXPECT_EQ(e->getMessageEntry(), *message) << kvr::StringConverter::toUtf8(e->getReason());
            EXPECT_EQ(e->getCause() ? e->getCause()->getMessageEntry() : nullptr, c.cause);
        } else {
            EXPECT_EQ(c.get(array), c.expected);
        }
    }

    // The reference itself is read in every mode; in strict mode only from a reference.
    Array array;
    array.addReference(u"r", *toFlag(), silent);
    array.addInt(u"n", 1, silent);
    array.setTypeConversionMode(Mode::Strict, silent);
    // The pointers must be equal: the conversion hands out the reference object that the element
    // holds, not a copy of it.
    EXPECT_EQ(array.convertToReference(*array.getValue(0u), nullptr), array.getValue(0u)->getReference());
    EXPECT_EQ(raisedBy([&] { array.convertToReference(*array.getValue(1u), nullptr); })->getMessageEntry(),
              &cat::MSG_IncompatibleTypes);
}

// Each row gives the short and the detailed text of the same element. The detailed form adds the
// type, with & for a reference, and a quantity such as Length where the target has one.
TEST(ArrayReference, AReferenceElementShowsItsTargetOrItsBrokenPath)
{
    ReferenceTree tree;
    struct Case {
        MakeReference reference;
        std::u16string plain;
        std::u16string detailed;
    };
    // An array as target prints nothing after the equals sign in the short form and its element
    // count, Array[4], in the detailed one. With a broken path, an element reference still shows
    // its expected type, (Int &), while a plain reference falls back to (Reference). With a valid
    // path the plain one shows the type of its target.
    const Case cases[] = {
        {[&] { return elementTo(tree, u"a.x"); }, u"[1]\t\"r\"\t = 2", u"[1]\tL\"r\"\t = (Int &)\t 2"},
        {[&] { return elementTo(tree, u"a.[2]"); }, u"[1]\t\"r\"\t = 2.5",
         u"[1]\tL\"r\"\t = (Double &, Length)\t 2.5"},
        {[&] { return elementTo(tree, u"a.s"); }, u"[1]\t\"r\"\t = L\"text\"",
         u"[1]\tL\"r\"\t = (WString &)\t L\"text\""},
        {[&] { return elementTo(tree, u"a"); }, u"[1]\t\"r\"\t = ", u"[1]\tL\"r\"\t = (Array &)\t Array[4]"},
        {[&] { return plainTo(tree, u"a.w"); }, u"[1]\t\"r\"\t = 1", u"[1]\tL\"r\"\t = (Int &)\t 1"},
        {[&] { return expecting(tree, TypeInfo(ValueTypeIds::Int), u"a.zz"); },
         u"[1]\t\"r\"\t = ) Invalid Link: 'a.zz'\r\n", u"[1]\tL\"r\"\t = (Int &) Invalid Link: 'a.zz'\r\n"},
        {[&] { return plainTo(tree, u"a.zz"); }, u"[1]\t\"r\"\t = ) Invalid Link: 'a.zz'\r\n",
         u"[1]\tL\"r\"\t = (Reference) Invalid Link: 'a.zz'\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(c.plain));
        Array holder;
        // The nil element takes position 0, so r stands at 1 and prints as [1].
        holder.addNil(silent);
        holder.addReference(u"r", *c.reference(), silent);
        EXPECT_EQ(holder.getElement(1)->toWString(false), c.plain);
        EXPECT_EQ(holder.getElement(1)->toWString(true), c.detailed);
    }
}

TEST(ArrayReference, ReferenceElementsAreAddedAndSetWithTheChangesTheyCause)
{
    ArrayChangeRecorder changes; // outlives the arrays, which report their links' ends
    ReferenceTree tree;
    const SmartPointer<Array> holder(new Array);
    // Occupies position 0, so the reference added later gets position 1.
    holder->addInt(u"before", 0, silent);
    ArrayElementReference toX = tree.referenceTo(u"a.x");
    // Resolves toX before anyone listens. Its own link then exists already and is counted below,
    // but its report is not recorded.
    toX.getItem();
    changes.listen(*holder);
    changes.listen(*tree.middle);
    changes.listen(*tree.root);
    // Compares one recorded report. A report without a path is compared as (none). The ASSERT
    // leaves only this lambda, so the test itself goes on after a wrong index.
    const auto heard = [&](std::size_t i, const Array& array, Subject subject, const std::u16string& path,
                           const kvr::Iid& originator) {
        SCOPED_TRACE(i);
        ASSERT_LT(i, changes.size());
        EXPECT_EQ(changes[i].heardBy, &array);
        EXPECT_EQ(changes[i].subject, subject);
        EXPECT_EQ(changes[i].path.value_or(u"(none)"), path);
        EXPECT_EQ(changes[i].originator, originator);
    };

    // The clone that the element holds links at once: the target's array reports it.
    ASSERT_EQ(holder->addReference(u"r", toX, caller), 1);
    // The link is reported by the array that owns the target and then by the root with the longer
    // path, both before the holder reports its new element and size. The link reports name nobody
    // as originator although the call was given one.
    ASSERT_EQ(changes.size(), 4u);
    heard(0, *tree.middle, Subject::Link, u"x", nobody);
    heard(1, *tree.root, Subject::Link, u"a.x", nobody);
    heard(2, *holder, Subject::Add, u"r", caller);
    heard(3, *holder, Subject::Size, u"(none)", caller);
    // One link belongs to toX, the other to the clone in the element.
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 2u);
    EXPECT_NE(holder->getValue(u"r")->getReference(), &toX) << "the element holds its own copy";
    EXPECT_EQ(holder->getValue(u"r")->getReference()->getParentNode(),
              static_cast<PathNode*>(static_cast<ArrayElementNode*>(holder->getElement(1))));

    // A change of the target reaches the holder first, as a change of its element.
    changes.clear();
    tree.middle->setInt(u"x", 5, caller);
    ASSERT_EQ(changes.size(), 3u);
    heard(0, *holder, Subject::Value, u"r", caller);
    // A relayed report names the holder's own element by index and identifier, while its sender is
    // the array in which the value really changed.
    EXPECT_TRUE(changes[0].relayed);
    EXPECT_EQ(changes[0].index1, 1);
    EXPECT_EQ(changes[0].id1, u"r");
    EXPECT_EQ(changes[0].sender, tree.middle->getIid());
    heard(1, *tree.middle, Subject::Value, u"x", caller);
    heard(2, *tree.root, Subject::Value, u"a.x", caller);
    EXPECT_EQ(holder->getInt(u"r"), 5);

    // Written through the element, the target changes.
    holder->getValue(u"r")->fromInt(6, false);
    EXPECT_EQ(tree.middle->getInt(u"x"), 6);

    // Setting another reference lets the old target go before the element reports.
    changes.clear();
    holder->setReference(1, tree.referenceTo(u"a.w"), caller);
    // Three reports and no Link among them: the new reference has not been resolved yet, so a.w
    // gains its link only with the getInt below.
    ASSERT_EQ(changes.size(), 3u);
    heard(0, *tree.middle, Subject::Unlink, u"x", nobody);
    heard(1, *tree.root, Subject::Unlink, u"a.x", nobody);
    heard(2, *holder, Subject::Value, u"r", caller);
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 1u);
    EXPECT_EQ(holder->getInt(1u), 1) << "the new reference resolves on first use";
    EXPECT_EQ(tree.middle->getElementLinkCount(u"w"), 1u);

    // The target goes: the holder hears of it, and the element shows a broken link.
    changes.clear();
    tree.middle->remove(u"w", caller);
    // Removing the target is heard before the link ends: the holder gets the first Remove and the
    // last Unlink. The element r itself stays in the holder.
    const std::vector<Subject> expected{Subject::Remove, Subject::Remove, Subject::Remove, Subject::Size,
                                        Subject::Size,   Subject::Unlink};
    EXPECT_EQ(changes.subjects(), expected);
    heard(0, *holder, Subject::Remove, u"r", caller);
    heard(5, *holder, Subject::Unlink, u"r", nobody);
    EXPECT_FALSE(holder->getValue(u"r")->getReference()->isLinked());
    EXPECT_EQ(holder->getElement(1)->toWString(false), u"[1]\t\"r\"\t = ) Invalid Link: ''\r\n");

    // A silent removal reaches no holder.
    holder->setReference(1, tree.referenceTo(u"a.s"), silent);
    // This read is needed for its effect too. It resolves the reference, so the removal below
    // meets a real link.
    EXPECT_EQ(holder->getWString(u"r"), u"text");
    changes.clear();
    tree.middle->remove(u"s", silent);
    EXPECT_EQ(changes.size(), 0u);
    EXPECT_FALSE(holder->getValue(u"r")->getReference()->isLinked());

    // A vetoed or failed addition deletes the value and with it its links.
    EXPECT_TRUE(testsupport::raises([&] { holder->addReference(u"r", toX, caller); }, kvr::base::cat::MSG_UnableToAdd));
    // The identifier r is taken, so the addition fails. Only the link of toX remains, which shows
    // that the rejected clone left none behind.
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 1u);
}

} // namespace
