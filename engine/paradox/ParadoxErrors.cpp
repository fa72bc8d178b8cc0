/*
 * Throws engine errors made of two entries under one code: the message, then "File: " and the path
 * in native separators; the corrupt-header and corrupt-file helpers fix the code and text.
 */
#include "ParadoxErrors.h"

#include "EDBEngineError.h"

#include <QDir>

namespace tfx::paradox {

void throwFileError(int code, const QString& message, const QString& path)
{
    throw EDBEngineError(
        {EDBEngineError::Entry{code, message},
         EDBEngineError::Entry{code, QStringLiteral("File: ") + QDir::toNativeSeparators(path)}});
}

void throwCorruptHeader(const QString& path)
{
    throwFileError(dbierr::CorruptHeader, QStringLiteral("Corrupt table/index header."), path);
}

void throwCorruptFile(const QString& path)
{
    throwFileError(dbierr::CorruptFile, QStringLiteral("Corrupt file - other than header."), path);
}

} // namespace tfx::paradox
