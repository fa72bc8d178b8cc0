#pragma once

#include "ParadoxFieldDef.h"
#include "ParadoxFieldEncoder.h"
#include "ParadoxTextCodec.h"
#include "ParadoxWriterOptions.h"

#include <QList>
#include <QVariant>

namespace tfx::paradox {

// The record layout of a table and the encoding of one row of values into it. Validates the
// field list on construction and every value on encoding; errors are tfx::Exception.
class ParadoxRecordEncoder
{
public:
    // Text and field names are stored in `codePage`.
    ParadoxRecordEncoder(QList<ParadoxFieldDef> fields, ParadoxFileVersion version,
                         int codePage = 1252);

    const QList<ParadoxFieldDef>& fields() const { return m_fields; }
    int recordSize() const { return m_recordSize; }
    int fieldOffset(int field) const { return m_offsets[field]; }
    int fieldLength(int field) const;
    int indexOf(const QString& name) const;
    QByteArray encodedName(int field) const { return m_encodedNames[field]; }

    // Writes recordSize() bytes. A null QVariant is NULL, except for AutoInc, which then takes
    // the next number after `autoInc`; `autoInc` ends as the largest AutoInc value seen.
    // `row` (0-based) only names the row in messages.
    void encode(const QVariantList& values, uchar* dst, qint64 row, quint32& autoInc) const;

private:
    void encodeField(int field, const QVariant& value, uchar* dst, quint32& autoInc) const;
    QString failureMessage(const ParadoxFieldDef& f, const QVariant& value,
                           const FieldEncodeResult& result) const;

    QList<ParadoxFieldDef> m_fields;
    TextCodec m_codec;
    QList<QByteArray> m_encodedNames;
    QList<int> m_offsets;
    int m_recordSize = 0;
};

} // namespace tfx::paradox
