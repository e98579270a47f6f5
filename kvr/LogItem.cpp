/*
 * Holds the content of a log item, compares items with patterns and renders them as text. The base
 * class owns the cause, arguments, data and time, while message, function and class entries are
 * reached through getters that LogItem backs with stored pointers. Copies clone the owned parts,
 * so two items do not share them. Text getters replace missing entries with fixed texts, and
 * toWString joins their results into a report, then does the same for the cause.
 */
#include "kvr/LogItem.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <array>

namespace kvr {
namespace {

// Has static storage because the name functions return references, which must outlive the call.
const std::u16string& unknownText()
{
    static const std::u16string text = u"Unknown";
    return text;
}

// Keeps an absent part absent; a present one goes through the verified clone, which raises if the
// copy has another dynamic type.
template <class T>
std::unique_ptr<T> cloneOrNull(const T* object)
{
    return object ? cloneAs(*object) : nullptr;
}

std::u16string widen(const char* text)
{
    // Only a null pointer becomes the not-available text; an empty string is converted as it is.
    return text ? StringConverter::toWString(text) : std::u16string(notAvailableText);
}

std::u16string paddedNumber(std::int32_t value)
{
    std::u16string digits = StringConverter::intToWString(value);
    // Pads to at least four characters and never cuts: 7 becomes 0007, while 12345 stays as it is.
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), u'0');
    return digits;
}

bool sameModule(const MessageNamespaceEntry* a, const MessageNamespaceEntry* b)
{
    // Compares the numbers, not the pointers, so two entry objects for one module agree. A missing
    // entry agrees with nothing, not even with another missing one.
    return a && b && a->moduleNumber == b->moduleNumber;
}

// A function or class entry of the item matches the pattern's when the names are
// equal ignoring case and, if the pattern names a namespace, the modules agree.
bool nameEntryMatches(const LogNameEntry* itemEntry, const LogNameEntry* pattern)
{
    // An entry without a name matches nothing, even if the pattern has no name either.
    if (!itemEntry || !itemEntry->name || !pattern->name)
        return false;
    if (StringConverter::compareStrings(itemEntry->name, pattern->name, false) != 0)
        return false;
    return !pattern->ns || sameModule(itemEntry->ns, pattern->ns);
}

// Unlike nameEntryMatches, a pattern without a namespace fails here, because sameModule rejects
// null. matchesAny needs this, since there a single hit decides the result.
bool nameEntryMatchesStrictly(const LogNameEntry* itemEntry, const LogNameEntry* pattern)
{
    return itemEntry && itemEntry->name && pattern->name &&
           StringConverter::compareStrings(itemEntry->name, pattern->name, false) == 0 &&
           sameModule(itemEntry->ns, pattern->ns);
}

} // namespace

const std::u16string& logTypeName(std::int32_t type)
{
    // The position is the type number, so a new type must be added at its own index. Numbers 0 to
    // 12 have names; -1 and 13 give "Unknown".
    static const std::array<std::u16string, 13> names = {
        u"Undefined",      u"Info", u"Trace",   u"Development", u"Warning",   u"Failure",   u"Error",
        u"Fatal Error",    u"Internal Error",   u"Jump",        u"Profile",   u"DebugOnly", u"Diagnostic"};
    return type >= 0 && type < static_cast<std::int32_t>(names.size()) ? names[type] : unknownText();
}

const std::u16string& logTypeDisplayName(std::int32_t type)
{
    // Must keep the same order as the table in logTypeName. Entries 2, 3, 9, 10 and 11 begin with
    // the private-use character U+E000, so they do not compare equal to plain names.
    static const std::array<std::u16string, 13> names = {u"Undefined",
                                                         u"Info",
                                                         u"\uE000Trace",
                                                         u"\uE000Developer only",
                                                         u"Warning",
                                                         u"Failure",
                                                         u"Error",
                                                         u"Fatal Error",
                                                         u"Internal Error",
                                                         u"\uE000Jump",
                                                         u"\uE000Profile",
                                                         u"\uE000Debug only",
                                                         u"Diagnostic"};
    return type >= 0 && type < static_cast<std::int32_t>(names.size()) ? names[type] : unknownText();
}

