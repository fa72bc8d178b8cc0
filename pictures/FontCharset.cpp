#include "FontCharset.h"

#include "Windows1252.h"

#include <QStringDecoder>

namespace tfx::fontcharset {

int codePage(quint8 charset)
{
    switch (charset) {
    case 2: // SYMBOL_CHARSET
        return 0;
    case 128: // SHIFTJIS_CHARSET
        return 932;
    case 129: // HANGUL_CHARSET
        return 949;
    case 134: // GB2312_CHARSET
        return 936;
    case 136: // CHINESEBIG5_CHARSET
        return 950;
    case 161: // GREEK_CHARSET
        return 1253;
    case 162: // TURKISH_CHARSET
        return 1254;
    case 163: // VIETNAMESE_CHARSET
        return 1258;
    case 177: // HEBREW_CHARSET
        return 1255;
    case 178: // ARABIC_CHARSET
        return 1256;
    case 186: // BALTIC_CHARSET
        return 1257;
    case 204: // RUSSIAN_CHARSET
        return 1251;
    case 222: // THAI_CHARSET
        return 874;
    case 238: // EASTEUROPE_CHARSET
        return 1250;
    case 255: // OEM_CHARSET
        return 437;
    default: // ANSI_CHARSET, DEFAULT_CHARSET and the rest
        return 1252;
    }
}

QString decode(const char* text, qsizetype length, quint8 charset)
{
    const int page = codePage(charset);
    if (page == 0)
        return QString::fromLatin1(text, length);
    if (page != 1252) {
        // Qt's decoders for the Windows code pages come from ICU; without them, Windows-1252.
        const QByteArray name = page == 437
                                    ? QByteArrayLiteral("IBM437")
                                    : QByteArrayLiteral("windows-") + QByteArray::number(page);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(QByteArrayView(text, length));
    }
    return fromWindows1252(QByteArrayView(text, length));
}

} // namespace tfx::fontcharset
