#pragma once
// CWordSegmenter: marks a segmenter that divides text lines into words.

#include "analysis/Segmenter.h"

namespace Ostrel {

class CWordSegmenter : public CSegmenter
{
};

} // namespace Ostrel
