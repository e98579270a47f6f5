/*
 * Tests a settings object that holds one point in time or none, and the image metadata that stores
 * such an object inside an Array. A time goes in through create or setTime and comes out through
 * getTime, where -1 means that there is none. A set time cannot be replaced directly, and
 * clearTime takes the object back to the empty state and tells its listeners. The metadata test
 * sends a time through an Array and back.
 */
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/custom/CustomizableChange.h"
#include "kvr/base/settings/ImageMetaData.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/Translation.h"
#include "kvr/base/Messages.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::base;

namespace {

// Counts the notifications it gets, so a test can tell one report from none or two.
struct ChangeCounter {
    bool onChange(CustomizableChange&)
    {
        ++count;
        return true;
    }
    int count = 0;
};

TEST(AnsiTimeCustomizableTest, HoldsATimeOrNone)
{
    const AnsiTime time(1700000000);
    const SmartPointer<AnsiTimeCustomizable> set = AnsiTimeCustomizable::create(time);
    EXPECT_TRUE(set->isTimeSet());
    EXPECT_EQ(set->getTime().getTime(), 1700000000);
    EXPECT_TRUE(set->isModified());
    EXPECT_EQ(set->getSummary()->getFormatText(), time.toIsoWString());

    const SmartPointer<AnsiTimeCustomizable> none = AnsiTimeCustomizable::create(AnsiTime(-1));
    EXPECT_FALSE(none->isTimeSet());
    // The raw field reads 0 when there is no time, while getTime answers -1, so code that reads
    // the field directly must not take 0 for a time.
    EXPECT_EQ(none->getUInt(std::u16string_view(AnsiTimeCustomizable::timeKey)), 0u);
    EXPECT_EQ(none->getTime().getTime(), -1);
    EXPECT_EQ(none->getSummary()->getFormatText(), markDeveloperText(u"-"));

    AnsiTimeCustomizable empty;
    EXPECT_FALSE(empty.isTimeSet());
    EXPECT_FALSE(empty.getTime().isValid());
}

TEST(AnsiTimeCustomizableTest, SetTimeOnlyOnce)
{
    const SmartPointer<AnsiTimeCustomizable> object = AnsiTimeCustomizable::create(AnsiTime(5));
    // The refused call leaves the first value, 5, in place.
    EXPECT_TRUE(testsupport::raises([&] { object->setTime(AnsiTime(6)); }, kvr::base::cat::MSG_UnableToAdd));
    EXPECT_EQ(object->getTime().getTime(), 5);

    AnsiTimeCustomizable beyondRange;
    // The field is read as an unsigned 32-bit number, and 1 << 33 does not fit. Cut to its low 32
    // bits it would become 0, which reads as no time, so the conversion has to raise an error
    // instead.
    EXPECT_TRUE(testsupport::raises([&] { beyondRange.setTime(AnsiTime(std::int64_t{1} << 33)); },
                                    kvr::base::cat::MSG_CanNotConvert));
}

TEST(AnsiTimeCustomizableTest, ClearTimeReportsOnceWhenATimeWasSet)
{
    const SmartPointer<AnsiTimeCustomizable> object = AnsiTimeCustomizable::create(AnsiTime(100));
    ChangeCounter counter;
    object->addListener(&counter, &ChangeCounter::onChange);
    object->clearTime(Iid(3, 3));
    EXPECT_EQ(counter.count, 1);
    EXPECT_FALSE(object->isTimeSet());
    EXPECT_EQ(object->getTime().getTime(), -1);
    EXPECT_EQ(object->getSummary()->getFormatText(), markDeveloperText(u"-"));

    // There is no time left to clear, so nothing changes and the count stays at 1.
    object->clearTime(Iid(3, 3));
    EXPECT_EQ(counter.count, 1);
    // counter was declared after object and is destroyed before it, so the registration must end
    // here or object would keep a pointer to a dead listener.
    object->removeListener(&counter, &ChangeCounter::onChange);
}

TEST(AnsiTimeCustomizableTest, CreateCopyIsADeepCopyOfItsClass)
{
    const SmartPointer<AnsiTimeCustomizable> object = AnsiTimeCustomizable::create(AnsiTime(42));
    const SmartPointer<Customizable> copy = object->createCopy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), object.get());
    // The copy comes back as a Customizable; the matching uid is what makes the cast on the next
    // line valid.
    EXPECT_EQ(copy->getUid(), AnsiTimeCustomizable::uid);
    EXPECT_EQ(static_cast<AnsiTimeCustomizable&>(*copy).getTime().getTime(), 42);
}

TEST(ImageMetaDataTest, CreationTimeRoundTrip)
{
    ImageMetaData written;
    written.setCreationTime(AnsiTime(1600000000));
    Array stored;
    written.addToArray(stored);
    // The time is stored as a nested array with its own class, not as a bare number.
    EXPECT_EQ(stored.getArray(std::u16string_view(ImageMetaData::creationTimeKey))->getUid(),
              AnsiTimeCustomizable::uid);

    ImageMetaData read;
    read.fromArray(stored, false);
    EXPECT_EQ(read.getCreationTime().getTime(), 1600000000);

    // Reading from an array without the entry clears the time read before, so a reused object does
    // not keep 1600000000.
    read.fromArray(Array(), false);
    EXPECT_FALSE(read.getCreationTime().isValid());
}

} // namespace
