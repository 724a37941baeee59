#pragma once
// Test support for the image tools: running a tool's work as if the user had stopped it at once,
// and a bi-level image read back as rows of '#' (black) and '.' (white), the form
// RowImages::Image draws from.

#include "imaging/OpenCvImage.h"

#include <string>
#include <vector>

namespace ToolTestSupport {

// The tool with its work callable while the stop signal is set (Run would clear it first).
template <class Tool>
class CStoppedRun : public Tool
{
public:
    using Tool::Tool;

    void RunStopped()
    {
        this->SendStopSignal();
        this->DoRun();
    }
};

inline std::vector<std::string> Rows(const Ostrel::COpenCvImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.GetWidth(); ++x)
            row += image.IsBlack(x, y) ? '#' : image.IsWhite(x, y) ? '.' : '?';
        rows.push_back(row);
    }
    return rows;
}

} // namespace ToolTestSupport
