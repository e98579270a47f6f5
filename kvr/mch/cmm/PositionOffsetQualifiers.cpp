/*
 * Implements two tools for qualifying position offsets, a qualifier and a sphere, with the
 * modification bracket they share and their collections. A tool with a custom product owns its
 * geometry outside the element's entries. beginModification shows it as a nested element,
 * markChanged rebuilds it from the edited element, and endModification removes what is still
 * shown. The bracket remembers its thread, and reads on that thread skip the shared lock they
 * would otherwise wait for. A begin must therefore be matched by an end on the same thread.
 */
#include "kvr/mch/cmm/PositionOffsetQualifiers.h"

#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/math/MathUtilities.h"
#include "kvr/mch/cmm/CmmTexts.h"

namespace kvr::mch::cmm {

using namespace kvr::base;
using dev::qualif::FovqPlacement;
using dev::qualif::PositionOffsetQualificationSphereData;
using dev::qualif::PositionOffsetQualifierData;
using dev::qualif::QualificationTool;
using QualifierTexts = PositionOffsetQualifierTexts;
using SphereTexts = PositionOffsetQualificationSphereTexts;

// Called once the base has opened its bracket. A nested bracket of the same thread stores the same
// id again and just raises the depth.
void ModificationBracketOwner::enter()
{
    owner_.store(std::this_thread::get_id());
    ++depth_;
}

void ModificationBracketOwner::leave()
{
    // The owner is cleared by the outermost bracket alone: with two nested ones the first call
    // leaves a depth of 1 and the owner in place. A default thread id equals that of no running
    // thread.
    if (--depth_ == 0)
        owner_.store(std::thread::id());
}

namespace {

// The shared lock for a reader that does not hold the element's bracket; the bracket's
// own thread reads without it.
class SharedUnlessHeld {
public:
    // Whether the bracket is held is decided once, at construction, and a null pointer leaves the
    // guard without a lock.
    SharedUnlessHeld(ReadWriteMutex& mutex, bool held) : guard_(held ? nullptr : &mutex) {}

private:
    ReadWriteMutex::SharedGuard guard_;
};

// Ends the base's modification bracket at the end of the scope, whatever passes
// through it, unless the bracket is to stay open.
class BaseBracket {
public:
    // Must be created after enter(), because the destructor calls leave() to balance it.
    BaseBracket(QualificationTool& element, ModificationBracketOwner& owner, bool commit)
        : element_(&element), owner_(owner), commit_(commit)
    {
    }
    // A copy would end the same bracket a second time.
    BaseBracket(const BaseBracket&) = delete;
    BaseBracket& operator=(const BaseBracket&) = delete;
    ~BaseBracket()
    {
        if (!element_)
            return;
        // Ownership is given up while the base's bracket is still open. In the reverse order
        // another thread could enter in between, and this call would then undo that thread's
        // entry.
        owner_.leave();
        // The qualified name calls the base's version. A virtual call would reach the override,
        // which creates another BaseBracket.
        element_->QualificationTool::endModification(commit_);
    }
    void keepOpen() { element_ = nullptr; }

private:
    QualificationTool* element_;
    ModificationBracketOwner& owner_;
    bool commit_;
};

// The nested geometry element as it is shown inside a bracket; one that an earlier
// bracket left behind (the product was changed away from custom in it) is replaced.
void showGeometry(Array& element, const char16_t* key, const SmartPointer<Array>& shown)
{
    if (element.contains(key))
        element.setArray(std::u16string_view(key), shown, Iid::silent());
    else
        element.addArray(key, shown, Iid::silent());
}

// markChanged may have taken the shown geometry back already.
void removeIfPresent(Array& element, const char16_t* key)
{
    if (element.contains(key))
        element.remove(std::u16string_view(key), Iid::silent());
}

// The edited geometry, rebuilt from the shown element, which must be there; a record
// that cannot be read leaves the old geometry in place.
template <class Data>
void takeGeometryBack(Array& element, const char16_t* key, AutoPointer<Data>& geometry)
{
    const SmartPointer<Array> shown = element.getArray(std::u16string_view(key));
    AutoPointer<Data> edited(new Data(*shown.getValidBody()));
    geometry = std::move(edited);
    // Removed last, after the geometry has been replaced. endModification then finds the key gone
    // and has nothing to take away.
    element.remove(std::u16string_view(key), Iid::silent());
}

// The nested element that shows a tool's geometry inside a bracket.
template <class Data>
const char16_t* const geometryKey = nullptr;
// The general template is null, so a further data class needs its own specialization before its
// tool can show any geometry.
template <>
const char16_t* const geometryKey<PositionOffsetQualifierData> = QualifierTexts::customProductKey;
template <>
const char16_t* const geometryKey<PositionOffsetQualificationSphereData> = SphereTexts::customDataKey;

} // namespace

// --- the bracket of both tools -------------------------------------------------------------

template <class Kind, class Data>
CustomGeometryTool<Kind, Data>::CustomGeometryTool(const CustomGeometryTool& source, CloneOptions& options)
    : QualificationTool(source, options)
{
    // The copy gets geometry of its own, so editing one tool leaves the other unchanged. A source
    // without geometry gives a copy without it.
    if (source.customData_)
        customData_.reset(new Data(*source.customData_));
}

template <class Kind, class Data>
bool CustomGeometryTool<Kind, Data>::beginModification()
{
    const bool result = QualificationTool::beginModification();
    enter();
    // Covers the steps up to keepOpen: if reading the product or building the nested element
    // throws, the bracket is closed again without a commit.
    BaseBracket bracket(*this, *this, false);
    if (!isCustom()) {
        // From here on the bracket outlives this call and is closed by endModification.
        bracket.keepOpen();
        return result;
    }
    showGeometry(*this, geometryKey<Data>, customData_->toArray());
    bracket.keepOpen();
    return true;
}

template <class Kind, class Data>
void CustomGeometryTool<Kind, Data>::endModification(bool commit)
{
    // A thread that does not hold the bracket must not end it, so its call does nothing.
    if (!isHeldByThisThread())
        return;
    // Declared before the removal, so the nested element goes while the bracket is still open, and
    // the bracket ends even if the removal throws.
    BaseBracket bracket(*this, *this, commit);
    if (isCustom())
        removeIfPresent(*this, geometryKey<Data>);
}

template <class Kind, class Data>
void CustomGeometryTool<Kind, Data>::markChanged()
{
    // Not the customizable's markChanged: it takes the shared lock, which the bracket's
    // thread would wait for.
    SharedUnlessHeld guard(getReadWriteMutex(), isHeldByThisThread());
    if (isCustom())
        takeGeometryBack(*this, geometryKey<Data>, customData_);
    setModified(true);
}

template <class Kind, class Data>
void CustomGeometryTool<Kind, Data>::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    // A clone made inside the bracket by its own thread must not ask for the shared lock either.
    SharedUnlessHeld guard(getReadWriteMutex(), isHeldByThisThread());
    copy = SmartPointer<Array>(new Kind(static_cast<const Kind&>(*this), context));
}

