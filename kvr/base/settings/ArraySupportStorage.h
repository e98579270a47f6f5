#pragma once
// A stored holder of an object that writes and reads itself as an array: the settings
// record keeps the object's array under "Data", and hands it back to an object of the
// held class. Holders of particular classes derive from it.

#include "kvr/base/custom/Structured.h"

namespace kvr::base {

class ArraySupport;

class ArraySupportStorage : public Structured {
public:
    static constexpr Uid uid = 0x20084;
    static constexpr const char16_t* dataKey = u"Data";

    // Empty: "Data" comes from the stored form or from storeObject.
    ArraySupportStorage() = default;
    ArraySupportStorage(const ArraySupportStorage& source, CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"ArraySupportStorage"; }

    // Reads the object from "Data" (fromArray with `notify`); without "Data" the
    // array's missing-item error, and the object stays as it was.
    void restoreObject(ArraySupport& object, bool notify) const;
    // Puts the object's array under "Data", replacing the one held before.
    void storeObject(const ArraySupport& object, const Iid& originator);

protected:
    void cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const override;
};

} // namespace kvr::base
