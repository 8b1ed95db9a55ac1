#pragma once
// One field of a dataset: its definition, its value in the current record and its
// display properties (label, formats, visible, read-only). Field objects live as long
// as their dataset; properties set before open (declareField) survive close and open.

#include "platform/tablestore/TableDef.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace Platform::TableStore {

class DataSet;

class Field {
public:
    enum class Kind { Data, Lookup, Calculated };

    Field(DataSet& owner, const QString& name);

    DataSet& dataSet() const { return owner_; }
    const QString& fieldName() const { return name_; }
    FieldType type() const { return type_; }
    int size() const { return size_; }
    Kind kind() const { return kind_; }
    int index() const { return index_; } // position among the dataset's fields, -1 when unbound
    bool isBound() const { return index_ >= 0; }

    // --- value of the current record (the edit buffer while editing) --------------
    bool isNull() const;
    QVariant value() const;    // invalid QVariant for null
    QVariant oldValue() const; // value as read from the store (before this edit)
    QString asString() const;  // "" for null; dates "yyyy-MM-dd" -> use displayText for users
    qint64 asInteger() const;  // 0 for null
    int asInt() const { return static_cast<int>(asInteger()); }
    double asFloat() const; // 0 for null
    bool asBoolean() const; // "Y"/"T"/"True"/1 are true
    QDate asDate() const;   // invalid for null
    QDateTime asDateTime() const;

    // Needs the dataset in edit or insert state (throws StoreError otherwise). Converts
    // to the field's type: text cut to the size, "" -> null, dates from QDate or
    // "yyyy-MM-dd" / "m/d/yyyy" text; an invalid date or number throws ValidationError.
    void setValue(const QVariant& v);
    // What a user typed, taken whole by the field's type ("$1,234.50", "7/4/03") or
    // refused: false with *refusal naming the field, and the value left as it was.
    bool setTypedText(const QString& text, QString* refusal = nullptr);
    // "\"5o5\" is not a valid number for the field \"Weight\".": the words a refused entry gets.
    QString refusalOf(const QString& text) const;
    void clear() { setValue(QVariant()); }

    // Text for a grid or label, through displayFormat (FormatFloat-style "#,##0.00",
    // "$###0.00##"; date patterns "m/d/yyyy"); dates default to m/d/yyyy.
    QString displayText() const;
    QString editText() const; // through editFormat
    QString formatValue(const QVariant& v, bool forEdit = false) const;

    // --- properties ------------------------------------------------------------------
    QString displayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void setDisplayLabel(const QString& l) { label_ = l; }
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& f) { displayFormat_ = f; }
    const QString& editFormat() const { return editFormat_; }
    void setEditFormat(const QString& f) { editFormat_ = f; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool r) { readOnly_ = r; }
    int displayWidth() const { return displayWidth_ > 0 ? displayWidth_ : (size_ > 0 ? size_ : 10); }
    void setDisplayWidth(int w) { displayWidth_ = w; }
    // Checks from the table definition (read on open).
    const FieldDef& definition() const { return def_; }

private:
    friend class DataSet;
    DataSet& owner_;
    QString name_;
    FieldType type_ = FieldType::None;
    int size_ = 0;
    Kind kind_ = Kind::Data;
    int index_ = -1;
    FieldDef def_;
    QString label_, displayFormat_, editFormat_;
    bool visible_ = true;
    bool readOnly_ = false;
    int displayWidth_ = 0;
    // lookup fields
    QString lookupKeyFields_;
    DataSet* lookupDataSet_ = nullptr;
    QString lookupKeyFieldsThere_;
    QString lookupResultField_;
};

// FormatFloat-style number formatting: "#,##0.00", "$###0.00##", "###0.0###", "0".
QString formatNumber(double value, const QString& pattern);
// Dates: "m/d/yyyy" (no leading zeros) unless a pattern ("mm/dd/yyyy", "d-mmm-yy") is given.
QString formatDate(const QDate& d, const QString& pattern = {});

} // namespace Platform::TableStore
