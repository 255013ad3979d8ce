// Answers whose numbers, ids or statuses cannot be read: the step that got
// one fails with a clear error, and nothing after it (pricing shown, items
// added, pictures sent, the order confirmed) happens on its strength.
#include "OrderFixture.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Response;

namespace {

enum class Step { Login, Calculate, Start, Upload, Confirm, Done };

const char* StepName(Step step) {
    static const char* const names[] = {"login", "calculate", "start", "upload", "confirm", "done"};
    return names[static_cast<int>(step)];
}

// `xml` with the text of the first `element` replaced.
std::string WithText(std::string xml, const std::string& element, const std::string& text) {
    std::string open = "<" + element + ">", close = "</" + element + ">";
    std::size_t from = xml.find(open);
    std::size_t to = xml.find(close, from);
    EXPECT_NE(to, std::string::npos) << element;
    if (to != std::string::npos)
        xml.replace(from + open.size(), to - from - open.size(), text);
    return xml;
}

// Uploads go to the test server's image folder.
std::string ForService(std::string xml, const testsvc::TestService& service) {
    const std::string placeholder = "images.example.invalid/up";
    if (std::size_t at = xml.find(placeholder); at != std::string::npos)
        xml.replace(at, placeholder.size(), service.server().hostPort() + "/img/");
    return xml;
}

struct Outcome {
    Step failed = Step::Done;
    HRESULT status = S_OK;
    std::string error;
};

// The whole order as a client places it, stopping at the first failure:
// after a failed start, the client cancels as it would.
class OrderRun {
public:
    explicit OrderRun(testsvc::TestService& service) : service_(service) {}

    Outcome place() {
        connection_ = MakeObject<CLumetraConnection>();
        connection_->put_KeepAliveIntervalMinutes(0);
        if (connection_->Open(service_.root(), 5, VARIANT_FALSE, "Test") != S_OK)
            return {Step::Login, E_FAIL, "open"};
        if (HRESULT hr = login(); Failed(hr))
            return failure(Step::Login, hr);
        order_ = MakeObject<CLumetraOrder>();
        order_->put_Connection(connection_.Get());
        order_->put_Customer(customer().Get());
        addItem();
        if (HRESULT hr = order_->Calculate(); Failed(hr))
            return failure(Step::Calculate, hr);
        if (HRESULT hr = order_->Start(); Failed(hr)) {
            Outcome outcome = failure(Step::Start, hr);
            order_->Cancel();
            return outcome;
        }
        LONG count = 0;
        if (HRESULT hr = order_->UploadImages(&count); Failed(hr))
            return failure(Step::Upload, hr);
        if (HRESULT hr = order_->Confirm(); Failed(hr))
            return failure(Step::Confirm, hr);
        return {};
    }

private:
    static Outcome failure(Step step, HRESULT status) {
        return {step, status, testsvc::SessionTest::errorText()};
    }

    HRESULT login() { return testsvc::LoginToTestService(connection_.Get(), "shop", "pw"); }

    ComPtr<ILumetraCustomer> customer() {
        ComPtr<ILumetraCustomer> c;
        CreateCustomerObject(ILumetraCustomer::kIID, reinterpret_cast<void**>(c.GetAddressOf()));
        c->put_Connection(connection_.Get());
        c->put_UserName("anna");
        return c;
    }

    void addItem() {
        ComPtr<ILumetraProductsCollection> products;
        connection_->get_Products(products.GetAddressOf());
        ComPtr<ILumetraProduct> product;
        products->Find(10, product.GetAddressOf());
        auto item = MakeObject<CLumetraItem>();
        item->put_Product(product.Get());
        item->put_Quantity(1);
        item->put_ImagePathName(picture_.path());
        ComPtr<ILumetraItemsCollection> items;
        order_->get_Items(items.GetAddressOf());
        items->Add(item.Get());
    }

