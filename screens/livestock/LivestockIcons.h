#pragma once
// The command icons of the Livestock screen's buttons: one table from a role to a desktop
// theme name and the short caption shown where the desktop has no such icon.

class QAbstractButton;

enum class LivestockIcon {
    FullExpand,
    FullCollapse,
    BestFit,
    Customize,
    Preview,
    First,
    Prior,
    Next,
    Last,
    New,
    Delete,
    Save,
    Filter,
    Search
};

// The theme icon when the desktop has one (icon only, the hint names the command), else
// the short caption.
void ApplyLivestockIcon(QAbstractButton* button, LivestockIcon icon);
