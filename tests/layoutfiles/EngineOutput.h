#pragma once
// Test support: the OCR engine's own output for a page rendered here (two lines of three words),
// in the format the engine's command names ("hocr", "alto").

#include "support/TempFolder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

namespace TestSupport {

// The engine's command, or empty when it is not installed.
inline QString FindEngine()
{
    return QStandardPaths::findExecutable(QStringLiteral("tesseract"));
}

// Renders the page into files as "rendered.png" and runs the engine on it, which writes
// "rendered.<format's extension>"; empty when it succeeded, else what went wrong.
inline std::string RunEngineOnRenderedPage(const QString& engine, const TempFolder& files,
                                           const QString& format)
{
    cv::Mat page(200, 900, CV_8UC1, cv::Scalar(255));
    const auto write = [&page](const char* text, int baseline) {
        cv::putText(page, text, {30, baseline}, cv::FONT_HERSHEY_SIMPLEX, 2.0, cv::Scalar(0), 4,
                    cv::LINE_AA);
    };
    write("Hello quiet world", 80);
    write("second line here", 170);
    const std::string image = files.Path("rendered.png");
    if (!cv::imwrite(image, page))
        return "The page could not be written.";

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(engine, {QString::fromStdString(image), files.QPath("rendered"), format});
    if (!process.waitForFinished(120000))
        return process.errorString().toStdString();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return process.readAllStandardError().toStdString();
    return {};
}

} // namespace TestSupport
