#pragma once
// The CMM's position-offset qualifiers and qualification spheres, and their
// collections. A qualifier or sphere names a standard product, whose geometry the
// software knows, or is custom and carries its own geometry. While an element is being
// edited (inside a modification bracket) its custom geometry is shown as a nested
// element, "customProduct" or "CustomData", so that an editor changes it like any
// other member; markChanged takes the edited copy back.
//
// The writer of stored data opens a bracket on every settings object it writes, so a
// custom element is written with its nested geometry; the reader ends with markChanged,
// which turns the nested geometry back into the element's own. A custom element read
// without it fails the read.

#include "kvr/AutoPointer.h"
#include "kvr/dev/qualif/PositionOffsetQualifierData.h"
#include "kvr/dev/qualif/QualificationTool.h"
#include "kvr/mch/cmm/PoqEnumerations.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace kvr::mch::cmm {

// The thread that holds an element's modification bracket and how deeply. That thread
// holds the element's lock exclusively, and the framework's lock would make it wait for
// itself if it asked for shared access: it reads its own element without the shared
// lock. An end of a bracket on another thread, or after the last one, has nothing to
// release.
class ModificationBracketOwner {
public:
    ModificationBracketOwner() = default;
    // A copy is never inside a bracket.
    ModificationBracketOwner(const ModificationBracketOwner&) {}
    ModificationBracketOwner& operator=(const ModificationBracketOwner&) = delete;

    bool isHeldByThisThread() const { return owner_.load() == std::this_thread::get_id(); }
    // On the thread that has just taken the exclusive lock.
    void enter();
    // On the holding thread, before it releases the lock.
    void leave();

private:
    std::atomic<std::thread::id> owner_{};
    std::uint32_t depth_ = 0;
};

// A qualification tool whose custom kind carries its own geometry, a `Data`, shown as
// the nested element while a modification bracket is open. `Kind` is the tool's class.
template <class Kind, class Data>
class CustomGeometryTool : public dev::qualif::QualificationTool, private ModificationBracketOwner {
public:
    // The custom geometry; null for a standard product.
    const Data* getCustomData() const { return customData_.get(); }

    // Takes the exclusive lock; a custom tool shows its geometry as the nested element.
    // A custom tool without geometry is the fatal invalid-pointer error, and the lock is
    // released again.
    bool beginModification() override;
    // Removes a shown geometry that is still there and always releases the lock; an end
    // on a thread without an open bracket releases nothing.
    void endModification(bool commit) override;
    // A custom tool takes its geometry from the nested element, which must be there, and
    // removes the element; then the element is modified.
    void markChanged() override;

protected:
    CustomGeometryTool() = default;
    CustomGeometryTool(const CustomGeometryTool& source, base::CloneOptions& options);

    using ModificationBracketOwner::isHeldByThisThread;
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;

    AutoPointer<Data> customData_;

private:
    // Whether the stored product is the custom one; read without taking the lock.
    virtual bool isCustom() const = 0;
};

class PositionOffsetQualifier;
class PositionOffsetQualificationSphere;
extern template class CustomGeometryTool<PositionOffsetQualifier, dev::qualif::PositionOffsetQualifierData>;
extern template class CustomGeometryTool<PositionOffsetQualificationSphere,
                                         dev::qualif::PositionOffsetQualificationSphereData>;

// "product", "mounting" and "fovqPlacement" (internal texts of their enumerations) and
// "extraClearanceHeight" (a length); a custom qualifier's geometry, shown as
// "customProduct", besides.
class PositionOffsetQualifier
    : public CustomGeometryTool<PositionOffsetQualifier, dev::qualif::PositionOffsetQualifierData> {
public:
    static constexpr Uid uid = 0x80051;

    PositionOffsetQualifier() = default;
    PositionOffsetQualifier(const PositionOffsetQualifier& source, base::CloneOptions& options)
        : CustomGeometryTool(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || QualificationTool::isOfType(u); }
    std::u16string getTypeName() const override { return u"PositionOffsetQualifier"; }
    std::u16string getDisplayTypeText() const override;

    void setDefaults(PoqProduct::Enum product, PoqMountingPosition::Enum mounting,
                     dev::qualif::FovqPlacement::Enum placement);
    // The stored "product"; a text of no product raises the enumeration's error.
    PoqProduct::Enum getProduct() const;
    // Makes the qualifier custom with `data`, or takes its geometry away with a null
    // pointer; under the exclusive lock.
    void setCustomData(AutoPointer<dev::qualif::PositionOffsetQualifierData> data);

private:
    PoqProduct::Enum readProduct() const;
    bool isCustom() const override { return readProduct() == PoqProduct::Custom; }
};

// "Product" (0 custom), "SerialNumber", "MountingPosition", "SphereDiameter",
// "Vertical" and "XYAngle"; a custom sphere's geometry, shown as "CustomData", besides.
class PositionOffsetQualificationSphere
    : public CustomGeometryTool<PositionOffsetQualificationSphere, dev::qualif::PositionOffsetQualificationSphereData> {
public:
    static constexpr Uid uid = 0x80054;

    PositionOffsetQualificationSphere() = default;
    PositionOffsetQualificationSphere(const PositionOffsetQualificationSphere& source, base::CloneOptions& options)
        : CustomGeometryTool(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || QualificationTool::isOfType(u); }
    std::u16string getTypeName() const override { return u"PositionOffsetQualificationSphere"; }
    std::u16string getDisplayTypeText() const override;

    void setDefaults();
    std::uint32_t getProduct() const;
    // Product 0 gets the standard sphere's geometry as its custom geometry, any other
    // product none; a change is announced (kind 0) after the lock is released. The same
    // product again changes nothing.
    void setProduct(std::uint32_t product, const Iid& originator);

private:
    std::uint32_t readProduct() const;
    bool isCustom() const override { return readProduct() == 0; }
};

// The geometry of the standard sphere for products 0 and 1 (offset 120 along z, z
// angle 45 degrees, stem 15, 35 and 8); all zero for any other product.
dev::qualif::PositionOffsetQualificationSphereData& getStandardQualificationSphereData(
    dev::qualif::PositionOffsetQualificationSphereData& data, std::int32_t product);

class PositionOffsetQualifierCollection : public dev::qualif::QualificationToolCollection {
public:
    static constexpr Uid uid = 0x80052;

    PositionOffsetQualifierCollection() = default;
    PositionOffsetQualifierCollection(const PositionOffsetQualifierCollection& source);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || QualificationToolCollection::isOfType(u); }
    std::u16string getTypeName() const override { return u"PositionOffsetQualifierCollection"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    // The machine's default product at the left front, its field-of-view part up.
    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override;
    Uid getElementUid() const override { return PositionOffsetQualifier::uid; }
};

class PositionOffsetQualificationSphereCollection : public dev::qualif::QualificationToolCollection {
public:
    static constexpr Uid uid = 0x80055;

    PositionOffsetQualificationSphereCollection() = default;
    PositionOffsetQualificationSphereCollection(const PositionOffsetQualificationSphereCollection& source);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || QualificationToolCollection::isOfType(u); }
    std::u16string getTypeName() const override { return u"PositionOffsetQualificationSphereCollection"; }
    base::SmartPointer<base::Storable> duplicate() const override;

    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override;
    Uid getElementUid() const override { return PositionOffsetQualificationSphere::uid; }
};

} // namespace kvr::mch::cmm
