#pragma once
// The parameters of a set as rows that a test compares with its table: identifier,
// name, flags, the quantity of the unit and, for double parameters, the default and
// the range. Failures name the parameter.

#include "kvr/StringConverter.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvr::test {

struct ParameterRow {
    std::string identifier;
    std::string name;
    bool editable;
    bool visible;
    // 0: no unit (or not a double parameter).
    std::uint16_t quantity;
    double defaultValue;
    double minimum;
    double maximum;
    bool operator==(const ParameterRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ParameterRow& row)
{
    return out << "{" << row.identifier << ", " << row.name << ", editable " << row.editable << ", visible "
               << row.visible << ", quantity " << row.quantity << ", " << row.defaultValue << " in [" << row.minimum
               << ", " << row.maximum << "]}";
}

inline std::vector<ParameterRow> parameterRows(const kvr::base::ParameterSet& set)
{
    std::vector<ParameterRow> rows;
    for (std::uint32_t index = 0; index < set.getParameterCount(); ++index) {
        const kvr::base::SmartPointer<kvr::base::Parameter> parameter = set.getParameter(index);
        ParameterRow row{kvr::StringConverter::toUtf8(parameter->getIdentifier()),
                         kvr::StringConverter::toUtf8(parameter->getName()),
                         parameter->isEditable(),
                         parameter->isVisible(),
                         0,
                         0.0,
                         0.0,
                         0.0};
        if (const auto* number = dynamic_cast<const kvr::base::DoubleParameter*>(parameter.get())) {
            if (number->getUnit())
                row.quantity = number->getUnit()->getQuantityId();
            row.defaultValue = number->getDefaultValue().toDouble(true);
            row.minimum = number->getMinimum();
            row.maximum = number->getMaximum();
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace kvr::test
