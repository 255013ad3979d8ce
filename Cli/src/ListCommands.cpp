// countries and services: what the root server tells before any login.
#include "Command.h"
#include "ConnectionArguments.h"
#include "Failure.h"
#include "Json.h"
#include "TextTable.h"
#include "orbisend/ordering/Walk.h"

#include <iomanip>
#include <ostream>

namespace lumetra::cli {

using namespace lumetra::net;
using orbisend::Get;
using orbisend::Walk;

std::vector<OptionRule> CountriesOptions() {
    auto options = ConnectionOptionRules(false);
    options.push_back({"language", true, "CODE", "show names in this language (for example DEU)"});
    return options;
}

std::vector<OptionRule> ServicesOptions() {
    return ConnectionOptionRules(false);
}

// Opens a session without logging in, then walks the countries once, either printing a line per
// country as it goes or collecting objects for one array printed at the end.
int RunCountries(const Arguments& args, Output& output) {
    ServiceSession session(ReadConnectionOptions(args, false));
    session.open();
    // An empty string stands for no choice, so a missing option and an empty value both lead to
    // get_Name below.
    std::string language = args.value("language").value_or("");
    ComPtr<ILumetraCountriesCollection> countries;
    Check(session.connection()->get_Countries(countries.GetAddressOf()), "no countries");
    Json list = Json::array();
    Walk<ILumetraCountriesCollection, ILumetraCountry>(
        countries.Get(), [&](ILumetraCountry* country) {
            std::string code = Get(country, &ILumetraCountry::get_Code, "a country code");
            std::string name;
            if (language.empty()) {
                name = Get(country, &ILumetraCountry::get_Name, "a country name");
            } else {
                Check(country->get_LocalizedName(language, &name), "cannot read a country name");
            }
            if (output.json) {
                list.push(Json::object().set("code", code).set("name", name));
            } else {
                // The width pads and does not cut: a two-letter code is filled up to four
                // characters, while one longer than four shifts the name to the right.
                output.out << std::left << std::setw(4) << code << " " << name << "\n";
            }
        });
    if (output.json)
        output.out << list.dump() << "\n";
    return 0;
}

int RunServices(const Arguments& args, Output& output) {
    ServiceSession session(ReadConnectionOptions(args, false));
    session.open();
    ComPtr<ILumetraServicesCollection> services;
    Check(session.connection()->get_Services(services.GetAddressOf()), "no services");
    Json list = Json::array();
    using Align = TextTable::Align;
    TextTable table({Align::Right, Align::Left, Align::Left, Align::Left}, "    ");
    Walk<ILumetraServicesCollection, ILumetraService>(
        services.Get(), [&](ILumetraService* service) {
            LONG id = Get(service, &ILumetraService::get_ID, "a service id");
            std::string name = Get(service, &ILumetraService::get_Name, "a service name");
            std::string country =
                Get(service, &ILumetraService::get_CountryCode, "a service country");
            ComPtr<ILumetraServiceLanguagesCollection> languages;
            Check(service->get_Languages(languages.GetAddressOf()), "cannot read the languages");
            std::string languageText;
            Json languageList = Json::array();
            Walk<ILumetraServiceLanguagesCollection, ILumetraServiceLanguage>(
                languages.Get(), [&](ILumetraServiceLanguage* language) {
                    std::string code =
                        Get(language, &ILumetraServiceLanguage::get_Code, "a language");
                    bool isDefault =
                        Get(language, &ILumetraServiceLanguage::get_IsDefault, "a language") != 0;
                    languageText +=
                        (languageText.empty() ? "" : " ") + code + (isDefault ? "*" : "");
                    languageList.push(Json::object().set("code", code).set("default", isDefault));
                });
            if (output.json) {
                list.push(Json::object()
                              .set("id", id)
                              .set("name", name)
                              .set("country", country)
                              .set("languages", languageList));
            } else {
                table.add({std::to_string(id), name, country, languageText});
            }
        });
    if (output.json) {
        output.out << list.dump() << "\n";
    } else {
        output.out << table.text() << "(* marks a service's default language)\n";
    }
    return 0;
}

} // namespace lumetra::cli
