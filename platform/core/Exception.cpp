/*
 * Rethrows the handled exception to sort it by type. Error is caught before std::exception so its
 * QString message is used directly rather than decoded from what().
 */
#include "platform/core/Exception.h"

#include <exception>

namespace Platform {

bool currentExceptionMessage(QString& message)
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return false;
    try {
        std::rethrow_exception(current);
    } catch (const Error& e) {
        message = e.message();
        return true;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Platform
