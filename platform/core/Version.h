#pragma once

#include <QString>

namespace Platform {

// The program's four-part version ("1.0.0.0"), the project version of the build.
QString programVersion();

} // namespace Platform
