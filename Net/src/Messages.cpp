#include "Messages.h"

#include <algorithm>
#include <iterator>

namespace lumetra::net {

namespace {

// One row of the table. Both members are constant expressions, which lets the whole array be
// constexpr.
struct Message {
    // The search key. A row put out of ascending order can make the search miss it or its
    // neighbours, and of two rows with the same id only the first would be found.
    int id;
    // Points to a string literal, which lives as long as the module: callers may keep the pointer
    // but must not free it. Placeholders set the arguments a report must pass: 16384 takes one
    // string, while 16404 takes an unsigned long, two ints and two strings, in that order.
    const char* text;
};

// Sorted by id.
constexpr Message kMessages[] = {
    {101, "Lumetra.Net"},
    {16384, "Unexpected data format. The node \"%s\" was not found in XML document."},
    {16385, "The connection is not open. You must call Open() before attempting this operation."},
    {16386, "Cannot create XMLHTTP. Please re-install the application and verify that Internet "
            "Explorer 5.0 or later is installed on the computer."},
    {16387, "Invalid country code."},
    {16388, "Session not open. You must call Login() before attempting this operation."},
    {16389, "Session already open. You must call Logout() before attempting this operation."},
    {16390, "Session open. You must perform this operation before calling Login()."},
    {16391,
     "The FormData Encoder is missing the ISequentialStream interface. This is very unexpected."},
    {16392, "Error creating an instance og the FormData encoder. Check then installation."},
    {16393, "Invalid argument."},
    {16394, "Streaming was started, you must call Reset() before attempting this operation."},
    {16395, "Invalid pointer."},
    {16396, "A file was not found."},
    {16397, "Access was denied."},
    {16398, "FindFirstFile() failed."},
    {16399, "Invalid file property."},
    {16400, "A file could not be opened."},
    {16401, "A file could not be read."},
    {16402, "No more data is available."},
    {16403, "Out of available memory."},
    {16404, "XML Parsing Error 0x%08lx at Line %d Position %d: %s %s"},
    {16405, "An upload is already in progress. Only one uploed per connection is allowed at any "
            "given time."},
    {16406, "The image file is too large to be sent to the Image Server: a file of 2 GB or more "
            "cannot be uploaded."},
    {16420, "The service names a plain http address for its secure requests. The answer is "
            "refused: passwords and card numbers would travel unencrypted."},
    {16421, "The request is too long to be sent: its address would exceed 2083 characters. "
            "Shorten the longest of the texts it carries."},
    {16422, "The service sent an answer that cannot be read: the node \"%s\" does not hold a "
            "value of the kind the service gives there."},
    {16769, "You must set a Customer before attempting this operation."},
    {16770, "You must set a Delivery Method before attempting this operation."},
    {16771, "You must set a Payment Method before attempting this operation."},
    {16772, "The Order needs to be calculated."},
    {16773, "The Order needs to be created in ZORV Server to get an ID."},
    {16774, "You must set a Connection before attempting this operation."},
    {16775, "You must set a Promotion Code before attempting this operation."},
    {16776, "You must set a Customer before attempting this operation."},
    {16777, "Payment Method cannot be retrieved."},
    {16778, "Delivery Method cannot be retrieved."},
    {16779, "Cannot create XML parser."},
    {16780, "You must set a Credit Card before attempting this operation."},
    {16781, "This Order is not paid by Credit Card."},
    {16782, "Credit Card cannot be retrieved."},
    {16783, "The Credit Card Number is not valid."},
    {16784, "The order has no item(s). Add one or more Item(s) before attempting this operation."},
    {16785, "The image path name is invalid (or the file cannot be accessed)."},
    {16786, "There is no default Delivery Method for this Service."},
    {16787, "There is no default Language for this Service."},
    {16788, "The Image Server returned an error result. Transfer status = %d"},
    {16789, "You must set a Product before attempting this operation."},
    {16790, "The specified Language Code was not found."},
    {16791, "The specified Service ID was not found."},
    {16792, "The specified Delivery Method was not found."},
    {16793, "The specified Payment Method was not found."},
    {16794, "The specified Product was not found."},
    {16795, "The specified Country Code was not found."},
    {16796, "You must set a Country before attempting this operation."},
    {16797, "No Product has been set. You must assign a Product before attempting this operation."},
    {16798, "You must add this Item to an Order before attempting this operation."},
    {16799, "The specified Product Group was not found."},
    {16800, "You must set a Product Group filter before attempting this operation."},
    {16801, "There is no default Product for the current Product Group."},
    {16802, "The specified Product was not found."},
    {16803, "The alternate image path name is invalid (or the file cannot be accessed)."},
};

} // namespace

const char* LoadMessage(int id) {
    // Finds the first row whose id is not less than the key. For 16403 that is its own row; for
    // 16407, which has no row, it is the row of 16420.
    auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), id,
                               [](const Message& m, int key) { return m.id < key; });
    // Both tests are needed, in this order. An id above 16803 yields the end iterator, which must
    // not be dereferenced; an id in a gap, such as 16407, yields a row with another id. Both cases
    // return nullptr, so callers must check before formatting.
    return it != std::end(kMessages) && it->id == id ? it->text : nullptr;
}

} // namespace lumetra::net
