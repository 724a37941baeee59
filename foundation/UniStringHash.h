#pragma once
// CUniStringHash: the hash of a CUniString for the standard library's hashed containers.

#include "foundation/UniString.h"

#include <QHashFunctions>

#include <cstddef>

namespace Ostrel {

struct CUniStringHash
{
    // Not noexcept on purpose: the standard library's hashed containers then keep each entry's
    // hash, so growing the table or erasing an entry does not hash the strings again.
    std::size_t operator()(const CUniString& text) const
    {
        return qHash(QStringView(text));
    }
};

} // namespace Ostrel
