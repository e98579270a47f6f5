/*
 * Checks a value that holds a reference and behaves in two ways. Over an element reference, reads
 * and writes pass through to the element and follow the rules of the element's own class; over
 * another reference the value carries a path as text and refuses the other conversions. Further
 * tests cover copies, the owner pointer and references that lead back to each other. Reads are
 * compared as outcomes, either a number or the message raised, so failures are matched as strictly
 * as results.
 */
#include "kvr/base/data/ReferenceValue.h"

#include "kvr/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/Storable.h"

#include "support/ReferenceTestSupport.h"
#include "support/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <variant>

namespace {

using namespace kvr::base;
using kvr::test::ReferenceTree;
using kvr::test::silent;
using valuetest::raisedBy;
using valuetest::expectRaised;
using valuetest::readAs;
using valuetest::typeName;

// What a read answered: a number, or the message of what it raised.
using Outcome = std::variant<double, const kvr::MessageEntry*>;

// Runs the read once and keeps either result. Two outcomes are equal if both reads gave the same
// number or both raised the same message entry; a number never equals a message.
Outcome outcomeOf(const std::function<double()>& read)
{
    double value = 0.0;
    if (const auto raised = testsupport::raisedBy([&] { value = read(); }))
        return raised->getMessageEntry();
    return value;
}

constexpr ValueTypeId scalarTypes[] = {ValueTypeIds::Bool,  ValueTypeIds::Char,  ValueTypeIds::UChar,
                                       ValueTypeIds::WChar, ValueTypeIds::Short, ValueTypeIds::Int,
                                       ValueTypeIds::UInt,  ValueTypeIds::Long,  ValueTypeIds::ULong,
                                       ValueTypeIds::Float, ValueTypeIds::Double};

TEST(ReferenceValue, OverAnElementReferenceReadsAndWritesTheElement)
{
    ReferenceTree tree;
    ReferenceValue value(tree.referenceTo(u"a.x"));
    EXPECT_EQ(value.getType(), ValueTypeIds::Reference);
    EXPECT_EQ(std::u16string(value.getTypeName()), u"Reference");

    // Every conversion keeps the rules of the target's own class.
    for (const std::int32_t number : {2, 300, -1}) {
        tree.middle->setInt(u"x", number, silent);
        // Serves as the yardstick: an Int of the same number, converted directly, must give the
        // same outcome as the element reached through the reference.
        const Int target(number);
        for (const ValueTypeId type : scalarTypes) {
            for (const bool force : {false, true}) {
                SCOPED_TRACE(typeName(type) + (force ? " forced" : "") + " of " + std::to_string(number));
                EXPECT_EQ(outcomeOf([&] { return readAs(value, type, force); }),
                          outcomeOf([&] { return readAs(target, type, force); }));
            }
        }
    }
    tree.middle->setInt(u"x", 7, silent);
    EXPECT_EQ(value.toString(), "7");
    EXPECT_EQ(value.toWString(), u"7");
    // The same object and not a copy, which is why the writes below show up in the array.
    EXPECT_EQ(value.getReferencedValue(), tree.middle->getValue(u"x"));

    // Writes land in the element.
    value.fromInt(9, false);
    EXPECT_EQ(tree.middle->getInt(u"x"), 9);
    value.fromString("12", false);
    EXPECT_EQ(tree.middle->getInt(u"x"), 12);
    value.fromWString(u"13", false);
    EXPECT_EQ(tree.middle->getInt(u"x"), 13);
    // With force the fraction is cut off, so 2.75 becomes 2. Without it the same number is
    // refused, and the error names Int, the class of the target, as its origin.
    value.fromDouble(2.75, true);
    EXPECT_EQ(tree.middle->getInt(u"x"), 2);
    expectRaised(raisedBy([&] { value.fromDouble(2.75, false); }), cat::MSG_CanNotConvert, "FNC_fromDouble", "CLS_Int");
    EXPECT_EQ(tree.middle->getInt(u"x"), 2) << "a refused write leaves the element";
    // The writes changed the element; the value itself is still a reference.
    EXPECT_EQ(value.getType(), ValueTypeIds::Reference);

    // The quantity is that of the type the reference expects.
    ReferenceValue measured(tree.referenceTo(u"a.[2]"));
    EXPECT_TRUE(measured.isQuantifiable());
    EXPECT_EQ(measured.getQuantityId(), 1);
    EXPECT_EQ(measured.toDouble(false), 2.5);
    // The quantity belongs to the element's type and can be read through the reference but not set
    // through it.
    expectRaised(raisedBy([&] { measured.setQuantityId(2); }), cat::MSG_ValueNotQuantifiable, "FNC_setQuantityId",
                 "CLS_ValueType");

    // A path that leads nowhere raises the reference's own error.
    ArrayElementReference nowhere(TypeInfo(ValueTypeIds::Int), ItemPath(u"a.zz"), tree.root.get());
    // Building the value does not resolve the path, so the missing element is noticed at the first
    // read.
    const ReferenceValue lost(nowhere);
    EXPECT_EQ(raisedBy([&] { lost.toInt(false); })->getMessageEntry(), &cat::MSG_UnableToResolvePath);
    // Answers null where a conversion raises, so it can be used to ask whether there is a target.
    EXPECT_EQ(lost.getReferencedValue(), nullptr);
}

TEST(ReferenceValue, OverAnyOtherReferenceCarriesOnlyItsPath)
{
    ReferenceTree tree;
    ReferenceValue value;
    // The value writes new paths into this object instead of replacing it, so the alias remains
    // usable throughout the test.
    Reference& reference = *value.getReference();
    EXPECT_EQ(reference.getUid(), Reference::uid);
    EXPECT_EQ(reference.getBase(), nullptr);
    EXPECT_EQ(reference.getUsage(), 1);
    EXPECT_EQ(value.toWString(), u"");
    EXPECT_FALSE(value.isQuantifiable());
    EXPECT_EQ(value.getQuantityId(), 0);

    value.fromString("a.b", false);
    // Comparing the names shows that the text was split at the dot. No base is needed, because
    // nothing is resolved yet.
    EXPECT_EQ(reference.getPath().getNames(), (ItemPath::NameList{u"a", u"b"}));
    EXPECT_EQ(value.toWString(), u"a.b");
    EXPECT_EQ(value.toString(), "a.b");

    struct Case {
        const char* function;
        std::function<void()> call;
    };
    const SmartPointer<Array> array(new Array);
    // The name in a row is both the trace text and the function the exception must report.
    // Conversions in both directions are covered, with and without force, since force does not
    // help when there is no element to convert.
    const Case forwarded[] = {
        {"FNC_toBool", [&] { value.toBool(false); }},     {"FNC_toInt", [&] { value.toInt(true); }},
        {"FNC_toDouble", [&] { value.toDouble(false); }}, {"FNC_toWChar", [&] { value.toWChar(false); }},
        {"FNC_toArray", [&] { value.toArray(false); }},   {"FNC_fromInt", [&] { value.fromInt(1, false); }},
        {"FNC_fromWChar", [&] { value.fromWChar(u'c', true); }},
        {"FNC_fromArray", [&] { value.fromArray(array, false); }},
    };
    for (const Case& c : forwarded) {
        SCOPED_TRACE(c.function);
        expectRaised(raisedBy(c.call), cat::MSG_InvalidReferenceType, c.function, "CLS_ReferenceValue");
    }
    EXPECT_EQ(value.toWString(), u"a.b") << "the value keeps its reference after a failure";
    expectRaised(raisedBy([&] { value.getStorable(); }), cat::MSG_ValueDoesNotContainStorable, "FNC_getStorable",
                 "CLS_ValueType");
    expectRaised(raisedBy([&] { value.setStorable({}); }), cat::MSG_ValueCanNotHoldStorables, "FNC_setStorable",
                 "CLS_ValueType");

    // Narrow text is Latin-1 both ways.
    value.fromString("caf\xe9", false);
    // The byte E9 becomes the character U+00E9 and turns back into the same byte.
    EXPECT_EQ(value.toWString(), u"caf\u00e9");
    EXPECT_EQ(value.toString(), "caf\xe9");
    value.fromWString(u"\u0100", false);
    // U+0100 is one past U+00FF, the last character a single byte can hold. The path accepts it,
    // and the error comes when it is read as narrow text.
    EXPECT_EQ(raisedBy([&] { value.toString(); })->getMessageEntry(), &kvr::cat::MSG_InvalidSingleByteCharacters);

    // A new path lets a linked item go.
    reference.setBase(tree.root.get());
    value.fromWString(u"a.x", false);
    reference.getItem();
    EXPECT_TRUE(value.isQuantifiable()) << "typed by its item";
    // The path c.d is stored without being looked up, so it need not exist; setting it releases
    // the link to x.
    value.fromWString(u"c.d", true);
    EXPECT_FALSE(reference.isLinked());
    EXPECT_EQ(reference.getPath().getNames(), (ItemPath::NameList{u"c", u"d"}));
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 0u);
}

