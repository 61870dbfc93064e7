#pragma once

#include "app/xlsx/XlsxTable.h"
#include "app/sheets/SheetConversion.h"
#include "app/sheets/SheetEntity.h"

#include <functional>
#include <memory>

// Turns the rows of a read sheet into records of an entity. A column's cell is the one whose
// header is the column's title in the language in use, else its field name (both compared
// normalised). Link names are looked up once per import and created when missing (a failed
// required value stops creation for the row); lookup rows created stay even if the row
// later fails. A failed lookup insert stops the whole conversion.
//
// A converter object converts a sheet slice by slice: the link names it looked up or created
// stay known from one slice to the next.
class SheetImportConverter
{
public:
    using Progress = std::function<void(int done, int total)>;

    SheetImportConverter(const SheetEntity &entity, const QStringList &headers);
    ~SheetImportConverter();
    SheetImportConverter(const SheetImportConverter &) = delete;
    SheetImportConverter &operator=(const SheetImportConverter &) = delete;

    // The records, issues, warnings and created links of these rows alone.
    SheetConversion convertSlice(const QList<XlsxRecord> &records);

    static SheetConversion convert(const SheetEntity &entity, const XlsxTable &table, const Progress &progress = {});
    // Whether a sheet header names one of the entity's columns (the reader holds only those).
    static std::function<bool(const QString &header)> knownHeaders(const SheetEntity &entity);

private:
    class Conversion;
    std::unique_ptr<Conversion> m_conversion;
};
