#pragma once
// CUniStringHash: the hash of a CUniString for the standard library's hashed containers.

#include "foundation/UniString.h"

#include <QHashFunctions>

#include <cstddef>

namespace Ostrel {

struct CUniStringHash
{
    std::size_t operator()(const CUniString& text) const noexcept
    {
        return qHash(QStringView(text));
    }
};

} // namespace Ostrel
