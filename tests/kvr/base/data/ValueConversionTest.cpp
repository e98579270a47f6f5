// The conversion matrix between the scalar values, read in both directions: the
// source's to- operation and the target's from- operation (through the value-type
// factory), checked and forced.

#include "support/ValueTestSupport.h"

#include "kvr/base/data/Bool.h"
#include "kvr/base/data/Char.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Float.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/Long.h"
#include "kvr/base/data/Short.h"
#include "kvr/base/data/UChar.h"
#include "kvr/base/data/UInt.h"
#include "kvr/base/data/ULong.h"
#include "kvr/base/data/ValueConverter.h"
#include "kvr/base/data/ValueTypeFactory.h"
#include "kvr/base/data/WChar.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace kvr::base;
using namespace valuetest;

// What one conversion must give. All results are held as double, which represents every 32-bit
// integer exactly, so one type serves characters, integers and fractions.
struct Outcome {
    std::optional<double> checked; // none: refused without force
    double forced;
};
// Accepted: the same number with and without force.
Outcome Y(double value) { return {value, value}; }
// Refused without force; `forced` with force.
Outcome N(double forced) { return {std::nullopt, forced}; }

// The position in this array is also the column in MatrixRow::to. Reordering or inserting a target
// means changing every row in the same way, because most mix-ups would still compile.
constexpr std::array<ValueTypeId, 11> targets = {
    ValueTypeIds::Bool, ValueTypeIds::Char,  ValueTypeIds::UChar, ValueTypeIds::WChar,
    ValueTypeIds::Short, ValueTypeIds::Int,  ValueTypeIds::UInt,  ValueTypeIds::Long,
    ValueTypeIds::ULong, ValueTypeIds::Float, ValueTypeIds::Double};

struct MatrixRow {
    // Held through the base class, so rows of different value types fit into one table. It is
    // const because the same source is read for all targets.
    std::shared_ptr<const ValueType> source;
    // In the order of `targets`: Bool Char UChar WChar Short Int UInt Long ULong Float Double.
    std::array<Outcome, 11> to;
};

// The scalar type depends on V and cannot be deduced from the argument, so callers name the value
// class, and literals such as -1 are converted to its scalar.
template <class V>
std::shared_ptr<const ValueType> v(typename V::Scalar value)
{
    return std::make_shared<V>(value);
}

// Forced into an integer type NaN gives 0, and into Bool it gives true. Between Float and Double
// it passes without force.
const double nan = std::numeric_limits<double>::quiet_NaN();
// Forced into an integer type, infinity goes to the bound of the target, for example 127 for Char
// and 255 for UChar. The Double 1e39 does the same, and becomes infinity as a Float.
const double inf = std::numeric_limits<double>::infinity();
// Exact as a double but not as a float, which has 24 significant bits. That is why the Float
// column expects 4294967296 for this number, and still counts the conversion as accepted.
constexpr double u32max = 4294967295.0;

