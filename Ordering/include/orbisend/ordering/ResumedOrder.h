// Taking up an unfinished order of the history: the order object answers the order's number,
// and its items are the photos whose images the image server has not acknowledged, each
// under the name the service gave it a place by, with the print geometry it was ordered
// with, so that the upload prepares the same print files again. Plain C++ shared by the
// desktop program's history window and the headless client.
#pragma once

#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/OrderRecord.h"

#include <string>
#include <vector>

namespace orbisend {

// The photos still to upload.
std::vector<const PhotoRecord*> PendingPhotos(const OrderRecord& order);

// Resumes `order` (connected, with its customer signed in when the order has one) as the
// history's `record`. On failure `problem` names what stands in the way: a photo that is
// gone, a product the service no longer offers.
lumetra::HRESULT TakeUpOrder(lumetra::net::ILumetraConnection* connection,
                             lumetra::net::ILumetraOrder* order, const OrderRecord& record,
                             std::string* problem);

} // namespace orbisend
