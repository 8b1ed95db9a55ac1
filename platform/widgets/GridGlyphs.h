#pragma once
// The pictures of the grid components' and record navigators' buttons: one table from a
// button's role to a desktop theme icon name; where the desktop has no such icon a small
// glyph is drawn (normal and disabled look come from QIcon itself).

#include <QIcon>

enum class GridGlyph {
    First,
    Prior,
    Next,
    Last,
    FullExpand,
    FullCollapse,
    CustomizeColumns,
    ResizeColumns,
    PreviewGrid,
    Export,
    Filter,
    Insert,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh,
    SaveBookmark,
    RestoreBookmark,
    Locate,
    Search
};

QIcon GridGlyphIcon(GridGlyph glyph);
