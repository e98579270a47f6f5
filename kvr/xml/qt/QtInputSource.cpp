/*
 * Feeds the parser one UTF-16 code unit at a time from a byte stream and checks each unit on the
 * way. next() takes units from characters_ and calls refill() when they run out; refill() reads
 * blocks, settles the encoding once from the first bytes and the declaration, and decodes. Each
 * unit then passes isAllowed, followReference and countToken, which keep their state between
 * calls. A failure while reading goes through fail(), which keeps the exception and ends the
 * input, so the parser just sees the end of the document. reset() starts again at the stream's
 * first byte.
 */
#include "kvr/xml/qt/QtInputSource.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/Utf8.h"
#include "kvr/os/FileStream.h"
#include "kvr/xml/InputSource.h"
#include "kvr/xml/Messages.h"
#include "kvr/xml/XmlCharacters.h"

#include <algorithm>

namespace kvr::xml {

namespace {

constexpr std::uint32_t chunkSize = 64 * 1024;
// The declaration is looked for in the document's first bytes.
constexpr std::size_t declarationWindow = 1024;

// The line is a parameter because __LINE__ written in here would name this helper instead of the
// place that failed.
LogLocation site(int line) { return LogLocation(LogNames{&cat::FNC_next, &cat::CLS_QtInputSource}, SourceLocation(__FILE__, line)); }

std::u16string offsetText(std::uint64_t offset) { return markDeveloperText(StringConverter::uint64ToWString(offset)); }

// `lower` has to be in lower case already: only `text` is folded, and only its letters A to Z. So
// "UTF-8" matches the known name "utf-8".
bool equalsIgnoringCase(std::u16string_view text, std::u16string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

// Utf16 stands for names of either byte order, since the order has been settled from the first
// bytes before a name is looked at.
enum class Declared { Utf8, Utf16, Latin1, Ascii, Unknown };

Declared classify(std::u16string_view name)
{
    for (std::u16string_view known : {u"utf-8", u"utf8"})
        if (equalsIgnoringCase(name, known))
            return Declared::Utf8;
    for (std::u16string_view known : {u"utf-16", u"utf-16le", u"utf-16be", u"utf16", u"ucs-2", u"iso-10646-ucs-2"})
        if (equalsIgnoringCase(name, known))
            return Declared::Utf16;
    for (std::u16string_view known : {u"iso-8859-1", u"iso_8859-1", u"latin1", u"latin-1", u"l1", u"iso-latin-1"})
        if (equalsIgnoringCase(name, known))
            return Declared::Latin1;
    for (std::u16string_view known : {u"us-ascii", u"ascii", u"ansi_x3.4-1968", u"iso646-us"})
        if (equalsIgnoringCase(name, known))
            return Declared::Ascii;
    return Declared::Unknown;
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The encoding name of the declaration at the start of `head` and its position; an
// empty name when there is no declaration or it names no encoding.
std::u16string_view declaredEncoding(std::u16string_view head, std::size_t& position)
{
    // The white space after "<?xml" is required, so that an instruction such as "<?xml-stylesheet"
    // is not taken for the declaration.
    if (head.substr(0, 5) != u"<?xml" || head.size() < 6 || !isSpace(head[5]))
        return {};
    // A declaration whose end lies outside `head` counts as none. Cutting at "?>" also keeps the
    // search for "encoding" out of the document's content.
    const std::size_t end = head.find(u"?>");
    if (end == std::u16string_view::npos)
        return {};
    const std::u16string_view declaration = head.substr(0, end);
    const std::size_t key = declaration.find(u"encoding");
    if (key == std::u16string_view::npos)
        return {};
    // 8 is the length of "encoding"; white space is allowed on both sides of the "=".
    std::size_t i = key + 8;
    while (i < declaration.size() && isSpace(declaration[i]))
        ++i;
    if (i >= declaration.size() || declaration[i] != u'=')
        return {};
    ++i;
    while (i < declaration.size() && isSpace(declaration[i]))
        ++i;
    if (i >= declaration.size() || (declaration[i] != u'"' && declaration[i] != u'\''))
        return {};
    // The name ends at the same kind of quote that opened it. `position` is set only on success,
    // and the returned view points into the caller's `head`.
    const char16_t quote = declaration[i++];
    const std::size_t close = declaration.find(quote, i);
    if (close == std::u16string_view::npos)
        return {};
    position = i;
    return declaration.substr(i, close - i);
}

} // namespace

QtInputSource::QtInputSource(const base::StreamPointer& stream, std::size_t tokenLimit)
    : stream_(stream), tokenLimit_(tokenLimit)
{
}

QtInputSource::~QtInputSource() = default;

std::unique_ptr<QtInputSource> QtInputSource::create(const InputSource& source, std::size_t tokenLimit)
{
    // A stream wins over a system id when both are set. With neither there is nothing to read, and
    // the caller gets null.
    if (source.isStreamSet())
        return std::make_unique<QtInputSource>(source.getStream(), tokenLimit);
    if (!source.isSystemIdSet())
        return nullptr;
    base::SmartPointer<base::BufferedFileStream> file(new base::BufferedFileStream);
    try {
        file->open(os::WindowsPath(source.getSystemId()), os::FileBase::ModeRead);
    } catch (const Exception& failure) {
        // The file's own exception goes along as the cause, so the message about missing input
        // still tells why the open failed.
        throw Exception(failure, LogTextBase(&cat::MSG_NoInputData), KVR_SITE(cat::FNC_parse, cat::CLS_XmlReader));
    }
    return std::make_unique<QtInputSource>(base::StreamPointer(file.get()), tokenLimit);
}

QChar QtInputSource::next()
{
    // A false refill() means the end or a stored failure. At a true end a high surrogate may still
    // wait for its partner, and that is reported; after a failure fail() has cleared the flag, so
    // no second exception is stored.
    if (characterPosition_ >= characters_.size() && !refill()) {
        if (highSurrogate_) {
            highSurrogate_ = false;
            fail(Exception(LogText(&cat::MSG_ForbiddenCharacterAt, characterName(0xD800),
                                   offsetText(chunkOffset_ + bytePosition_)),
                           site(__LINE__)));
        }
        return QChar(EndOfDocument);
    }
    const char16_t c = characters_[characterPosition_++];
    if (!isAllowed(c)) {
        fail(Exception(
            LogText(&cat::MSG_ForbiddenCharacterAt, characterName(c), offsetText(chunkOffset_ + bytePosition_)),
            site(__LINE__)));
        return QChar(EndOfDocument);
    }
    // Runs before countToken, so it sees lexer_ and quote_ as they stood before `c`.
    if (!followReference(c)) {
        fail(Exception(LogText(&cat::MSG_ReferenceToNoCharacter, markDeveloperText(referenceText_),
                               offsetText(chunkOffset_ + bytePosition_)),
                       site(__LINE__)));
        return QChar(EndOfDocument);
    }
    if (!countToken(c)) {
        fail(Exception(LogText(&cat::MSG_TokenTooLong, static_cast<std::uint32_t>(tokenLimit_),
                               offsetText(chunkOffset_ + bytePosition_)),
                       site(__LINE__)));
        return QChar(EndOfDocument);
    }
    return QChar(c);
}

// Follows a character reference across calls, one unit at a time, and answers false only at the
// ";" of a reference to no character. For "&#x41;" the state goes Ampersand, Number, Hexadecimal,
// the value goes 4, then 4 * 16 + 1 = 65, and the ";" is accepted; "&#0;" is refused.
bool QtInputSource::followReference(char16_t c)
{
    // The parser takes "&#", one or more digits (after "x" hexadecimal ones) and ";";
    // anything else there is its own error to report.
    constexpr std::uint32_t beyond = 0x110000;
    const auto digitValue = [](char16_t d, bool hexadecimal) -> int {
        if (d >= u'0' && d <= u'9')
            return d - u'0';
        if (hexadecimal && d >= u'a' && d <= u'f')
            return d - u'a' + 10;
        if (hexadecimal && d >= u'A' && d <= u'F')
            return d - u'A' + 10;
        return -1;
    };
    // Each case has to set reference_ again to go on. Any unit that does not fit therefore drops
    // the reference, and an "&" among these can start a new one below.
    const Reference before = reference_;
    reference_ = Reference::None;
    switch (before) {
    case Reference::None:
        break;
    case Reference::Ampersand:
        if (c == u'#')
            reference_ = Reference::Number;
        break;
    case Reference::Number:
        // Cleared here for every new reference, which is why reset() need not touch the value or
        // the digit count.
        referenceValue_ = 0;
        referenceDigits_ = 0;
        if (c == u'x') {
            reference_ = Reference::Hexadecimal;
        } else if (c >= u'0' && c <= u'9') {
            reference_ = Reference::Decimal;
            referenceValue_ = static_cast<std::uint32_t>(c - u'0');
            referenceDigits_ = 1;
        }
        break;
    case Reference::Decimal:
    case Reference::Hexadecimal: {
        const bool hexadecimal = before == Reference::Hexadecimal;
        const int digit = digitValue(c, hexadecimal);
        if (digit >= 0) {
            reference_ = before;
            const std::uint32_t base = hexadecimal ? 16 : 10;
            // The product is formed in 64 bits and capped at 0x110000. Once there it stays there,
            // so a long row of digits cannot wrap round to a valid value.
            referenceValue_ = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t(referenceValue_) * base + std::uint64_t(digit), beyond));
            ++referenceDigits_;
            break;
        }
        // "&#x;" has no digit, so it is not judged here and is left to the parser.
        if (c == u';' && referenceDigits_ > 0) {
            referenceText_.push_back(c);
            // NUL ends a stored text and beyond U+10FFFF is no character: no writer of
            // the format writes either.
            return referenceValue_ != 0 && referenceValue_ < beyond;
        }
        break;
    }
    }
    if (reference_ == Reference::None) {
        // Only in a text and in an attribute value: in a comment, a processing
        // instruction or a CDATA section "&#" is no reference.
        if (c == u'&' && (lexer_ == Lexer::Text || (lexer_ == Lexer::Tag && quote_ != 0))) {
            reference_ = Reference::Ampersand;
            referenceText_.assign(1, c);
        }
        return true;
    }
    // Enough to name the reference in a message.
    constexpr std::size_t shown = 16;
    if (referenceText_.size() < shown)
        referenceText_.push_back(c);
    else if (referenceText_.size() == shown)
        referenceText_.push_back(u'\u2026');
    return true;
}

// Surrogates must come in pairs, high then low. For U+1F600 the unit D83D is remembered, and DE00
// is accepted only because it follows; a low surrogate alone, or a high one followed by anything
// else, is refused.
bool QtInputSource::isAllowed(char16_t c)
{
    const bool pairs = highSurrogate_;
    // Updated before the test, and the old value is kept in `pairs`, since the decision on this
    // unit needs the previous one.
    highSurrogate_ = isHighSurrogate(c);
    if (pairs)
        return isLowSurrogate(c);
    return !isLowSurrogate(c) && !isForbiddenUnit(c);
}

// Tracks just enough markup to know where a token begins and ends, and answers false once a token
// exceeds tokenLimit_ units. In "<a>hi<" the tag counts 1, 2 and its ">" sets 0; the text counts
// 1, 2, and the next "<" starts again at 1.
bool QtInputSource::countToken(char16_t c)
{
    bool ends = false;
    switch (lexer_) {
    case Lexer::Text:
        if (c == u'<') {
            tokenLength_ = 0;
            lexer_ = Lexer::MarkupStart;
        }
        break;
    case Lexer::MarkupStart:
        lexer_ = c == u'!' ? Lexer::Bang : c == u'?' ? Lexer::Instruction : Lexer::Tag;
        // This unit already belongs to the tag and may be a quote or ">", so it is handled again
        // in the new state. The return keeps it from being counted twice.
        if (lexer_ == Lexer::Tag)
            return countToken(c);
        break;
    case Lexer::Bang:
        // "<![" opens a CDATA section (the only bracket that may follow in content);
        // any other declaration ends at its ">" like a tag.
        lexer_ = c == u'-' ? Lexer::BangDash : c == u'[' ? Lexer::CData : Lexer::Tag;
        if (lexer_ == Lexer::Tag)
            return countToken(c);
        break;
    case Lexer::BangDash:
        lexer_ = c == u'-' ? Lexer::Comment : Lexer::Tag;
        // The dashes that open a comment do not count towards its end: in "<!-->" the ">" closes
        // nothing.
        closing_ = 0;
        if (lexer_ == Lexer::Tag)
            return countToken(c);
        break;
    case Lexer::Tag:
        // Inside quotes ">" and "<" are plain characters, so the tag in <a b="x>y"> ends at the
        // second ">". Only the quote that opened the value closes it.
        if (quote_ != 0) {
            if (c == quote_)
                quote_ = 0;
        } else if (c == u'"' || c == u'\'') {
            quote_ = c;
        } else if (c == u'>') {
            ends = true;
        } else if (c == u'<') {
            // A declaration of a document type subset (refused later) or broken markup.
            tokenLength_ = 0;
            lexer_ = Lexer::MarkupStart;
        }
        break;
    case Lexer::Comment:
        // closing_ holds the dashes just before this unit, so it is tested before it is updated.
        // It stops at 2, and "--->" ends a comment as well; the CDATA case does the same with "]".
        ends = c == u'>' && closing_ >= 2;
        closing_ = c == u'-' ? static_cast<std::uint8_t>(std::min(closing_ + 1, 2)) : 0;
        break;
    case Lexer::Instruction:
        // closing_ is still 0 after the opening "<?", so "<?>" does not end the instruction with
        // its own question mark.
        ends = c == u'>' && closing_ >= 1;
        closing_ = c == u'?' ? 1 : 0;
        break;
    case Lexer::CData:
        ends = c == u'>' && closing_ >= 2;
        closing_ = c == u']' ? static_cast<std::uint8_t>(std::min(closing_ + 1, 2)) : 0;
        break;
    }
    if (ends) {
        tokenLength_ = 0;
        lexer_ = Lexer::Text;
        closing_ = 0;
        return true;
    }
    // A token of exactly tokenLimit_ units passes; the next unit is the one refused.
    return ++tokenLength_ <= tokenLimit_;
}

// Goes back to the stream's first byte, not to where the stream stood when the source was made. If
// the stream cannot be moved, the source is left ended with the failure stored.
void QtInputSource::reset()
{
    try {
        stream_->setPosition(0);
    } catch (const Exception& failure) {
        fail(failure);
        return;
    }
    // The encoding is found anew, because the mark and the declaration are read again.
    encoding_ = Encoding::Undecided;
    bytes_.clear();
    bytePosition_ = 0;
    chunkOffset_ = 0;
    characters_.clear();
    characterPosition_ = 0;
    tokenLength_ = 0;
    lexer_ = Lexer::Text;
    quote_ = 0;
    closing_ = 0;
    reference_ = Reference::None;
    highSurrogate_ = false;
    ended_ = false;
}

// Ends the input for good until reset(): with ended_ set and characters_ empty, each later next()
// reaches refill(), which answers false at once.
void QtInputSource::fail(const Exception& failure)
{
    storeException(failure);
    ended_ = true;
    // The input ends here; a surrogate before it is not reported again.
    highSurrogate_ = false;
    characters_.clear();
    characterPosition_ = 0;
}

bool QtInputSource::refill()
{
    if (ended_ || !stream_)
        return false;
    try {
        characters_.clear();
        characterPosition_ = 0;
        // A block can give no character at all, for instance when it holds only a mark or part of
        // a sequence, so reading goes on until there is one or the stream ends.
        while (characters_.empty()) {
            // Drops the decoded bytes and keeps the rest in front of the next block. If a block of
            // 65536 bytes ends with two bytes of a longer sequence, 65534 are dropped,
            // chunkOffset_ grows by 65534, and the two stay. So chunkOffset_ + i is the place of
            // bytes_[i] in the stream.
            if (bytePosition_ > 0) {
                chunkOffset_ += bytePosition_;
                bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(bytePosition_));
                bytePosition_ = 0;
            }
            const std::size_t kept = bytes_.size();
            bytes_.resize(kept + chunkSize);
            const std::uint32_t count = stream_->read(bytes_.data() + kept, chunkSize);
            bytes_.resize(kept + count);
            // Only a read of zero bytes is the end; a short read is not.
            const bool atEnd = count == 0;
            if (encoding_ == Encoding::Undecided) {
                // A stream may give few bytes at a time, and deciding too early could cut the
                // declaration in two. A document shorter than the window is decided at its end.
                if (bytes_.size() < declarationWindow && !atEnd)
                    continue;
                detectEncoding();
            }
            decode(atEnd);
            if (atEnd && characters_.empty()) {
                ended_ = true;
                return false;
            }
        }
        return true;
    } catch (const Exception& failure) {
        fail(failure);
        return false;
    }
}