TEST(ReferenceValue, CopiesComparisonAndOwner)
{
    ReferenceTree tree;
    ReferenceValue value(tree.referenceTo(u"a.x"));
    value.setFlags(5);
    // Reading resolves the reference, so the copies below are taken from a linked one.
    value.toInt(false); // links
    ASSERT_TRUE(value.getReference()->isLinked());

    const std::unique_ptr<ValueType> duplicate = value.duplicate();
    EXPECT_EQ(duplicate->getType(), ValueTypeIds::Reference);
    EXPECT_EQ(duplicate->getFlags(), 5);
    EXPECT_TRUE(duplicate->getReference()->isLinked());
    EXPECT_EQ(duplicate->getReference()->getUid(), ArrayElementReference::uid);
    // The duplicate is linked in its own right, which makes two links on the element.
    EXPECT_EQ(tree.middle->getElementLinkCount(u"x"), 2u);
    EXPECT_NE(value.clone(true)->getReference(), value.getReference()) << "each value owns its reference";

    // With false the copy takes the path and the flags but not the link.
    const ReferenceValue unlinked(value, false);
    EXPECT_FALSE(unlinked.getReference()->isLinked());
    EXPECT_EQ(unlinked.getReference()->getPath().toWString(), u"a.x");
    EXPECT_EQ(unlinked.getFlags(), 5);
    // A new instance begins with a blank reference and takes over neither base nor path of this
    // one.
    EXPECT_EQ(value.newInstance()->getReference()->getBase(), nullptr);

    expectRaised(raisedBy([&] { value.compare(unlinked); }), cat::MSG_FunctionNotImplemented, "FNC_compare",
                 "CLS_ReferenceValue");
    // Values of different types can still be ordered: the reference comes after the Int, and
    // swapping the sides flips the sign.
    EXPECT_EQ(value.compareAny(Int(1)), 1);
    EXPECT_EQ(Int(1).compareAny(value), -1);

    // The owner is the element node that holds the value.
    auto* node = static_cast<ArrayElementNode*>(tree.root->makeNode(0));
    auto* other = static_cast<ArrayElementNode*>(tree.middle->makeNode(0));
    // The return value tells whether the owner changed, so setting the null it already has gives
    // false.
    EXPECT_FALSE(value.setBackwardPointer(nullptr)) << "the owner it has";
    EXPECT_TRUE(value.setBackwardPointer(node));
    EXPECT_EQ(value.getReference()->getBackwardPointer(), node);
    EXPECT_FALSE(value.replaceBackwardPointer(node, node));
    // The second argument names the owner the caller believes is present. It is node and not null,
    // so nothing is replaced; the next call names node and succeeds.
    EXPECT_FALSE(value.replaceBackwardPointer(other, nullptr)) << "not the present owner";
    EXPECT_TRUE(value.replaceBackwardPointer(other, node));
    EXPECT_EQ(value.getReference()->getParentNode(), other);
    EXPECT_TRUE(value.replaceBackwardPointer(nullptr, other));
}

