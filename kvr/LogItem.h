/*
 * Describes one logged event and lets it be copied, matched and written as a report. LogItemBase
 * owns what varies from one occurrence to the next, such as the cause, arguments, payload, time
 * and count, and asks its subclass through virtual getters for the catalogue entries and the
 * source file. LogItem answers those getters from plain pointers and is built from a text whose
 * arguments it takes over. A cause is an item too, so items form a chain owned by the outermost
 * one.
 */
#pragma once
// Log items: the framework's one record of something that happened, and the base
// of its exceptions.

#include "kvr/AnsiTime.h"
#include "kvr/Catalogue.h"
#include "kvr/Identifiable.h"
#include "kvr/LogText.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kvr {

// Items keep the type as a plain int32, so values outside this list can occur. Zero doubles as "no
// criterion" in matches() and matchesAny(), so a search cannot ask for undefined items and a new
// type needs a nonzero value.
enum LogType : std::int32_t {
    LogTypeUndefined = 0,
    LogTypeInfo = 1,
    LogTypeTrace = 2,
    LogTypeDevelopment = 3,
    LogTypeWarning = 4,
    LogTypeFailure = 5,
    LogTypeError = 6,
    LogTypeFatalError = 7,
    LogTypeInternalError = 8,
    LogTypeJump = 9,
    LogTypeProfile = 10,
    LogTypeDebugOnly = 11,
    LogTypeDiagnostic = 12,
};

// The values are compared by size, so a level added between the two counts as high.
enum LogImportance : std::int32_t {
    LogImportanceNormal = 50,
    LogImportanceHigh = 75,
};

// LogCompanyNone is the zero that the match methods skip, so it cannot be searched for.
enum LogCompany : std::int32_t {
    LogCompanyNone = 0,
    LogCompanyBrenvik = 1,
    LogCompanyPdfLib = 2,
};

// Internal names (reports, storage) and display names (views) of the tables.
const std::u16string& logTypeName(std::int32_t type);
const std::u16string& logTypeDisplayName(std::int32_t type);
const std::u16string& logImportanceName(std::int32_t importance);
const std::u16string& logCompanyName(std::int32_t company);

class LogDataBase : public Cloneable {
public:
    static constexpr Uid uid = 0x10006;
    Uid getUid() const override { return uid; }
    // Each class accepts its own UID and then asks its parent, so a LogDataWString answers to
    // 0x10007 as well as 0x10006. A subclass has to override both getUid() and isOfType(), or it
    // passes for its parent.
    bool isOfType(Uid u) const override { return u == uid || Cloneable::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogDataBase"; }
    virtual std::u16string toWString() const = 0;
};

class LogDataWString : public LogDataBase {
public:
    static constexpr Uid uid = 0x10007;
    explicit LogDataWString(std::u16string text) : text_(std::move(text)) {}
    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogDataBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogDataWString"; }
    std::u16string toWString() const override { return text_; }

protected:
    // The covariant return type keeps the concrete class. A further subclass needs its own
    // override, or its copies are cut down to a LogDataWString.
    LogDataWString* doClone() const override { return new LogDataWString(*this); }

private:
    std::u16string text_;
};

class LogItemBase : public Cloneable {
public:
    static constexpr Uid uid = 0x10003;
    ~LogItemBase() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Cloneable::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogItemBase"; }

    virtual const MessageEntry* getMessageEntry() const = 0;
    virtual const LogNameEntry* getFunctionEntry() const = 0;
    virtual const LogNameEntry* getClassEntry() const = 0;
    // The namespace of the message, else of the function entry, else of the class entry.
    virtual const MessageNamespaceEntry* getNamespaceEntry() const;
    virtual const char* getSourceFile() const = 0;
    // The report at indent level 0.
    virtual std::u16string toWString() const { return toWString(0); }

    // Replaces every field by the parts given (used when items are read back).
    void set(std::unique_ptr<LogItemBase> cause, std::unique_ptr<LogArgumentsBase> arguments, std::int32_t line,
             std::int32_t company, std::int32_t type, std::unique_ptr<LogDataBase> data, std::int32_t importance,
             const std::u16string& comment, std::int64_t time, std::uint32_t count);
    // The count starts at 1 for the first occurrence, so one repetition makes it 2.
    void incrementCount() { ++count_; }

    // The item keeps ownership of what this and the next two getters return. The pointers can be
    // null, and they must not be kept beyond the item's life or across a set() that replaces the
    // parts.
    const LogItemBase* getCause() const { return cause_.get(); }
    const LogArgumentsBase* getArguments() const { return arguments_.get(); }
    const LogDataBase* getData() const { return data_.get(); }
    std::int32_t getLine() const { return line_; }
    std::int32_t getCompany() const { return company_; }
    std::int32_t getType() const { return type_; }
    std::int32_t getImportance() const { return importance_; }
    // The test is strict: 50 is not high, 51 and LogImportanceHigh (75) are.
    bool isHighImportance() const { return importance_ > LogImportanceNormal; }
    const std::u16string& getComment() const { return comment_; }
    const AnsiTime& getTime() const;
    std::uint32_t getCount() const { return count_; }

    // The user text: the translated message with its placeholders filled, or "N/A".
    std::u16string getReason() const;
    // The reason in a form that a later translation leaves intact.
    std::u16string getMarkedReason() const;

