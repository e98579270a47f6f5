#pragma once
// Regular expressions on wide texts, in the Perl-like syntax of the GUI library's
// classic regular expressions, without showing that library's types.

#include "kvr/AutoPointer.h"

#include <cstdint>
#include <string>

namespace kvr::os {

class RegularExpression {
public:
    // An invalid pattern makes an expression that matches no text.
    RegularExpression(const std::u16string& pattern, bool caseSensitive);
    ~RegularExpression();
    RegularExpression(const RegularExpression&) = delete;
    RegularExpression& operator=(const RegularExpression&) = delete;

    // The position of the first match, searching from the text's start; -1 when
    // there is none. The groups of the match stay available to `cap`.
    std::int32_t indexIn(const std::u16string& text);
    // Group n of the last match (0: the whole match); empty when the group took no
    // part or nothing matched.
    std::u16string cap(std::int32_t n) const;

    class Pimpl;

private:
    AutoPointer<Pimpl> pimpl_;
};

} // namespace kvr::os
