/*
 * Turns one payload file record into keyed array values and back, and also reads it from the
 * textual description form. Both readers collect their values in locals and set this class's
 * fields only after every value was read.
 */
#include "kvr/app/install/InstallFile.h"

#include "kvr/Iid.h"
#include "kvr/base/data/Array.h"

namespace kvr::app::install {

base::SmartPointer<base::Storable> InstallFile::duplicate() const { return nullptr; }

void InstallFile::addToArray(base::Array& array) const
{
    array.addWString(u"source", source_.getText(), Iid::silent());
    array.addWString(u"destination", destination_, Iid::silent());
    array.addInt(u"attributes", attributes_, Iid::silent());
}

void InstallFile::fromArray(const base::Array& array, bool)
{
    os::WindowsPath source(array.getWString(u"source"));
    std::u16string destination = array.getWString(u"destination");
    const std::int32_t attributes = array.getInt(u"attributes");
    source_ = source;
    destination_ = std::move(destination);
    attributes_ = attributes;
}

void InstallFile::readDescription(const base::Array& array)
{
    InstallTargets::readDescription(array);
    os::WindowsPath source(array.getWString(u"source"));
    std::u16string destination = array.getWString(u"destination");
    // A lower-case r anywhere in the text is enough: "hr" gives 2, while "h" or an empty text
    // gives 8.
    const bool readOnly = array.getWString(u"attributes").find(u'r') != std::u16string::npos;
    source_ = source;
    destination_ = std::move(destination);
    attributes_ = readOnly ? readOnlyAttributes : writableAttributes;
}

} // namespace kvr::app::install