// Forced integers keep their low bits. 100000 is 0x186A0, so UChar gets 0xA0, which is 160, and
// Char reads the same byte as -96; WChar gets 0x86A0, which is 34464, and Short reads it as
// -31072. Fractions are cut towards zero, so -3.5 becomes -3 and then 253 as UChar. The Float 3e9
// is finite and also keeps its low bits: it is 0xB2D05E00, which gives 24064 in 16 bits and 0 in
// 8.
const MatrixRow matrix[] = {
    // Bool: characters get the digits, numbers 1 and 0.
    {v<Bool>(true), {Y(1), Y('1'), Y(1), Y('1'), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1)}},
    {v<Bool>(false), {Y(0), Y('0'), Y(0), Y('0'), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0)}},
    // Char: only the digits '0' and '1' are bools; with force every other character is true.
    {v<Char>('1'), {Y(1), Y(49), Y(49), Y(49), Y(49), Y(49), Y(49), Y(49), Y(49), Y(49), Y(49)}},
    {v<Char>('0'), {Y(0), Y(48), Y(48), Y(48), Y(48), Y(48), Y(48), Y(48), Y(48), Y(48), Y(48)}},
    {v<Char>('x'), {N(1), Y(120), Y(120), Y(120), Y(120), Y(120), Y(120), Y(120), Y(120), Y(120), Y(120)}},
    {v<Char>(0), {N(1), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0)}},
    {v<Char>(-1), {N(1), Y(-1), N(255), Y(0xFFFF), Y(-1), Y(-1), N(u32max), Y(-1), N(u32max), Y(-1), Y(-1)}},
    {v<Char>(-128),
     {N(1), Y(-128), N(128), Y(0xFF80), Y(-128), Y(-128), N(4294967168.0), Y(-128), N(4294967168.0), Y(-128),
      Y(-128)}},
    // UChar
    {v<UChar>(0), {Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0)}},
    {v<UChar>(1), {Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1)}},
    {v<UChar>(200), {N(1), N(-56), Y(200), Y(200), Y(200), Y(200), Y(200), Y(200), Y(200), Y(200), Y(200)}},
    {v<UChar>(255), {N(1), N(-1), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255)}},
    // WChar: the digits are bools; Short takes the 16 bits as they are.
    {v<WChar>(u'0'), {Y(0), Y(48), Y(48), Y(48), Y(48), Y(48), Y(48), Y(48), Y(48), Y(48), Y(48)}},
    {v<WChar>(u'1'), {Y(1), Y(49), Y(49), Y(49), Y(49), Y(49), Y(49), Y(49), Y(49), Y(49), Y(49)}},
    {v<WChar>(0x41), {N(1), Y(65), Y(65), Y(65), Y(65), Y(65), Y(65), Y(65), Y(65), Y(65), Y(65)}},
    {v<WChar>(0xFF), {N(1), N(-1), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255)}},
    {v<WChar>(0x100), {N(1), N(0), N(0), Y(256), Y(256), Y(256), Y(256), Y(256), Y(256), Y(256), Y(256)}},
    {v<WChar>(0xFFFF),
     {N(1), N(-1), N(255), Y(0xFFFF), Y(-1), Y(0xFFFF), Y(0xFFFF), Y(0xFFFF), Y(0xFFFF), Y(0xFFFF), Y(0xFFFF)}},
    // Short: negative values are true; WChar takes the 16 bits.
    {v<Short>(-1), {Y(1), Y(-1), N(255), Y(0xFFFF), Y(-1), Y(-1), N(u32max), Y(-1), N(u32max), Y(-1), Y(-1)}},
    {v<Short>(2), {N(1), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2)}},
    {v<Short>(300), {N(1), N(44), N(44), Y(300), Y(300), Y(300), Y(300), Y(300), Y(300), Y(300), Y(300)}},
    {v<Short>(-32768),
     {Y(1), N(0), N(0), Y(32768), Y(-32768), Y(-32768), N(4294934528.0), Y(-32768), N(4294934528.0), Y(-32768),
      Y(-32768)}},
    // Int, and Long with the same rules.
    {v<Int>(0), {Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0)}},
    {v<Int>(1), {Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1)}},
    {v<Int>(-5),
     {Y(1), Y(-5), N(251), N(65531), Y(-5), Y(-5), N(4294967291.0), Y(-5), N(4294967291.0), Y(-5), Y(-5)}},
    {v<Int>(2), {N(1), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2)}},
    {v<Int>(65536), {N(1), N(0), N(0), N(0), N(0), Y(65536), Y(65536), Y(65536), Y(65536), Y(65536), Y(65536)}},
    {v<Int>(2147483647),
     {N(1), N(-1), N(255), N(0xFFFF), N(-1), Y(2147483647), Y(2147483647), Y(2147483647), Y(2147483647),
      Y(2147483648.0), Y(2147483647)}},
    {v<Int>(-2147483647 - 1),
     {Y(1), N(0), N(0), N(0), N(0), Y(-2147483648.0), N(2147483648.0), Y(-2147483648.0), N(2147483648.0),
      Y(-2147483648.0), Y(-2147483648.0)}},
    {v<Long>(-1), {Y(1), Y(-1), N(255), N(0xFFFF), Y(-1), Y(-1), N(u32max), Y(-1), N(u32max), Y(-1), Y(-1)}},
    {v<Long>(100000),
     {N(1), N(-96), N(160), N(34464), N(-31072), Y(100000), Y(100000), Y(100000), Y(100000), Y(100000),
      Y(100000)}},
    // UInt, and ULong with the same rules.
    {v<UInt>(0), {Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0)}},
    {v<UInt>(1), {Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1)}},
    {v<UInt>(2), {N(1), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2), Y(2)}},
    {v<UInt>(2147483648u),
     {N(1), N(0), N(0), N(0), N(0), N(-2147483648.0), Y(2147483648.0), N(-2147483648.0), Y(2147483648.0),
      Y(2147483648.0), Y(2147483648.0)}},
    {v<UInt>(4294967295u),
     {N(1), N(-1), N(255), N(0xFFFF), N(-1), N(-1), Y(u32max), N(-1), Y(u32max), Y(4294967296.0), Y(u32max)}},
    {v<ULong>(4294967295u),
     {N(1), N(-1), N(255), N(0xFFFF), N(-1), N(-1), Y(u32max), N(-1), Y(u32max), Y(4294967296.0), Y(u32max)}},
    {v<ULong>(1), {Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1)}},
    // Float: a fraction is refused, except to ULong, which only tests the bounds.
    {v<Float>(2.5f), {N(1), N(2), N(2), N(2), N(2), N(2), N(2), N(2), Y(2), Y(2.5), Y(2.5)}},
    {v<Float>(-1.0f), {N(1), Y(-1), N(255), N(0xFFFF), Y(-1), Y(-1), N(u32max), Y(-1), N(u32max), Y(-1), Y(-1)}},
    {v<Float>(1.0f), {Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1)}},
    {v<Float>(0.0f), {Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0)}},
    {v<Float>(3e9f),
     {N(1), N(0), N(0), N(24064), N(24064), N(-1294967296.0), Y(3e9), N(-1294967296.0), Y(3e9), Y(3e9), Y(3e9)}},
    {v<Float>(std::numeric_limits<float>::quiet_NaN()),
     {N(1), N(0), N(0), N(0), N(0), N(0), N(0), N(0), Y(0), Y(nan), Y(nan)}},
    {v<Float>(std::numeric_limits<float>::infinity()),
     {N(1), N(127), N(255), N(0xFFFF), N(32767), N(2147483647), N(u32max), N(2147483647), N(u32max), Y(inf),
      Y(inf)}},
    // Double
    {v<Double>(3.0), {N(1), Y(3), Y(3), Y(3), Y(3), Y(3), Y(3), Y(3), Y(3), Y(3), Y(3)}},
    {v<Double>(1.0), {Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1), Y(1)}},
    {v<Double>(-0.0), {Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0), Y(0)}},
    {v<Double>(3.5), {N(1), N(3), N(3), N(3), N(3), N(3), N(3), N(3), N(3), Y(3.5), Y(3.5)}},
    {v<Double>(-3.5),
     {N(1), N(-3), N(253), N(65533), N(-3), N(-3), N(4294967293.0), N(-3), N(4294967293.0), Y(-3.5), Y(-3.5)}},
    {v<Double>(255.0), {N(1), N(-1), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255), Y(255)}},
    {v<Double>(256.0), {N(1), N(0), N(0), Y(256), Y(256), Y(256), Y(256), Y(256), Y(256), Y(256), Y(256)}},
    {v<Double>(4294967295.0),
     {N(1), N(-1), N(255), N(0xFFFF), N(-1), N(-1), Y(u32max), N(-1), Y(u32max), Y(4294967296.0), Y(u32max)}},
    {v<Double>(1e39),
     {N(1), N(127), N(255), N(0xFFFF), N(32767), N(2147483647), N(u32max), N(2147483647), N(u32max), N(inf),
      Y(1e39)}},
    {v<Double>(nan), {N(1), N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(0), Y(nan), Y(nan)}},
};

