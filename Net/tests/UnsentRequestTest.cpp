// A request whose connection closes before any answer (a service that
// restarts): lookups and the login are sent once more, nothing that starts,
// pays or confirms an order is, since the service may have carried it out.
#include "OrderFixture.h"

using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Response;

namespace {

class UnsentRequestTest : public testsvc::OrderTest {
public:
    // A new order with one item, paid by card, started on the service.
    HRESULT startWithCard() {
        order_ = MakeObject<CLumetraOrder>();
        order_->put_Connection(connection_.Get());
        addItem(10, 1);
        order_->put_PaymentMethod(payment(2).Get());
        auto card = MakeObject<CLumetraCreditCard>();
        card->put_Number("4111 1111 1111 1111");
        card->put_ExpMonth(11);
        card->put_ExpYear(2030);
        order_->put_CreditCard(card.Get());
        order_->put_Customer(customer().Get());
        return order_->Start();
    }
    HRESULT reopen() {
        auto connection = MakeObject<CLumetraConnection>();
        return connection->Open(service_.root(), 5, VARIANT_FALSE, "Test");
    }
    HRESULT relogin() {
        EXPECT_EQ(connection_->Logout(), S_OK);
        return login();
    }
    HRESULT findCustomer() {
        ComPtr<ILumetraCustomer> found;
        return connection_->FindCustomer("anna", "pw", found.GetAddressOf());
    }
    HRESULT verify() {
        EXPECT_EQ(startWithCard(), S_OK);
        return order_->VerifyCC();
    }
    HRESULT confirm() {
        EXPECT_EQ(startWithCard(), S_OK);
        return order_->Confirm();
    }
    HRESULT cancel() {
        EXPECT_EQ(startWithCard(), S_OK);
        return order_->Cancel();
    }
};

TEST_F(UnsentRequestTest, OnlyLookupsAreSentAgain) {
    const std::string ok = "<X><Status>0</Status></X>";
    struct Case {
        const char* name;
        const char* script;
        std::string answer; // after the one that never came
        HRESULT (UnsentRequestTest::*call)();
        bool retried;
    } cases[] = {
        {"server lookup", "GetServer.cpl",
         testsvc::GetServerXml(service_.server().hostPort(), "/zorv/"), &UnsentRequestTest::reopen,
         true},
        {"countries", "GetCountries.cpl", testsvc::kCountriesXml, &UnsentRequestTest::reopen, true},
        {"login", "SessionLogin.cpl", testsvc::kLoginXml, &UnsentRequestTest::relogin, true},
        {"customer lookup", "GetCustomer.cpl", testsvc::kCustomerXml,
         &UnsentRequestTest::findCustomer, true},
        {"start", "StartOrder.cpl", testsvc::kStartOrderXml, &UnsentRequestTest::startWithCard,
         false},
        {"card check", "VerifyCC.cpl", "<VerifyCC><Status>0</Status></VerifyCC>",
         &UnsentRequestTest::verify, false},
        {"confirmation", "ConfirmOrder.cpl", "<ConfirmOrder><Status>0</Status></ConfirmOrder>",
         &UnsentRequestTest::confirm, false},
        {"cancel", "CancelOrder.cpl", "<CancelOrder><Status>0</Status></CancelOrder>",
         &UnsentRequestTest::cancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder =
            std::string_view(c.script) == "GetServer.cpl" ? "/root/" : "/zorv/";
        const std::string path = folder + c.script;
        std::size_t before = service_.requestsFor(path).size();
        service_.answerInTurn(c.script, {testsvc::Dropped(), Response::xml(c.answer)});
        HRESULT hr = (this->*c.call)();
        EXPECT_EQ(service_.requestsFor(path).size() - before, c.retried ? 2u : 1u);
        EXPECT_EQ(Succeeded(hr), c.retried) << std::hex << hr;
        service_.answer(c.script, Response::xml(c.answer));
    }

    // Once only: a lookup that finds no service twice fails.
    service_.answerInTurn("GetCountries.cpl", {testsvc::Dropped()});
    std::size_t before = service_.requestsFor("/zorv/GetCountries.cpl").size();
    EXPECT_EQ(reopen(), NET_E_CONNECTION_ABORTED);
    EXPECT_EQ(service_.requestsFor("/zorv/GetCountries.cpl").size() - before, 2u);
}

} // namespace
