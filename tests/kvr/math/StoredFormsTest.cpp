// The stored forms of the maths values keep every double bit for bit, whatever the
// process locale, and other programs read the numbers we write to the same doubles.

#include "support/LocaleScope.h"
#include "support/MathTestSupport.h"

#include "kvr/math/InterpolationTable.h"
#include "kvr/math/LinearFunction.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::LocaleScope;
using namespace kvr::math;
using kvr::math::test::bitsOf;

// Built on the first call; later calls return the same vector. Both tests below use it, and each
// has to treat NaN apart where it compares or filters values, because NaN is not equal to itself.
const std::vector<double>& specialValues()
{
    static const std::vector<double> values = {
        0.0,
        -0.0,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        2.2250738585072009e-308, // the largest subnormal
        std::numeric_limits<double>::min(),
        1e308,
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        0.1,
        1.0 / 3.0,
        -123456.789e-300,
        9007199254740993.0, // 2^53 + 1 rounds to 2^53
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    return values;
}

TEST(StoredForms, DoublesSurviveTextAndBinaryBitForBit)
{
    // The German locale writes a decimal comma, so a conversion that followed the process locale
    // would turn 0.1 into 0,1 and lose the value on one side or the other.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        LocaleScope scope(locale);
        // Stops here when the locale is missing; the round trips would otherwise run without
        // testing the decimal comma at all.
        ASSERT_TRUE(scope.active()) << locale << " is not installed (scripts/setup generates it)";
        for (const double value : specialValues()) {
            SCOPED_TRACE(std::string(locale) + " " + std::to_string(value));
            // The two fields get opposite signs, so each value is tried with both and swapped
            // fields would be noticed.
            const LinearFunction line(value, -value);
            LinearFunction fromText;
            test::TextSource source(test::writtenText([&](auto& w) { line.write(w); }));
            fromText.read(source.reader());
            LinearFunction fromBinary;
            test::BinaryImage image;
            line.writeBinary(image.writer());
            auto reader = image.reader();
            fromBinary.readBinary(reader);
            for (const LinearFunction* back : {&fromText, &fromBinary}) {
                if (std::isnan(value)) {
                    // The text form has one NaN: the quiet one.
                    EXPECT_TRUE(std::isnan(back->slope) && std::isnan(back->intercept));
                    continue;
                }
                // Bits are compared because == takes 0.0 and -0.0 for the same number.
                EXPECT_EQ(bitsOf(back->slope), bitsOf(value));
                EXPECT_EQ(bitsOf(back->intercept), bitsOf(-value));
            }
        }

        // A table of all of them, on a grid with an awkward increment.
        InterpolationTable t;
        t.set(-0.3, 0.1, specialValues());
        InterpolationTable fromText;
        test::TextSource source(test::writtenText([&](auto& w) { t.write(w); }));
        fromText.read(source.reader());
        // Must hold before the loop below, which indexes the samples by the size of the original
        // list.
        ASSERT_EQ(fromText.getSamples().size(), specialValues().size());
        EXPECT_EQ(bitsOf(fromText.getFirstPosition()), bitsOf(-0.3));
        EXPECT_EQ(bitsOf(fromText.getPositionIncrement()), bitsOf(0.1));
        // No exception for NaN here: the quiet NaN in the list has to come back with the same
        // bits.
        for (std::size_t i = 0; i < specialValues().size(); ++i)
            EXPECT_EQ(bitsOf(fromText.getSamples()[i]), bitsOf(specialValues()[i])) << locale << " sample " << i;
    }
}

TEST(StoredForms, PythonReadsEveryFiniteNumberWeWriteToTheSameDouble)
{
    const char* python = KVR_PYTHON3_PATH;

    // The special values and random bit patterns over the whole range.
    std::vector<double> values;
    // Infinities and NaN are left out, since their stored text, such as 1.#QNAN, is not a number
    // to Python's float().
    for (const double value : specialValues()) {
        if (std::isfinite(value))
            values.push_back(value);
    }
    // Random bit patterns spread over all exponents, which evenly drawn numbers would not. About
    // one pattern in 2048 is infinite or NaN and is dropped. The fixed seed gives the same numbers
    // in each run.
    std::mt19937_64 random(20261217);
    while (values.size() < 5000) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value))
            values.push_back(value);
    }

    const std::string file = ::testing::TempDir() + "kvr_math_written_numbers.txt";
    {
        // The enclosing block closes and flushes the file before Python opens it.
        std::ofstream out(file);
        for (const double value : values) {
            const std::u16string text = test::writtenText([&](auto& w) { w.write(value); });
            // Sixteen hexadecimal digits and the terminating zero.
            char bits[17];
            std::snprintf(bits, sizeof bits, "%016llx", static_cast<unsigned long long>(bitsOf(value)));
            out << kvr::StringConverter::toUtf8(text) << ' ' << bits << '\n';
        }
    }
    // For each line, turns the first column into a double and compares its bits with the second
    // column, then prints the number of mismatches and up to five of them. The script may hold
    // single quotes only, because the shell command below wraps it in double quotes.
    const std::string script =
        "import struct,sys\n"
        "bad=[l for l in open(sys.argv[1]) "
        "if '%016x' % struct.unpack('<Q', struct.pack('<d', float(l.split()[0])))[0] != l.split()[1]]\n"
        "print(len(bad)); print(''.join(bad[:5]))\n";
    const std::string command = std::string(python) + " -c \"" + script + "\" " + file;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    // Reads until the script closes its output, so that it can finish before pclose waits for it.
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // A status other than 0 means the script itself failed, for example because float() rejected a
    // text.
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output.substr(0, output.find('\n')), "0") << "numbers Python reads differently:\n" << output;
    std::remove(file.c_str());
}

} // namespace