    testsvc::TestService& service_;
    testsvc::TempFile picture_{2000};
    ComPtr<CLumetraConnection> connection_;
    ComPtr<CLumetraOrder> order_;
};

struct BadAnswer {
    const char* name;
    const char* script; // as TestService names it
    std::string xml;    // the whole answer
    Step failsAt;
};

std::vector<BadAnswer> BadAnswers() {
    using namespace testsvc;
    const std::string login = kLoginXml;
    const std::string digits5000(5000, '7');
    auto calc = [](const char* element, const std::string& text) {
        return WithText(kCalcOrderXml, element, text);
    };
    auto added = [](const char* element, const std::string& text) {
        return WithText(kAddOrderItemsXml, element, text);
    };
    auto started = [](const std::string& text) {
        return WithText(kStartOrderXml, "OrderId", text);
    };
    auto upload = [](const char* element, const std::string& text) {
        return WithText(kUploadXml, element, text);
    };
    return {
        {"every answer readable", "CalcOrder.cpl", kCalcOrderXml, Step::Done},
        {"layout white space", "CalcOrder.cpl", calc("Total", "\n  1995\n"), Step::Done},
        {"session id empty", "SessionLogin.cpl", WithText(login, "Id", ""), Step::Login},
        {"session id 5000 digits", "SessionLogin.cpl", WithText(login, "Id", digits5000),
         Step::Login},
        {"session id with a query", "SessionLogin.cpl", WithText(login, "Id", "S&amp;seid=1"),
         Step::Login},
        {"version action 1e999", "SessionLogin.cpl", WithText(login, "SwVersionAction", "1e999"),
         Step::Login},
        {"package size negative", "SessionLogin.cpl",
         WithText(login, "NewClientPackageSizeBytes", "-1"), Step::Login},
        {"status abc", "CalcOrder.cpl", calc("Status", "abc"), Step::Calculate},
        {"status 0abc", "CalcOrder.cpl", calc("Status", "0abc"), Step::Calculate},
        {"status empty", "CalcOrder.cpl", calc("Status", ""), Step::Calculate},
        {"total negative", "CalcOrder.cpl", calc("Total", "-335"), Step::Calculate},
        {"total 1e999", "CalcOrder.cpl", calc("Total", "1e999"), Step::Calculate},
        {"total 12.50", "CalcOrder.cpl", calc("Total", "12.50"), Step::Calculate},
        {"total abc", "CalcOrder.cpl", calc("Total", "abc"), Step::Calculate},
        {"total 5000 digits", "CalcOrder.cpl", calc("Total", digits5000), Step::Calculate},
        {"tax negative", "CalcOrder.cpl", calc("VatAmount", "-141"), Step::Calculate},
        {"delivery 0x1F", "CalcOrder.cpl", calc("DeliveryPrice", "0x1F"), Step::Calculate},
        {"discount negative", "CalcOrder.cpl", calc("PromoDiscount", "-250"), Step::Calculate},
        {"row price negative", "CalcOrder.cpl", calc("Price", "-150"), Step::Calculate},
        {"row quantity negative", "CalcOrder.cpl", calc("Qty", "-4"), Step::Calculate},
        {"row product id 10x", "CalcOrder.cpl", calc("Pid", "10x"), Step::Calculate},
        {"order id empty", "StartOrder.cpl", started(""), Step::Start},
        {"order id 5000 digits", "StartOrder.cpl", started(digits5000), Step::Start},
        {"order id with a query", "StartOrder.cpl", started("77&amp;orderid=78"), Step::Start},
        {"added total negative", "AddOrderItems.cpl", added("Total", "-2495"), Step::Start},
        {"added status 1e999", "AddOrderItems.cpl", added("Status", "1e999"), Step::Start},
        {"transfer status abc", "Upload.xup", upload("TransferStatus", "abc"), Step::Upload},
        {"image id empty", "Upload.xup", upload("ImgId", ""), Step::Upload},
        {"image id 5000 digits", "Upload.xup", upload("ImgId", digits5000), Step::Upload},
        {"confirm status abc", "ConfirmOrder.cpl",
         "<ConfirmOrder><Status>abc</Status></ConfirmOrder>", Step::Confirm},
    };
}

} // namespace

TEST(HostileAnswerTest, AnAnswerThatCannotBeReadStopsTheOrderAtItsStep) {
    testsvc::ScopedNetTimeouts timeouts({5, 10});
    for (const BadAnswer& c : BadAnswers()) {
        SCOPED_TRACE(c.name);
        testsvc::TestService service;
        service.answer("SessionLogin.cpl", Response::xml(ForService(testsvc::kLoginXml, service)));
        service.answer(c.script, Response::xml(ForService(c.xml, service)));

        Outcome outcome = OrderRun(service).place();
        EXPECT_STREQ(StepName(outcome.failed), StepName(c.failsAt));
        if (c.failsAt == Step::Done) {
            EXPECT_EQ(service.requestsFor("/zorv/ConfirmOrder.cpl").size(), 1u);
            continue;
        }
        EXPECT_TRUE(Failed(outcome.status));
        EXPECT_NE(outcome.error.find("The service sent an answer that cannot be read"),
                  std::string::npos)
            << outcome.error;
        auto count = [&](const char* script) {
            return service.requestsFor(std::string("/zorv/") + script).size();
        };
        if (c.failsAt != Step::Confirm) {
            EXPECT_EQ(count("ConfirmOrder.cpl"), 0u);
        }
        if (c.failsAt <= Step::Start) {
            bool uploaded = false;
            for (const auto& r : service.server().requests())
                uploaded = uploaded || r.path().starts_with("/img/");
            EXPECT_FALSE(uploaded);
        }
        if (c.failsAt <= Step::Calculate) {
            EXPECT_EQ(count("StartOrder.cpl"), 0u);
        }
        // A cancel goes to the order that was started, or to none.
        for (const auto& cancel : service.requestsFor("/zorv/CancelOrder.cpl"))
            EXPECT_EQ(cancel.query(), "sid=S3SS10N&orderid=ORD-77");
    }
}
