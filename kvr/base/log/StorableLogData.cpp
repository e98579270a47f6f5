#include "kvr/base/log/StorableLogData.h"

#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/Writer.h"

namespace kvr::base {

namespace {
constexpr char16_t arrayKey[] = u"Array";
}

std::u16string StorableLogData::toWString() const
{
    // Without the addresses and rules of the verbose dump: they differ between an item
    // and the same item read back, and mean nothing to whoever reads the report.
    WStringWriter writer;
    toArray()->dump(writer, 0, true, 0, 0, false);
    return markDeveloperText(writer.getWString());
}

SmartPointer<Array> StorableLogData::toArray() const
{
    auto array = makeSmartPointer<Array>();
    array->allowDuplicateIds();
    addToArray(*array);
    array->setTypeUid(getUid());
    return array;
}

LogDataArray::LogDataArray() : array_(makeSmartPointer<Array>()) { array_->allowDuplicateIds(); }

LogDataArray::LogDataArray(const SmartPointer<Array>& array) : array_(array) {}

LogDataArray::LogDataArray(const LogDataArray& other) = default;

LogDataArray::~LogDataArray() = default;

SmartPointer<Array> LogDataArray::getArray() const { return array_; }

void LogDataArray::addToArray(Array& array) const { array.addArray(arrayKey, array_, Iid::null()); }

void LogDataArray::fromArray(const Array& array, bool notify)
{
    if (array.getSize() <= 1 && array.contains(arrayKey)) {
        array_ = array.getArray(arrayKey);
        return;
    }
    array_->appendArray(array, false, notify ? Iid::null() : Iid::silent());
}

} // namespace kvr::base
