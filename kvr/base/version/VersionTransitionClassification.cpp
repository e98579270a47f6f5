#include "kvr/base/version/VersionTransitionClassification.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

#include <string_view>

namespace kvr::base {

namespace {

using Kind = VersionTransitionKind;
using Row = VersionTransitionClassification::Row;

// The rows in their source form: a bar, then one four-character cell per column:
// separator, blank or "{", marker, blank or "}". The groups are Birth ..
// TransitionRef, Limited .. WriteRef and the GTL column; "." forbids, any other
// marker allows.
constexpr std::string_view anyOrder = "| V : V : V : V : V : V | V : V : V : V : V : V : V | V |";
constexpr std::string_view referenceOrder = "| . : . :{V}: . : . :{V}| . : . :{V}: . :{V}: . :{V}|{V}|";

struct PatternRow {
    Kind kind;
    std::string_view pattern;
};

// Columns:                       Bi   Rb   BR   Tr   Rt   TR   Li   Rl   LR   Rd   RR   Wr   WR   GTL
constexpr PatternRow patternRows[] = {
    {Kind::Birth,         "| . : . : . : . : . : . | . : . : . : . : . : . : . | V |"},
    {Kind::Rebirth,       "| * : * : . : * : * : . | . : . : . : . : . : . : . | . |"},
    {Kind::BirthRef,      "| . : . : . : . : . : . | . : . : . : . : . : . : . |{V}|"},
    {Kind::Transition,    anyOrder},
    {Kind::Retransition,  "| . : . : . : V : V : . | . : . : . : . : . : . : . | . |"},
    {Kind::TransitionRef, referenceOrder},
    {Kind::Limited,       anyOrder},
    {Kind::Relimited,     "| . : . : . : . : . : . | V : V : . : . : . : . : . | . |"},
    {Kind::LimitedRef,    referenceOrder},
    {Kind::Read,          anyOrder},
    {Kind::ReadRef,       "| . : . :{V}: . : . :{V}| . : . :{V}:{V}:{V}: . :{V}|{V}|"},
    {Kind::Write,         anyOrder},
    {Kind::WriteRef,      referenceOrder},
};

// Column of each kind, indexed by the kind's value.
constexpr int columnOfKind[versionTransitionKindCount] = {
    0,  // Birth
    1,  // Rebirth
    3,  // Transition
    4,  // Retransition
    6,  // Limited
    7,  // Relimited
    9,  // Read
    11, // Write
    2,  // BirthRef
    5,  // TransitionRef
    8,  // LimitedRef
    10, // ReadRef
    12, // WriteRef
};

struct OrderTable {
    std::array<Row, versionTransitionKindCount> rows{};

    OrderTable()
    {
        for (const PatternRow& source : patternRows) {
            Row& row = rows[static_cast<std::size_t>(source.kind)];
            for (std::size_t cell = 0; cell < row.size(); ++cell)
                row[cell] = source.pattern[4 * cell + 2] != '.';
        }
    }
};

const OrderTable& orderTable()
{
    static const OrderTable table;
    return table;
}

} // namespace

const VersionTransitionClassification::Row* VersionTransitionClassification::getRow(VersionTransitionKind kind)
{
    return isKnownVersionTransitionKind(kind) ? &orderTable().rows[static_cast<std::size_t>(kind)] : nullptr;
}

int VersionTransitionClassification::getColumn(VersionTransitionKind kind)
{
    return isKnownVersionTransitionKind(kind) ? columnOfKind[static_cast<std::size_t>(kind)] : -1;
}

void VersionTransitionClassification::classify(const VersionTransition& current, const VersionTransition* previous)
{
    if (!previous) {
        checkBirth(current);
        return;
    }
    // The registry refuses unknown kinds before it classifies; here they simply
    // have no permitted order.
    const Row* row = getRow(current._type);
    const int column = getColumn(previous->_type);
    if (!row || column < 0 || !(*row)[static_cast<std::size_t>(column)])
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_InvalidTransitionOrder),
                             KVR_SITE(cat::FNC_classify, cat::CLS_VersionTransitionClassification));
    checkGlobal(*row, current, previous->_vrm);
}

void VersionTransitionClassification::checkBirth(const VersionTransition& transition)
{
    if (transition._type != VersionTransitionKind::Birth)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_TransitionWithoutBirth),
                             KVR_SITE(cat::FNC_checkBirth, cat::CLS_VersionTransitionClassification));
}

void VersionTransitionClassification::checkGlobal(const Row& row, const VersionTransition& current,
                                                  const Vrm& previousVrm)
{
    if (!row[globalColumn] && indexOfGlobalTransitionLine(previousVrm) != indexOfGlobalTransitionLine(current._vrm))
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_TransitionAfterGlobalTransitionLine),
                             KVR_SITE(cat::FNC_checkGlobal, cat::CLS_VersionTransitionClassification));
}

} // namespace kvr::base
