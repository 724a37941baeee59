#pragma once
// Bi-level textures of what pages show besides text, made from blotchy noise: a photograph as a
// binariser leaves it (blotches of every size down to single pixels), a stain (one dark mass with
// holes, ragged edges and specks around it) and a cover's marbling (thin wavy veins everywhere).
// Each is the size asked for, 0 black and 255 white, and the same for the same seed.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace PictureTextures {

enum class EPicture
{
    PHOTOGRAPH,
    STAIN,
    MARBLING
};

constexpr EPicture PICTURES[] = {EPicture::PHOTOGRAPH, EPicture::STAIN, EPicture::MARBLING};

inline const char* PictureName(EPicture picture)
{
    switch (picture) {
    case EPicture::PHOTOGRAPH:
        return "photograph";
    case EPicture::STAIN:
        return "stain";
    case EPicture::MARBLING:
        return "marbling";
    }
    return "";
}

// Smooth noise in [0, 1) varying over about cell pixels.
inline cv::Mat SmoothNoise(cv::Size size, int cell, cv::RNG& random)
{
    cv::Mat coarse(size.height / cell + 3, size.width / cell + 3, CV_32F);
    random.fill(coarse, cv::RNG::UNIFORM, 0.0f, 1.0f);
    cv::Mat fine;
    cv::resize(coarse, fine, cv::Size(coarse.cols * cell, coarse.rows * cell), 0, 0,
               cv::INTER_CUBIC);
    return fine(cv::Rect(cell, cell, size.width, size.height)).clone();
}

// Octaves of smooth noise from cell pixels down, each half the size and weight of the one before.
inline cv::Mat Turbulence(cv::Size size, int cell, int octaves, cv::RNG& random)
{
    cv::Mat sum(size, CV_32F, cv::Scalar(0));
    float weight = 1.0f;
    for (int i = 0; i < octaves && cell >= 2; ++i, cell /= 2, weight /= 2.0f)
        sum += weight * SmoothNoise(size, cell, random);
    return sum;
}

inline cv::Mat MakePicture(EPicture picture, cv::Size size, unsigned seed)
{
    cv::RNG random(seed);
    cv::Mat black;
    switch (picture) {
    case EPicture::PHOTOGRAPH: {
        // Shapes and shading with film grain, cut at the middle grey.
        cv::Mat grey = Turbulence(size, 160, 6, random);
        cv::Mat grain(size, CV_32F);
        random.fill(grain, cv::RNG::UNIFORM, -0.35f, 0.35f);
        grey += grain;
        black = grey < cv::mean(grey)[0];
        break;
    }
    case EPicture::STAIN: {
        // Dark towards the middle, ragged towards the edge, with specks where it thins out.
        cv::Mat grey = Turbulence(size, 120, 5, random);
        const cv::Point2f centre(size.width / 2.0f, size.height / 2.0f);
        for (int y = 0; y < size.height; ++y) {
            float* row = grey.ptr<float>(y);
            for (int x = 0; x < size.width; ++x) {
                const float dx = (x - centre.x) / centre.x;
                const float dy = (y - centre.y) / centre.y;
                row[x] += 1.2f * (1.0f - std::sqrt(dx * dx + dy * dy));
            }
        }
        cv::Mat specks(size, CV_32F);
        random.fill(specks, cv::RNG::UNIFORM, 0.0f, 1.0f);
        black = (grey > 1.5f) | ((grey > 1.0f) & (specks > 0.9f));
        break;
    }
    case EPicture::MARBLING: {
        // Veins along a wavy direction, bent by turbulence.
        const cv::Mat bend = Turbulence(size, 200, 5, random);
        black = cv::Mat(size, CV_8U);
        for (int y = 0; y < size.height; ++y) {
            const float* b = bend.ptr<float>(y);
            uchar* row = black.ptr<uchar>(y);
            for (int x = 0; x < size.width; ++x) {
                const double phase = (x + 0.6 * y) / 45.0 + 9.0 * b[x];
                row[x] = std::abs(std::sin(phase)) < 0.3 ? 255 : 0;
            }
        }
        break;
    }
    }
    cv::Mat pixels(size, CV_8U, cv::Scalar(255));
    pixels.setTo(0, black);
    return pixels;
}

} // namespace PictureTextures
