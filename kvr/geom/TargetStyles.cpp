/*
 * Fills the style records with their default elements, describes those elements as editable
 * parameters and passes on changes made inside them. addStyleElement and createStyleParameterSet
 * work on the same two keys, "Color" and "Width", so a change to one has to be matched in the
 * other. NominalStyle puts its own element first and leaves the search area to VideoStyle. Changes
 * travel upwards through onNotifyBack, where forwardElementChange decides whether the style
 * announces them itself before Structured handles the notification.
 */
#include "kvr/geom/TargetStyles.h"

#include "kvr/Translation.h"
#include "kvr/base/data/ArrayChange.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/custom/PSetParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/numberparam/UCharParameter.h"
#include "kvr/base/settings/ColorParameter.h"

namespace kvr::geom::trg {

using namespace kvr::base;

namespace {

SmartPointer<SummaryFormat> styleSummary()
{
    // Placeholders count in the order of the calls below: %1 is the colour, %2 the width and %3
    // the separator, which the text puts between the two.
    auto format = makeSmartPointer<SummaryFormat>(markDeveloperText(u"%1%3%2"));
    format->addParameter(u"Color", 0).addParameter(u"Width", 0).addListSeparator(u"");
    return format;
}

// Outer entry and nested set get the same options, so an element and its colour and width are
// editable or visible together.
void addStyleParameter(const char16_t* key, const char16_t* name, const ParameterCreationOptions& options,
                       ParameterSet& parameterSet, const Iid& originator)
{
    parameterSet.addParameter(makeSmartPointer<PSetParameter>(key, name, options.isEditable(), options.isVisible(),
                                                              markDeveloperText(u""), u"", u"",
                                                              createStyleParameterSet(options), TypeInfoList(),
                                                              styleSummary()),
                              originator);
}

} // namespace

void addStyleElement(Array& array, const char16_t* key, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t width, const Iid& originator)
{
    SmartPointer<Array> element(new Array);
    // The channels are widened to 32 bits before the shift, so they cannot overflow: (0, 127, 0)
    // gives 127 << 8 = 32512, and (255, 0, 0) gives 16711680.
    element->addLong(u"Color", (std::int32_t{red} << 16) | (std::int32_t{green} << 8) | blue, originator);
    element->addUChar(u"Width", width, originator);
    array.addArray(key, element, originator);
}

SmartPointer<ParameterSet> createStyleParameterSet(const ParameterCreationOptions& options)
{
    const Iid silent = Iid::silent();
    auto set = makeSmartPointer<ParameterSet>();
    set->addParameter(makeSmartPointer<ColorParameter>(u"Color", u"Color", options.isEditable(), options.isVisible(),
                                                       markDeveloperText(u""), u"", u"", Color{0, 0, 0}),
                      silent);
    auto width = makeSmartPointer<UCharParameter>(u"Width", u"Width", options.isEditable(), options.isVisible(),
                                                  markDeveloperText(u""), u"", u"", SmartPointer<Unit>(), 0, 0, 0,
                                                  255, SmartPointer<Array>());
    // Narrows the range given to the constructor to 1 to 100. The limits belong to the parameter
    // only; addStyleElement stores the width it is given, so default widths have to be chosen
    // within them, as 2 and 3 are.
    width->setMinimum(1, silent);
    width->setMaximum(100, silent);
    set->addParameter(width, silent);
    return set;
}

// 0.05 becomes 0.1 and 5000 becomes 1000, while both limits themselves pass unchanged. A NaN fails
// both comparisons and is left as it is.
void clampSpacing(double& spacing)
{
    if (spacing < 0.1)
        spacing = 0.1;
    else if (spacing > 1000.0)
        spacing = 1000.0;
}

void VideoStyle::addSearchAreaDefault() { addStyleElement(*this, searchAreaKey, 0, 127, 0, 2, Iid::silent()); }

void VideoStyle::setDefaults()
{
    addSearchAreaDefault();
    // Comes after the silent additions. NominalStyle relies on this by calling here last, so the
    // mark is set once both of its elements exist.
    setModified(true);
}

void VideoStyle::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                    const Iid& originator)
{
    addStyleParameter(searchAreaKey, u"Search Area", options, parameterSet, originator);
}

bool VideoStyle::forwardElementChange(Notification& notification, const char16_t* key)
{
    // The type test has to precede the static_cast below. The other two conditions restrict
    // announcements to a record that is marked modified and is not in the middle of a
    // modification.
    if (!notification.isOfType(ArrayChange::uid) || !isModified() || isBeingModified())
        return false;
    const auto& change = static_cast<const ArrayChange&>(notification);
    // The first path entry names the element in which the change happened, so a new width of the
    // search area arrives with "Search area" at position 0. The empty test guards that access.
    if (!change.hasPath() || change.getPath().isEmpty() || change.getPath().at(0) != key)
        return false;
    sendChange(getIid(), 0);
    return true;
}

void VideoStyle::onNotifyBack(Notification& notification)
{
    forwardElementChange(notification, searchAreaKey);
    Structured::onNotifyBack(notification);
}

// Names its own class as the type to copy. A class derived from this one needs its own override,
// since the inherited one would still name FocusStyle.
void FocusStyle::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<FocusStyle>(copy, context);
}

void NominalStyle::setDefaults()
{
    addStyleElement(*this, nominalKey, 255, 0, 0, 3, Iid::silent());
    // Called last so that "Nominal" precedes "Search area" in the record, the same order
    // createParameterSet uses.
    VideoStyle::setDefaults();
}

void NominalStyle::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                      const Iid& originator)
{
    addStyleParameter(nominalKey, u"Nominal", options, parameterSet, originator);
    VideoStyle::createParameterSet(options, parameterSet, originator);
}

void NominalStyle::onNotifyBack(Notification& notification)
{
    // The second key is tried only if the first did not match, so one notification leads to at
    // most one announcement. The call below goes straight to Structured because VideoStyle's
    // handler would test the search area again and could announce it twice.
    if (!forwardElementChange(notification, nominalKey))
        forwardElementChange(notification, searchAreaKey);
    Structured::onNotifyBack(notification);
}

void NominalStyle::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<NominalStyle>(copy, context);
}

} // namespace kvr::geom::trg
