/*
 * Resolves an external entity to a source that the resolver owns and replaces on its next call.
 */
#include "kvr/xml/Handlers.h"

namespace kvr::xml {

InputSource* EntityResolver::resolveEntity(const std::u16string& publicId, const std::u16string& systemId)
{
    lastSource_ = std::make_unique<InputSource>(systemId);
    lastSource_->setPublicId(publicId);
    return lastSource_.get();
}

} // namespace kvr::xml
