// After an order paid by card against the demo lab (a process of its own,
// so that only the client's memory is searched), no copy of the card number
// or of the passwords is left anywhere in the client's memory: neither in
// live objects nor in what the heap, curl, OpenSSL and libxml2 freed.
#include "Connection.h"
#include "CustomerInternal.h"
#include "OwnMemorySearch.h"
#include "lumetra/Platform.h"
#include "lumetra/SecretText.h"
#include "order/CreditCard.h"
#include "order/Item.h"
#include "order/Order.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace lumetra;
using namespace lumetra::net;

namespace {

// The secrets are never in the test's own text as they stand: each is made
// at run time, and searched for in a masked form, so that only copies made
// by the code under test can match.
constexpr unsigned char kMask = kSearchMask;

constexpr unsigned char M(char c) {
    return static_cast<unsigned char>(c) ^ kMask;
}

std::vector<unsigned char> Masked(std::string_view text) {
    std::vector<unsigned char> masked;
    for (char c : text)
        masked.push_back(M(c));
    return masked;
}

std::string Unmasked(const std::vector<unsigned char>& masked) {
    std::string text;
    text.reserve(32);
    for (unsigned char c : masked)
        text += static_cast<char>(c ^ kMask);
    return text;
}

// The customer's password, and the service password ("demo") as its query carries it.
const std::vector<unsigned char> kCustomerPassword = {M('q'), M('u'), M('i'), M('e'), M('t'),
                                                      M('h'), M('e'), M('r'), M('o'), M('n'),
                                                      M('-'), M('7'), M('3')};
const std::vector<unsigned char> kServicePasswordInQuery = {M('&'), M('p'), M('w'), M('='), M('d'),
                                                            M('e'), M('m'), M('o'), M('&')};

// 4 followed by fifteen 1s passes the Luhn check.
std::string CardNumber() {
    std::string number;
    number.reserve(32);
    number += static_cast<char>('0' + 4);
    for (int i = 0; i < 15; ++i)
        number += static_cast<char>('0' + 1);
    return number;
}

// The lumetra-lab program on a free port, with its data in a folder of its own.
class LabProgram {
public:
    LabProgram() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumetra-secret-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        folder_ = pattern;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string data = folder_ + "/data";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            execl(LUMETRA_LAB_PROGRAM, LUMETRA_LAB_PROGRAM, "--port", "0", "--data", data.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        output_ = fdopen(fds[0], "r");
        root_ = value("root server");
        caFile_ = value("CA file");
    }
    ~LabProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (output_)
            std::fclose(output_);
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }
    LabProgram(const LabProgram&) = delete;
    LabProgram& operator=(const LabProgram&) = delete;

    const std::string& root() const { return root_; }
    const std::string& caFile() const { return caFile_; }
    const std::string& folder() const { return folder_; }

private:
    std::string value(const std::string& label) {
        char buffer[4096];
        while (output_ && std::fgets(buffer, sizeof buffer, output_)) {
            std::string text = buffer;
            std::size_t at = text.find(label + ":");
            if (at == std::string::npos)
                continue;
            std::size_t start = text.find_first_not_of(' ', at + label.size() + 1);
            return text.substr(start, text.find_last_not_of("\r\n") + 1 - start);
        }
        return {};
    }

    std::string folder_;
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
    std::string root_;
    std::string caFile_;
};

