#pragma once

#include "platform/core/FileDialogs.h"

namespace Platform {

// The desktop's open and save dialogs, parented to the active window so a dialog
// opened from a modal wizard stays usable.
class FileDialogBox : public FileDialogSink {
public:
    QString getOpenFileName(const FileDialogRequest& request) override;
    QString getSaveFileName(const FileDialogRequest& request) override;
    QString getExistingDirectory(const FileDialogRequest& request) override;
};

} // namespace Platform
