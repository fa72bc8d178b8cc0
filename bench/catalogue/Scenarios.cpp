/*
 * Defines the measured scenarios once, in a function-local static that is built on the first call
 * and lives until the program ends. The two searches each have ten texts, with the first one
 * repeated by the measurers. The reset has a single empty text, because its filter takes none.
 */
#include "Scenarios.h"

namespace tfx::bench {

const QList<Scenario>& scenarios()
{
    static const QList<Scenario> list = {
        {"description search",
         SearchMode::Description,
         false,
         {QStringLiteral("CAMISA"), QStringLiteral("CAL\u00c7A"), QStringLiteral("BLUSA DE"),
          QStringLiteral("VESTIDO"), QStringLiteral("AZUL"), QStringLiteral("TAM 42"),
          QStringLiteral("SAIA"), QStringLiteral("PRETA"), QStringLiteral("JEANS"),
          QStringLiteral("MEIA")}},
        {"code search",
         SearchMode::Code,
         false,
         {QStringLiteral("150000"), QStringLiteral("100010"), QStringLiteral("123456"),
          QStringLiteral("187654"), QStringLiteral("100001"), QStringLiteral("199999"),
          QStringLiteral("142857"), QStringLiteral("100500"), QStringLiteral("170000"),
          QStringLiteral("111111")}},
        {"reset (entering the description box)", SearchMode::Description, true, {QString()}},
    };
    return list;
}

} // namespace tfx::bench
