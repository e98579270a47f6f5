#pragma once
// The flags, display-data converter and unit provider with which a settings object
// builds its parameters. A value record: copies share the converter and keep the
// provider alive when it is a counted body.

#include "kvr/base/param/DisplayDataConverter.h"
#include "kvr/base/unit/UnitProvider.h"
#include "kvr/base/pointer/WeakPointer.h"

#include <cstdint>

namespace kvr::base {

class ParameterCreationOptions {
public:
    ParameterCreationOptions(bool editable, bool visible,
                             const SmartPointer<DisplayDataConverter>& displayDataConverter = {},
                             UnitProvider* unitProvider = nullptr);
    ParameterCreationOptions(const ParameterCreationOptions& other) = default;
    ParameterCreationOptions& operator=(const ParameterCreationOptions& other);
    ~ParameterCreationOptions() = default;

    bool isEditable() const { return editable_; }
    bool isVisible() const { return visible_; }
    const SmartPointer<DisplayDataConverter>& getDisplayDataConverter() const { return displayDataConverter_; }
    UnitProvider* getUnitProvider() const { return unitProvider_; }

    // This record with another editable flag.
    ParameterCreationOptions withEditable(bool editable) const;

    // The provider's nominal (or deviation) unit of the quantity; without a provider,
    // or when it has none, the quantity's display unit.
    SmartPointer<Unit> getUnit(std::uint16_t quantityId, bool nominal) const;

    // Editable and visible, no converter, no provider: the options of parameters made
    // from their class UID.
    static const ParameterCreationOptions& defaults();

private:
    void holdProvider();

    bool editable_;
    bool visible_;
    SmartPointer<DisplayDataConverter> displayDataConverter_;
    UnitProvider* unitProvider_;
    // The provider's own counted body, of whichever of the two body kinds it is.
    SmartPointer<SmartBody> providerBody_;
    SmartPointer<SmartBodyTmpl<MutexWrapper>> providerWeakBody_;
};

} // namespace kvr::base
