// The program's own strings (100-104): the texts shown before any resource
// module is loaded, and the credits.
#pragma once

#include <QString>

namespace orbisend {

class ProgramStrings {
public:
    static QString Text(int id);
};

} // namespace orbisend
