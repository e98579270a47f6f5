#pragma once
// Data versions of stored data and the product's global version tables.
//
// Versions order by kvr::Vrm's order: version, release and modification as numbers,
// and for equal numbers a finished release (build 0) is newer than every numbered
// build of it (1.6.2-97 < 1.6.2 < 1.6.3-1).

#include "kvr/Vrm.h"

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>

namespace kvr::base {

// version * 256 + release: 1.3.0-46 and 1.3.6-5 are both in branch 1.3.
using BranchKey = std::uint16_t;

constexpr BranchKey branchKey(const Vrm& vrm)
{
    return static_cast<BranchKey>(vrm.getVersion() << 8 | vrm.getRelease());
}

constexpr bool isSameBranch(const Vrm& a, const Vrm& b)
{
    return branchKey(a) == branchKey(b);
}

// No version.
inline constexpr Vrm nullVrm{0, 0, 0, 0};
// The oldest data version that can still be read.
inline constexpr Vrm firstDataVersion{0, 81, 0, 0};
// From here on no transition may share its version with a global transition line,
// and a stored data version must be known to the registry.
inline constexpr Vrm firstCheckedDataVersion{1, 3, 0, 42};
// The data version of this build; no registered transition may be newer.
inline constexpr Vrm currentDataVersion{1, 6, 2, 97};

// A version plus a sub number that orders the transitions registered at one version.
class DataVersion {
public:
    constexpr DataVersion() = default;
    constexpr DataVersion(const Vrm& vrm, std::int32_t sub) : vrm_(vrm), sub_(sub) {}

    constexpr const Vrm& getVrm() const { return vrm_; }
    constexpr std::int32_t getSub() const { return sub_; }

    // "1.3.0-46:2"
    std::u16string toWString() const;

    friend constexpr bool operator==(const DataVersion&, const DataVersion&) = default;
    friend constexpr bool operator<(const DataVersion& a, const DataVersion& b)
    {
        if (a.vrm_ != b.vrm_)
            return a.vrm_ < b.vrm_;
        return a.sub_ < b.sub_;
    }
    friend constexpr bool operator>(const DataVersion& a, const DataVersion& b) { return b < a; }
    friend constexpr bool operator<=(const DataVersion& a, const DataVersion& b) { return !(b < a); }
    friend constexpr bool operator>=(const DataVersion& a, const DataVersion& b) { return !(a < b); }

private:
    Vrm vrm_;
    std::int32_t sub_ = 0;
};

// --- global transition lines (GTL) -----------------------------------------------------
// Barriers between versions: a superseding transition and the one it supersedes, a
// blocked range, and a reference and its original may not be separated by one.
inline constexpr std::array<Vrm, 20> globalTransitionLineTable{{
    {0, 81, 0, 0},    {0, 82, 0, 0},    {0, 83, 0, 0},    {0, 84, 0, 0},    {1, 0, 0, 0},
    {1, 1, 0, 0},     {1, 2, 0, 0},     {1, 2, 1, 0},     {1, 3, 0, 46},    {1, 3, 0, 173},
    {1, 3, 0, 209},   {1, 3, 0, 216},   {1, 3, 0, 219},   {1, 3, 0, 223},   {1, 3, 0, 227},
    {1, 3, 2, 25},    {1, 4, 0, 77},    {1, 4, 0, 161},   {1, 4, 0, 167},   {1, 5, 0, 61},
}};

// --- data branch lines (DBL) -------------------------------------------------------------
// After one of these its branch goes on apart from the newer branches.
inline constexpr std::array<Vrm, 2> dataBranchLineTable{{{1, 3, 3, 1}, {1, 5, 0, 78}}};

// Current data versions of builds whose saved data is suspect.
inline constexpr std::array<Vrm, 5> savedDataVersionBlackList{{
    {1, 3, 0, 42}, {1, 3, 0, 43}, {1, 3, 0, 44}, {1, 5, 0, 5}, {1, 5, 0, 7},
}};

bool isGlobalTransitionLine(const Vrm& vrm);
// The GTL segment: the number of entries equal to or older than the version (0..20).
// Two versions are separated by a global transition line when their segments differ.
int indexOfGlobalTransitionLine(const Vrm& vrm);
// Entries from low to high, both included; an entry in low's (high's) branch counts
// only with includeLowBranch (includeHighBranch).
int countGlobalTransitionLines(const Vrm& low, bool includeLowBranch, const Vrm& high, bool includeHighBranch);
bool isGlobalTransitionLineTableSorted();

bool isDataBranchLine(const Vrm& vrm);
// In the same branch as a data branch line and newer than it.
bool isAfterDataBranchLine(const Vrm& vrm);
int countDataBranchLines(const Vrm& low, bool includeLowBranch, const Vrm& high, bool includeHighBranch);
bool isDataBranchLineTableSorted();
// False when a global transition line lies after a data branch line of its branch.
bool checkGlobalLinesAgainstBranches();

// The version is on the black list of saved current data versions.
bool isConversionVersion(const Vrm& vrm);

// The same operations over given tables, for checking tables other than the built-in ones.
int countVersionsInRange(std::span<const Vrm> table, const Vrm& low, bool includeLowBranch, const Vrm& high,
                         bool includeHighBranch);
bool isGlobalTransitionLineTableSorted(std::span<const Vrm> globalLines);
bool isDataBranchLineTableSorted(std::span<const Vrm> branchLines);
bool checkGlobalLinesAgainstBranches(std::span<const Vrm> globalLines, std::span<const Vrm> branchLines);

} // namespace kvr::base
