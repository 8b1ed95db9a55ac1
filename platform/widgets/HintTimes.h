#pragma once

namespace Platform {

// Hints show after showDelay ms and stay up for hidePause ms, for the whole
// application. Call after the QApplication exists; later calls change nothing.
void setHintTimes(int showDelay, int hidePause);

} // namespace Platform