// Decides by the mark, then by "<?" in either 16-bit order, and otherwise takes UTF-8, which holds
// for an empty document too. checkDeclaration may still change that last choice.
void QtInputSource::detectEncoding()
{
    const std::size_t n = bytes_.size();
    const unsigned char* b = bytes_.data();
    // Must come before the UTF-16 test: the UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF
    // FE.
    if (n >= 4 && ((b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) ||
                   (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)))
        throw Exception(LogText(&cat::MSG_Utf32NotSupported, offsetText(0)), site(__LINE__));
    std::size_t mark = 0;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        encoding_ = Encoding::Utf16Le;
        mark = 2;
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        encoding_ = Encoding::Utf16Be;
        mark = 2;
    } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        encoding_ = Encoding::Utf8;
        mark = 3;
    } else if (n >= 4 && b[0] == '<' && b[1] == 0 && b[2] == '?' && b[3] == 0) {
        encoding_ = Encoding::Utf16Le;
    } else if (n >= 4 && b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] == '?') {
        encoding_ = Encoding::Utf16Be;
    } else {
        encoding_ = Encoding::Utf8;
    }
    // Decoding starts behind the mark, so the parser never gets it as a character.
    bytePosition_ = mark;
    checkDeclaration(mark);
}

// Reads the start of the document provisionally, only to find the declared name; nothing here is
// consumed, and decode() goes over the same bytes again.
void QtInputSource::checkDeclaration(std::size_t mark)
{
    const bool wide = encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be;
    const std::size_t end = std::min(bytes_.size(), mark + declarationWindow);
    std::u16string head;
    if (wide) {
        const bool little = encoding_ == Encoding::Utf16Le;
        for (std::size_t i = mark; i + 1 < end; i += 2)
            head.push_back(little ? char16_t(bytes_[i] | (bytes_[i + 1] << 8))
                                  : char16_t((bytes_[i] << 8) | bytes_[i + 1]));
    } else {
        // Widening each byte is enough here, as the declaration's keywords and the known encoding
        // names are ASCII.
        for (std::size_t i = mark; i < end; ++i)
            head.push_back(bytes_[i]);
    }
    std::size_t position = 0;
    const std::u16string_view name = declaredEncoding(head, position);
    if (name.empty())
        return;
    const Declared declared = classify(name);
    // A place in characters becomes one in bytes. In UTF-16 with a mark, a name at character 30
    // lies at byte 2 + 2 * 30 = 62.
    const std::uint64_t offset = mark + (wide ? 2 * position : position);
    // Without a mark the declaration decides between the 8-bit encodings; a mark wins
    // over any known name.
    const bool markless = mark == 0 && !wide;
    if (declared == Declared::Unknown || (markless && declared == Declared::Utf16))
        throw Exception(LogText(&cat::MSG_UnknownEncoding, markDeveloperText(std::u16string(name)), offsetText(offset)),
                        site(__LINE__));
    // Both encodings agree with UTF-8 on ASCII, so the name could be read before this choice was
    // made. A declared UTF-8 needs no branch, being the choice already.
    if (markless && declared == Declared::Latin1)
        encoding_ = Encoding::Latin1;
    else if (markless && declared == Declared::Ascii)
        encoding_ = Encoding::Ascii;
}

