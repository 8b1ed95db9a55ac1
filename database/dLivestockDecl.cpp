/*
 * Helpers over the declaration structs: they read a field's short type notation, build field
 * declarations, and find a dataset's handler name or a dataset declaration by name.
 */
#include "database/dLivestockDecl.h"

#include <QRegularExpression>

int FieldDecl::size() const
{
    // A size needs the letter and at least one digit, so "I", "D" or an empty type give 0.
    if (type.size() < 2)
        return 0;
    bool ok = false;
    // The digits after the letter: "A15" gives 15, while "Ax" fails toInt and gives 0.
    const int n = type.mid(1).toInt(&ok);
    return ok ? n : 0;
}

QString FieldDecl::typeCode() const
{
    return type.left(1);
}

FieldDecl Fld(const QString& name, const QString& type)
{
    FieldDecl f;
    f.name = name;
    f.type = type;
    return f;
}

FieldDecl LookupFld(const QString& name, const QString& type, const QString& lookupDataSet, const QString& keyFields,
                    const QString& lookupKeyFields, const QString& lookupResultField)
{
    FieldDecl f = Fld(name, type);
    f.lookupDataSet = lookupDataSet;
    f.keyFields = keyFields;
    f.lookupKeyFields = lookupKeyFields;
    f.lookupResultField = lookupResultField;
    return f;
}

QString DataSetDecl::handlerFor(DataSetEvent event) const
{
    // The first entry for the event wins, and no entry gives an empty name.
    for (const EventDecl& e : events)
        if (e.event == event)
            return e.handler;
    return {};
}

const DataSetDecl* findDataSetDecl(const QList<DataSetDecl>& decls, const QString& name)
{
    // Names match without regard to case. The returned pointer points into decls and holds only
    // while that list is unchanged.
    for (const DataSetDecl& d : decls)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}
