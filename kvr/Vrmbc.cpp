/*
 * Joins a version with a build counter under one rule: a counter other than zero needs a build
 * other than zero. Construction and assignment enforce it by throwing through validate, while
 * reading a text applies the same test and returns false.
 */
#include "kvr/Vrm.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/Vrm_p.h"

#include <limits>

namespace kvr {

Vrmbc::Vrmbc(const Vrm& vrm, std::uint32_t counter) : vrm_(vrm), counter_(counter)
{
    validate();
}

Vrmbc& Vrmbc::operator=(const Vrmbc& other)
{
    // Checked before either member is written, so a throw leaves the target as it was.
    validate(other.vrm_, other.counter_);
    vrm_ = other.vrm_;
    counter_ = other.counter_;
    return *this;
}

void Vrmbc::validate() const
{
    validate(vrm_, counter_);
}

void Vrmbc::validate(const Vrm& vrm, std::uint32_t counter)
{
    if (counter != 0 && vrm.getBuild() == 0)
        throw Exception(LogTextBase(&cat::MSG_VrmbcNotCompleted), KVR_SITE(cat::FNC_validate, cat::CLS_Vrmbc));
}

std::u16string Vrmbc::toWString() const
{
    if (counter_ == 0)
        return vrm_.toWString();
    return vrm_.toWString() + u"-" + StringConverter::uintToWString(counter_);
}

bool Vrmbc::fromWString(const std::u16string& text)
{
    std::u16string vrmText = text;
    std::uint32_t counter = 0;
    const auto firstDash = text.find(u'-');
    // The first dash belongs to the build, so only a second one starts the counter: "1.2.3-4" has
    // counter 0, "1.2.3-4-5" has build 4 and counter 5.
    const auto secondDash = firstDash == std::u16string::npos ? firstDash : text.find(u'-', firstDash + 1);
    if (secondDash != std::u16string::npos) {
        const auto number = detail::readVersionNumber(std::u16string_view(text).substr(secondDash + 1),
                                                      std::numeric_limits<std::uint32_t>::max());
        if (!number)
            return false;
        counter = static_cast<std::uint32_t>(*number);
        vrmText = text.substr(0, secondDash);
    }
    Vrm vrm;
    // Read into a local first, so "1.2.3-0-5", a counter on a finished version, is refused without
    // touching the members.
    if (!vrm.fromWString(vrmText) || (counter != 0 && vrm.getBuild() == 0))
        return false;
    vrm_ = vrm;
    counter_ = counter;
    return true;
}

} // namespace kvr
