#pragma once

#include <ibase.h>

#include <QString>

namespace tfx::firebird {

// The status vector of client-library calls, turned into the engine's errors.
class FirebirdStatus
{
public:
    ISC_STATUS* vector() { return m_vector; }

    bool failed() const { return m_vector[0] == 1 && m_vector[1] != 0; }

    // True when the error means the attachment is gone (server stopped, network lost), so that
    // the next use must attach again instead of reusing it.
    bool lostConnection() const;

    // EDBEngineError whose entries are the server's message lines, each with the error code of
    // its part of the vector; `context` is added as a last line when given.
    [[noreturn]] void raise(const QString& context = QString()) const;

    // Raises when the last call failed.
    void check() const
    {
        if (failed())
            raise();
    }

private:
    ISC_STATUS_ARRAY m_vector = {};
};

} // namespace tfx::firebird
