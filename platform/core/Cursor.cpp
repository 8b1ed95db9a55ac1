/*
 * Counts live WaitCursors in one process-wide depth. The installed handler is told only at the
 * edges: busy when the depth leaves zero, not busy when it returns there. Without a handler only
 * the count changes.
 */
#include "platform/core/Cursor.h"

namespace Platform {

namespace {

int& depth()
{
    static int d = 0;
    return d;
}

CursorHandler*& handler()
{
    static CursorHandler* h = nullptr;
    return h;
}

void setBusy(bool busy)
{
    if (handler())
        handler()->setBusy(busy);
}

} // namespace

WaitCursor::WaitCursor() : m_level(depth())
{
    if (++depth() == 1)
        setBusy(true);
}

// Restores the depth seen at construction only if it is still higher, so a reset in between leaves
// nothing to undo. Only the wait that started at zero turns busy off.
WaitCursor::~WaitCursor()
{
    if (depth() > m_level) {
        depth() = m_level;
        if (m_level == 0)
            setBusy(false);
    }
}

void resetCursor()
{
    const bool wasBusy = depth() > 0;
    depth() = 0;
    if (wasBusy)
        setBusy(false);
}

bool isWaitCursorShown()
{
    return depth() > 0;
}

CursorHandler* setCursorHandler(CursorHandler* h)
{
    CursorHandler* previous = handler();
    handler() = h;
    return previous;
}

} // namespace Platform
