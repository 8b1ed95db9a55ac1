#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Opens a text file for the user to read (the desktop's viewer in the program).
class TextFileViewer {
public:
    virtual ~TextFileViewer() = default;
    virtual bool open(const QString& path) = 0;
};

// Opens the file in the current viewer; false when it is missing or cannot be shown.
bool openTextFile(const QString& path);

// Installs the viewer (not owned); nullptr: nothing can be shown (openTextFile fails).
TextFileViewer* setTextFileViewer(TextFileViewer* viewer);

// For tests: installs itself while it lives and records the paths asked for.
class TextFileViewerRecorder : public TextFileViewer {
public:
    TextFileViewerRecorder();
    ~TextFileViewerRecorder() override;
    TextFileViewerRecorder(const TextFileViewerRecorder&) = delete;
    TextFileViewerRecorder& operator=(const TextFileViewerRecorder&) = delete;

    bool open(const QString& path) override;
    void setResult(bool result) { m_result = result; }
    const QStringList& opened() const { return m_opened; }

private:
    TextFileViewer* m_previous = nullptr;
    QStringList m_opened;
    bool m_result = true;
};

} // namespace Platform
