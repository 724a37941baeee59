#pragma once
// CTextLineSegmenter: marks a segmenter that divides text regions into text lines.

#include "analysis/Segmenter.h"

namespace Ostrel {

class CTextLineSegmenter : public CSegmenter
{
};

} // namespace Ostrel