const std::u16string& logImportanceName(std::int32_t importance)
{
    static const std::u16string normal = u"Normal";
    static const std::u16string high = u"High";
    if (importance == LogImportanceNormal)
        return normal;
    if (importance == LogImportanceHigh)
        return high;
    return unknownText();
}

const std::u16string& logCompanyName(std::int32_t company)
{
    static const std::array<std::u16string, 3> names = {u"None", u"Brenvik", u"PDFlib"};
    return company >= 0 && company < static_cast<std::int32_t>(names.size()) ? names[company] : unknownText();
}

// --- LogItemBase ----------------------------------------------------------------

LogItemBase::LogItemBase(std::unique_ptr<LogItemBase> cause, std::unique_ptr<LogArgumentsBase> arguments,
                         std::int32_t line, std::int32_t company, std::int32_t type,
                         std::unique_ptr<LogDataBase> data, std::int32_t importance, std::u16string comment)
    : cause_(std::move(cause)),
      arguments_(std::move(arguments)),
      line_(line),
      company_(company),
      type_(type),
      data_(std::move(data)),
      importance_(importance),
      comment_(std::move(comment)),
      time_(std::make_unique<AnsiTime>())
{
}

// The time is read through getTime, so copying an item that has no time object raises the fatal
// error instead of passing the null on.
LogItemBase::LogItemBase(const LogItemBase& other)
    : Cloneable(other),
      cause_(cloneOrNull(other.cause_.get())),
      arguments_(cloneOrNull(other.arguments_.get())),
      line_(other.line_),
      company_(other.company_),
      type_(other.type_),
      data_(cloneOrNull(other.data_.get())),
      importance_(other.importance_),
      comment_(other.comment_),
      time_(std::make_unique<AnsiTime>(other.getTime())),
      count_(other.count_)
{
}

LogItemBase::~LogItemBase() = default;

LogItemBase& LogItemBase::operator=(const LogItemBase& other)
{
    if (this == &other)
        return *this;
    // Clone everything first, so that a failing clone leaves this item unchanged.
    auto cause = cloneOrNull(other.cause_.get());
    auto arguments = cloneOrNull(other.arguments_.get());
    auto data = cloneOrNull(other.data_.get());
    // Fetched before the first member changes, because getTime raises when the other item has no
    // time.
    const AnsiTime& time = other.getTime();
    cause_ = std::move(cause);
    arguments_ = std::move(arguments);
    data_ = std::move(data);
    line_ = other.line_;
    company_ = other.company_;
    type_ = other.type_;
    importance_ = other.importance_;
    comment_ = other.comment_;
    // Tests the pointer directly, since getTime would raise for a target without a time. An
    // existing object is overwritten in place, which keeps references handed out by getTime valid.
    if (time_)
        *time_ = time;
    else
        time_ = std::make_unique<AnsiTime>(time);
    count_ = other.count_;
    return *this;
}

// Overwrites all the base state, taking ownership of the three pointers; null is accepted for each
// and clears that part. Message, function and class are not held here and stay as they are. The
// given time and count replace those set at construction.
void LogItemBase::set(std::unique_ptr<LogItemBase> cause, std::unique_ptr<LogArgumentsBase> arguments,
                      std::int32_t line, std::int32_t company, std::int32_t type, std::unique_ptr<LogDataBase> data,
                      std::int32_t importance, const std::u16string& comment, std::int64_t time,
                      std::uint32_t count)
{
    cause_ = std::move(cause);
    arguments_ = std::move(arguments);
    line_ = line;
    company_ = company;
    type_ = type;
    data_ = std::move(data);
    importance_ = importance;
    comment_ = comment;
    time_ = std::make_unique<AnsiTime>(time);
    count_ = count;
}

void LogItemBase::replaceCause(const LogItemBase& cause)
{
    // The clone is finished before the old cause is released. A failing clone thus keeps the old
    // cause, and the present cause may itself be passed in.
    cause_ = cloneAs(cause);
}

const AnsiTime& LogItemBase::getTime() const
{
    if (!time_)
        throwFatalExceptionForInvalidAutoPointer();
    return *time_;
}

