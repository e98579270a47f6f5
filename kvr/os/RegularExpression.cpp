/*
 * Runs searches through a QRegExp kept behind Pimpl, so users of the class need no Qt types.
 * indexIn leaves its match inside that object and cap reads it from there, so each search replaces
 * the groups of the one before.
 */
#include "kvr/os/RegularExpression.h"

#include <QRegExp>
#include <QString>

namespace kvr::os {

class RegularExpression::Pimpl {
public:
    Pimpl(const std::u16string& pattern, bool caseSensitive)
        : expression(QString::fromStdU16String(pattern), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive,
                     QRegExp::RegExp)
    {
    }
    virtual ~Pimpl() = default;

    QRegExp expression;
};

RegularExpression::RegularExpression(const std::u16string& pattern, bool caseSensitive)
    : pimpl_(new Pimpl(pattern, caseSensitive))
{
}

RegularExpression::~RegularExpression() = default;

std::int32_t RegularExpression::indexIn(const std::u16string& text)
{
    QRegExp& expression = pimpl_->expression;
    // An invalid pattern would otherwise leave the groups of no match behind.
    if (!expression.isValid())
        return -1;
    // Both string types count UTF-16 units, so the position is valid in `text` as it stands.
    return expression.indexIn(QString::fromStdU16String(text), 0, QRegExp::CaretAtZero);
}

std::u16string RegularExpression::cap(std::int32_t n) const
{
    const QRegExp& expression = pimpl_->expression;
    // captureCount leaves out group 0, so n may equal it. A negative matched length means no
    // match.
    if (!expression.isValid() || n < 0 || n > expression.captureCount() || expression.matchedLength() < 0)
        return {};
    return expression.cap(n).toStdU16String();
}

} // namespace kvr::os
