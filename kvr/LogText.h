#pragma once
// Catalogue messages with their arguments, and the placeholder formatter.

#include "kvr/Catalogue.h"
#include "kvr/Identifiable.h"

#include <concepts>
#include <memory>
#include <string>
#include <vector>

namespace kvr {

class LogArgumentsBase : public Cloneable {
public:
    static constexpr Uid uid = 0x10008;
    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Cloneable::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogArgumentsBase"; }

    virtual std::size_t getCount() const = 0;
    // A copy of argument `index` (0-based, below getCount()).
    virtual std::u16string getArgument(std::size_t index) const = 0;

    // The text with every well-formed placeholder "[%N|description]" replaced by the
    // translation of argument N (counted from 1). Malformed placeholders stay as written.
    std::u16string format(const std::u16string& text) const;
};

class LogArguments : public LogArgumentsBase {
public:
    static constexpr Uid uid = 0x10009;
    LogArguments() = default;
    explicit LogArguments(std::vector<std::u16string> arguments) : arguments_(std::move(arguments)) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogArgumentsBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogArguments"; }

    std::size_t getCount() const override { return arguments_.size(); }
    std::u16string getArgument(std::size_t index) const override { return arguments_.at(index); }
    const std::vector<std::u16string>& arguments() const { return arguments_; }

protected:
    LogArguments* doClone() const override { return new LogArguments(*this); }

private:
    std::vector<std::u16string> arguments_;
};

// A message reference with optional arguments. A log item takes the arguments out
// of the text it is built from, so one text serves one item.
class LogTextBase {
public:
    explicit LogTextBase(const MessageEntry* entry) : entry_(entry) {}
    LogTextBase(const MessageEntry* entry, std::unique_ptr<LogArgumentsBase> arguments)
        : entry_(entry), arguments_(std::move(arguments)) {}
    LogTextBase(LogTextBase&&) = default;
    LogTextBase& operator=(LogTextBase&&) = default;
    virtual ~LogTextBase() = default;

    const MessageEntry* entry() const { return entry_; }
    const LogArgumentsBase* arguments() const { return arguments_.get(); }
    std::unique_ptr<LogArgumentsBase> takeArguments() { return std::move(arguments_); }

private:
    const MessageEntry* entry_;
    std::unique_ptr<LogArgumentsBase> arguments_;
};

namespace detail {
std::u16string logArgumentText(const std::u16string& text);
std::u16string logArgumentText(const char16_t* text);
std::u16string logArgumentSignedText(long long value);
std::u16string logArgumentUnsignedText(unsigned long long value);

// Integers are inserted untranslated: marked decimal text.
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t>)
std::u16string logArgumentText(T value)
{
    if constexpr (std::is_signed_v<T>)
        return logArgumentSignedText(value);
    else
        return logArgumentUnsignedText(value);
}
} // namespace detail

// A message with one to six arguments: wide texts (translated when inserted) or
// integers (inserted as untranslated decimal text).
class LogText : public LogTextBase {
public:
    template <class... Args>
        requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 6)
    LogText(const MessageEntry* entry, const Args&... args)
        : LogTextBase(entry, std::make_unique<LogArguments>(
                                 std::vector<std::u16string>{detail::logArgumentText(args)...}))
    {
    }
};

} // namespace kvr
