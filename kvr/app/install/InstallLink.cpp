/*
 * Stores one shortcut record in a keyed array, restores it, and reads it from the textual
 * description form. A destination's kind is not stored: it is worked out from the beginning of the
 * text each time, and the getters for single kinds, the existence tests and the counting rest on
 * that one function. Both readers gather their values in locals and assign them at the end, so a
 * failed read leaves this class's fields as they were.
 */
#include "kvr/app/install/InstallLink.h"

#include "kvr/app/install/Description_p.h"
#include "kvr/Iid.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"

namespace kvr::app::install {

namespace {

bool beginsWith(const std::u16string& text, std::u16string_view prefix)
{
    // The view's substr shortens the length to what is there, so a text shorter than the prefix
    // compares unequal and does not throw.
    return std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

std::u16string optionalText(const base::Array& array, std::u16string_view key)
{
    return array.contains(key) ? array.getWString(key) : std::u16string();
}

} // namespace

ShortcutDestinationKind getShortcutDestinationKind(const std::u16string& destination)
{
    // The closing brace belongs to the prefix and the case must match: "$${DESKTOP}\Tools" is
    // Desktop, while "$${DESKTOPS}" and "$${desktop}" end up as Other.
    if (beginsWith(destination, u"$${DESKTOP}") || beginsWith(destination, u"$${COMMON_DESKTOP}"))
        return ShortcutDestinationKind::Desktop;
    if (beginsWith(destination, u"$${PROGRAMS}") || beginsWith(destination, u"$${COMMON_PROGRAMS}"))
        return ShortcutDestinationKind::Programs;
    if (beginsWith(destination, u"$${STARTMENU}") || beginsWith(destination, u"$${COMMON_STARTMENU}"))
        return ShortcutDestinationKind::StartMenu;
    return ShortcutDestinationKind::Other;
}

base::SmartPointer<base::Storable> InstallLink::duplicate() const { return nullptr; }

std::u16string InstallLink::firstDestinationOf(ShortcutDestinationKind kind) const
{
    for (const std::u16string& destination : destinations_)
        if (getShortcutDestinationKind(destination) == kind)
            return destination;
    // An empty text can stand for no match, because an empty destination has the kind Other, which
    // none of the three callers looks for.
    return {};
}

std::u16string InstallLink::getProgramsDestination() const
{
    return firstDestinationOf(ShortcutDestinationKind::Programs);
}

std::u16string InstallLink::getDesktopDestination() const
{
    return firstDestinationOf(ShortcutDestinationKind::Desktop);
}

std::u16string InstallLink::getStartMenuDestination() const
{
    return firstDestinationOf(ShortcutDestinationKind::StartMenu);
}

void InstallLink::countDestinations(int& programs, int& desktop, int& startMenu, int& other) const
{
    // The counters are added to, not reset, so a caller can sum several links and must set them to
    // zero first. The destinations "$${PROGRAMS}\A", "$${DESKTOP}" and "C:\B" add 1 each to
    // programs, desktop and other.
    for (const std::u16string& destination : destinations_) {
        switch (getShortcutDestinationKind(destination)) {
        case ShortcutDestinationKind::Desktop:
            ++desktop;
            break;
        case ShortcutDestinationKind::Programs:
            ++programs;
            break;
        case ShortcutDestinationKind::StartMenu:
            ++startMenu;
            break;
        case ShortcutDestinationKind::Other:
            ++other;
            break;
        }
    }
}

void InstallLink::addToArray(base::Array& array) const
{
    auto destinations = base::makeSmartPointer<base::Array>();
    // Every element is added with the same silent identifier, so the array has to accept repeated
    // ones.
    destinations->allowDuplicateIds();
    destinations->reserve(static_cast<std::uint32_t>(destinations_.size()));
    for (const std::u16string& destination : destinations_)
        destinations->addWString(destination, Iid::silent());

    array.addWString(u"arguments", arguments_, Iid::silent());
    array.addWString(u"description", description_, Iid::silent());
    array.addArray(u"destinations", destinations, Iid::silent());
    array.addWString(u"file", file_.getText(), Iid::silent());
    array.addWString(u"iconFile", iconFile_.getText(), Iid::silent());
    array.addUInt(u"iconIndex", iconIndex_, Iid::silent());
    array.addWString(u"name", name_, Iid::silent());
    array.addWString(u"workingDirectory", workingDirectory_.getText(), Iid::silent());
}

void InstallLink::fromArray(const base::Array& array, bool)
{
    std::u16string arguments = array.getWString(u"arguments");
    std::u16string description = array.getWString(u"description");
    const base::SmartPointer<base::Array> stored = array.getArray(u"destinations");
    // Filled by position, as the elements carry no identifiers; this keeps the order and the
    // duplicates.
    std::vector<std::u16string> destinations;
    destinations.reserve(stored->getSize());
    for (std::uint32_t index = 0; index < stored->getSize(); ++index)
        destinations.push_back(stored->getWString(index));
    os::WindowsPath file(array.getWString(u"file"));
    os::WindowsPath iconFile(array.getWString(u"iconFile"));
    const std::uint32_t iconIndex = array.getUInt(u"iconIndex");
    std::u16string name = array.getWString(u"name");
    os::WindowsPath workingDirectory(array.getWString(u"workingDirectory"));

    arguments_ = std::move(arguments);
    description_ = std::move(description);
    destinations_ = std::move(destinations);
    file_ = file;
    iconFile_ = iconFile;
    iconIndex_ = iconIndex;
    name_ = std::move(name);
    workingDirectory_ = workingDirectory;
}

void InstallLink::readDescription(const base::Array& array)
{
    // The base class reads its own part first; if that throws, no field of this class has been
    // touched.
    InstallTargets::readDescription(array);
    std::u16string name = array.getWString(u"name");
    std::u16string description = optionalText(array, u"description");
    os::WindowsPath file(array.getWString(u"file"));
    std::u16string arguments = optionalText(array, u"arguments");
    os::WindowsPath workingDirectory(optionalText(array, u"workingDirectory"));
    os::WindowsPath iconFile(optionalText(array, u"iconFile"));
    const std::u16string iconIndexText = optionalText(array, u"iconIndex");
    // A missing key and an empty text both give index 0; the conversion only sees a text with
    // content.
    const std::uint32_t iconIndex = iconIndexText.empty() ? 0 : StringConverter::wstringToUInt(iconIndexText);
    // Without the key the list stays empty, whereas a key with an empty text gives one empty
    // destination, and "a,,b" gives three.
    std::vector<std::u16string> destinations;
    if (array.contains(u"destinations"))
        destinations = detail::splitAtCommas(array.getWString(u"destinations"));

    name_ = std::move(name);
    description_ = std::move(description);
    file_ = file;
    arguments_ = std::move(arguments);
    workingDirectory_ = workingDirectory;
    iconFile_ = iconFile;
    iconIndex_ = iconIndex;
    destinations_ = std::move(destinations);
}

} // namespace kvr::app::install
