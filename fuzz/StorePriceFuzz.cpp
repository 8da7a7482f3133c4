// libFuzzer target for the store's price text as the payment SDK gives it ("HK$38.00"): the input is the text
// (fuzz/support/ExpandedText.h, so that long runs are reachable), split by TarselProduct::SetSymbolPrice. Invariants:
// the symbol is the first run of characters that are neither digits nor ".", the price the first run of digits and
// "." (checked against the searches it was written as, on short texts), both are parts of the text, and the whole
// text is kept. A crash, a stack overflow or a sanitizer report is a finding too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/shell/sdk/SDKMessage.h"
#include "client/shell/tests/TextRuleOracles.h"
#include "fuzz/support/ExpandedText.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

// Texts the standard library's engine takes on the main thread's stack.
constexpr std::size_t kOracleLimit = 2048;

bool IsPriceChar(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = Vorex::Fuzz::ExpandedText(data, size);
    Tarsel::SDK::TarselProduct product;
    product.SetSymbolPrice(text);
    Vorex::Fuzz::Check(product.symbolPrice == text, "the whole price text was not kept");
    Vorex::Fuzz::Check(text.find(product.symbol) != std::string::npos && text.find(product.price) != std::string::npos,
                       "the symbol or the price is no part of the text");
    for (const char c : product.symbol)
        Vorex::Fuzz::Check(!IsPriceChar(c), "the symbol holds a digit or a dot");
    for (const char c : product.price)
        Vorex::Fuzz::Check(IsPriceChar(c), "the price holds something else than digits and dots");
    if (text.size() <= kOracleLimit) {
        const auto split = Vorex::Shell::Testing::SymbolPriceAsWritten(text);
        Vorex::Fuzz::Check(product.symbol == split.symbol && product.price == split.price,
                           "the split differs from its searches on " + Vorex::Fuzz::Printable(text));
    }
    return 0;
}
