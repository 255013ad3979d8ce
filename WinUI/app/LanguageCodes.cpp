/*
 * Accepts or refuses a language code by upper-casing it and looking it up in a fixed table.
 */
#include "app/LanguageCodes.h"

#include <algorithm>
#include <lumetra/Text.h>
#include <string>

namespace orbisend {

namespace {

// Entries must be three upper-case letters, since the search compares them with upper-cased input
// and a lower-case entry could never match. The search is linear, so their order does not affect
// the result.
constexpr std::string_view kCodes[] = {
    "AFK", "ARA", "ARB", "ARE", "ARG", "ARH", "ARI", "ARJ", "ARK", "ARL", "ARM", "ARO", "ARQ",
    "ARS", "ART", "ARU", "ARY", "AZE", "BEL", "BGR", "CAT", "CHS", "CHT", "CSY", "DAN", "DEA",
    "DEC", "DEL", "DES", "DEU", "DIV", "ELL", "ENA", "ENB", "ENC", "ENG", "ENI", "ENJ", "ENL",
    "ENP", "ENS", "ENT", "ENU", "ENW", "ENZ", "ESA", "ESB", "ESC", "ESD", "ESE", "ESF", "ESG",
    "ESH", "ESI", "ESL", "ESM", "ESN", "ESO", "ESP", "ESR", "ESS", "ESU", "ESV", "ESY", "ESZ",
    "ETI", "EUQ", "FAR", "FIN", "FOS", "FRA", "FRB", "FRC", "FRL", "FRM", "FRS", "GLC", "GUJ",
    "HEB", "HIN", "HRV", "HUN", "HYE", "IND", "ISL", "ITA", "ITS", "JPN", "KAN", "KAT", "KKZ",
    "KNK", "KOR", "KYR", "LTH", "LVI", "MAR", "MKI", "MON", "MSB", "MSL", "NLB", "NLD", "NON",
    "NOR", "PAN", "PLK", "PTB", "PTG", "ROM", "RUS", "SAN", "SKY", "SLV", "SQI", "SRB", "SRL",
    "SVE", "SVF", "SWK", "SYR", "TAM", "TEL", "THA", "TRK", "TTT", "UKR", "URD", "UZB", "VIT",
    "ZHH", "ZHI", "ZHM",
};

} // namespace

bool IsAcceptedLanguageCode(std::string_view code) {
    // Empty, shorter and longer text is refused before a copy is made.
    if (code.size() != 3)
        return false;
    // Case does not matter: "deu" becomes "DEU" and is found, while "xyz" becomes "XYZ" and is
    // not.
    std::string upper = lumetra::ToUpperAscii(code);
    return std::find(std::begin(kCodes), std::end(kCodes), upper) != std::end(kCodes);
}

} // namespace orbisend
