/*
 * Describes a stored four-component colour in two ways: as a one-line summary and as a set of
 * number parameters. Both refer to the elements by the same lower-case keys, so a renamed key has
 * to change in both places and in the stored form.
 */
#include "kvr/base/settings/ColorFCtm.h"

#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"

#include "kvr/Translation.h"
#include "kvr/base/custom/SummaryFormat.h"


namespace kvr::base {

void ColorFCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<ColorFCtm>(copy, context);
}


SmartPointer<SummaryFormat> ColorFCtm::getSummary() const
{
    auto format = makeSmartPointer<SummaryFormat>(markDeveloperText(u"RGBA(%1, %2, %3, %4)"));
    // The keys fill the placeholders in the order they are added: red is %1 and alpha is %4. No
    // component is read here, so an object without elements still gets its format.
    format->addParameter(u"red", 0).addParameter(u"green", 0).addParameter(u"blue", 0).addParameter(u"alpha", 0);
    return format;
}

void ColorFCtm::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                   const Iid& originator)
{
    // Keeps the stored key apart from the name shown; here the two differ in their first letter.
    struct Component {
        const char16_t* key;
        const char16_t* name;
        const char16_t* description;
    };
    static constexpr Component components[] = {
        {u"red", u"Red", u"The red component of the color."},
        {u"green", u"Green", u"The green component of the color."},
        {u"blue", u"Blue", u"The blue component of the color."},
        {u"alpha", u"Alpha", u"The transparency component of the color."},
    };
    for (const Component& component : components) {
        parameterSet.addParameter(makeSmartPointer<DoubleParameter>(component.key, component.name, options.isEditable(),
                                                                    options.isVisible(), component.description, u"",
                                                                    u"", SmartPointer<Unit>(), 0.0, 0.0, 1.0,
                                                                    SmartPointer<Array>(), u'.'),
                                  originator);
    }
}

} // namespace kvr::base
