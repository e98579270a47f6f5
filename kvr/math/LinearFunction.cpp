/*
 * Moves a line's slope and intercept between memory and three stored forms: named array elements,
 * two bare doubles, and one tab-separated text line. Each form handles the slope before the
 * intercept, and each reader mirrors its writer, so a change to one side needs the same change to
 * the other. The array and text forms share their keyword constants.
 */
#include "kvr/math/LinearFunction.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/base/stream/Tokenizer.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/math/Messages.h"
#include "kvr/math/TextForm_p.h"

namespace kvr::math {

namespace {
constexpr char16_t lineKeyword[] = u"Line";
constexpr char16_t slopeKeyword[] = u"Slope";
constexpr char16_t interceptKeyword[] = u"Intercept";

[[noreturn]] void invalidFunctionFormat()
{
    throw Exception(LogTextBase(&cat::MSG_InvalidInputFormat), KVR_SITE(cat::FNC_read, cat::CLS_LinearFunction));
}
} // namespace

LinearFunction& LinearFunction::operator/=(double divisor)
{
    // Both coefficients are divided, because (s * x + i) / d equals (s / d) * x + i / d. Dividing
    // 4x + 2 by 2 gives 2x + 1.
    slope /= divisor;
    intercept /= divisor;
    return *this;
}

void LinearFunction::addToArray(base::Array& array) const
{
    array.addDouble(slopeKeyword, slope, Iid::silent());
    array.addDouble(interceptKeyword, intercept, Iid::silent());
}

void LinearFunction::fromArray(const base::Array& array, bool)
{
    slope = array.getDouble(slopeKeyword);
    intercept = array.getDouble(interceptKeyword);
}

void LinearFunction::readBinary(base::BinaryReader& reader)
{
    // The binary form carries no keyword, so swapped fields would be read back without any error.
    reader.read(slope);
    reader.read(intercept);
}

void LinearFunction::writeBinary(base::BinaryWriter& writer) const
{
    base::BinaryEncoder& encoder = writer.getEncoder();
    base::StreamBase& stream = *writer.getStream();
    encoder.write(slope, stream);
    encoder.write(intercept, stream);
}

void LinearFunction::read(base::TextReader& reader)
{
    base::Tokenizer tokens(detail::readLine(reader), detail::tab, 0);
    // The operands of || run left to right, so the two next() calls consume "Line" and then
    // "Slope".
    if (tokens.next() != lineKeyword || tokens.next() != slopeKeyword)
        invalidFunctionFormat();
    slope = detail::toDouble(tokens.next());
    if (tokens.next() != interceptKeyword)
        invalidFunctionFormat();
    intercept = detail::toDouble(tokens.next());
}

void LinearFunction::write(base::TextWriter& writer) const
{
    detail::KeywordLine line(writer);
    line << lineKeyword << slopeKeyword << slope << interceptKeyword << intercept;
    line.end();
}

} // namespace kvr::math
