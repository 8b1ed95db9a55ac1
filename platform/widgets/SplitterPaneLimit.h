#pragma once

class QWidget;

namespace Platform {

// Keeps a splitter pane no taller than its page's height less pageMargin, and never lower
// than the pane's minimum height, following the page as it is resized: the splitter then
// stops a drag at the limit itself.
void LimitPaneHeightToPage(QWidget* pane, QWidget* page, int pageMargin);

} // namespace Platform