// Logs in, registers a customer and places an order of one picture paid by
// card, as a client does; every object is gone when it returns. It stops
// after the customer when `customerOnly`.
void PlaceCardOrder(const LabProgram& lab, const std::string& picture, bool customerOnly) {
    auto connection = MakeObject<CLumetraConnection>();
    connection->put_KeepAliveIntervalMinutes(0);
    ASSERT_EQ(connection->Open(lab.root(), 0, VARIANT_FALSE, "SecretTest"), S_OK);
    ComPtr<ILumetraServicesCollection> services;
    connection->get_Services(services.GetAddressOf());
    ComPtr<ILumetraService> service;
    ASSERT_EQ(services->Find(1, service.GetAddressOf()), S_OK);
    ComPtr<ILumetraServiceLanguagesCollection> languages;
    service->get_Languages(languages.GetAddressOf());
    ComPtr<ILumetraServiceLanguage> language;
    ASSERT_EQ(languages->Find("DEU", language.GetAddressOf()), S_OK);
    ASSERT_EQ(connection->Login("demo", "demo", service.Get(), 1, "1.0", language.Get()), S_OK);

    ComPtr<ILumetraCustomer> customer;
    CreateCustomerObject(ILumetraCustomer::kIID, reinterpret_cast<void**>(customer.GetAddressOf()));
    customer->put_Connection(connection.Get());
    std::string password = Unmasked(kCustomerPassword);
    customer->put_Password(password);
    WipeString(&password);
    customer->put_FirstName("Anna");
    customer->put_LastName("Berg");
    customer->put_Address1("Main Street 1");
    customer->put_City("Bern");
    customer->put_ZIP("3000");
    customer->put_EmailAddress("anna@example.invalid");
    ComPtr<ILumetraCountry> country;
    ASSERT_EQ(connection->FindCountry("CH", country.GetAddressOf()), S_OK);
    customer->put_Country(country.Get());
    ASSERT_EQ(connection->CreateCustomer(customer.Get()), S_OK);
    if (customerOnly) {
        connection->Logout();
        return;
    }

    auto order = MakeObject<CLumetraOrder>();
    order->put_Connection(connection.Get());
    order->put_Customer(customer.Get());
    ComPtr<ILumetraProductsCollection> products;
    connection->get_Products(products.GetAddressOf());
    ComPtr<ILumetraProduct> product;
    ASSERT_EQ(products->Find(101, product.GetAddressOf()), S_OK);
    auto item = MakeObject<CLumetraItem>();
    item->put_Product(product.Get());
    item->put_Quantity(2);
    ASSERT_EQ(item->put_ImagePathName(picture), S_OK);
    ComPtr<ILumetraItemsCollection> items;
    order->get_Items(items.GetAddressOf());
    items->Add(item.Get());
    ComPtr<ILumetraPaymentMethodsCollection> payments;
    connection->get_PaymentMethods(payments.GetAddressOf());
    ComPtr<ILumetraPaymentMethod> card;
    ASSERT_EQ(payments->Find(2, card.GetAddressOf()), S_OK);
    order->put_PaymentMethod(card.Get());

    auto creditCard = MakeObject<CLumetraCreditCard>();
    std::string number = CardNumber();
    ASSERT_EQ(creditCard->put_Number(number), S_OK);
    WipeString(&number);
    creditCard->put_ExpMonth(12);
    creditCard->put_ExpYear(2099);
    std::string holder = "Anna Berg";
    creditCard->put_NameOnCard(holder);
    order->put_CreditCard(creditCard.Get());

    ASSERT_EQ(order->Calculate(), S_OK);
    ASSERT_EQ(order->Start(), S_OK);
    ASSERT_EQ(order->VerifyCC(), S_OK);
    LONG count = 0;
    ASSERT_EQ(order->UploadImages(&count), S_OK);
    ASSERT_EQ(order->Confirm(), S_OK);
    connection->Logout();
}

class SecretMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(lab_.root().empty()) << "the lab did not start";
        SetExtraCaFile(lab_.caFile());
        picture_ = lab_.folder() + "/photo.jpg";
        std::ofstream out(picture_, std::ios::binary);
        out << "\xFF\xD8\xFF\xE0 not much of a picture \xFF\xD9";
        std::string number = CardNumber();
        card_ = Masked(number);
        WipeString(&number);
    }

    LabProgram lab_;
    std::string picture_;
    std::vector<unsigned char> card_;
};

} // namespace

TEST_F(SecretMemoryTest, NoCopyOfTheCardNumberOrPasswordsIsLeftAfterACardOrder) {
    PlaceCardOrder(lab_, picture_, false);
    ASSERT_FALSE(HasFailure());

    EXPECT_EQ(FindInOwnMemory(card_), std::vector<std::string>{});
    EXPECT_EQ(FindInOwnMemory(kCustomerPassword), std::vector<std::string>{});
    EXPECT_EQ(FindInOwnMemory(kServicePasswordInQuery), std::vector<std::string>{});
}

// The service answers a new customer with the account's password.
TEST_F(SecretMemoryTest, NoCopyOfThePasswordIsLeftRightAfterANewCustomer) {
    PlaceCardOrder(lab_, picture_, true);
    ASSERT_FALSE(HasFailure());

    EXPECT_EQ(FindInOwnMemory(kCustomerPassword), std::vector<std::string>{});
    EXPECT_EQ(FindInOwnMemory(kServicePasswordInQuery), std::vector<std::string>{});
}