// Turns the bytes from bytePosition_ on into characters_ and moves bytePosition_ behind the last
// one used; what is left over, refill() puts before the next block.
void QtInputSource::decode(bool atEnd)
{
    const std::size_t n = bytes_.size();
    switch (encoding_) {
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        const bool little = encoding_ == Encoding::Utf16Le;
        characters_.reserve((n - bytePosition_) / 2);
        // Takes whole pairs only. An odd byte at the end of a block stays in bytes_ and gets its
        // partner from the next block.
        std::size_t i = bytePosition_;
        for (; i + 1 < n; i += 2)
            characters_.push_back(little ? char16_t(bytes_[i] | (bytes_[i + 1] << 8))
                                         : char16_t((bytes_[i] << 8) | bytes_[i + 1]));
        // A last odd byte is no character.
        bytePosition_ = atEnd ? n : i;
        break;
    }
    case Encoding::Latin1:
        // Each Latin-1 byte has the value of its Unicode character, so the bytes are simply
        // widened.
        characters_.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(bytePosition_), bytes_.end());
        bytePosition_ = n;
        break;
    case Encoding::Ascii:
        for (std::size_t i = bytePosition_; i < n; ++i) {
            // The exception reaches refill(), whose fail() also clears the characters decoded
            // before the bad byte in this block.
            if (bytes_[i] > 0x7F)
                throw Exception(LogText(&cat::MSG_InvalidAsciiCharacter, static_cast<std::uint32_t>(bytes_[i]),
                                        offsetText(chunkOffset_ + i)),
                                site(__LINE__));
            characters_.push_back(bytes_[i]);
        }
        bytePosition_ = n;
        break;
    // refill() settles the encoding before it decodes, so Undecided is listed only to complete the
    // switch.
    case Encoding::Utf8:
    case Encoding::Undecided:
        decodeUtf8(atEnd);
        break;
    }
}

void QtInputSource::decodeUtf8(bool atEnd)
{
    const std::size_t n = bytes_.size();
    const unsigned char* b = bytes_.data();
    characters_.reserve(n - bytePosition_);
    std::size_t i = bytePosition_;
    while (i < n) {
        const unsigned char lead = b[i];
        // ASCII is by far the most common case in markup and skips the sequence decoder.
        if (lead < 0x80) {
            characters_.push_back(lead);
            ++i;
            continue;
        }
        const utf8::Sequence sequence =
            utf8::decodeSequence(std::string_view(reinterpret_cast<const char*>(b + i), n - i));
        // The rest of a sequence cut short comes with the next block.
        if (sequence.status == utf8::Status::Truncated && !atEnd)
            break;
        // At the end of the stream a truncated sequence lands here as well, since no further block
        // can complete it.
        if (sequence.status != utf8::Status::Valid)
            throw Exception(LogText(&cat::MSG_InvalidUtf8, offsetText(chunkOffset_ + i)), site(__LINE__));
        utf8::appendUtf16(characters_, sequence.value);
        i += sequence.length;
    }
    // Stands at the first byte of a sequence cut short, or at the end of the bytes when there is
    // none.
    bytePosition_ = i;
}

} // namespace kvr::xml
