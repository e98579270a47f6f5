#include "kvr/base/log/WStringTemplate.h"

#include "kvr/base/data/Array.h"

#include <vector>

namespace kvr::base {

namespace {

struct Variable {
    std::u16string name;
    std::u16string value;
};

// A piece of the text being expanded: literal text, or the place of a variable found
// in it. Keeping found names apart from the text means that no later name can match
// across or inside them, whatever characters names and values contain.
struct Piece {
    std::u16string text;
    const Variable* variable = nullptr;
};

// Splits every literal piece at the occurrences of the name; true when one was found.
bool markOccurrences(std::vector<Piece>& pieces, const Variable& variable)
{
    bool found = false;
    std::vector<Piece> result;
    result.reserve(pieces.size());
    for (Piece& piece : pieces) {
        if (piece.variable || piece.text.find(variable.name) == std::u16string::npos) {
            result.push_back(std::move(piece));
            continue;
        }
        found = true;
        std::size_t start = 0;
        for (std::size_t at = piece.text.find(variable.name); at != std::u16string::npos;
             at = piece.text.find(variable.name, start)) {
            if (at > start)
                result.push_back({piece.text.substr(start, at - start)});
            result.push_back({{}, &variable});
            start = at + variable.name.size();
        }
        if (start < piece.text.size())
            result.push_back({piece.text.substr(start)});
    }
    pieces = std::move(result);
    return found;
}

} // namespace

WStringTemplate::WStringTemplate() : values_(makeSmartPointer<Array>()) {}

WStringTemplate::~WStringTemplate() = default;

void WStringTemplate::setValues(const SmartPointer<Array>& values) { values_ = values; }

std::u16string WStringTemplate::expand(const std::u16string& text, std::uint32_t maxPasses) const
{
    std::vector<Variable> variables;
    if (values_) {
        const Array& values = *values_;
        variables.reserve(values.getSize());
        for (std::uint32_t index = 0; index < values.getSize(); ++index)
            if (values.hasId(index) && !values.getId(index).empty())
                variables.push_back({values.getId(index), values.getWString(index)});
    }
    const std::size_t passLimit = maxPasses != 0 ? maxPasses : variables.size() + 1;

    std::u16string result = text;
    for (std::size_t pass = 0; pass < passLimit; ++pass) {
        std::vector<Piece> pieces{{result}};
        bool found = false;
        for (const Variable& variable : variables)
            found = markOccurrences(pieces, variable) || found;
        if (!found)
            break;
        result.clear();
        for (const Piece& piece : pieces)
            result += piece.variable ? piece.variable->value : piece.text;
    }
    return result;
}

} // namespace kvr::base
