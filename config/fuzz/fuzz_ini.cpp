// Vorlane.ini, as the shops write it and as damage leaves it: every key of BDados read the way
// start-up reads them, with the stored password decoded.
#include "Exception.h"
#include "FuzzText.h"
#include "IniFile.h"
#include "PasswordDecoding.h"

#include <QByteArray>

using namespace tfx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const IniFile ini =
        IniFile::fromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString section = QStringLiteral("BDados");
    for (const char* key : {"Tipo", "SenhaBD", "SenhaCriptografada", "Caminho"}) {
        const QString value = ini.readString(section, QLatin1String(key), QString());
        fuzz::require(value.size() <= IniFile::MaxValueLength, "a value fits the reader's limit");
        fuzz::require(!value.contains(u'\n'), "a value ends at its line");
    }
    const QString stored =
        ini.readString(section, QStringLiteral("SenhaCriptografada"), QStringLiteral("Vazio"));
    if (stored != QLatin1String("Vazio")) {
        try {
            descriptografarSenha(stored);
        } catch (const EConvertError&) {
        }
    }
    return 0;
}
