#pragma once
// Test support: a folder of page files made by the test: PAGE files of the current and older
// versions with the regions given, and colour or black-and-white page images.

#include "imaging/ImageFiles.h"
#include "imaging/OpenCvImage.h"
#include "support/ProgramFolder.h"

#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace TestSupport {

class PageFiles
{
protected:
    QString Path(const QString& name) const { return m_Pages.path() + QLatin1Char('/') + name; }

    // A colour page: coloured stripes on white, so that it is classed as colour.
    QString WriteColourImage(const QString& name, int width, int height) const
    {
        cv::Mat image(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
        for (int y = 0; y < height; y += 8)
            cv::line(image, {0, y}, {width - 1, y}, cv::Scalar(40, 120, 200), 2);
        EXPECT_TRUE(cv::imwrite(Path(name).toStdString(), image));
        return Path(name);
    }

    // Ink: the black blocks; without them one black pixel at (1, 1).
    QString WriteBiLevelImage(const QString& name, int width, int height,
                              const std::vector<QRect>& ink = {}) const
    {
        std::unique_ptr<Ostrel::COpenCvImage> image(
            Ostrel::COpenCvBiLevelImage::Create(width, height, Ostrel::RGBCOLOUR_WHITE));
        if (ink.empty())
            image->SetBlack(1, 1);
        for (const QRect& block : ink)
            for (int y = block.top(); y <= block.bottom(); ++y)
                for (int x = block.left(); x <= block.right(); ++x)
                    image->SetBlack(x, y);
        EXPECT_TRUE(Ostrel::SaveOpenCvImage(image.get(), Ostrel::CUniString(Path(name))));
        return Path(name);
    }

    // A PAGE file; an empty imageName names no image. body: the page's regions.
    QString WritePage(const QString& name, const QString& imageName, int width, int height,
                      const QString& body) const
    {
        const QString image = QStringLiteral(" imageFilename=\"%1\"").arg(imageName);
        const QString text =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\" "
                "pcGtsId=\"p\">\n"
                "<Metadata><Creator>test</Creator><Created>2020-01-01T00:00:00</Created>"
                "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>\n"
                "<Page%1 imageWidth=\"%2\" imageHeight=\"%3\">\n%4</Page></PcGts>\n")
                .arg(image)
                .arg(width)
                .arg(height)
                .arg(body);
        return ProgramFolder::WriteAt(Path(name), text.toUtf8());
    }

public:
    // The page elements the tests write, also for tests that make their page files themselves.
    static QString Coords(std::initializer_list<std::pair<int, int>> points)
    {
        QStringList pairs;
        for (const auto& [x, y] : points)
            pairs << QStringLiteral("%1,%2").arg(x).arg(y);
        return QStringLiteral("<Coords points=\"%1\"/>").arg(pairs.join(QLatin1Char(' ')));
    }

    // The same in the point elements of the 2010 formats, which allow outlines of one point.
    static QString OldCoords(std::initializer_list<std::pair<int, int>> points)
    {
        QString text = QStringLiteral("<Coords>");
        for (const auto& [x, y] : points)
            text += QStringLiteral("<Point x=\"%1\" y=\"%2\"/>").arg(x).arg(y);
        return text + QStringLiteral("</Coords>");
    }
    // A PAGE file of an older version (read with a conversion warning).
    QString WriteOldPage(const QString& name, const QString& version, const QString& imageName,
                         int width, int height, const QString& body) const
    {
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/%1\" "
                           "pcGtsId=\"p\">\n"
                           "<Metadata><Creator>test</Creator><Created>2009-01-01T00:00:00</Created>"
                           "<LastChange>2009-01-01T00:00:00</LastChange></Metadata>\n"
                           "<Page imageFilename=\"%2\" imageWidth=\"%3\" "
                           "imageHeight=\"%4\">\n%5</Page></PcGts>\n")
                .arg(version, imageName)
                .arg(width)
                .arg(height)
                .arg(body);
        return ProgramFolder::WriteAt(Path(name), text.toUtf8());
    }

    static QString Box(int x1, int y1, int x2, int y2)
    {
        return Coords({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    }

    static QString TextEquiv(const QString& unicode)
    {
        return QStringLiteral("<TextEquiv><Unicode>%1</Unicode></TextEquiv>").arg(unicode);
    }

protected:
    QTemporaryDir m_Pages;
};

} // namespace TestSupport
