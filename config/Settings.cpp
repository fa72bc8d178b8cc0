/*
 * Locates the settings INI file beside the executable and fills a Settings struct from its BDados
 * section, applying a default for every missing key and passing the stored password through the
 * caller-supplied decoder.
 */
#include "Settings.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>

namespace tfx {

QString configFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Vorlane.ini"));
}

Settings readSettings(const QString& iniPath, const std::function<QString(const QString&)>& decode)
{
    const IniFile ini = IniFile::load(iniPath);
    const QString section = QStringLiteral("BDados");
    Settings s;
    // A missing or unreadable file gives all defaults, for example the type "Standard".
    s.tipo = ini.readString(section, QStringLiteral("Tipo"), QStringLiteral("Standard"));
    s.senhaBD = ini.readString(section, QStringLiteral("SenhaBD"), QStringLiteral("N\u00e3o"));
    s.senhaCriptografada =
        ini.readString(section, QStringLiteral("SenhaCriptografada"), QStringLiteral("Vazio"));
    // The decoder is only called when a password is stored, and its exception leaves the remaining
    // fields unread.
    if (s.senhaCriptografada != QLatin1String("Vazio"))
        s.senha = decode(s.senhaCriptografada);
    s.caminho =
        ini.readString(section, QStringLiteral("Caminho"), QStringLiteral("C:\\Sistemas\\Dados"));
    return s;
}

} // namespace tfx