template class CustomGeometryTool<PositionOffsetQualifier, PositionOffsetQualifierData>;
template class CustomGeometryTool<PositionOffsetQualificationSphere, PositionOffsetQualificationSphereData>;

// --- qualifier -----------------------------------------------------------------------------

std::u16string PositionOffsetQualifier::getDisplayTypeText() const { return QualifierTexts::displayName; }

void PositionOffsetQualifier::setDefaults(PoqProduct::Enum product, PoqMountingPosition::Enum mounting,
                                          FovqPlacement::Enum placement)
{
    const Iid silent = Iid::silent();
    // The enumerations are stored by their internal texts, which readProduct translates back.
    addWString(QualifierTexts::productKey, PoqProduct::toInternalWString(product), silent);
    addWString(QualifierTexts::mountingKey, PoqMountingPosition::toInternalWString(mounting), silent);
    addWString(QualifierTexts::fovqPlacementKey, FovqPlacement::toInternalWString(placement), silent);
    setLength(QualifierTexts::extraClearanceHeightKey, 0.0, silent);
    setModified();
}

// Takes no lock, for callers that have settled the locking themselves; getProduct adds it.
PoqProduct::Enum PositionOffsetQualifier::readProduct() const
{
    return PoqProduct::fromInternalWString(getWString(std::u16string_view(QualifierTexts::productKey)));
}

PoqProduct::Enum PositionOffsetQualifier::getProduct() const
{
    SharedUnlessHeld guard(getReadWriteMutex(), isHeldByThisThread());
    return readProduct();
}

// Takes over the data and frees the former geometry under the exclusive lock. The stored product
// stays as it is.
void PositionOffsetQualifier::setCustomData(AutoPointer<PositionOffsetQualifierData> data)
{
    ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
    customData_ = std::move(data);
}

// --- sphere --------------------------------------------------------------------------------

std::u16string PositionOffsetQualificationSphere::getDisplayTypeText() const { return SphereTexts::displayName; }