// Takes the first namespace found in the order message, function, class. With a message entry that
// has none and a function entry of module 36, the item counts as module 36, both in its number
// text and when it is matched by namespace.
const MessageNamespaceEntry* LogItemBase::getNamespaceEntry() const
{
    if (const auto* message = getMessageEntry(); message && message->ns)
        return message->ns;
    if (const auto* function = getFunctionEntry(); function && function->ns)
        return function->ns;
    if (const auto* className = getClassEntry(); className && className->ns)
        return className->ns;
    return nullptr;
}

std::u16string LogItemBase::getReason() const
{
    const MessageEntry* message = getMessageEntry();
    if (!message || !message->text)
        return notAvailableText;
    // Translation comes before formatting, so the arguments go into the translated text and a
    // translation has to keep the placeholders. Without arguments the text is not formatted at
    // all.
    std::u16string text = tr(message->text);
    return arguments_ ? arguments_->format(text) : text;
}

std::u16string LogItemBase::getMarkedReason() const
{
    const MessageEntry* message = getMessageEntry();
    if (!message || !message->text)
        return notAvailableDeveloperText;
    // With arguments the reason is already translated and filled in, so it is marked as finished
    // text. Without them the raw message text is returned, the same text that getReason gives to
    // tr.
    if (arguments_)
        return markDeveloperText(getReason());
    return message->text;
}

std::u16string LogItemBase::getNumberText() const
{
    const MessageNamespaceEntry* ns = getNamespaceEntry();
    const MessageEntry* message = getMessageEntry();
    // Module 36 and message 7 give 0036.0007 inside the marking. Each half falls back to a
    // question mark by itself, and the module may come from the function or class entry when the
    // message names none.
    return markDeveloperText((ns ? paddedNumber(ns->moduleNumber) : u"?") + u"." +
                             (message ? paddedNumber(message->id) : u"?"));
}

std::u16string LogItemBase::getFunctionName() const
{
    const LogNameEntry* entry = getFunctionEntry();
    // A missing entry and an entry without a name end in the same not-available text.
    return widen(entry ? entry->name : nullptr);
}

std::u16string LogItemBase::getLogClassName() const
{
    const LogNameEntry* entry = getClassEntry();
    return widen(entry ? entry->name : nullptr);
}

std::u16string LogItemBase::getNamespaceName() const
{
    const MessageNamespaceEntry* ns = getNamespaceEntry();
    return widen(ns ? ns->name : nullptr);
}

std::u16string LogItemBase::getSourceFileName() const { return widen(getSourceFile()); }

std::u16string LogItemBase::getLineText() const
{
    return line_ == 0 ? std::u16string(notAvailableText) : StringConverter::intToWString(line_);
}

std::u16string LogItemBase::getCountText() const { return StringConverter::uintToWString(count_); }

std::u16string LogItemBase::getDataText() const
{
    return data_ ? data_->toWString() : std::u16string(notAvailableDeveloperText);
}

std::u16string LogItemBase::toWString(int level) const
{
    // Two spaces for each level, with negative levels taken as 0. The labels bring two more
    // spaces, so at level 2 the type name starts after four spaces and the fields after six.
    const std::u16string indent(2 * static_cast<std::size_t>(level < 0 ? 0 : level), u' ');
    std::u16string report;
    auto line = [&](const char16_t* label, const std::u16string& value) {
        report += indent;
        report += label;
        report += value;
        report += u"\r\n";
    };
    report += indent + getTypeName() + u"\r\n";
    // The number, time and data texts pass through tr here because their getters return text meant
    // for later translation; the reason has already been translated by its own getter.
    line(u"  Number..... ", tr(getNumberText()));
    line(u"  Reason..... ", getReason());
    line(u"  Function... ", getFunctionName());
    line(u"  Class...... ", getLogClassName());
    line(u"  Namespace.. ", getNamespaceName());
    line(u"  File....... ", getSourceFileName());
    line(u"  Line....... ", getLineText());
    line(u"  Company.... ", logCompanyName(company_));
    line(u"  Type....... ", logTypeName(type_));
    line(u"  Time....... ", tr(getTime().toDisplayWString()));
    line(u"  Count...... ", getCountText());
    line(u"  Importance. ", logImportanceName(importance_));
    if (!comment_.empty())
        line(u"  Comment.... ", comment_);
    line(u"  Data....... ", tr(getDataText()));
    // The cause prints its whole report one level deeper, followed by its own cause. A chain of
    // three items is indented by 0, 2 and 4 spaces.
    if (cause_)
        report += cause_->toWString(level + 1);
    return report;
}

