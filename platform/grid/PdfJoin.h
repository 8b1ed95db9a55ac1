#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

namespace Platform {

// PDF files written by Qt's PDF writer, each a run of pages of one document, joined into one
// document with every page in the order of the parts. Each part keeps its own objects (its
// fonts included), renumbered; the first part's catalogue and document information head the
// whole. The number of pages written, or -1 with error set when a part cannot be read (it is
// not a PDF as Qt writes it: a cross-reference table, a flat page tree) or the device fails.
int joinPdfParts(const std::vector<QByteArray>& parts, QIODevice& out, QString* error = nullptr);

} // namespace Platform
