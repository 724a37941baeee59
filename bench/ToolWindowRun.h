#pragma once
// The run of a benchmark of edits on pages of many regions in an editor that shows the regions
// window and the reading order and layers window, on two pages of different sizes so that the
// growth of the time with the objects can be told.

#include "EditorPage.h"
#include "FairRun.h"
#include "RatioReporter.h"

#include "dialogs/objects/ObjectToolWindowFactory.h"

#include <QApplication>
#include <QTemporaryDir>

#include <map>

namespace {

// Writes the pages of smaller and larger objects with write(folder, count) into folders of their
// own, which folders lists by count, runs the benchmarks with editor pointing to the editor, and
// hands the results to report; the editor is closed after.
template <typename Write, typename Report>
int RunWithToolWindows(int argc, char** argv, int smaller, int larger, Write write,
                       std::map<int, QString>& folders, Editor*& editor, Report report)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InitializeFairRun(argc, argv);
    QTemporaryDir small;
    QTemporaryDir large;
    folders = {{smaller, small.path()}, {larger, large.path()}};
    write(small.path(), smaller);
    write(large.path(), larger);
    Editor running;
    Ostrel::CObjectToolWindowFactory factory(*running.frame);
    running.frame->SetToolWindowFactory(&factory);
    editor = &running;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFairness();
    report(reporter);
    running.Close();
    running.frame->SetToolWindowFactory(nullptr);
    editor = nullptr;
    return 0;
}

} // namespace
