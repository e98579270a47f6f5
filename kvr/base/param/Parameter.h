#pragma once
// The description of one editable value of a settings object: which element of a data
// array holds it (by identifier), how it is labelled and explained, whether it may be
// edited and is shown, its default, the fixed choices it allows (a value list), and
// how the value becomes the text an editor shows and back. A parameter holds no
// current value: every value operation is given the data array.
//
// Every property change is announced as one ChangeEvent: sender the parameter's Iid,
// the caller's originator, kind -1, and the texts (identifier, property key, "", "",
// ""); nothing is sent for the silent originator.

#include "kvr/Iid.h"
#include "kvr/base/thread/EventSender.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/data/TypeInfoList.h"
#include "kvr/base/data/ValueType.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kvr::base {

class Array;
class ParameterSet;

// The answers of the edit protocol (validate, validateEditValue, wstringToEditValue);
// getEditValueValidationMessage explains every code but 0.
enum ParameterEditCode : std::int32_t {
    EditAccepted = 0,
    // Too small, or empty.
    EditTooSmall = 1,
    // Too big, or too long.
    EditTooBig = 2,
    // Not a number of the expected form.
    EditInvalidFormat = 3,
    // Not a valid file name (a caller's verdict; no parameter answers it itself).
    EditInvalidFileName = 4,
    // Not one of the value-list texts, or not existing.
    EditNotFound = 5,
    // The file does not exist: the user is to be asked whether to create it.
    EditCreateWanted = 1000,
    // The file exists: the user is to be asked whether to overwrite it.
    EditOverwriteWanted = 1001,
};

// Three numbers that tell the editor how to present a validation message.
using ValidationMessageRecord = std::array<std::int32_t, 3>;

class Parameter : public Storable, public ChangeEventSender {
public:
    static constexpr Uid uid = 0x20021;

    // Takes over the default value (may be null) and shares the value list (may be
    // empty). Sends nothing.
    Parameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
              const std::u16string& description, const std::u16string& help, const std::u16string& owner,
              std::unique_ptr<ValueType> defaultValue, const SmartPointer<Array>& valueList);
    // A new identity and no listeners; the default value and the value list are
    // copied deeply, so the copy owns its own list.
    Parameter(const Parameter& other);
    Parameter& operator=(const Parameter&) = delete;
    ~Parameter() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"Parameter"; }

    using ChangeEventSender::addListener;
    using ChangeEventSender::removeListener;

    // --- properties ----------------------------------------------------------------
    const Iid& getIid() const { return iid_; }
    const std::u16string& getIdentifier() const { return identifier_; }
    // A fixed position of the element, -1 when it is found by identifier (always, here).
    std::int32_t getIndex() const { return index_; }
    const std::u16string& getName() const { return name_; }
    virtual bool isEditable() const { return editable_; }
    bool isVisible() const { return visible_; }
    const std::u16string& getDescription() const { return description_; }
    const std::u16string& getHelp() const { return help_; }
    const std::u16string& getOwner() const { return owner_; }
    std::int32_t getTransferableDataBehavior() const { return transferableDataBehavior_; }
    std::int32_t getDetailOption() const { return detailOption_; }
    bool hasDefaultValue() const { return defaultValue_ != nullptr; }

    // `recursive` matters to parameters that contain others.
    virtual void setTransferableDataBehavior(std::int32_t value, bool recursive, const Iid& originator);
    void setDetailOption(std::int32_t value, const Iid& originator);

    virtual bool isParameterSetAvailable() const { return false; }
    virtual SmartPointer<ParameterSet> getParameterSet();
    virtual SmartPointer<const ParameterSet> getParameterSet() const;
    virtual bool hasVisibleParameters() const { return false; }

    // The default value; without one, the value of the value list's first element;
    // without either, "Function not implemented.".
    virtual const ValueType& getDefaultValue() const;
    // Takes over the value (null: no default). The current default given again
    // changes nothing.
    virtual void setDefaultValue(std::unique_ptr<ValueType> value, const Iid& originator);
    // The list is shared, and its owner pointer cleared so that it belongs to no tree.
    // The current list given again changes nothing.
    virtual void setValueList(const SmartPointer<Array>& valueList, const Iid& originator);
    virtual SmartPointer<Array> getValueList() const;
    virtual bool hasValueList() const { return valueList_.isValid(); }

    // The type the described element must have: that of the default value, else that of
    // the value list's first element; without either, "Type information unavailable.".
    virtual TypeInfoList getTypeInfo() const;
    virtual bool isSeparator() const { return false; }

    // --- values in a data array -----------------------------------------------------
    // The position of the described element in the data array, -1 when it has none.
    std::int32_t getIndex(const Array& data) const;
    // Adds the element with a copy of the default when the data array lacks it, then
    // checks it. Needs a default value.
    virtual void createValues(Array& data, const Iid& originator);
    // Brings the element to the default value's type and quantity: converted in place,
    // or replaced by a copy of the default when it cannot be converted. References
    // are left alone. Needs a default value and the element.
    virtual void checkValues(Array& data, const Iid& originator);

    // --- the edit protocol ----------------------------------------------------------
    // The text of the element at `index` (-1: the described element): with a value
    // list the identifier of the first choice whose value equals the element's value
    // ("Value is not in list." when none does), else editValueToWString.
    std::u16string valueToWString(const Array& data, std::int32_t index) const;
    virtual std::u16string editValueToWString(const Array& data, std::uint32_t index) const = 0;
    // With a value list validateValueListText, else validateEditValue.
    std::int32_t validate(const std::u16string& text) const;
    virtual std::int32_t validateEditValue(const std::u16string& text) const = 0;
    // 0 when the text equals the translation of a choice's identifier, else 5.
    virtual std::int32_t validateValueListText(const std::u16string& text) const;
    // The explanation of a code other than 0; a code the class does not produce is
    // "Invalid argument." in most classes.
    virtual void getEditValueValidationMessage(std::int32_t code, std::u16string& message,
                                               ValidationMessageRecord& record) const = 0;
    // Stores the value the text stands for and answers 0, or answers another code and
    // changes nothing. What `validate` checks first is each class's own.
    virtual std::int32_t wstringToEditValue(const std::u16string& text, Array& data, std::uint32_t index,
                                            bool validate, const Iid& originator) = 0;

    // --- stored form ----------------------------------------------------------------
    // "identifier", "name", "editable", "visible", "description", "help", "owner",
    // "transferableDataBehavior", "detailOption", then "default" and "valuelist" when
    // present. Subclasses append their own keys.
    void addToArray(Array& array) const override;
    // With `notify`, one change with an empty key and the null originator follows.
    void fromArray(const Array& array, bool notify) override;

protected:
    // The change event of a property.
    void notifyChange(const std::u16string& key, const Iid& originator) const;
    // The default value itself, null when there is none.
    const ValueType* findDefaultValue() const { return defaultValue_.get(); }

private:
    [[noreturn]] void throwNoDefaultValue(const LogNameEntry& function) const;
    // Replaces the element by a copy of the default value of the expected quantity.
    void replaceByDefault(Array& data, std::uint32_t index, std::uint16_t quantityId, const Iid& originator) const;

    Iid iid_;
    std::u16string identifier_;
    std::int32_t index_ = -1;
    std::u16string name_;
    bool editable_;
    bool visible_;
    std::u16string description_;
    std::u16string help_;
    std::u16string owner_;
    std::int32_t transferableDataBehavior_ = 1;
    std::int32_t detailOption_ = 0;
    std::unique_ptr<ValueType> defaultValue_;
    SmartPointer<Array> valueList_;
};

} // namespace kvr::base