void PositionOffsetQualificationSphere::setDefaults()
{
    const Iid silent = Iid::silent();
    // This key must exist before setProduct below, which starts by reading it.
    addUInt(SphereTexts::productKey, 1, silent);
    addWString(SphereTexts::serialNumberKey, std::u16string(), silent);
    addUInt(SphereTexts::mountingPositionKey, 0, silent);
    setPositiveLength(SphereTexts::sphereDiameterKey, 25.0, silent);
    addBool(SphereTexts::verticalKey, true, silent);
    addDouble(SphereTexts::xyAngleKey, 0.0, silent);
    setProduct(1, silent);
    setModified();
}

std::uint32_t PositionOffsetQualificationSphere::readProduct() const
{
    return getUInt(std::u16string_view(SphereTexts::productKey));
}

std::uint32_t PositionOffsetQualificationSphere::getProduct() const
{
    SharedUnlessHeld guard(getReadWriteMutex(), isHeldByThisThread());
    return readProduct();
}

void PositionOffsetQualificationSphere::setProduct(std::uint32_t product, const Iid& originator)
{
    {
        // The inner scope ends the exclusive lock before sendChange, so receivers can read the
        // sphere without waiting for this thread. Inside it, readProduct is used because
        // getProduct would ask for the shared lock.
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        // An unchanged product sends no change and keeps the geometry: setting 0 on a custom
        // sphere does not reset its edited data.
        if (readProduct() == product)
            return;
        setUInt(std::u16string_view(SphereTexts::productKey), product, originator);
        // Product 0 is the custom one and starts from the standard geometry; any other product
        // drops the custom data.
        if (product != 0) {
            customData_.reset();
        } else {
            AutoPointer<PositionOffsetQualificationSphereData> data(
                new PositionOffsetQualificationSphereData(math::Vector3DBase(), 0.0, 0.0, 0.0, 0.0));
            getStandardQualificationSphereData(*data, 0);
            customData_ = std::move(data);
        }
    }
    sendChange(originator, 0);
}

PositionOffsetQualificationSphereData& getStandardQualificationSphereData(PositionOffsetQualificationSphereData& data,
                                                                          std::int32_t product)
{
    // Computed on first use, kept for the life of the process.
    static const math::Vector3DBase standardOffset = [] {
        math::Vector3DBase offset;
        offset.assignWithLength(120.0, math::Vector3DBase(0.0, 0.0, 1.0));
        return offset;
    }();
    static const double standardZAngle = math::degreesToRadians(45.0);
    // Products 0 and 1 share one geometry: an offset of 120 along z and 45 degrees, about 0.785
    // radians. Any other number clears all five fields instead of leaving old values in them.
    const bool standard = product == 0 || product == 1;
    data.offset = standard ? standardOffset : math::Vector3DBase(0.0, 0.0, 0.0);
    data.zAngle = standard ? standardZAngle : 0.0;
    data.stemCylinderDiameter = standard ? 15.0 : 0.0;
    data.stemFrustumLength = standard ? 35.0 : 0.0;
    data.stemFrustumTopDiameter = standard ? 8.0 : 0.0;
    return data;
}

// --- collections -----------------------------------------------------------------------------

PositionOffsetQualifierCollection::PositionOffsetQualifierCollection(const PositionOffsetQualifierCollection& source)
    : QualificationToolCollection(source)
{
    attachCollection();
}

SmartPointer<Storable> PositionOffsetQualifierCollection::duplicate() const
{
    // The source stays locked while the copy constructor reads it.
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return makeSmartPointer<PositionOffsetQualifierCollection>(*this);
}

SmartPointer<Element> PositionOffsetQualifierCollection::createElement()
{
    auto element = makeSmartPointer<PositionOffsetQualifier>();
    // A new qualifier starts with the machine's default product, so it needs no custom geometry.
    element->setDefaults(PoqProduct::MachineDefault, PoqMountingPosition::LeftFront, FovqPlacement::Up);
    return element;
}

std::u16string PositionOffsetQualifierCollection::getElementTypeText() const { return QualifierTexts::collectionName; }

PositionOffsetQualificationSphereCollection::PositionOffsetQualificationSphereCollection(
    const PositionOffsetQualificationSphereCollection& source)
    : QualificationToolCollection(source)
{
    attachCollection();
}

SmartPointer<Storable> PositionOffsetQualificationSphereCollection::duplicate() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return makeSmartPointer<PositionOffsetQualificationSphereCollection>(*this);
}

SmartPointer<Element> PositionOffsetQualificationSphereCollection::createElement()
{
    auto element = makeSmartPointer<PositionOffsetQualificationSphere>();
    // Without the defaults the new sphere would have no product entry for getProduct to read.
    element->setDefaults();
    return element;
}

std::u16string PositionOffsetQualificationSphereCollection::getElementTypeText() const
{
    return SphereTexts::collectionName;
}

} // namespace kvr::mch::cmm