// Turns a type name into the first half of a converter name: the names begin in lower case
// throughout, so UInt gives uint and not uInt.
std::string lowerCase(std::string text)
{
    // The cast to unsigned char is needed because tolower has no defined result for negative
    // values other than EOF.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A refusal is the value's own "Can not convert." of the operation, caused by the
// converter's refusal, named after the pair.
void expectRefusal(const std::optional<kvr::Exception>& e, const std::string& function, const std::string& valueClass,
                   ValueTypeId from, ValueTypeId to)
{
    expectRaised(e, cat::MSG_CanNotConvert, function, valueClass);
    // expectRaised has already reported the absent error, and the optional must not be
    // dereferenced below.
    if (!e)
        return;
    const kvr::LogItemBase* cause = e->getCause();
    // Inside a helper this assertion leaves the helper alone. The calling test goes on with its
    // next pair.
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->getMessageEntry(), &cat::MSG_CanNotConvert);
    EXPECT_EQ(nameOf(cause->getClassEntry()), "CLS_ValueConverter");
    // The converter's name is built from both types, so a UInt refused by Bool must show
    // FNC_uintToBool as the cause.
    EXPECT_EQ(nameOf(cause->getFunctionEntry()), "FNC_" + lowerCase(typeName(from)) + "To" + typeName(to));
}

