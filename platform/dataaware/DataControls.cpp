/*
 * Binds the data-aware controls under a widget one control class at a time, each class found by a
 * recursive findChildren search, and counts every control given the source.
 */
#include "platform/dataaware/DataControls.h"

#include "platform/dataaware/DBCheckBox.h"
#include "platform/dataaware/DBComboBox.h"
#include "platform/dataaware/DBDateEdit.h"
#include "platform/dataaware/DBEdit.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/DBMemo.h"
#include "platform/dataaware/DBText.h"

namespace Platform {

namespace {

// Controls with an empty dataField are skipped and keep whatever source they had.
template <class Control>
int bindAll(QWidget* root, DataSource* source)
{
    int bound = 0;
    for (Control* c : root->findChildren<Control*>()) {
        if (c->dataField().isEmpty())
            continue;
        c->setDataSource(source);
        ++bound;
    }
    return bound;
}

} // namespace

int BindDataControls(QWidget* root, DataSource* source)
{
    // A null root binds nothing and returns 0.
    if (!root)
        return 0;
    int bound = bindAll<DBDateEdit>(root, source);
    // A date edit's own line edit was bound through it.
    for (DBEdit* e : root->findChildren<DBEdit*>())
        if (!e->dataField().isEmpty() && !qobject_cast<DBDateEdit*>(e->parentWidget())) {
            e->setDataSource(source);
            ++bound;
        }
    // The count is the sum over all classes, so it includes the date edits bound first and the
    // line edits bound in the loop above.
    bound += bindAll<DBLookupCombo>(root, source);
    bound += bindAll<DBComboBox>(root, source);
    bound += bindAll<DBCheckBox>(root, source);
    bound += bindAll<DBMemo>(root, source);
    bound += bindAll<DBText>(root, source);
    return bound;
}

} // namespace Platform
