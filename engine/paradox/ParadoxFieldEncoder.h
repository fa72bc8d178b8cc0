#pragma once

#include "ParadoxFieldCodec.h"
#include "ParadoxTextCodec.h"

#include <QVariant>

namespace tfx::paradox {

// How a value's own type has to match the field it goes into.
enum class ValueMatch
{
    // The value's type must be the field's (QString for Alpha, an integer for Short, QDate for
    // Date...); text and bytes longer than the field are refused. For files we write whole.
    Exact,
    // The value is converted as QVariant converts it ("12" fits a Short, "T"/"F" a Logical);
    // text and bytes are cut to the field's width. For values typed in or fetched back.
    Converted,
};

enum class FieldEncodeStatus
{
    Ok,
    WrongType,     // the value cannot be a value of this field type
    OutOfRange,    // a number, date or time the field type cannot hold
    NotInCodePage, // text with a character the table's code page has no byte for
    ContainsNul,   // text with a 00 byte, which would end it early
    TooLong,       // text or bytes longer than the field (Exact), or than a BLOB leader
};

struct FieldEncodeResult
{
    FieldEncodeStatus status = FieldEncodeStatus::Ok;
    qsizetype bytes = 0; // TooLong: how many bytes the value has

    bool ok() const { return status == FieldEncodeStatus::Ok; }
};

// The values an integer field can hold: Short and Long lose their most negative value to NULL,
// AutoInc numbers start at 1.
struct IntegerRange
{
    qint64 min;
    qint64 max;
};
IntegerRange integerRange(PxType type);

// Writes `value` as the stored bytes of a field of `type` and descriptor size `sizeByte`:
// storedLength(type, sizeByte) bytes at `dst`. A null value is NULL (all zero bytes), also for
// AutoInc. Memo and BLOB values go into the leader only, with locator 0 (no .MB block); they
// are taken as Exact whatever `match` says. Text is stored in `codec`. On failure `dst` holds
// no meaningful value.
FieldEncodeResult encodeFieldValue(PxType type, int sizeByte, const QVariant& value,
                                   const TextCodec& codec, ValueMatch match, uchar* dst);

} // namespace tfx::paradox
