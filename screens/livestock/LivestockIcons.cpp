/*
 * Maps each button role to a desktop theme icon name and a fallback caption in one table, and
 * applies that to a button. defOf finds the role's row, and ApplyLivestockIcon sets the icon and
 * text and, for tool buttons, the display style. Which of these it sets depends on whether the
 * theme supplies the icon and whether the button already has text.
 */
#include "screens/livestock/LivestockIcons.h"

#include <QIcon>
#include <QString>
#include <QToolButton>

namespace {

struct IconDef {
    LivestockIcon icon;
    const char* theme;
    const char* caption;
};

const IconDef kIcons[] = {
    {LivestockIcon::FullExpand, "list-add", "+"},
    {LivestockIcon::FullCollapse, "list-remove", "\u2212"},
    {LivestockIcon::BestFit, "zoom-fit-best", "Fit"},
    {LivestockIcon::Customize, "view-list-details", "Columns"},
    {LivestockIcon::Preview, "document-print-preview", "Preview"},
    {LivestockIcon::First, "go-first", "|<"},
    {LivestockIcon::Prior, "go-previous", "<"},
    {LivestockIcon::Next, "go-next", ">"},
    {LivestockIcon::Last, "go-last", ">|"},
    {LivestockIcon::New, "document-new", "New"},
    {LivestockIcon::Delete, "edit-delete", "Delete"},
    {LivestockIcon::Save, "document-save", "Save"},
    {LivestockIcon::Filter, "view-filter", "Filter"},
    {LivestockIcon::Search, "edit-find", "Search"},
};

// Linear scan over the table; a role with no row gets the first row.
const IconDef& defOf(LivestockIcon icon)
{
    for (const IconDef& d : kIcons)
        if (d.icon == icon)
            return d;
    return kIcons[0];
}

} // namespace

void ApplyLivestockIcon(QAbstractButton* button, LivestockIcon icon)
{
    if (!button)
        return;
    // A null button was rejected above, so every call from here on has a button to act on.
    const IconDef& d = defOf(icon);
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(d.theme));
    // A button with a caption of its own keeps it beside the icon; the others show the
    // icon alone, or the short caption where there is no icon.
    const bool captioned = !button->text().isEmpty();
    if (!themed.isNull())
        button->setIcon(themed);
    if (!captioned && themed.isNull())
        button->setText(QString::fromUtf8(d.caption));
    // Worked cases. A theme icon and a caption such as "Columns" gives the icon with the text
    // beside it. A theme icon and no caption gives the icon only. No theme icon but a caption
    // gives the caption alone, text only. Neither gives the table's short caption, for example
    // "|<" for First. A button that is not a tool button keeps its own style.
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        if (themed.isNull())
            tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        else
            tool->setToolButtonStyle(captioned ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
}
