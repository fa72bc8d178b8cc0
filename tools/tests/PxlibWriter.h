#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A table written by pxlib, the independent Paradox library, as a second writer beside ours.
// pxlib writes file versions 5 (0x0B) and 7 (0x0C) only; the block size, code page and
// password are its own settings. Fields are Alpha, Short, Long, Money, Number and Date; values
// are QString (already encodable in the code page), integers, doubles and QDate, a null
// QVariant for NULL. A keyed table takes its first field as the key, gets its rows in the order
// given (which must be key order) and a primary index .PX beside it.
class PxlibWriter
{
public:
    struct Field
    {
        QByteArray name;
        int type; // pxlib's pxf... code
        int length;
    };
    struct Options
    {
        int version = 0x0C;
        int blockSizeKiB = 4;
        int codePage = 1252;
        QByteArray password;
        bool keyed = false;
    };

    // Writes `<directory>/<name>.DB` (and `.PX`); false with errors() set on failure.
    bool write(const QString& directory, const QString& name, const QList<Field>& fields,
               const QList<QVariantList>& rows, const Options& options);
    QStringList errors() const { return m_errors; }

private:
    QStringList m_errors;
};
