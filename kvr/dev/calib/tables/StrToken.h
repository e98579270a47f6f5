#pragma once
// Splits one line into tokens at any character of a separator set.

#include "kvr/Exception.h"
#include "kvr/dev/calib/Messages.h"

#include <optional>
#include <string>

namespace kvr::dev::calib {

template <class Char>
class TokenizerTmpl {
public:
    using String = std::basic_string<Char>;

    TokenizerTmpl(String text, String separators) : text_(std::move(text)), separators_(std::move(separators)) {}

    // Moves to the next token; false, and no current token, when only separators remain.
    bool next()
    {
        const std::size_t start = text_.find_first_not_of(separators_, end_);
        if (start == String::npos) {
            start_.reset();
            end_ = text_.size();
            return false;
        }
        start_ = start;
        end_ = std::min(text_.find_first_of(separators_, start), text_.size());
        return true;
    }

    // The current token; "No more tokens." when there is none.
    String getToken() const
    {
        if (!start_)
            throw Exception(LogTextBase(&cat::MSG_NoMoreTokens), KVR_SITE(cat::FNC_getToken, cat::CLS_TokenizerTmpl));
        return text_.substr(*start_, end_ - *start_);
    }

    // True when the current token reaches the end or only separators follow it.
    bool atEnd() const { return text_.find_first_not_of(separators_, end_) == String::npos; }

    // The next token.
    String nextToken()
    {
        next();
        return getToken();
    }

private:
    String text_;
    String separators_;
    std::optional<std::size_t> start_;
    std::size_t end_ = 0;
};

} // namespace kvr::dev::calib
