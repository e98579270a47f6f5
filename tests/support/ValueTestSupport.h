#pragma once
// Helpers shared by the tests of the value classes.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/ValueType.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace valuetest {

using kvr::base::ValueType;
using kvr::base::ValueTypeId;
using kvr::base::ValueTypeIds;

using testsupport::raisedBy;

inline std::string nameOf(const kvr::LogNameEntry* entry) { return entry ? entry->name : "(none)"; }

// Expects `e` to carry `message` of the base catalogue, raised by `function` of `className`.
inline void expectRaised(const std::optional<kvr::Exception>& e, const kvr::MessageEntry& message,
                         const std::string& function, const std::string& className)
{
    ASSERT_TRUE(e.has_value()) << "nothing raised, expected " << function;
    EXPECT_EQ(e->getMessageEntry(), &message) << kvr::StringConverter::toUtf8(e->getReason());
    EXPECT_EQ(nameOf(e->getFunctionEntry()), function);
    EXPECT_EQ(nameOf(e->getClassEntry()), className);
}

inline std::string typeName(ValueTypeId id)
{
    return kvr::StringConverter::toUtf8(kvr::base::ValueEnum::getTypeName(id));
}

// The value read with the to- operation of the target type, as a double (characters
// by their codes, Char signed).
inline double readAs(const ValueType& value, ValueTypeId target, bool force)
{
    switch (target) {
    case ValueTypeIds::Bool: return value.toBool(force) ? 1 : 0;
    case ValueTypeIds::Char: return static_cast<signed char>(value.toChar(force));
    case ValueTypeIds::UChar: return value.toUChar(force);
    case ValueTypeIds::WChar: return value.toWChar(force);
    case ValueTypeIds::Short: return value.toShort(force);
    case ValueTypeIds::Int: return value.toInt(force);
    case ValueTypeIds::UInt: return value.toUInt(force);
    case ValueTypeIds::Long: return value.toLong(force);
    case ValueTypeIds::ULong: return value.toULong(force);
    case ValueTypeIds::Float: return value.toFloat(force);
    case ValueTypeIds::Double: return value.toDouble(force);
    default: ADD_FAILURE() << "not a scalar type: " << target; return 0;
    }
}

// A value class of type None that keeps every operation of the interface that has a
// default.
class BareValue : public ValueType {
public:
    void fromString(const char*, bool) override {}
    void fromWString(const char16_t*, bool) override {}
    ValueTypeId getType() const override { return ValueTypeIds::None; }
    std::string toString() const override { return {}; }
    std::u16string toWString() const override { return {}; }
    std::unique_ptr<ValueType> duplicate() const override { return std::make_unique<BareValue>(); }
    std::unique_ptr<ValueType> newInstance() const override { return std::make_unique<BareValue>(); }
    int compare(const ValueType&) const override { return 0; }
};

// Equal as numbers, or both NaN.
inline bool sameNumber(double a, double b) { return a == b || (a != a && b != b); }

} // namespace valuetest
