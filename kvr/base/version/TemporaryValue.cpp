#include "kvr/base/version/TemporaryValue.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

namespace {

[[noreturn]] void raise(const MessageEntry& message, const LogNameEntry& function)
{
    throw Exception(LogTextBase(&message), KVR_SITE(function, cat::CLS_TemporaryValue));
}

} // namespace

void TemporaryValue::fromString(const char*, bool) { raise(cat::MSG_CanNotConvert, cat::FNC_fromString); }

void TemporaryValue::fromWString(const char16_t*, bool) { raise(cat::MSG_CanNotConvert, cat::FNC_fromWString); }

std::string TemporaryValue::toString() const { return "SubType = " + StringConverter::intToString(kind_); }

std::u16string TemporaryValue::toWString() const { return u"SubType = " + StringConverter::intToWString(kind_); }

std::unique_ptr<ValueType> TemporaryValue::duplicate() const
{
    auto copy = std::make_unique<TemporaryValue>(address_, kind_);
    copy->setFlags(getFlags());
    return copy;
}

std::unique_ptr<ValueType> TemporaryValue::newInstance() const
{
    raise(cat::MSG_FunctionNotImplemented, cat::FNC_newInstance);
}

int TemporaryValue::compare(const ValueType&) const { raise(cat::MSG_FunctionNotImplemented, cat::FNC_compare); }

} // namespace kvr::base
