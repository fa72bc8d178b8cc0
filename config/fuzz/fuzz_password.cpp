// The stored form of the database password: any text decodes or fails with the conversion
// error, and what decodes has one character per group and reads back from its own stored form.
#include "Exception.h"
#include "FuzzText.h"
#include "PasswordDecoding.h"
#include "Windows1252.h"

using namespace tfx;

namespace {
// The three-digit group a character is stored as.
QString storedForm(QChar c)
{
    for (int code = 0; code < 256; ++code) {
        if (windows1252Char(uchar(code)) == c)
            return QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
    }
    fuzz::require(false, "a decoded character is Windows-1252");
    return QString();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString stored = fuzz::textOf(data, size);
    QString password;
    try {
        password = descriptografarSenha(stored);
    } catch (const EConvertError&) {
        return 0;
    }
    // 3k, 3k+1 and 3k+2 characters give k, k and k+1.
    fuzz::require(password.size() == (stored.size() + 1) / 3, "one character per group");
    QString again;
    for (QChar c : password)
        again += storedForm(c);
    fuzz::require(descriptografarSenha(again) == password, "the stored form reads back");
    return 0;
}
