// Photos on the command line: each word a photo with its product, quantity and options.
#pragma once

#include "Arguments.h"
#include "orbisend/ordering/PhotoPlan.h"

#include <string>
#include <vector>

namespace lumetra::cli {

using orbisend::PhotoChoice;
using orbisend::PhotoPlan;

// The options that set the defaults of every photo.
std::vector<OptionRule> PhotoOptionRules();

// "photo.jpg?product=11&quantity=2&white-borders" with the defaults of the
// flags; a word that names an existing file is taken whole as its path.
PhotoChoice ParsePhotoChoice(const std::string& word, const PhotoChoice& defaults);
std::vector<PhotoChoice> ReadPhotoChoices(const Arguments& args);

} // namespace lumetra::cli
