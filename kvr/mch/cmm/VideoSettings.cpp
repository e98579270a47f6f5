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
using Texts = VideoSettingsTexts;

template <>
std::u16string VideoMoveSettingsElm::getDisplayTypeText() const { return Texts::displayName; }

template <>
void VideoMoveSettingsElm::setDefaults()
{
    const Iid silent = Iid::silent();
    const SmartPointer<VideoMoveSettings> defaults = makeSmartPointer<VideoMoveSettings>();
    setPositiveLength(Texts::approachDistanceKey, defaults->getSpatium(), silent);
    addBool(Texts::usePreferredDirectionKey, defaults->isDirectional(), silent);
    addArray(Texts::preferredDirectionKey, math::Direction3DCtm::create(defaults->getDirection()), silent);
    addArray(Texts::styleKey, defaults->getStyle().cloneWithReferences(false, false), silent);
    auto movement = makeSmartPointer<dev::MovementParametersCtm>();
    movement->setMovementParameters(defaults->getMovementParameters());
    addArray(Texts::movementSettingsKey, movement, silent);
    setModified();
}

template <>
void VideoMoveSettingsElm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                              const Iid& originator)
{
    const bool editable = options.isEditable();
    const bool visible = options.isVisible();
    parameterSet.addParameter(makeSmartPointer<DoubleParameter>(
                                  Texts::approachDistanceKey, Texts::names[0], editable, visible,
                                  Texts::descriptions[0], u"", u"", options.getUnit(QuantityPositiveLength, true),
                                  0.1, 0.1, 100.0, SmartPointer<Array>(), u'.'),
                              originator);
    parameterSet.addParameter(makeSmartPointer<BoolParameter>(Texts::usePreferredDirectionKey, Texts::names[1],
                                                              editable, visible, Texts::descriptions[1], u"", u"",
                                                              u"false", u"true", false),
                              originator);

    const LogLocation site = KVR_SITE(cat::FNC_createParameterSet, cat::CLS_VideoMoveSettingsElement);
    const auto direction =
        requiredStoredAs<math::Direction3DCtm>(getArray(std::u16string_view(Texts::preferredDirectionKey)), site);
    const auto style = requiredStoredAs<geom::trg::NominalStyle>(getArray(std::u16string_view(Texts::styleKey)), site);
    const auto movement =
        requiredStoredAs<dev::MovementParametersCtm>(getArray(std::u16string_view(Texts::movementSettingsKey)), site);
    SmartPointer<Parameter> nested;
    addCustomizableParameter(nested, *direction, Texts::preferredDirectionKey, Texts::names[2], options,
                             Texts::descriptions[2], parameterSet, originator);
    addCustomizableParameter(nested, *style, Texts::styleKey, Texts::names[3], options, Texts::descriptions[3],
                             parameterSet, originator);
    addCustomizableParameter(nested, *movement, Texts::movementSettingsKey, Texts::names[4], options, u"",
                             parameterSet, originator);
}

template <>
std::u16string VideoSettingsCollection::getElementTypeText() const { return Texts::collectionName; }

template class MoveSettingsEntry<VideoMoveSettings>;
template class MoveSettingsEntryCollection<VideoMoveSettings>;

} // namespace kvr::mch::cmm
