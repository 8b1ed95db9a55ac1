#pragma once

namespace Platform {

// Shows the busy state; the GUI installs one that sets the hourglass.
class CursorHandler {
public:
    virtual ~CursorHandler() = default;
    virtual void setBusy(bool busy) = 0;
};

// Hourglass while it lives; restores the cursor that was shown before it.
// Nested ones keep the hourglass until the outermost ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    int m_level;
};

// Back to the default arrow at once, whatever waits are still alive
// (their end then changes nothing).
void resetCursor();

bool isWaitCursorShown();

// Installs the handler (not owned); nullptr keeps only the state.
CursorHandler* setCursorHandler(CursorHandler* handler);

} // namespace Platform
