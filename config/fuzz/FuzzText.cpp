/*
 * Turns fuzzer bytes into text as Windows-1252 and, when a checked property fails, prints its name
 * to stderr and aborts.
 */
#include "FuzzText.h"

#include "Windows1252.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace tfx::fuzz {

QString textOf(const uint8_t* data, size_t size)
{
    return fromWindows1252(QByteArrayView(data, qsizetype(size)));
}

void require(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace tfx::fuzz
