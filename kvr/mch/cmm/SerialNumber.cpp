#include "kvr/mch/cmm/SerialNumber.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/mch/cmm/MachineTypeTable.h"
#include "kvr/mch/cmm/Messages.h"

namespace kvr::mch::cmm {

namespace {

[[noreturn]] void throwSuffixDoesNotMatch()
{
    throw Exception(LogTextBase(&cat::MSG_SuffixDoesNotMatchType),
                    KVR_SITE(cat::FNC_SerialNumber, cat::CLS_SerialNumber));
}

bool isPlaceholder(const std::u16string& suffix) { return suffix == SerialNumber::placeholderSuffix; }

char16_t asciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

std::u16string decimal(std::int32_t value) { return StringConverter::intToWString(value); }

} // namespace

SerialNumber::SerialNumber(std::int32_t machineType, std::u16string suffix)
{
    suffix = StringConverter::toUpper(suffix);
    if (!isPlaceholder(suffix) && !suffixMatchesType(static_cast<std::uint32_t>(machineType), suffix))
        throwSuffixDoesNotMatch();
    machineType_ = machineType;
    suffix_ = std::move(suffix);
}

SerialNumber::SerialNumber(const std::u16string& text)
{
    if (text == u"-")
        return;
    const std::u16string upper = StringConverter::toUpper(text);
    const std::size_t hyphen = upper.find(u'-');
    const std::u16string model = upper.substr(0, hyphen);
    std::u16string suffix;
    if (hyphen != std::u16string::npos) {
        const std::size_t next = upper.find(u'-', hyphen + 1);
        suffix = upper.substr(hyphen + 1, next == std::u16string::npos ? std::u16string::npos : next - hyphen - 1);
    }
    for (const MachineTypeRow& row : machineTypeRows()) {
        if ((isPlaceholder(suffix) || suffixMatchesType(static_cast<std::uint32_t>(row.type), suffix)) &&
            modelString(row.type) == model) {
            machineType_ = row.type;
            suffix_ = std::move(suffix);
            return;
        }
    }
    throwSuffixDoesNotMatch();
}

bool SerialNumber::suffixMatchesType(std::uint32_t machineType, const std::u16string& suffix)
{
    if (suffix.size() < 4 || suffix.size() > 6)
        return false;
    if (machineType != 0) {
        const MachineTypeRow* row = findMachineType(machineType);
        if (!row)
            return false;
        const char16_t first = asciiUpper(suffix.front());
        if (first < row->firstLetter || first > row->lastLetter)
            return false;
    }
    for (std::size_t index = 1; index < suffix.size(); ++index)
        if (suffix[index] < u'0' || suffix[index] > u'9')
            return false;
    return true;
}

std::u16string SerialNumber::modelString(std::int64_t machineType)
{
    const MachineTypeRow* row = findMachineType(machineType);
    if (!row)
        return {};
    return row->prefix + decimal(row->x) + decimal(row->y) + decimal(row->z);
}

std::u16string SerialNumber::toWString() const { return getModelString() + u"-" + suffix_; }

bool SerialNumber::machineAxisLengths(std::int64_t machineType, std::int32_t& x, std::int32_t& y, std::int32_t& z)
{
    const MachineTypeRow* row = findMachineType(machineType);
    if (!row)
        return false;
    x = row->x;
    y = row->y;
    z = row->z;
    return true;
}

std::u16string SerialNumber::machineFamilyPrefix(std::int64_t machineType)
{
    return cmm::machineFamilyPrefix(machineType);
}

} // namespace kvr::mch::cmm
