// The name a screen reader gives a control from its label's text: without
// the mnemonic marker and the trailing colon.
#pragma once

#include <QString>

namespace orbisend {

inline QString AccessibleLabel(QString label) {
    label.remove(QLatin1Char('&'));
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label.trimmed();
}

} // namespace orbisend
