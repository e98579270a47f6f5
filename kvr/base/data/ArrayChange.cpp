/*
 * Builds the notification of one array modification and turns it into text. A change starts out
 * with the element fields its constructor was given; setIndexAndId can fill in the first element
 * later, and toWString prints the fields that are set.
 */
#include "kvr/base/data/ArrayChange.h"

#include "kvr/StringConverter.h"

namespace kvr::base {

std::u16string arrayChangeSubjectName(ArrayChangeSubject subject)
{
    // The place in the table is the enumerator's number, 0 to 16, so a new subject needs its name
    // at the same place here.
    static constexpr const char16_t* names[] = {
        u"General", u"Add",   u"Insert", u"Value",  u"Quantity", u"Remove", u"Type",    u"Swap",  u"Id",
        u"TypeConversionMode", u"Size", u"Clear", u"Update", u"Link", u"Unlink", u"Current", u"Flags",
    };
    const auto value = static_cast<std::int32_t>(subject);
    // The signed comparison also catches negative numbers; 17 lies past the last name and comes
    // out as the text 17.
    if (value >= 0 && value < static_cast<std::int32_t>(std::size(names)))
        return names[value];
    return kvr::StringConverter::intToWString(value);
}

ArrayChange::ArrayChange(ArrayChangeSubject subject, const Iid& sender, const Iid& originator, bool needsAdjustment)
    : CompositeNotification(sender, originator), subject_(subject), needsAdjustment_(needsAdjustment)
{
}

ArrayChange::ArrayChange(ArrayChangeSubject subject, const Iid& sender, std::int32_t index1, std::int32_t index2,
                         const Iid& originator)
    : CompositeNotification(sender, originator), subject_(subject), index1_(index1), index2_(index2)
{
}

ArrayChange::ArrayChange(ArrayChangeSubject subject, const Iid& sender, std::int32_t index1, const std::u16string* id,
                         const Iid& originator)
    : CompositeNotification(sender, originator), subject_(subject), index1_(index1)
{
    // Copied, so the caller's string need not outlive the change.
    if (id)
        id1_ = *id;
}

ArrayChange::ArrayChange(ArrayChangeSubject subject, const Iid& sender, std::int32_t index1, const std::u16string* id1,
                         const std::u16string* id2, const Iid& originator)
    : CompositeNotification(sender, originator), subject_(subject), index1_(index1)
{
    if (id1)
        id1_ = *id1;
    if (id2)
        id2_ = *id2;
}

void ArrayChange::setIndexAndId(std::int32_t index, const std::u16string* id)
{
    index1_ = index;
    if (id)
        id1_ = *id;
    else
        id1_.reset();
    // The element is now named, so the request is settled; the second index and identifier stay as
    // they were.
    needsAdjustment_ = false;
}

std::u16string ArrayChange::toWString() const
{
    std::u16string text = u"ArrayChange, Subject = " + arrayChangeSubjectName(subject_);
    // An index of -1 is left out. Add at index 2 with identifier a gives: ArrayChange, Subject =
    // Add, Index1 = 2, Id1 = L"a", followed by the composite part.
    if (index1_ != -1)
        text += u", Index1 = " + kvr::StringConverter::intToWString(index1_);
    if (index2_ != -1)
        text += u", Index2 = " + kvr::StringConverter::intToWString(index2_);
    if (id1_)
        text += u", Id1 = L\"" + *id1_ + u"\"";
    if (id2_)
        text += u", Id2 = L\"" + *id2_ + u"\"";
    if (needsAdjustment_)
        text += u", *** NEEDS ADJUSTMENT ***";
    return text + u", " + describeComposite();
}

} // namespace kvr::base
