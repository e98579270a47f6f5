#pragma once

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/ItemPath.h"

#include "support/ArrayTestSupport.h"

namespace kvr::test {

// root: first = 0, a = [ w = 1, x = 2, (no identifier) = 2.5 metres, s = "text" ].
struct ReferenceTree {
    ReferenceTree()
    {
        root->addInt(u"first", 0, silent);
        root->addArray(u"a", middle, silent);
        middle->addInt(u"w", 1, silent);
        middle->addInt(u"x", 2, silent);
        middle->addElement(std::make_unique<kvr::base::Double>(2.5, 1), silent);
        middle->addWString(u"s", u"text", silent);
    }

    // An element reference from the root, expecting what the element holds now.
    kvr::base::ArrayElementReference referenceTo(const std::u16string& path) const
    {
        const kvr::base::ItemPath itemPath(path);
        auto* node = root->resolvePath(itemPath);
        const kvr::base::TypeInfo expected = dynamic_cast<kvr::base::ArrayElementNode&>(*node).getTypeInfo();
        return kvr::base::ArrayElementReference(expected, itemPath, root.get());
    }

    kvr::base::SmartPointer<kvr::base::Array> root{new kvr::base::Array};
    kvr::base::SmartPointer<kvr::base::Array> middle{new kvr::base::Array};
};

} // namespace kvr::test
