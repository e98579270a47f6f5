#pragma once
// A parameter whose value is chosen in a browse dialog; it only keeps which kind of
// dialog an editor offers.

#include "kvr/base/param/Parameter.h"

namespace kvr::base {

class BrowseParameter : public Parameter {
public:
    static constexpr Uid uid = 0x20022;

    // The kinds the class catalogue gives its parameters.
    enum BrowseMode : std::int32_t {
        BrowseDirectory = 1,
        BrowseFile = 2,
    };

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Parameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"BrowseParameter"; }

    std::int32_t getBrowseMode() const { return browseMode_; }

    // The Parameter's keys, then "browseMode".
    void addToArray(Array& array) const override;
    void fromArray(const Array& array, bool notify) override;

protected:
    BrowseParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                    const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                    std::unique_ptr<ValueType> defaultValue, std::int32_t browseMode);
    BrowseParameter(const BrowseParameter& other) = default;

private:
    std::int32_t browseMode_;
};

} // namespace kvr::base