// NaN is an expected result in some columns, and == would reject it even against itself, so the
// comparison goes through sameNumber.
void expectNumber(double actual, double expected, const char* what)
{
    EXPECT_TRUE(sameNumber(actual, expected)) << what << ": " << actual << ", expected " << expected;
}

// Each pair is checked four times: read from the source and built as the target, each with and
// without force. Both routes share one expected outcome, so a rule changed in one direction alone
// shows up here.
TEST(ValueConversion, EverySourceToEveryTargetCheckedAndForced)
{
    for (const MatrixRow& row : matrix) {
        const ValueType& source = *row.source;
        const ValueTypeId from = source.getType();
        for (std::size_t column = 0; column < targets.size(); ++column) {
            const ValueTypeId to = targets[column];
            const Outcome& expected = row.to[column];
            // The trace names the pair and the source's text in every failure of this round. It
            // ends with the round, so traces do not pile up.
            SCOPED_TRACE(typeName(from) + " " + kvr::StringConverter::toUtf8(source.toWString()) + " to " +
                         typeName(to));

            // The source's to- operation.
            if (expected.checked) {
                expectNumber(readAs(source, to, false), *expected.checked, "to, checked");
            } else {
                // On this route the source value reports the refusal. Double 3.5 to Int gives
                // FNC_toInt of CLS_Double, caused by FNC_doubleToInt.
                expectRefusal(raisedBy([&] { readAs(source, to, false); }), "FNC_to" + typeName(to),
                              "CLS_" + typeName(from), from, to);
            }
            expectNumber(readAs(source, to, true), expected.forced, "to, forced");

            // The target's from- operation, reached through the factory.
            if (expected.checked) {
                // The new value is read as its own type, which changes nothing, so any difference
                // comes from the factory and the from- operation.
                expectNumber(readAs(*ValueTypeFactory::make(to, source, false), to, false), *expected.checked,
                             "from, checked");
            } else {
                // Here the target reports the refusal, so the names turn round: Double 3.5 to Int
                // gives FNC_fromDouble of CLS_Int. The cause stays the same FNC_doubleToInt.
                expectRefusal(raisedBy([&] { ValueTypeFactory::make(to, source, false); }), "FNC_from" + typeName(from),
                              "CLS_" + typeName(to), from, to);
            }
            // Force is needed for building the value only. Once it holds the target's type, the
            // unforced read must succeed.
            expectNumber(readAs(*ValueTypeFactory::make(to, source, true), to, false), expected.forced,
                         "from, forced");
        }
    }
}

TEST(ValueConversion, ANumberTheTargetRefusesLeavesTheTargetUnchanged)
{
    // The second argument is the quantity id. It must survive a failed read together with the
    // value.
    Int target(42, 3);
    // A fraction and a malformed text reach the value by different ways, and in both the
    // conversion must fail before anything is stored.
    EXPECT_TRUE(raisedBy([&] { target.fromDouble(2.5, false); }));
    EXPECT_TRUE(raisedBy([&] { target.fromString("4x", false); }));
    EXPECT_EQ(target.getValue(), 42);
    EXPECT_EQ(target.getQuantityId(), 3);
}

