// The imports' texts through the store's one pair of conversions.
#include "ExchangeText.h"
#include "TextRules.h"

std::string AddressForRecord(std::string_view utf8) { return AddressToAscii(utf8); }

std::string DescriptionForRecord(std::string_view utf8, int& leftOut) {
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    leftOut = 0;
    if (ascii) return std::string(utf8);
    TDescriptionText d = DescriptionToAnsi(utf8);
    leftOut = static_cast<int>(d.LeftOut.size());
    return std::move(d.Text);
}
