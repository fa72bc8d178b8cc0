// Text to integer: any text converts or fails with the conversion error, and plain decimal text
// converts exactly when Qt's own parser takes it, to the same value.
#include "Exception.h"
#include "FuzzText.h"
#include "IntegerText.h"

#include <QRegularExpression>

using namespace tfx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::textOf(data, size);
    bool converted = true;
    int value = 0;
    try {
        value = strToInt(text);
    } catch (const EConvertError& e) {
        converted = false;
        fuzz::require(e.message().contains(text), "the error names the text");
    }

    static const QRegularExpression integer(QRegularExpression::anchoredPattern(
        QStringLiteral(" *[+-]?(\\$|[xX]|0[xX])?[0-9A-Fa-f]+")));
    static const QRegularExpression decimal(
        QRegularExpression::anchoredPattern(QStringLiteral(" *[+-]?[0-9]+")));
    if (converted)
        fuzz::require(integer.match(text).hasMatch(), "only blanks, a sign, a prefix and digits");
    if (decimal.match(text).hasMatch()) {
        bool qtConverted = false;
        const int qtValue = text.trimmed().toInt(&qtConverted);
        fuzz::require(converted == qtConverted, "decimal text converts when it fits");
        fuzz::require(!converted || value == qtValue, "decimal text converts to its value");
    }
    return 0;
}