// Every criterion given must hold; a null pointer or a zero number leaves that criterion out. A
// call with no criteria at all is therefore true for any item.
bool LogItemBase::matches(const MessageEntry* message, const LogNameEntry* function, const LogNameEntry* className,
                          const MessageNamespaceEntry* ns, std::int32_t company, std::int32_t type) const
{
    if (message) {
        const MessageEntry* own = getMessageEntry();
        if (!own || own->id != message->id)
            return false;
        // Message numbers are compared together with the module when the pattern names one.
        // Without a namespace in the pattern, message 7 of any module fits.
        if (message->ns && !sameModule(own->ns, message->ns))
            return false;
    }
    // Uses the namespace found by fallback, so an item can fit through its function or class entry
    // when its message has none.
    if (ns && !sameModule(getNamespaceEntry(), ns))
        return false;
    if (function && !nameEntryMatches(getFunctionEntry(), function))
        return false;
    if (className && !nameEntryMatches(getClassEntry(), className))
        return false;
    // Zero is the wildcard here, so a search for items whose company is number 0 cannot be
    // expressed.
    if (company != 0 && company != company_)
        return false;
    if (type != 0 && type != type_)
        return false;
    return true;
}

// One fitting criterion is enough, and with none given the result is false, the reverse of
// matches. Names and messages must agree in module too: a pattern entry without a namespace never
// counts as a hit.
bool LogItemBase::matchesAny(const MessageEntry* message, const LogNameEntry* function, const LogNameEntry* className,
                             const MessageNamespaceEntry* ns, std::int32_t company, std::int32_t type) const
{
    if (message) {
        const MessageEntry* own = getMessageEntry();
        if (own && own->id == message->id && sameModule(own->ns, message->ns))
            return true;
    }
    if (function && nameEntryMatchesStrictly(getFunctionEntry(), function))
        return true;
    if (className && nameEntryMatchesStrictly(getClassEntry(), className))
        return true;
    if (ns && sameModule(getNamespaceEntry(), ns))
        return true;
    if (company != 0 && company == company_)
        return true;
    if (type != 0 && type == type_)
        return true;
    return false;
}

// Turns the filled fields of the pattern into criteria, so a pattern with just a type set fits all
// items of that type. Line, importance, comment, data, time, count and cause play no part. The
// pattern's namespace is the one found by fallback, so a namespace on its message is also required
// of the item's own resolved namespace.
bool LogItemBase::matchesItem(const LogItemBase& pattern) const
{
    return matches(pattern.getMessageEntry(), pattern.getFunctionEntry(), pattern.getClassEntry(),
                   pattern.getNamespaceEntry(), pattern.company_, pattern.type_);
}

// --- LogItem --------------------------------------------------------------------

LogItem::LogItem(LogTextBase& text, const LogLocation& location, std::int32_t company, std::int32_t type,
                 std::unique_ptr<LogDataBase> data, std::int32_t importance, const std::u16string& comment)
    : LogItemBase(nullptr, text.takeArguments(), location.line, company, type, std::move(data), importance, comment),
      message_(text.entry()),
      function_(location.function),
      className_(location.className),
      file_(location.file)
{
}

LogItem::LogItem(LogTextBase& text, const LogLocation& location, std::int32_t type,
                 std::unique_ptr<LogDataBase> data, std::int32_t importance, const std::u16string& comment)
    : LogItem(text, location, LogCompanyBrenvik, type, std::move(data), importance, comment)
{
}

LogItem::LogItem(const LogItemBase& cause, LogTextBase& text, const LogLocation& location, std::int32_t type,
                 std::unique_ptr<LogDataBase> data, std::int32_t importance, const std::u16string& comment)
    : LogItem(text, location, LogCompanyBrenvik, type, std::move(data), importance, comment)
{
    // Stores a clone, so the caller keeps its item and may destroy it afterwards.
    replaceCause(cause);
}

// Copies the other item complete with its cause and then puts a clone of the new cause in its
// place; the other item is not changed.
LogItem::LogItem(const LogItem& other, const LogItemBase& cause) : LogItem(other)
{
    replaceCause(cause);
}

} // namespace kvr
