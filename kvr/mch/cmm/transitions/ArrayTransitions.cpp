/*
 * Keeps the ordered version history of the CMM library's stored classes and hands it to the
 * transition registry. A row joins a kind, a class UID, a version and a sub number; rows that
 * convert data also carry a function, and reference rows point to an earlier row instead.
 * getCmmTransitions and registerArrayTransitions work on the same static table, the first as a
 * view and the second by registering it once. removeMember serves the conversion functions, which
 * edit an object's member array through its context.
 */
#include "kvr/mch/cmm/transitions/ArrayTransitions.h"

#include "kvr/base/version/TransitionTables.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions_p.h"

#include <iterator>
#include <mutex>

namespace kvr::mch::cmm {

using namespace kvr::base;

namespace {

using K = VersionTransitionKind;

// Rows 88 to 98 refuse data still stored under a former UID after the row that handed the
// class over; the reference rows of the 1.4 branch stand for their 1.3 originals.
const VersionTransition* table()
{
    static const VersionTransition rows[] = {
    {K::Birth, 0x80003, {0, 81, 0, 0}, 125},
    {K::Birth, 0x80007, {0, 81, 0, 0}, 126},
    {K::Birth, 0x8000A, {0, 81, 0, 0}, 127},
    {K::Birth, 0x80009, {0, 81, 0, 0}, 128},
    {K::Birth, 0x8000C, {0, 81, 0, 0}, 129},
    {K::Birth, 0x80010, {0, 81, 0, 0}, 130},
    {K::Birth, 0x80012, {0, 81, 0, 0}, 131},
    {K::Birth, 0x8000F, {0, 81, 0, 0}, 132},
    {K::Birth, 0x8000E, {0, 81, 0, 0}, 133},
    {K::Birth, 0x80024, {0, 81, 0, 0}, 134},
    {K::Birth, 0x80022, {0, 81, 0, 0}, 135},
    {K::Birth, 0x8001C, {0, 81, 0, 0}, 136},
    {K::Birth, 0x80025, {0, 81, 0, 0}, 137},
    {K::Birth, 0x80023, {0, 81, 0, 0}, 138},
    {K::Transition, 0x80009, {0, 82, 0, 1}, 1, v0_82_0_1_1_Transition},
    {K::Transition, 0x8001C, {0, 82, 0, 3}, 2, v0_82_0_3_2_Transition},
    {K::Transition, 0x80023, {0, 82, 0, 3}, 3, v0_82_0_3_2_Transition},
    {K::Transition, 0x8001C, {0, 82, 0, 7}, 2, v0_82_0_7_2_Transition},
    {K::Transition, 0x80023, {0, 82, 0, 7}, 3, v0_82_0_7_2_Transition},
    {K::Transition, 0x80023, {0, 82, 0, 8}, 1, v0_82_0_8_1_Transition},
    {K::Transition, 0x8001C, {0, 84, 0, 4}, 1, v0_84_0_4_1_Transition},
    {K::Transition, 0x80025, {1, 0, 0, 1}, 1, v1_0_0_1_1_Transition},
    {K::Transition, 0x80022, {1, 0, 0, 7}, 1, v1_0_0_7_1_Transition},
    {K::Transition, 0x80009, {1, 0, 0, 17}, 1, v1_0_0_17_1_Transition},
    {K::Transition, 0x80025, {1, 1, 0, 3}, 1, v1_1_0_3_1_Transition},
    {K::Birth, 0x80026, {1, 1, 0, 3}, 2},
    {K::Birth, 0x8003A, {1, 1, 0, 3}, 3},
    {K::Birth, 0x80027, {1, 1, 0, 3}, 4},
    {K::Birth, 0x80028, {1, 1, 0, 3}, 5},
    {K::Birth, 0x8003B, {1, 1, 0, 3}, 6},
    {K::Transition, 0x80025, {1, 2, 0, 1}, 1, v1_2_0_1_1_Transition},
    {K::Birth, 0x8003E, {1, 2, 0, 8}, 1},
    {K::Transition, 0x80022, {1, 2, 0, 11}, 6, v1_2_0_11_6_Transition},
    {K::Transition, 0x80022, {1, 2, 0, 17}, 1, v1_2_0_17_1_Transition},
    {K::Birth, 0x80044, {1, 3, 0, 6}, 1},
    {K::Birth, 0x80047, {1, 3, 0, 6}, 2},
    {K::Birth, 0x80048, {1, 3, 0, 6}, 3},
    {K::Birth, 0x8004A, {1, 3, 0, 12}, 2},
    {K::Birth, 0x8004C, {1, 3, 0, 14}, 1},
    {K::Birth, 0x8004D, {1, 3, 0, 22}, 1},
    {K::Birth, 0x80051, {1, 3, 0, 42}, 3},
    {K::Birth, 0x80052, {1, 3, 0, 42}, 4},
    {K::Rebirth, 0x80051, {1, 3, 0, 43}, 5},
    {K::Rebirth, 0x80052, {1, 3, 0, 43}, 6},
    {K::Transition, 0x8004A, {1, 3, 0, 48}, 1, v1_3_0_48_1_Transition},
    {K::Transition, 0x8004A, {1, 3, 0, 50}, 1, v1_3_0_50_1_Transition},
    {K::Transition, 0x80003, {1, 3, 0, 52}, 1, v1_3_0_52_1_Transition},
    {K::Birth, 0x80054, {1, 3, 0, 53}, 1},
    {K::Birth, 0x80055, {1, 3, 0, 53}, 2},
    {K::Transition, 0x8004A, {1, 3, 0, 67}, 1, v1_3_0_67_1_Transition},
    {K::Transition, 0x8004A, {1, 3, 0, 74}, 1, v1_3_0_74_1_Transition},
    {K::Transition, 0x8004A, {1, 3, 0, 83}, 1, v1_3_0_83_1_Transition},
    {K::Transition, 0x8004A, {1, 3, 0, 101}, 1, v1_3_0_101_1_Transition},
    {K::Transition, 0x8004A, {1, 3, 0, 107}, 1, v1_3_0_107_1_Transition},
    {K::Transition, 0x8004A, {1, 3, 0, 127}, 1, v1_3_0_127_1_Transition},
    {K::Birth, 0x8005B, {1, 3, 0, 129}, 1},
    {K::Transition, 0x80022, {1, 3, 0, 135}, 1, v1_3_0_135_1_Transition},
    {K::Transition, 0x8004A, {1, 3, 0, 213}, 6, v1_3_0_213_6_Transition},
    {K::Transition, 0x80022, {1, 3, 2, 13}, 1, v1_3_2_13_1_Transition},
    {K::Transition, 0x80022, {1, 3, 2, 23}, 1, v1_3_2_23_1_Transition},
    {K::Birth, 0x8005D, {1, 3, 2, 27}, 1},
    {K::Read, 0x8005D, {1, 3, 2, 29}, 1},
    {K::Limited, 0x8004D, {1, 3, 2, 29}, 2, v1_3_2_29_2_Limited},
    {K::Transition, 0x80022, {1, 3, 5, 5}, 1, v1_3_5_5_1_Transition},
    {K::Write, 0x8000A, {1, 3, 6, 5}, 2},
    {K::Limited, 0x80003, {1, 3, 6, 5}, 3, v1_3_6_5_3_Limited},
    {K::Transition, 0x80054, {1, 3, 6, 17}, 1, v1_3_6_17_1_Transition},
    {K::Transition, 0x80051, {1, 3, 6, 19}, 1, unchangedQualifier},
    {K::TransitionRef, 0x80022, {1, 4, 0, 33}, 1, nullptr, {1, 3, 5, 5}, 1},
    {K::Write, 0x80026, {1, 4, 0, 67}, 1},
    {K::Write, 0x8003E, {1, 4, 0, 67}, 2},
    {K::Write, 0x8003B, {1, 4, 0, 67}, 3},
    {K::Write, 0x8003A, {1, 4, 0, 67}, 4},
    {K::Write, 0x80027, {1, 4, 0, 67}, 5},
    {K::Write, 0x80028, {1, 4, 0, 67}, 6},
    {K::Limited, 0x80025, {1, 4, 0, 67}, 7, v1_4_0_67_7_Limited},
    {K::WriteRef, 0x8000A, {1, 4, 0, 85}, 2, nullptr, {1, 3, 6, 5}, 2},
    {K::LimitedRef, 0x80003, {1, 4, 0, 85}, 3, nullptr, {1, 3, 6, 5}, 3},
    {K::Read, 0x80024, {1, 4, 0, 129}, 1},
    {K::Read, 0x80009, {1, 4, 0, 129}, 2},
    {K::TransitionRef, 0x80054, {1, 4, 0, 139}, 1, nullptr, {1, 3, 6, 17}, 1},
    {K::TransitionRef, 0x80051, {1, 4, 0, 149}, 1, nullptr, {1, 3, 6, 19}, 1},
    {K::Transition, 0x80007, {1, 4, 0, 163}, 1, v1_4_0_163_1_Transition},
    {K::Transition, 0x80044, {1, 4, 1, 47}, 1, v1_4_1_47_1_Transition},
    {K::Read, 0x80009, {1, 4, 1, 107}, 2},
    {K::Read, 0x80024, {1, 4, 1, 107}, 3},
    {K::Transition, 0x80047, {1, 6, 0, 205}, 1, v1_6_0_205_1_Transition},
    {K::Transition, 0x80047, {1, 6, 0, 207}, 1, markConversionImpossible},
    {K::Transition, 0x80044, {1, 6, 0, 211}, 1, v1_6_0_211_1_Transition},
    {K::Transition, 0x80044, {1, 6, 0, 213}, 1, markConversionImpossible},
    {K::Transition, 0x80048, {1, 6, 0, 217}, 1, v1_6_0_217_1_Transition},
    {K::Transition, 0x80048, {1, 6, 0, 219}, 1, markConversionImpossible},
    {K::Transition, 0x8004D, {1, 6, 0, 223}, 1, v1_6_0_223_1_Transition},
    {K::Transition, 0x8004D, {1, 6, 0, 225}, 1, markConversionImpossible},
    {K::Transition, 0x8005D, {1, 6, 0, 229}, 1, v1_6_0_229_1_Transition},
    {K::Transition, 0x8005D, {1, 6, 0, 231}, 1, markConversionImpossible},
    {K::Transition, 0x8004A, {1, 6, 1, 21}, 1, v1_6_1_21_1_Transition},
    {K::Transition, 0x8004A, {1, 6, 1, 23}, 1, markConversionImpossible},
    {K::Transition, 0x80022, {1, 6, 2, 31}, 1, v1_6_2_31_1_Transition},
    {K::Transition, 0x80051, {1, 6, 2, 33}, 1, unchangedQualifier},
    {K::Transition, 0x80051, {1, 6, 2, 39}, 1, v1_6_2_39_1_Transition},
    {K::Transition, 0x80051, {1, 6, 2, 65}, 1, v1_6_2_65_1_Transition},
    {K::Transition, 0x80051, {1, 6, 2, 73}, 1, v1_6_2_73_1_Transition},
    {K::Transition, 0x80051, {1, 6, 2, 81}, 1, v1_6_2_81_1_Transition},
    {K::Transition, 0x80051, {1, 6, 2, 83}, 1, v1_6_2_83_1_Transition},
    };
    // The function returns a bare pointer, which loses the array's length. The assertion stops the
    // build when a row is added or dropped without the count being changed.
    static_assert(std::size(rows) == 105);
    return rows;
}

// Has to equal the literal asserted in table(), which is not tied to this constant, so change both
// together. A smaller value would hide the last rows, and a larger one would reach past the array.
constexpr std::uint32_t rowCount = 105;

} // namespace

// The view points at static storage, so it stays valid after the call and copies no rows. It can
// be used whether or not the table has been registered.
std::span<const VersionTransition> getCmmTransitions() { return {table(), rowCount}; }

// Threads that call this at the same time wait until the first registration has finished. If that
// one throws, the flag stays unset and the next call tries again.
void registerArrayTransitions()
{
    static std::once_flag registered;
    std::call_once(registered, [] { registerTransitions(table(), rowCount); });
}

void unchangedQualifier(VersionTransitionContext&) {}

} // namespace kvr::mch::cmm

namespace kvr::mch::cmm::transitions {

// Finds the array that holds the member first, because the kind of the member decides who removes
// it.
void removeMember(base::VersionTransitionContext& context, const std::u16string& path)
{
    // Taking the last name off leaves the path of the holder: "A.B.C" gives the id "C" and the
    // holder "A.B". A path of one name leaves nothing, and the holder is then the converted array
    // itself.
    base::ItemPath holderPath(path);
    const std::u16string id = holderPath.takeLast();
    const base::SmartPointer<base::Array> holder =
        holderPath.isEmpty() ? context.getArray() : context.getElement(holderPath);
    // The context needs the full path, counted from the converted array, whereas the holder knows
    // the member by its id alone.
    if (holder->getType(id) == base::Array::valueType)
        context.removeElement(base::ItemPath(path));
    else
        holder->remove(id, silent());
}

} // namespace kvr::mch::cmm::transitions