// The named conversions are the public face of the same matrix: each reports its own
// name, and the exact ones take no force flag.
TEST(ValueConverter, NamedConversionsReportTheirOwnNames)
{
    using VC = ValueConverter;
    // The call is wrapped in a function so that it runs inside raisedBy and not while the table is
    // built.
    struct Refusal {
        const char* function;
        std::function<void()> call;
    };
    // Many of these inputs lie just outside the range: 256 and -1 for UChar, 4294967296 for an
    // unsigned 32-bit integer, and 2147483648 and -2147483649 for a signed one. The nearest
    // accepted values are checked further down for the 64-bit conversions.
    const Refusal refusals[] = {
        {"FNC_doubleToInt", [] { VC::doubleToInt(3.5, false); }},
        {"FNC_doubleToUChar", [] { VC::doubleToUChar(256.0, false); }},
        {"FNC_doubleToUChar", [] { VC::doubleToUChar(-1.0, false); }},
        {"FNC_floatToUInt", [] { VC::floatToUInt(2.5f, false); }},
        {"FNC_doubleToFloat", [] { VC::doubleToFloat(1e39, false); }},
        {"FNC_intToBool", [] { VC::intToBool(2, false); }},
        {"FNC_uintToBool", [] { VC::uintToBool(2, false); }},
        {"FNC_charToBool", [] { VC::charToBool('x', false); }},
        {"FNC_charToUChar", [] { VC::charToUChar(-1, false); }},
        {"FNC_uintToInt", [] { VC::uintToInt(2147483648u, false); }},
        {"FNC_int64ToUInt32", [] { VC::int64ToUInt32(4294967296LL, false); }},
        {"FNC_int64ToUInt32", [] { VC::int64ToUInt32(-1, false); }},
        {"FNC_int64ToInt32", [] { VC::int64ToInt32(2147483648LL, false); }},
        {"FNC_int64ToInt32", [] { VC::int64ToInt32(-2147483649LL, false); }},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.function);
        // Called directly, the converter's refusal is the error itself. In the matrix test the
        // same refusal appears as the cause of a value's error.
        expectRaised(raisedBy(refusal.call), cat::MSG_CanNotConvert, refusal.function, "CLS_ValueConverter");
    }

    EXPECT_EQ(VC::doubleToInt(3.0, false), 3);
    // The cut goes towards zero. Rounding down would give -4.
    EXPECT_EQ(VC::doubleToInt(-3.5, true), -3);
    // A fraction passes from float to ULong without force and is cut off. The double conversion
    // differs: the matrix has 3.5 to ULong refused.
    EXPECT_EQ(VC::floatToULong(2.5f, false), 2u);
    EXPECT_TRUE(std::isnan(VC::doubleToFloat(nan, false)));
    EXPECT_EQ(VC::doubleToFloat(-1.5, false), -1.5f);
    EXPECT_EQ(VC::intToFloat(-7, false), -7.0f);
    // The sign is extended to 16 bits before the value is taken as a character, so -1 gives 0xFFFF
    // and not 0x00FF.
    EXPECT_EQ(VC::charToWChar(-1), 0xFFFF);
    EXPECT_EQ(VC::charToUChar(-1, true), 255);
    EXPECT_EQ(VC::wcharToShort(0xFFFF), -1);
    EXPECT_EQ(VC::shortToWChar(-1), 0xFFFF);
    // The 32 bits stay as they are and are read as signed, so 2147483648 becomes the lowest int.
    EXPECT_EQ(VC::uintToInt(2147483648u, true), -2147483647 - 1);
    // Negative integers count as true without force, while 2 is refused in the table above.
    EXPECT_TRUE(VC::intToBool(-5, false));
    // A bool becomes the digit character with code 49, not the character with code 1.
    EXPECT_EQ(VC::boolToWChar(true), u'1');
    // This and the next line take the last values inside the range. One step further is refused in
    // the table above.
    EXPECT_EQ(VC::int64ToInt32(-2147483648LL, false), -2147483647 - 1);
    EXPECT_EQ(VC::int64ToUInt32(4294967295LL, false), 4294967295u);
    // Force keeps the low 32 bits. 4294967296 is 2 to the power of 32 and vanishes, which leaves
    // 7.
    EXPECT_EQ(VC::int64ToUInt32(4294967296LL + 7, true), 7u);
}

} // namespace
