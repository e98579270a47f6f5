/*
 * Fits the generic move-settings entry and its collection to VideoMoveSettings. An entry keeps its
 * values in its own member array: setDefaults fills that array from a default-constructed
 * VideoMoveSettings, and createParameterSet reads the nested records back under the same keys and
 * offers them as parameters. The three nested records therefore have to be stored before
 * parameters are requested. The instantiations at the end supply the template members that are not
 * specialised here.
 */
#include "kvr/mch/cmm/VideoSettings.h"

#include "kvr/base/data/StoredClass.h"
#include "kvr/base/numberparam/BoolParameter.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/Parameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/dev/MovementParametersCtm.h"
#include "kvr/geom/TargetStyles.h"
#include "kvr/math/GeometrySettings.h"
#include "kvr/mch/cmm/CmmTexts.h"
#include "kvr/mch/cmm/Messages.h"
#include "kvr/mch/cmm/MoveSettings.h"

namespace kvr::mch::cmm {

using namespace kvr::base;

template <>
std::u16string VideoMoveSettingsElm::getDisplayTypeText() const
{
    return VideoSettingsTexts::displayName;
}

// Copies each default into the member array under the silent originator, so that the entry is
// marked as modified once, after its last member is in place.
template <>
void VideoMoveSettingsElm::setDefaults()
{
    const Iid silent = Iid::silent();
    const SmartPointer<VideoMoveSettings> defaults = makeSmartPointer<VideoMoveSettings>();
    setPositiveLength(VideoSettingsTexts::approachDistanceKey, defaults->getSpatium(), silent);
    addBool(VideoSettingsTexts::usePreferredDirectionKey, defaults->isDirectional(), silent);
    addArray(VideoSettingsTexts::preferredDirectionKey, math::Direction3DCtm::create(defaults->getDirection()), silent);
    // The entry gets its own clone of the style, because the original belongs to the temporary
    // defaults object.
    addArray(VideoSettingsTexts::styleKey, defaults->getStyle().cloneWithReferences(false, false), silent);
    auto movement = makeSmartPointer<dev::MovementParametersCtm>();
    movement->setMovementParameters(defaults->getMovementParameters());
    addArray(VideoSettingsTexts::movementSettingsKey, movement, silent);
    setModified();
}

template <>
void VideoMoveSettingsElm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                              const Iid& originator)
{
    const bool editable = options.isEditable();
    const bool visible = options.isVisible();
    // The indexes into names and descriptions follow the order of the parameters: 0 distance, 1
    // use of the direction, 2 direction, 3 style, 4 movement. A parameter inserted between them
    // shifts the later indexes.
    parameterSet.addParameter(makeSmartPointer<DoubleParameter>(VideoSettingsTexts::approachDistanceKey,
                                                                VideoSettingsTexts::names[0], editable, visible,
                                                                VideoSettingsTexts::descriptions[0], u"", u"",
                                                                options.getUnit(QuantityPositiveLength, true), 0.1, 0.1,
                                                                100.0, SmartPointer<Array>(), u'.'),
                              originator);
    parameterSet.addParameter(makeSmartPointer<BoolParameter>(
                                  VideoSettingsTexts::usePreferredDirectionKey, VideoSettingsTexts::names[1], editable,
                                  visible, VideoSettingsTexts::descriptions[1], u"", u"", u"false", u"true", false),
                              originator);

    // One log location serves the three lookups below. They are resolved before the first nested
    // parameter is added, and the calls that follow dereference them directly, relying on
    // requiredStoredAs to deliver an object.
    const LogLocation site = KVR_SITE(cat::FNC_createParameterSet, cat::CLS_VideoMoveSettingsElement);
    const auto direction = requiredStoredAs<math::Direction3DCtm>(
        getArray(std::u16string_view(VideoSettingsTexts::preferredDirectionKey)), site);
    const auto style =
        requiredStoredAs<geom::trg::NominalStyle>(getArray(std::u16string_view(VideoSettingsTexts::styleKey)), site);
    const auto movement = requiredStoredAs<dev::MovementParametersCtm>(
        getArray(std::u16string_view(VideoSettingsTexts::movementSettingsKey)), site);
    SmartPointer<Parameter> nested;
    addCustomizableParameter(nested, *direction, VideoSettingsTexts::preferredDirectionKey,
                             VideoSettingsTexts::names[2], options, VideoSettingsTexts::descriptions[2], parameterSet,
                             originator);
    addCustomizableParameter(nested, *style, VideoSettingsTexts::styleKey, VideoSettingsTexts::names[3], options,
                             VideoSettingsTexts::descriptions[3], parameterSet, originator);
    addCustomizableParameter(nested, *movement, VideoSettingsTexts::movementSettingsKey, VideoSettingsTexts::names[4],
                             options, u"", parameterSet, originator);
}

template <>
std::u16string VideoSettingsCollection::getElementTypeText() const
{
    return VideoSettingsTexts::collectionName;
}

// These definitions match the extern template declarations in the header, which keep other units
// from instantiating the classes implicitly. The four specialised members are used as written
// above.
template class MoveSettingsEntry<VideoMoveSettings>;
template class MoveSettingsEntryCollection<VideoMoveSettings>;

} // namespace kvr::mch::cmm
