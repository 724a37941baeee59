#pragma once
// Test support: a bi-level image drawn as rows of '#' (black) and '.' (white), and the runs of a
// connected component as (y, x1, x2).

#include "imaging/ConnectedComponent.h"
#include "imaging/OpenCvImage.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace RowImages {

inline std::unique_ptr<Ostrel::COpenCvBiLevelImage> Image(const std::vector<std::string>& rows)
{
    std::unique_ptr<Ostrel::COpenCvBiLevelImage> image(Ostrel::COpenCvBiLevelImage::Create(
        int(rows[0].size()), int(rows.size()), Ostrel::RGBCOLOUR_WHITE));
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[0].size()); ++x)
            if (rows[std::size_t(y)][std::size_t(x)] == '#')
                image->SetBlack(x, y);
    return image;
}

using RunTuple = std::tuple<int, int, int>; // y, x1, x2

inline std::vector<RunTuple> Runs(const Ostrel::CConnectedComponent* c)
{
    std::vector<RunTuple> runs;
    for (int i = 0; i < c->GetRunCount(); ++i)
        runs.emplace_back(c->GetRun(i)->GetY(), c->GetRun(i)->GetX1(), c->GetRun(i)->GetX2());
    return runs;
}

} // namespace RowImages
