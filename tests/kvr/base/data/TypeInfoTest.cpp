/*
 * Checks the small description of a value type, made of a type id, a quantity id and a class uid,
 * and its form as an array. Equality compares all three fields, except that a storable type
 * without a class uid is equal to nothing, itself included. addToArray writes the fields silently
 * as three named elements in a fixed order, and fromArray needs those names to build the same
 * description again.
 */
#include "kvr/base/data/TypeInfo.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"

#include "support/ArrayChangeRecorder.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

namespace {

using kvr::base::TypeInfo;

constexpr std::int32_t storableTypeId = 161;
constexpr std::int32_t doubleTypeId = 121;
constexpr std::int32_t arrayType = 151;

TEST(TypeInfo, ConstructorsFillTheirFieldsOnly)
{
    // Declaring the objects constexpr also makes the compiler prove that they can be built at
    // compile time.
    constexpr TypeInfo quantified(doubleTypeId, 1);
    EXPECT_EQ(quantified.getType(), doubleTypeId);
    EXPECT_EQ(quantified.getQuantityId(), 1);
    EXPECT_EQ(quantified.getUid(), 0u);

    // forClass takes the uid first and the type second, while the constructor begins with the
    // type. Both are plain numbers, so the compiler would not notice a swap.
    constexpr TypeInfo ofClass = TypeInfo::forClass(0x20018, arrayType);
    EXPECT_EQ(ofClass.getType(), arrayType);
    EXPECT_EQ(ofClass.getQuantityId(), 0);
    EXPECT_EQ(ofClass.getUid(), 0x20018u);
}

TEST(TypeInfo, EqualityComparesAllFieldsAndNeverMatchesAStorableOfUnknownClass)
{
    struct Case {
        TypeInfo a;
        TypeInfo b;
        bool equal;
    };
    // The arrayType pair without a uid is equal while the same pair with storableTypeId is not.
    // The exception depends on the type and not on the uid being zero.
    const Case cases[] = {
        {TypeInfo(doubleTypeId, 1), TypeInfo(doubleTypeId, 1), true},
        {TypeInfo(doubleTypeId, 1), TypeInfo(doubleTypeId, 9), false},
        {TypeInfo(doubleTypeId), TypeInfo(101), false},
        {TypeInfo::forClass(0x20030, arrayType), TypeInfo::forClass(0x20031, arrayType), false},
        {TypeInfo::forClass(0x20030, storableTypeId), TypeInfo::forClass(0x20030, storableTypeId), true},
        {TypeInfo(storableTypeId), TypeInfo(storableTypeId), false},
        {TypeInfo(storableTypeId), TypeInfo::forClass(0x20030, storableTypeId), false},
        {TypeInfo(arrayType), TypeInfo(arrayType), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.getType() << "/" << c.a.getQuantityId() << "/" << c.a.getUid();
        EXPECT_EQ(c.b == c.a, c.equal);
        // Inequality must be the exact opposite even for a storable of unknown class, where both
        // == is false and != is true for identical fields.
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    const TypeInfo unknown(storableTypeId);
    // Equality is not reflexive for this value, so a search based on == cannot find it, even when
    // given the very same object.
    EXPECT_FALSE(unknown == unknown);
}

TEST(TypeInfo, TheStoredFormHoldsThreeNamedElementsAndReadsBack)
{
    // 0xFFFF and 0xFFFFFFFF lie above the signed ranges of the Short and Int elements that store
    // them. The round trip must still bring back the same field values.
    for (const TypeInfo& info : {TypeInfo(doubleTypeId, 0xFFFF), TypeInfo::forClass(0x20030, storableTypeId),
                                 TypeInfo::forClass(0xFFFFFFFFu, arrayType)}) {
        kvr::base::SmartPointer<kvr::base::Array> array(new kvr::base::Array);
        kvr::test::ArrayChangeRecorder changes;
        // The recorder has to listen before the write, since it would otherwise count zero changes
        // whatever addToArray did.
        changes.listen(*array);
        info.addToArray(*array);
        EXPECT_EQ(changes.size(), 0u) << "written without notification";
        // The checks below address the elements by position, so the test stops here if one is
        // absent.
        ASSERT_EQ(array->getSize(), 3u);
        EXPECT_EQ(array->getId(0), u"type");
        EXPECT_EQ(array->getType(0u), kvr::base::ValueTypeIds::Int);
        EXPECT_EQ(array->getId(1), u"quantityId");
        EXPECT_EQ(array->getType(1u), kvr::base::ValueTypeIds::Short);
        EXPECT_EQ(array->getId(2), u"uid");
        EXPECT_EQ(array->getType(2u), kvr::base::ValueTypeIds::Int);

        const TypeInfo read = TypeInfo::fromArray(*array);
        EXPECT_EQ(read.getType(), info.getType());
        EXPECT_EQ(read.getQuantityId(), info.getQuantityId());
        EXPECT_EQ(read.getUid(), info.getUid());
    }
    // With the type alone present, reading must raise an error and not fill the other two fields
    // with defaults.
    kvr::base::Array incomplete;
    incomplete.addInt(u"type", doubleTypeId, kvr::Iid::silent());
    EXPECT_TRUE(testsupport::raises([&] { TypeInfo::fromArray(incomplete); }, kvr::base::cat::MSG_ItemNotFound));
}

} // namespace
