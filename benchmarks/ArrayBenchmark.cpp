// Filling a large array by identifier, looking every element up once, and changing
// every element once, with no listener attached; putting together a read chain of
// nested arrays, containers at lower addresses than their contents as our writer
// numbers them.

#include "kvr/base/data/Array.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/version/ArrayDependencyList.h"
#include "kvr/base/version/ConversionHandler.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using kvr::base::Array;
using kvr::base::SmartPointer;

// Shared by the fill, lookup and change benchmarks, both as the array's size and as the items
// counted per iteration.
constexpr std::uint32_t elementCount = 100000;

// Gives "element0" to "element99999", all different. The digits are ASCII, so each char widens to
// one UTF-16 unit by a plain cast.
std::vector<std::u16string> makeIdentifiers()
{
    std::vector<std::u16string> ids;
    ids.reserve(elementCount);
    for (std::uint32_t i = 0; i < elementCount; ++i) {
        std::u16string id = u"element";
        for (const char c : std::to_string(i))
            id += static_cast<char16_t>(c);
        ids.push_back(std::move(id));
    }
    return ids;
}

// Built on the first call and kept until the process ends, so the reference stays valid and later
// calls cost next to nothing.
const std::vector<std::u16string>& identifiers()
{
    static const std::vector<std::u16string> ids = makeIdentifiers();
    return ids;
}

// Element i holds the value i under identifiers()[i], with the null identifier as originator.
SmartPointer<Array> filledArray()
{
    SmartPointer<Array> array(new Array);
    const kvr::Iid originator = kvr::Iid::null();
    for (std::uint32_t i = 0; i < elementCount; ++i)
        array->addInt(identifiers()[i], static_cast<std::int32_t>(i), originator);
    return array;
}

void fillByIdentifier(benchmark::State& state)
{
    // Builds the identifiers before the loop, so that the first timed iteration does not pay for
    // making the strings.
    identifiers();
    for (auto _ : state) {
        SmartPointer<Array> array = filledArray();
        benchmark::DoNotOptimize(array.get());
        // The array is let go while the clock is stopped; left to the destructor at the end of the
        // loop body, that would happen after ResumeTiming and be counted.
        state.PauseTiming();
        array.release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * elementCount);
}

void lookUpByIdentifier(benchmark::State& state)
{
    const SmartPointer<Array> array = filledArray();
    for (auto _ : state) {
        // 64 bits are needed: 0 + 1 + ... + 99999 is 4,999,950,000, more than 32 bits hold.
        std::int64_t sum = 0;
        for (const std::u16string& id : identifiers())
            sum += array->getInt(id);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * elementCount);
}

void lookUpMissing(benchmark::State& state)
{
    const SmartPointer<Array> array = filledArray();
    // Begins like the stored identifiers but equals none, since those have only digits after
    // "element".
    const std::u16string missing = u"element-missing";
    for (auto _ : state)
        benchmark::DoNotOptimize(array->getInt(missing, -1));
}

// Times filling and lookup together on a new array per iteration, so any work put off until the
// first lookup is counted too.
void fillAndLookUp(benchmark::State& state)
{
    identifiers();
    for (auto _ : state) {
        SmartPointer<Array> array = filledArray();
        std::int64_t sum = 0;
        for (const std::u16string& id : identifiers())
            sum += array->getInt(id);
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        array.release();
        state.ResumeTiming();
    }
}

void changeByIdentifier(benchmark::State& state)
{
    const SmartPointer<Array> array = filledArray();
    const kvr::Iid originator = kvr::Iid::null();
    std::int32_t round = 0;
    for (auto _ : state) {
        // A new value per pass: from the second pass on, each element holds round - 1 and so
        // really changes.
        ++round;
        for (const std::u16string& id : identifiers())
            array->setInt(id, round, originator);
    }
    state.SetItemsProcessed(state.iterations() * elementCount);
}

// The chain as the reader leaves it, array k waiting for array k + 1; then produced.
void resolveNestedChain(benchmark::State& state)
{
    const auto levels = static_cast<std::uint32_t>(state.range(0));
    const kvr::Iid silent = kvr::Iid::silent();
    for (auto _ : state) {
        state.PauseTiming();
        SmartPointer<kvr::base::ArrayDependencyList> list(new kvr::base::ArrayDependencyList);
        // The limit follows the chain's length, which reaches 100000 levels in the largest run.
        list->setNestingLimit(levels);
        list->setKeepAsRead(true);
        std::vector<SmartPointer<Array>> arrays;
        arrays.reserve(levels);
        for (std::uint32_t key = 1; key <= levels; ++key) {
            arrays.emplace_back(new Array);
            list->addArray(key, kvr::base::ArrayDependencyItemType::Array, arrays.back(), 0, 0);
        }
        // The nil is the array's only element, at index 0, and holds the place of array key + 1.
        // The last array waits for nothing, so 1000 levels make 999 dependencies.
        for (std::uint32_t key = 1; key < levels; ++key) {
            arrays[key - 1]->addNil(u"n", silent);
            list->addDependency(key, 0, key + 1);
        }
        list->setRootArray(arrays.front());
        list->setDataInfo(1, kvr::Vrm(0, 81, 0, 0), kvr::Vrm(0, 81, 0, 0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(list->produce({}, {}, {}).get());
        state.PauseTiming();
        // Both owners of the chain let go while the clock is stopped, so that only produce is
        // timed.
        list.release();
        arrays.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(fillByIdentifier)->Unit(benchmark::kMillisecond);
BENCHMARK(lookUpByIdentifier)->Unit(benchmark::kMillisecond);
// One lookup per iteration, hence the default unit of nanoseconds.
BENCHMARK(lookUpMissing);
BENCHMARK(fillAndLookUp)->Unit(benchmark::kMillisecond);
BENCHMARK(changeByIdentifier)->Unit(benchmark::kMillisecond);

} // namespace
// Lengths grow tenfold, so the items per second show whether the cost per array stays level as the
// chain deepens.
BENCHMARK(resolveNestedChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
