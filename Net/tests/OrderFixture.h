// A logged-in session with an order ready to fill: products and methods of
// the test catalogue, items over real image files, and a reader for the
// multipart bodies the service receives.
#pragma once

#include "CustomerInternal.h"
#include "SessionFixture.h"
#include "order/CreditCard.h"
#include "order/Item.h"
#include "order/Order.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace testsvc {

// An answer that is none: the connection closes once the request is in.
inline lumetra::lab::Response Dropped() {
    lumetra::lab::Response response;
    response.dropAfterBytes = 0;
    return response;
}

// The named parts of a multipart/form-data body, in order.
using FormParts = std::vector<std::pair<std::string, std::string>>;

// Walks the body from delimiter to delimiter and keeps each part's name and value. It stops at the
// closing delimiter or at the first part that has no end, so a body cut short yields the parts
// completed before the cut.
inline FormParts ParseForm(const lumetra::lab::RecordedRequest& request) {
    std::string type = request.header("Content-Type").value_or("");
    // The 9 is the length of "boundary=". Everything after it counts as the boundary, so that
    // parameter must be present, unquoted and last. A boundary of "-377183CE-" gives the delimiter
    // "---377183CE-".
    std::string delimiter = "--" + type.substr(type.find("boundary=") + 9);
    const std::string& body = request.body;
    FormParts parts;
    std::size_t at = body.find(delimiter);
    while (at != std::string::npos) {
        std::size_t headerStart = at + delimiter.size();
        // Two more dashes straight after a delimiter mark the end of the form.
        if (body.compare(headerStart, 2, "--") == 0)
            break;
        std::size_t headerEnd = body.find("\r\n\r\n", headerStart);
        // If no blank line was found, this search starts past the end and fails as well, so the
        // check below covers both cases before any offset is used.
        std::size_t next = body.find("\r\n" + delimiter, headerEnd);
        if (headerEnd == std::string::npos || next == std::string::npos)
            break;
        std::string header = body.substr(headerStart, headerEnd - headerStart);
        // The 6 is the length of the searched text. That text also occurs inside a filename
        // parameter, so the name must stand before the filename in the header.
        std::size_t nameAt = header.find("name=\"") + 6;
        // The 4 skips the blank line after the headers. With headerEnd at 100 and next at 107, the
        // value is the 3 bytes from 104.
        parts.emplace_back(header.substr(nameAt, header.find('"', nameAt) - nameAt),
                           body.substr(headerEnd + 4, next - headerEnd - 4));
        // Steps over the line break, so that the next round starts on the delimiter itself.
        at = next + 2;
    }
    return parts;
}

// Keeps order and duplicates, so a test can compare the exact sequence of fields sent.
inline std::vector<std::string> NamesOf(const FormParts& parts) {
    std::vector<std::string> names;
    for (const auto& part : parts)
        names.push_back(part.first);
    return names;
}

// A file of `size` bytes that removes itself; sparse, so that large sizes
// cost no disk.
class TempFile {
public:
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for files within one program.
    explicit TempFile(std::uint64_t size, const std::string& stem = "image") {
        static int serial = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".jpg"))
                    .string();
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        // The serial number makes the contents of two files differ as long as the size leaves room
        // for it. A size of 3 keeps just "JPE".
        std::string head = "JPEG-" + std::to_string(serial) + "-";
        out.write(head.data(),
                  static_cast<std::streamsize>(std::min<std::uint64_t>(head.size(), size)));
        out.close();
        // Growing the file fills the rest with zero bytes. The stream is closed first so that the
        // marker is already written when the size is set.
        std::filesystem::resize_file(path_, size);
    }
    ~TempFile() {
        std::error_code ignored;
        // The overload with an error code does not throw for a file system error, so a file that
        // is already gone cannot make the destructor throw.
        std::filesystem::remove(path_, ignored);
    }
    // A copy would delete the file while the other object still names it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }
    // Loads the whole file, zero filling included, so the result has the full size given to the
    // constructor.
    std::string contents() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};