    std::u16string getNumberText() const;
    std::u16string getFunctionName() const;
    std::u16string getLogClassName() const;
    std::u16string getNamespaceName() const;
    std::u16string getSourceFileName() const;
    std::u16string getLineText() const;
    std::u16string getCountText() const;
    std::u16string getDataText() const;

    // The multi-line report (CR LF line ends), indented by 2 x level blanks.
    std::u16string toWString(int level) const;

    // All given criteria hold (a null entry or a zero company or type is no criterion).
    bool matches(const MessageEntry* message, const LogNameEntry* function, const LogNameEntry* className,
                 const MessageNamespaceEntry* ns, std::int32_t company, std::int32_t type) const;
    // At least one given criterion holds.
    bool matchesAny(const MessageEntry* message, const LogNameEntry* function, const LogNameEntry* className,
                    const MessageNamespaceEntry* ns, std::int32_t company, std::int32_t type) const;
    bool matchesItem(const LogItemBase& pattern) const;

protected:
    LogItemBase(std::unique_ptr<LogItemBase> cause, std::unique_ptr<LogArgumentsBase> arguments, std::int32_t line,
                std::int32_t company, std::int32_t type, std::unique_ptr<LogDataBase> data,
                std::int32_t importance, std::u16string comment);
    // The unique_ptr members rule out compiler-made copying, so this constructor and the
    // assignment are written by hand, and a new field must be added to both. LogItem's defaulted
    // copy operations, and through them doClone(), rely on these two. They are protected so that
    // outside code cannot slice an item down to its base.
    LogItemBase(const LogItemBase& other);
    LogItemBase& operator=(const LogItemBase& other);

    // The argument stays with the caller and cause_ is an owning pointer, so the item needs a copy
    // of its own.
    void replaceCause(const LogItemBase& cause);

private:
    // Destroying an item destroys its cause, then that one's cause, and so on down the chain.
    std::unique_ptr<LogItemBase> cause_;
    std::unique_ptr<LogArgumentsBase> arguments_;
    std::int32_t line_ = 0;
    std::int32_t company_ = LogCompanyBrenvik;
    std::int32_t type_ = LogTypeUndefined;
    std::unique_ptr<LogDataBase> data_;
    std::int32_t importance_ = LogImportanceNormal;
    std::u16string comment_;
    std::unique_ptr<AnsiTime> time_;
    std::uint32_t count_ = 1;
};

class LogItem : public LogItemBase {
public:
    static constexpr Uid uid = 0x10004;

    // The text is taken by non-const reference because its arguments are moved out. A second item
    // built from the same text would still find the message entry but no arguments.
    LogItem(LogTextBase& text, const LogLocation& location, std::int32_t company, std::int32_t type,
            std::unique_ptr<LogDataBase> data, std::int32_t importance, const std::u16string& comment);
    LogItem(LogTextBase& text, const LogLocation& location, std::int32_t type,
            std::unique_ptr<LogDataBase> data = nullptr, std::int32_t importance = LogImportanceNormal,
            const std::u16string& comment = {});
    // Accepts a temporary text. Inside the constructor the named parameter is an lvalue, so the
    // call delegates to the overload above and does not come back here.
    LogItem(LogTextBase&& text, const LogLocation& location, std::int32_t type,
            std::unique_ptr<LogDataBase> data = nullptr, std::int32_t importance = LogImportanceNormal,
            const std::u16string& comment = {})
        : LogItem(text, location, type, std::move(data), importance, comment) {}
    // The cause comes by const reference and may be destroyed after the call, for example at the
    // end of a catch block, so the new item cannot just point at it.
    LogItem(const LogItemBase& cause, LogTextBase& text, const LogLocation& location, std::int32_t type,
            std::unique_ptr<LogDataBase> data = nullptr, std::int32_t importance = LogImportanceNormal,
            const std::u16string& comment = {});
    LogItem(const LogItemBase& cause, LogTextBase&& text, const LogLocation& location, std::int32_t type,
            std::unique_ptr<LogDataBase> data = nullptr, std::int32_t importance = LogImportanceNormal,
            const std::u16string& comment = {})
        : LogItem(cause, text, location, type, std::move(data), importance, comment) {}
    LogItem(const LogItem& other) = default;
    // A copy of `other` whose cause is a clone of `cause`.
    LogItem(const LogItem& other, const LogItemBase& cause);
    // Assigns the owned parts through the base operator and copies the four pointers below as they
    // are.
    LogItem& operator=(const LogItem& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogItemBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogItem"; }

    const MessageEntry* getMessageEntry() const override { return message_; }
    const LogNameEntry* getFunctionEntry() const override { return function_; }
    const LogNameEntry* getClassEntry() const override { return className_; }
    const char* getSourceFile() const override { return file_; }

protected:
    LogItem* doClone() const override { return new LogItem(*this); }

private:
    // These four pointers own nothing and copies of the item share them. The catalogue records and
    // the file name must therefore outlive every copy, as objects and literals of static lifetime
    // do.
    const MessageEntry* message_ = nullptr;
    const LogNameEntry* function_ = nullptr;
    const LogNameEntry* className_ = nullptr;
    const char* file_ = nullptr;
};

} // namespace kvr
