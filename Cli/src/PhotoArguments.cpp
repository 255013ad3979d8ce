#include "PhotoArguments.h"

#include "CameraPhotos.h"
#include "Failure.h"

#include <filesystem>

namespace lumetra::cli {

std::vector<OptionRule> PhotoOptionRules() {
    return {
        {"product", true, "ID",
         "product of every photo (default: the first group's default product)"},
        {"quantity", true, "N", "prints of every photo (default 1)"},
        {"white-borders", false, "",
         "print the whole photo with white borders instead of filling the paper"},
        {"color-correction", false, "", "ask the lab for automatic colour correction"},
        {"variable-width", false, "", "follow the photo's shape on variable-width products"},
    };
}

namespace {

void ApplyOption(PhotoChoice& photo, const std::string& key, const std::string& value,
                 const std::string& word) {
    if (key == "product") {
        photo.productId = ParseNumber(value, "product in " + word);
    } else if (key == "quantity" || key == "qty") {
        photo.quantity = ParseNumber(value, "quantity in " + word);
    } else if (key == "white-borders") {
        photo.whiteBorders = value.empty() || value == "1" || value == "yes";
    } else if (key == "color-correction") {
        photo.colorCorrection = value.empty() || value == "1" || value == "yes";
    } else if (key == "variable-width") {
        photo.variableWidth = value.empty() || value == "1" || value == "yes";
    } else if (key == "rotate") {
        const long degrees = ParseNumber(value, "rotate in " + word);
        if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270)
            throw CliError("rotate in " + word + " must be 90, 180 or 270 (degrees clockwise)");
        photo.rotation = degrees;
    } else {
        throw CliError("unknown photo option '" + key + "' in " + word);
    }
}

} // namespace

PhotoChoice ParsePhotoChoice(const std::string& word, const PhotoChoice& defaults) {
    PhotoChoice photo = defaults;
    auto question = word.rfind('?');
    std::error_code ignored;
    if (question == std::string::npos || std::filesystem::exists(word, ignored)) {
        photo.path = word;
        return photo;
    }
    photo.path = word.substr(0, question);
    std::string rest = word.substr(question + 1);
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find('&', start);
        std::string pair =
            rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!pair.empty()) {
            auto eq = pair.find('=');
            ApplyOption(photo, pair.substr(0, eq),
                        eq == std::string::npos ? "" : pair.substr(eq + 1), word);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return photo;
}

std::vector<PhotoChoice> ReadPhotoChoices(const Arguments& args) {
    PhotoChoice defaults;
    if (auto p = args.value("product"))
        defaults.productId = ParseNumber(*p, "--product");
    defaults.quantity = args.number("quantity", 1);
    defaults.whiteBorders = args.has("white-borders");
    defaults.colorCorrection = args.has("color-correction");
    defaults.variableWidth = args.has("variable-width");
    std::vector<PhotoChoice> choices;
    for (const std::string& word : args.positional())
        choices.push_back(ParsePhotoChoice(word, defaults));
    if (choices.empty())
        throw CliError("no photos given");
    choices = FetchCameraPhotos(std::move(choices));
    for (const PhotoChoice& s : choices)
        if (s.quantity < 1)
            throw CliError(s.path + ": the quantity must be at least 1");
    return choices;
}

} // namespace lumetra::cli
