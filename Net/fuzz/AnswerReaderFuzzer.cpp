// Feeds arbitrary bytes to the answer reader as a service answer and reads
// it the way the requests do: status, pricing, identifiers, texts. Any
// crash, sanitizer report, hang or excessive memory use is a finding.
#include "channel/NodeReaders.h"
#include "channel/WholeField.h"
#include "lumetra/ErrorInfo.h"
#include "order/PricingAnswer.h"
#include "xml/XmlDocument.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace lumetra;
using namespace lumetra::net;

namespace {

void ReadEveryElement(const XmlDocument& answer) {
    XmlNodeList all = answer.selectNodes("//*");
    while (std::optional<XmlNode> node = all.nextNode()) {
        std::string text = node->text();
        WholeInteger(text);
        WholeDecimal(text);
        IsServiceIdentifier(text);
    }
}

void ReadAsTheRequestsDo(const XmlDocument& answer) {
    XmlNode top = answer.asNode();
    LONG number = 0;
    std::int64_t wide = 0;
    double real = 0;
    Money money;
    std::string text;
    ReadNodeLong(top, "/*/Status", true, &number);
    ReadNodeCount(top, "/*/NewClientPackageSizeBytes", false, &number);
    ReadNodeInt64(top, "/*/*[1]", false, &wide);
    ReadNodeDouble(top, "//MinAspectRatio", false, &real);
    ReadNodeSmallCurrency(top, "//Dprice", false, &money);
    ReadNodeIdentifier(top, "/*/Id", false, &text);
    ReadNodeIdentifier(top, "/StartOrder/OrderId", false, &text);
    ReadNodeIdentifier(top, "/Upload/Images/Image/ImgId", false, &text);
    ReadNodeText(top, "/*/PromoDescription", false, &text);
    CheckPricingAnswer(answer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    XmlDocument answer = XmlDocument::Parse(body, "https://127.0.0.1/zorv/Fuzz.cpl?sid=x");
    if (answer.isNull() || answer.parseError().errorCode != 0)
        return 0;
    ReadAsTheRequestsDo(answer);
    ReadEveryElement(answer);
    ClearErrorInfo();
    return 0;
}
