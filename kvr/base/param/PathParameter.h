#pragma once
// A browse parameter of a file-system path, with the caption of its browse dialog and
// the character-case rule, which applies to whole path texts.

#include "kvr/base/param/BrowseParameter.h"
#include "kvr/base/param/CharacterCaseProperty.h"

namespace kvr::base {

class PathParameter : public BrowseParameter, public CharacterCaseProperty {
public:
    static constexpr Uid uid = 0x20025;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || BrowseParameter::isOfType(u); }
    std::u16string getTypeName() const override { return u"PathParameter"; }

    const std::u16string& getCaption() const { return caption_; }

    // Path elements are edited as wide texts.
    TypeInfoList getTypeInfo() const override;

    // The browse keys, then "caption" and "characterCase".
    void addToArray(Array& array) const override;
    void fromArray(const Array& array, bool notify) override;

protected:
    PathParameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                  const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                  std::unique_ptr<ValueType> defaultValue, std::int32_t browseMode, const std::u16string& caption);
    PathParameter(const PathParameter& other) = default;

    void onCharacterCaseChanged(const std::u16string& key, const Iid& originator) override;

private:
    std::u16string caption_;
};

} // namespace kvr::base
