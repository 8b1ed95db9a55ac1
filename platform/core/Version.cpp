/*
 * Returns the version macro defined at build time as a QString.
 */
#include "platform/core/Version.h"

namespace Platform {

QString programVersion()
{
    return QStringLiteral(PASTORIN_PROGRAM_VERSION);
}

} // namespace Platform
