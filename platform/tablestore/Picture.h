#pragma once
// Internal: edit pictures of the validity checks ("###-####", "&?*?", "{Y,N}").

#include <QString>

namespace Platform::TableStore {

bool matchesPicture(const QString& picture, const QString& value);

} // namespace Platform::TableStore
