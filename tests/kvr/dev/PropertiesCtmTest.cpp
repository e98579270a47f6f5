// Device properties settings: the one nested "Data" array, its deep copies, and the
// device types' texts.

#include "kvr/dev/PropertiesCtm.h"

#include "kvr/Messages.h"
#include "kvr/base/Messages.h"
#include "kvr/base/custom/Structured.h"

#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::dev::DeviceType;
using kvr::dev::PropertiesCtm;
using testsupport::raises;

using kvr::test::silent;

TEST(PropertiesCtm, DataIsSetOnceAndReadBack)
{
    PropertiesCtm properties;
    EXPECT_EQ(properties.getSize(), 0u);
    EXPECT_FALSE(properties.isModified());
    // Missing data raises instead of giving a null pointer, so callers need not test the result
    // but must be ready for the exception.
    EXPECT_TRUE(raises([&] { properties.getData(); }, cat::MSG_ItemNotFound));

    auto data = makeSmartPointer<Array>();
    data->addInt(u"Axes", 3, silent);
    properties.setData(data);
    EXPECT_TRUE(properties.isModified());
    // The record keeps the very array it was given, not a copy, so later changes through data
    // would show in it.
    EXPECT_EQ(properties.getData().get(), data.get());
    EXPECT_EQ(properties.getId(0), u"Data");

    // setData adds and does not replace. The failure to add carries the existing element as its
    // cause, and the first array stays in place, as the next two checks show.
    EXPECT_TRUE(raises([&] { properties.setData(makeSmartPointer<Array>()); }, cat::MSG_UnableToAdd,
                       &cat::MSG_ElementAlreadyExists));
    EXPECT_EQ(properties.getSize(), 1u);
    EXPECT_EQ(properties.getData().get(), data.get());
}

TEST(PropertiesCtm, ACloneHoldsItsOwnData)
{
    auto source = makeSmartPointer<PropertiesCtm>();
    auto data = makeSmartPointer<Array>();
    data->addInt(u"Axes", 3, silent);
    source->setData(data);

    const SmartPointer<Array> copy = source->cloneWithReferences(false, false);
    auto* clone = dynamic_cast<PropertiesCtm*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getUid(), 0x120001u);
    // A clone counts as modified from the start, like a record that was just filled.
    EXPECT_TRUE(clone->isModified());
    ASSERT_NE(clone->getData().get(), data.get());

    // Changes one value and adds another in the clone. The source must still show 3 axes and a
    // single element, which a shared array would not.
    clone->getData()->setInt(std::u16string_view(u"Axes"), 5, silent);
    clone->getData()->addBool(u"Rotary", true, silent);
    EXPECT_EQ(data->getInt(std::u16string_view(u"Axes")), 3);
    EXPECT_EQ(data->getSize(), 1u);
}

TEST(PropertiesCtm, TellsItsClass)
{
    PropertiesCtm properties;
    EXPECT_EQ(properties.getTypeName(), u"PropertiesCtm");
    EXPECT_TRUE(properties.isOfType(0x120001));
    EXPECT_TRUE(properties.isOfType(Customizable::uid));
    EXPECT_TRUE(properties.isOfType(Array::uid));
    // Structured is a settings class too, but not a base of this one, so isOfType must not accept
    // it.
    EXPECT_FALSE(properties.isOfType(Structured::uid));
}

TEST(DeviceType, TextsOfBothValues)
{
    EXPECT_EQ(DeviceType::toInternalWString(DeviceType::Static), u"Static");
    EXPECT_EQ(DeviceType::toInternalWString(DeviceType::Dynamic), u"Dynamic");
    // The display form puts U+E000 in front of the internal text, so the two forms are not
    // interchangeable.
    EXPECT_EQ(DeviceType::toDisplayWString(DeviceType::Static), u"\uE000Static");
    EXPECT_EQ(DeviceType::toDisplayWString(DeviceType::Dynamic), u"\uE000Dynamic");
    EXPECT_EQ(DeviceType::fromInternalWString(u"Dynamic"), DeviceType::Dynamic);
    EXPECT_TRUE(raises([] { DeviceType::toInternalWString(static_cast<DeviceType::Enum>(2)); },
                       kvr::cat::MSG_NoInternalStringForEnum));
    // Case matters when reading a text back: "static" is refused although "Static" is the internal
    // text of a value.
    EXPECT_TRUE(raises([] { DeviceType::fromInternalWString(u"static"); }, kvr::cat::MSG_NoEnumForInternalString));
}

} // namespace
