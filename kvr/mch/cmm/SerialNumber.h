#pragma once
// The serial number of a measuring machine of the family: a machine type number and
// the suffix that identifies the single machine. Its text is the model string of the
// type, "-" and the suffix ("QN300300200-A1234"); "XXXX" is the placeholder suffix
// that every type accepts.

#include <cstdint>
#include <string>

namespace kvr::mch::cmm {

class SerialNumber {
public:
    static constexpr const char16_t* placeholderSuffix = u"XXXX";

    // Type 0 ("not set") and an empty suffix; its text is "-".
    SerialNumber() = default;
    // The suffix is kept in upper case. Unless it is "XXXX" it must fit the type, else
    // "Serial number suffix is neither equal to 'XXXX' nor does it match the type.".
    SerialNumber(std::int32_t machineType, std::u16string suffix);
    // Parses the text form: "-" is the default serial number; otherwise the lowest type
    // whose model string is the text before the first "-" and which accepts the piece
    // after it. Letter case does not matter. No such type: the message above.
    explicit SerialNumber(const std::u16string& text);
    SerialNumber(const SerialNumber&) = default;
    SerialNumber& operator=(const SerialNumber&) = default;
    ~SerialNumber() = default;

    bool operator==(const SerialNumber&) const = default;

    std::int32_t getMachineType() const { return machineType_; }
    const std::u16string& getSuffix() const { return suffix_; }
    bool isDefault() const { return machineType_ == 0 && suffix_.empty(); }

    // 4 to 6 characters, the first one a letter of the type's range (type 0: any
    // character), the others decimal digits. Types outside the table never match.
    static bool suffixMatchesType(std::uint32_t machineType, const std::u16string& suffix);
    // The family prefix and the X, Y and Z lengths written together ("QN300300200");
    // empty for a type outside the table.
    static std::u16string modelString(std::int64_t machineType);
    std::u16string getModelString() const { return modelString(machineType_); }
    // The model string, "-", the suffix.
    std::u16string toWString() const;
    // The measuring lengths of a type of the table; false (and the outputs untouched)
    // for any other number.
    static bool machineAxisLengths(std::int64_t machineType, std::int32_t& x, std::int32_t& y, std::int32_t& z);
    // The family prefix; "Unknown" outside the table.
    static std::u16string machineFamilyPrefix(std::int64_t machineType);

private:
    std::int32_t machineType_ = 0;
    std::u16string suffix_;
};

} // namespace kvr::mch::cmm
