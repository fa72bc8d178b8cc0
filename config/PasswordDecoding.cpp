/*
 * Decodes a stored password by converting three-character groups to Windows-1252 characters.
 */
#include "PasswordDecoding.h"

#include "IntegerText.h"
#include "Windows1252.h"

namespace tfx {

QString descriptografarSenha(const QString& stored)
{
    QString result;
    // qsizetype is signed, so an empty or one-character input makes size - 2 negative and yields
    // an empty result; "097098" reads groups at 0 and 3.
    for (qsizetype p = 0; p <= stored.size() - 2; p += 3)
        result += windows1252Char(uchar(strToInt(stored.mid(p, 3)) & 0xFF));
    return result;
}

} // namespace tfx
