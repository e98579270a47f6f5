#pragma once
// The stored description of an image: its creation time.

#include "kvr/AnsiTime.h"
#include "kvr/base/data/Storable.h"

namespace kvr::base {

class ImageMetaData : public Storable {
public:
    static constexpr Uid uid = 0x20090;
    static constexpr char16_t creationTimeKey[] = u"Creation Time";

    // Created now.
    ImageMetaData() = default;
    ImageMetaData(const ImageMetaData& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"ImageMetaData"; }
    SmartPointer<Storable> duplicate() const override { return makeSmartPointer<ImageMetaData>(*this); }

    const AnsiTime& getCreationTime() const { return creationTime_; }
    void setCreationTime(const AnsiTime& time) { creationTime_ = time; }

    // "Creation Time": the time as a nested AnsiTimeCustomizable.
    void addToArray(Array& array) const override;
    // Without "Creation Time" the creation time becomes invalid.
    void fromArray(const Array& array, bool notify) override;

private:
    AnsiTime creationTime_;
};

} // namespace kvr::base
