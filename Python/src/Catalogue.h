// What the service offers, read without the GIL into plain values and handed to Python as
// dictionaries, which the package turns into its classes.
#pragma once

#include "lumetra/net/LumetraNet.h"

#include <cstdint>
#include <pybind11/pybind11.h>
#include <string>
#include <utility>
#include <vector>

namespace lumetra::python {

namespace py = pybind11;

struct ProductRow {
    long id = 0;
    std::string name;
    long groupId = 0;
    std::string group;
    long longSide = 0, shortSide = 0; // 1/100 mm
    long optimalDpi = 0;
    bool variableWidth = false;
    std::int64_t unitPrice = 0;                        // ten-thousandths
    std::vector<std::pair<long, std::int64_t>> breaks; // from this quantity, this unit price
};

struct DeliveryRow {
    long id = 0;
    std::string name;
    std::int64_t price = 0;
    bool isDefault = false;
};

struct PaymentRow {
    long id = 0;
    std::string name;
    bool card = false;
};

struct CatalogueRead {
    std::string service;
    std::string currency;
    std::vector<ProductRow> products;
    std::vector<DeliveryRow> delivery;
    std::vector<PaymentRow> payment;
};

struct ServiceRow {
    long id = 0;
    std::string name;
    std::string country;
    std::vector<std::pair<std::string, bool>> languages; // code, the default
};

// Both throw orbisend::OrderFailure.
CatalogueRead ReadCatalogue(net::ILumetraConnection* connection, net::ILumetraService* service,
                            const std::string& currency);
std::vector<ServiceRow> ReadServices(net::ILumetraConnection* connection);

// With the GIL.
py::dict ToPython(const CatalogueRead& catalogue);
py::list ToPython(const std::vector<ServiceRow>& services);

} // namespace lumetra::python
