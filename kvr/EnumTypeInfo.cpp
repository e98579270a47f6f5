/*
 * Supplies the names that EnumTypeInfo looks up and the exceptions it throws when a lookup fails.
 * The constructor of an instance calls the matching registerEnumTypeInfo on first use; an
 * enumerator without an add() here makes the lookups by value throw. The registration functions
 * must not look up names of their own enumeration, whose instance is still under construction.
 */
#include "kvr/EnumTypeInfo.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"

namespace kvr {

namespace detail {

void throwNoInternalStringForEnum()
{
    throw Exception(LogTextBase(&cat::MSG_NoInternalStringForEnum),
                    LogLocation({&cat::FNC_toInternalWString, &cat::CLS_EnumTypeInfo},
                                SourceLocation("enumtypeinfo.cpp", 78)));
}

void throwNoEnumForInternalString()
{
    throw Exception(LogTextBase(&cat::MSG_NoEnumForInternalString),
                    LogLocation({&cat::FNC_fromInternalWString, &cat::CLS_EnumTypeInfo},
                                SourceLocation("enumtypeinfo.cpp", 96)));
}

void throwNoDisplayStringForEnum()
{
    throw Exception(LogTextBase(&cat::MSG_NoDisplayStringForEnum),
                    LogLocation({&cat::FNC_toDisplayWString, &cat::CLS_EnumTypeInfo},
                                SourceLocation("enumtypeinfo.cpp", 114)));
}

} // namespace detail

void registerEnumTypeInfo(EnumTypeInfo<DevelopmentPhase::Enum>& info)
{
    info.add(DevelopmentPhase::PreAlpha, u"PreAlpha", u"\uE000Pre-alpha");
    info.add(DevelopmentPhase::Alpha, u"Alpha", u"\uE000Alpha");
    info.add(DevelopmentPhase::Beta, u"Beta", u"\uE000Beta");
    info.add(DevelopmentPhase::Gamma, u"Gamma", u"\uE000Gamma");
}

void registerEnumTypeInfo(EnumTypeInfo<ReleaseState::Enum>& info)
{
    // A gamma version without release state is shown as "Gamma"; a release shows no stage word.
    info.add(ReleaseState::None, u"None", u"\uE000Gamma");
    info.add(ReleaseState::RC1, u"RC1", u"\uE000Release Candidate 1");
    info.add(ReleaseState::RC2, u"RC2", u"\uE000Release Candidate 2");
    info.add(ReleaseState::RC3, u"RC3", u"\uE000Release Candidate 3");
    info.add(ReleaseState::RC4, u"RC4", u"\uE000Release Candidate 4");
    info.add(ReleaseState::RC5, u"RC5", u"\uE000Release Candidate 5");
    // The display text holds the mark alone and is therefore not empty: add() stores it, and
    // toDisplayWString returns it instead of throwing.
    info.add(ReleaseState::Release, u"Release", u"\uE000");
}

} // namespace kvr
