/*
 * Converts the creation time to and from its stored form, in which it is a nested time object
 * rather than a plain value.
 */
#include "kvr/base/settings/ImageMetaData.h"

#include "kvr/base/data/StoredClass.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"

namespace kvr::base {

void ImageMetaData::addToArray(Array& array) const
{
    array.addArray(creationTimeKey, AnsiTimeCustomizable::create(creationTime_), Iid::silent());
}

void ImageMetaData::fromArray(const Array& array, bool)
{
    const SmartPointer<Array> stored = array.getArray(std::u16string_view(creationTimeKey), SmartPointer<Array>());
    if (!stored) {
        // A default-constructed object already holds a time, which would otherwise pass for the
        // stored one.
        creationTime_.setInvalid();
        return;
    }
    creationTime_ =
        storedAs<AnsiTimeCustomizable>(stored, KVR_SITE(cat::FNC_fromArray, cat::CLS_ImageMetaData))->getTime();
}

} // namespace kvr::base