TEST(ReferenceValue, AChainOfReferencesThatLeadsBackIsRefused)
{
    const SmartPointer<Array> array(new Array);
    const TypeInfo referenceType(ValueTypeIds::Reference);
    // The path q is stored before an element q exists, which works because adding a reference does
    // not resolve it.
    array->addReference(u"p", ArrayElementReference(referenceType, ItemPath(u"q"), array.get()), silent);
    array->addReference(u"q", ArrayElementReference(referenceType, ItemPath(u"p"), array.get()), silent);
    // The value at p passes the read to q, whose value passes it back to p. Meeting itself again,
    // the chain ends with an exception instead of recursing without end.
    expectRaised(raisedBy([&] { array->getValue(0u)->toInt(false); }), cat::MSG_InvalidReferenceType, "FNC_toInt",
                 "CLS_ReferenceValue");
    // Writing takes the same way round, here starting from q, and is refused in the same manner.
    expectRaised(raisedBy([&] { array->getValue(1u)->fromWString(u"1", false); }), cat::MSG_InvalidReferenceType,
                 "FNC_fromWString", "CLS_ReferenceValue");
    // Nothing was left half done: the values still answer.
    EXPECT_EQ(array->getValue(0u)->getReference()->getLinkedItem(),
              static_cast<LinkParentBase*>(static_cast<ArrayElementNode*>(array->makeNode(1))));
}

} // namespace
