/*
 * Turns a colour into an ordinary bounded whole-number parameter by passing its packed number, the
 * limits and a list of named values to LongParameter. Two further constructors delegate to the
 * first, so range and list are set in one place.
 */
#include "kvr/base/settings/ColorParameter.h"

#include "kvr/Iid.h"
#include "kvr/base/data/Array.h"

namespace kvr::base {

namespace {

// White, 255 * 65536 + 255 * 256 + 255 = 16777215, the highest number toNumber can give.
constexpr std::int32_t largestColor = 0xFFFFFF;

struct NamedColor {
    const char16_t* name;
    Color color;
};

// getNamedColors adds the entries in this order. Brown, for example, becomes an element with the
// value 127 * 65536 + 127 * 256 + 63 = 8355647.
constexpr NamedColor namedColors[] = {
    {u"Black", {0, 0, 0}},          {u"Blue", {0, 0, 255}},          {u"Green", {0, 255, 0}},
    {u"Cyan", {0, 255, 255}},       {u"Red", {255, 0, 0}},           {u"Magenta", {255, 0, 255}},
    {u"Brown", {127, 127, 63}},     {u"Light gray", {191, 191, 191}}, {u"Dark gray", {127, 127, 127}},
    {u"Dark blue", {0, 0, 127}},    {u"Dark green", {0, 127, 0}},    {u"Dark cyan", {0, 127, 127}},
    {u"Dark red", {127, 0, 0}},     {u"Dark magenta", {127, 0, 127}}, {u"Yellow", {255, 255, 0}},
    {u"White", {255, 255, 255}},
};

} // namespace

ColorParameter::ColorParameter(const Color& color, const std::u16string& identifier, const std::u16string& name,
                               bool editable, bool visible, const std::u16string& description,
                               const std::u16string& help, const std::u16string& owner)
    : LongParameter(identifier, name, editable, visible, description, help, owner, {}, Decimal, color.toNumber(), 0,
                    largestColor, getNamedColors())
{
}

// Takes the colour last instead of first and hands everything on unchanged.
ColorParameter::ColorParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                               bool visible, const std::u16string& description, const std::u16string& help,
                               const std::u16string& owner, const Color& color)
    : ColorParameter(color, identifier, name, editable, visible, description, help, owner)
{
}

ColorParameter::ColorParameter() : ColorParameter(Color{}, u"", u"", true, true, u"", u"", u"") {}

SmartPointer<Storable> ColorParameter::duplicate() const
{
    // Goes through the copy constructor of this class, so the duplicate is again a ColorParameter
    // and not a plain LongParameter.
    return makeSmartPointer<ColorParameter>(*this);
}

SmartPointer<Array> ColorParameter::getNamedColors()
{
    SmartPointer<Array> array = makeSmartPointer<Array>();
    for (const NamedColor& entry : namedColors)
        array->addLong(entry.name, entry.color.toNumber(), Iid::null());
    return array;
}

} // namespace kvr::base
