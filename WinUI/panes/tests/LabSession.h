// The demo lab on 127.0.0.1 with a logged-in connection to its first service
// (CHF), whose 10 x 15 print has price levels at 50 and 100.
#pragma once

#include "workspace/tests/LabConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <lumetra/ComPtr.h>
#include <lumetra/lab/DemoLab.h>
#include <lumetra/net/LumetraNet.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace orbisend::test {

// Members are destroyed in reverse order: the connection is released before the lab, and the
// temporary folder with the lab's data goes last. Keep the declarations in this order.
class LabSession {
public:
    // A failed step throws, so no object exists without a session. The destructor does not run
    // after that, which is why it can use connection_ without a null check.
    LabSession() {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        lumetra::lab::DemoLabOptions options;
        options.dataFolder = (dir_.path() + "/lab").toStdString();
        options.catalogueFile = Catalogue();
        lab_ = std::make_unique<lumetra::lab::DemoLab>(options);
        connection_ = LoggedInConnection(*lab_);
        if (!connection_ || lumetra::Failed(connection_->get_Currency(&currency_)))
            throw std::runtime_error("no session with the demo lab");
    }
    // The body runs before the members are destroyed, so the lab is still there for the logout.
    ~LabSession() { connection_->Logout(); }

    // Borrowed: valid as long as this session holds it.
    lumetra::net::ILumetraConnection* Connection() const { return connection_.Get(); }
    const std::string& Currency() const { return currency_; }

    // Null when the product collection cannot be read, so callers test the result.
    lumetra::ComPtr<lumetra::net::ILumetraProduct> Product(lumetra::LONG id) const {
        lumetra::ComPtr<lumetra::net::ILumetraProductsCollection> products;
        lumetra::ComPtr<lumetra::net::ILumetraProduct> product;
        if (lumetra::Succeeded(connection_->get_Products(products.GetAddressOf())))
            products->Find(id, product.GetAddressOf());
        return product;
    }

private:
    // The shipped catalogue with the 10 x 15 print's levels moved.
    std::string Catalogue() const {
        QFile shipped(QStringLiteral(LUMETRA_LAB_CATALOGUE));
        if (!shipped.open(QIODevice::ReadOnly))
            throw std::runtime_error("no lab catalogue");
        QByteArray xml = shipped.readAll();
        // The level at 1 goes away, leaving the unit price for 1 to 49, and the one at 25 moves to
        // 50 with its price of 39.
        const QByteArray levels = "<Level><MinQty>1</MinQty><Price>45</Price></Level>"
                                  "<Level><MinQty>25</MinQty><Price>39</Price></Level>";
        // replace() does nothing when the text is missing, so a changed catalogue would otherwise
        // show up as wrong prices far from here.
        if (!xml.contains(levels))
            throw std::runtime_error("the lab's 10 x 15 print has other levels now");
        xml.replace(levels, "<Level><MinQty>50</MinQty><Price>39</Price></Level>");
        const QString file = dir_.path() + "/catalogue.xml";
        // Closed when the function returns, so the file is complete before the lab is given its
        // name.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size())
            throw std::runtime_error("catalogue not written");
        return file.toStdString();
    }

    QTemporaryDir dir_;
    std::unique_ptr<lumetra::lab::DemoLab> lab_;
    lumetra::ComPtr<lumetra::net::ILumetraConnection> connection_;
    std::string currency_;
};

} // namespace orbisend::test
