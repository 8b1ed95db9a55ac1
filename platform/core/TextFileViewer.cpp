/*
 * Holds one installed viewer pointer, which openTextFile uses only after checking that the path
 * names an existing file. The test recorder installs itself for its lifetime and records each path
 * it is asked to open.
 */
#include "platform/core/TextFileViewer.h"

#include <QFileInfo>

namespace Platform {

namespace {

TextFileViewer*& viewer()
{
    static TextFileViewer* v = nullptr;
    return v;
}

} // namespace

bool openTextFile(const QString& path)
{
    if (!viewer() || path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return viewer()->open(path);
}

TextFileViewer* setTextFileViewer(TextFileViewer* v)
{
    TextFileViewer* previous = viewer();
    viewer() = v;
    return previous;
}

TextFileViewerRecorder::TextFileViewerRecorder() : m_previous(setTextFileViewer(this)) {}

TextFileViewerRecorder::~TextFileViewerRecorder()
{
    // The previous viewer is put back only if no other viewer replaced this one in the meantime.
    if (viewer() == this)
        setTextFileViewer(m_previous);
}

bool TextFileViewerRecorder::open(const QString& path)
{
    m_opened.append(path);
    return m_result;
}

} // namespace Platform
