#pragma once
// The stored holders of the CMM settings: the machine's properties (the entry
// "cmm.xml" of a CMM settings file holds one), the probe data and the lens data. Each
// keeps its content as one nested array under "Data", written and read by others.

#include "kvr/base/custom/Structured.h"
#include "kvr/base/settings/ArraySupportStorage.h"

namespace kvr::mch::cmm {

class CmmPropertiesData : public base::ArraySupportStorage {
public:
    static constexpr Uid uid = 0x80022;

    CmmPropertiesData() = default;
    CmmPropertiesData(const CmmPropertiesData& source, base::CloneOptions& options) : ArraySupportStorage(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ArraySupportStorage::isOfType(u); }
    std::u16string getTypeName() const override { return u"CmmPropertiesData"; }

    // The array read from a CMM settings file as the holder; an array of another class
    // makes the file unreadable ("Incompatible types."), an empty one stays empty.
    static base::SmartPointer<CmmPropertiesData> fromStored(const base::SmartPointer<base::Array>& read);

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

class ProbeData : public base::Structured {
public:
    static constexpr Uid uid = 0x80023;

    ProbeData() = default;
    ProbeData(const ProbeData& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"ProbeData"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

class LensData : public base::Structured {
public:
    static constexpr Uid uid = 0x8001c;

    LensData() = default;
    LensData(const LensData& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"LensData"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::mch::cmm