// Puts an empty order on the logged-in connection of each test. The lookup helpers use EXPECT
// because gtest's ASSERT macros can only return from functions without a result.
class OrderTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        connection_->put_KeepAliveIntervalMinutes(0);
        // Uploads go to the test server's image folder.
        std::string loginXml = kLoginXml;
        // The 25 is the length of the text being replaced, so the two must change together. The
        // new folder name is also what uploads() filters by.
        loginXml.replace(loginXml.find("images.example.invalid/up"), 25,
                         service_.server().hostPort() + "/img/");
        // The answer has to be in place before login() asks for it, since the upload address comes
        // with the login.
        service_.answer("SessionLogin.cpl", lumetra::lab::Response::xml(loginXml));
        ASSERT_EQ(login(), lumetra::S_OK);
        order_ = lumetra::MakeObject<lumetra::net::CLumetraOrder>();
        ASSERT_EQ(order_->put_Connection(connection_.Get()), lumetra::S_OK);
    }

    lumetra::ComPtr<lumetra::net::ILumetraProduct> product(lumetra::LONG id) {
        lumetra::ComPtr<lumetra::net::ILumetraProductsCollection> products;
        EXPECT_EQ(connection_->get_Products(products.GetAddressOf()), lumetra::S_OK);
        lumetra::ComPtr<lumetra::net::ILumetraProduct> found;
        EXPECT_EQ(products->Find(id, found.GetAddressOf()), lumetra::S_OK);
        return found;
    }

    lumetra::ComPtr<lumetra::net::ILumetraDeliveryMethod> delivery(lumetra::LONG id) {
        lumetra::ComPtr<lumetra::net::ILumetraDeliveryMethodsCollection> methods;
        connection_->get_DeliveryMethods(methods.GetAddressOf());
        lumetra::ComPtr<lumetra::net::ILumetraDeliveryMethod> found;
        EXPECT_EQ(methods->Find(id, found.GetAddressOf()), lumetra::S_OK);
        return found;
    }

    // Payment 1 is by invoice, 2 by card.
    lumetra::ComPtr<lumetra::net::ILumetraPaymentMethod> payment(lumetra::LONG id) {
        lumetra::ComPtr<lumetra::net::ILumetraPaymentMethodsCollection> methods;
        connection_->get_PaymentMethods(methods.GetAddressOf());
        lumetra::ComPtr<lumetra::net::ILumetraPaymentMethod> found;
        EXPECT_EQ(methods->Find(id, found.GetAddressOf()), lumetra::S_OK);
        return found;
    }

    // Gives the customer the session's connection and sets a user name and a promo code, nothing
    // else.
    lumetra::ComPtr<lumetra::net::ILumetraCustomer> customer(const std::string& userName = "anna",
                                                             const std::string& promo = "") {
        lumetra::ComPtr<lumetra::net::ILumetraCustomer> c;
        lumetra::net::CreateCustomerObject(lumetra::net::ILumetraCustomer::kIID,
                                           reinterpret_cast<void**>(c.GetAddressOf()));
        c->put_Connection(connection_.Get());
        c->put_UserName(userName);
        c->put_PromoCode(promo);
        return c;
    }

    // Product id 0 leaves the product unset and an empty path leaves the image unset, so tests can
    // build incomplete items. The item is not listed in the order.
    lumetra::ComPtr<lumetra::net::ILumetraItem>
    newItem(lumetra::LONG productId, lumetra::LONG quantity, const std::string& path = {}) {
        auto item = lumetra::MakeObject<lumetra::net::CLumetraItem>();
        if (productId) {
            EXPECT_EQ(item->put_Product(product(productId).Get()), lumetra::S_OK);
        }
        EXPECT_EQ(item->put_Quantity(quantity), lumetra::S_OK);
        if (!path.empty()) {
            EXPECT_EQ(item->put_ImagePathName(path), lumetra::S_OK);
        }
        return lumetra::ComPtr<lumetra::net::ILumetraItem>(item.Get());
    }

    // Every view of the items works on the order's one list, so an item added through this
    // short-lived view shows in the others.
    lumetra::ComPtr<lumetra::net::ILumetraItem>
    addItem(lumetra::LONG productId, lumetra::LONG quantity, const std::string& path = {}) {
        auto item = newItem(productId, quantity, path);
        lumetra::ComPtr<lumetra::net::ILumetraItemsCollection> items;
        EXPECT_EQ(order_->get_Items(items.GetAddressOf()), lumetra::S_OK);
        EXPECT_EQ(items->Add(item.Get()), lumetra::S_OK);
        return item;
    }

    // An order on the service: customer, items and a successful Start.
    void startOrder() {
        // A test that puts its own customer on the order sets the flag first, or this call would
        // replace that customer.
        if (!hasCustomer_) {
            ASSERT_EQ(order_->put_Customer(customer().Get()), lumetra::S_OK);
        }
        ASSERT_EQ(order_->Start(), lumetra::S_OK);
    }

    std::vector<lumetra::lab::RecordedRequest> requestsOf(const std::string& script) {
        return service_.requestsFor("/zorv/" + script);
    }

    // Picks the image uploads out of everything the server recorded, by the folder that SetUp
    // wrote into the login answer.
    std::vector<lumetra::lab::RecordedRequest> uploads() {
        std::vector<lumetra::lab::RecordedRequest> found;
        for (auto& r : service_.server().requests())
            if (r.path().starts_with("/img/"))
                found.push_back(r);
        return found;
    }

    // Read by startOrder(); the fixture itself leaves it false.
    bool hasCustomer_ = false;
    // Held by its class and not by an interface, so tests can also call methods such as
    // GetProductQuantity. Setting it to null drops the fixture's reference.
    lumetra::ComPtr<lumetra::net::CLumetraOrder> order_;
};

} // namespace testsvc
