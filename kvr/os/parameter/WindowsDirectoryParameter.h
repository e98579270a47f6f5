#pragma once
// The parameter of a directory path: an edited directory may have to exist. Its
// values are stored paths; the case rule applies to the whole path.

#include "kvr/base/param/PathParameter.h"
#include "kvr/os/WindowsPath.h"

namespace kvr::base {

class StorableWindowsPath;

class WindowsDirectoryParameter : public PathParameter {
public:
    static constexpr Uid uid = 0x20078;

    // The default is a stored path without provider.
    WindowsDirectoryParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                              bool visible, const std::u16string& description, const std::u16string& help,
                              const std::u16string& owner, const std::u16string& caption, std::int32_t browseMode,
                              const os::WindowsPath& defaultPath);
    // As the class catalogue makes it: a directory browser, an empty default path.
    WindowsDirectoryParameter();
    WindowsDirectoryParameter(const WindowsDirectoryParameter& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || PathParameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"WindowsDirectoryParameter"; }
    SmartPointer<Storable> duplicate() const override;

    // Paths have no value list: "Function not implemented.".
    void setValueList(const SmartPointer<Array>& valueList, const Iid& originator) override;

    os::WindowsPath getDefaultPath() const;
    // The path gets the case rule and becomes the default, held without provider.
    void setDefaultPath(const os::WindowsPath& path, const Iid& originator);
    // Applies the case rule to the whole path; true when that changed it.
    bool applyCharacterCase(os::WindowsPath& path) const;
    using CharacterCaseProperty::applyCharacterCase;

    std::u16string editValueToWString(const Array& data, std::uint32_t index) const override;
    // 0 for an existing directory, else 5.
    std::int32_t validateEditValue(const std::u16string& text) const override;
    void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                       ValidationMessageRecord& record) const override;
    // The element gets a new stored path without provider.
    std::int32_t wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index, bool validate,
                                    const Iid& originator) override;
    // Applies the case rule to the element's path in place; nothing is announced.
    void checkValues(Array& data, const Iid& originator) override;

    // The stored default path, recased in place, becomes the default; the array keeps
    // sharing it.
    void fromArray(const Array& array, bool notify) override;

protected:
    void onCharacterCaseChanged(const std::u16string& key, const Iid& originator) override;
};

} // namespace kvr::base
