#pragma once

// Product codes of the fixed rows that every generated catalogue holds, whatever the seed and
// size; tests of the catalogue rely on them. Ordinary products follow from 100025 on, and no
// ordinary reference contains "12", no ordinary description a quote, "%" or "50".
namespace tfx::sample::edge {

// Pictures: 400×300 JPEG, 2048×1024 JPEG named with ".JPG", 1000×800 BMP, 1024×2048 JPEG.
inline constexpr const char* photo400x300 = "100001";
inline constexpr const char* photo2048x1024UpperCaseJpg = "100002";
inline constexpr const char* photo1000x800Bmp = "100003";
inline constexpr const char* photo1024x2048 = "100004";

// Descriptions with a quote: "VESTIDO D'ALVA", "CAMISETA 50% D'ALVA", "SAIA 50 CM D'ALVA"
// (matches LIKE '%50% D''ALVA%' only through the wildcard).
inline constexpr const char* quoteDAlva = "100004";
inline constexpr const char* quote50PercentDAlva = "100005";
inline constexpr const char* quote50CmDAlva = "100006";

// Inactive: Inativo 'T' (one also has "12" in its reference, one "D'ALVA" in its
// description) and Inativo NULL.
inline constexpr const char* inactiveWithReference12 = "100007";
inline constexpr const char* inactiveDAlva = "100008";
inline constexpr const char* inactiveNull = "100009";

// Stock totals over counted movements (Cancelado = 'F').
inline constexpr const char* negativeStock = "100010";   // +5 -8 = -3
inline constexpr const char* stock1234Point5 = "100012"; // +1000 +250 -15.5, unit MT
inline constexpr const char* noMovements = "100015";
inline constexpr const char* onlyCancelledMovements = "100016";    // +10 'T': no stock row
inline constexpr const char* cancelledAndNullMovements = "100017"; // +20 -2 counted; +100 'T',
                                                                   // +7 NULL: total 18
inline constexpr const char* zeroStock = "100020";                 // +5 -5 = 0

// References: active products whose reference contains "12" are exactly these three
// ("CJ-1200", "12", "REF 512-B"); 100007 (inactive) is the fourth.
inline constexpr const char* reference12InCj1200 = "100002";
inline constexpr const char* referenceExactly12 = "100011";
inline constexpr const char* reference12InRef512B = "100012";

// Prices: NULL Preco_Tabela (Grosso 39.90); NULL Grosso (Preco 45.00); both 0.00.
inline constexpr const char* nullStandardPrice = "100013";
inline constexpr const char* nullSpecialPrice = "100014";
inline constexpr const char* zeroPrices = "100023";

// NULL reference (also 100014); NULL Aplicacao; Foto naming a file that does not exist.
inline constexpr const char* nullReference = "100018";
inline constexpr const char* nullAplicacao = "100021";
inline constexpr const char* missingPhotoFile = "100019";

// Every text at its full width: Descricao 80, Aplicacao 255, Referencia 50 bytes.
inline constexpr const char* fullWidthTexts = "100022";
// Mixed-case description and lower-case reference: "Blusa de Tricô Lilás", "bt-3131".
inline constexpr const char* mixedCase = "100024";

inline constexpr int specialProductCount = 24;
inline constexpr int firstOrdinaryCode = 100025;

} // namespace tfx::sample::edge
