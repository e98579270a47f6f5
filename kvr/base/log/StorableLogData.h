#pragma once
// The stored form of data attached to log items.

#include "kvr/LogItem.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/base/pointer/SmartPointer.h"

namespace kvr::base {

class Array;

// Log data that can be written to an array and read back.
class StorableLogData : public LogDataBase, public ArraySupport {
public:
    static constexpr Uid uid = 0x2005A;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogDataBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"StorableLogData"; }

    // The developer text of the elements of toArray(), one line each.
    std::u16string toWString() const override;
    // A new array (repeated identifiers allowed) filled by addToArray, carrying the
    // UID of the concrete class.
    SmartPointer<Array> toArray() const override;
};

// Data that is an array. Copies share the array: a change made through one is seen
// through the other.
class LogDataArray : public StorableLogData {
public:
    static constexpr Uid uid = 0x20053;

    // A new empty array that allows repeated identifiers.
    LogDataArray();
    // Shares the array (an array being destroyed is not taken).
    explicit LogDataArray(const SmartPointer<Array>& array);
    LogDataArray(const LogDataArray& other);
    ~LogDataArray() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || StorableLogData::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogDataArray"; }

    SmartPointer<Array> getArray() const;

    // One element "Array" holding the held array.
    void addToArray(Array& array) const override;
    // From the form addToArray writes, the nested array is shared. Any other array is
    // data stored as a plain array: copies of its elements are appended to the held
    // array (announced only with `notify`).
    void fromArray(const Array& array, bool notify) override;

protected:
    LogDataArray* doClone() const override { return new LogDataArray(*this); }

private:
    SmartPointer<Array> array_;
};

} // namespace kvr::base
