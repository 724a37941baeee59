// Start-up of the console programs as whole processes: layoutdump and layoutvalidate printing
// their usage, and reading a tiny PAGE file (one region), beside the schema validator of the XML
// library (xmllint) validating the same file against the same schema and a process that does
// nothing (/bin/true), the floor of starting any program here. The runs are interleaved in a new
// random order every round; each figure is the median over the rounds. Goal: 0.05 s wall for
// each of our programs. Wall time follows the machine's load, which is printed.

#include "support/MeasuredRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int ROUNDS = 21;

const char TINY_PAGE[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<PcGts xmlns=\"http://schema.quillora.org/PAGE/gts/pagecontent/2013-07-15\">\n"
    "  <Metadata><Creator>bench</Creator><Created>2026-01-01T00:00:00</Created>"
    "<LastChange>2026-01-01T00:00:00</LastChange></Metadata>\n"
    "  <Page imageFilename=\"page.tif\" imageWidth=\"100\" imageHeight=\"100\">\n"
    "    <TextRegion id=\"r1\"><Coords points=\"10,10 90,10 90,90 10,90\"/></TextRegion>\n"
    "  </Page>\n"
    "</PcGts>\n";

struct Case
{
    const char* name;
    std::vector<std::string> command;
    bool ours;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Load()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main()
{
    const std::string programs = OSTREL_PROGRAM_DIR;
    char folderTemplate[] = "/tmp/bench_startup_XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::string page = std::string(folder) + "/tiny.xml";
    std::ofstream(page) << TINY_PAGE;
    const std::string schema = programs + "/schema/2013-07-15/pagecontent.xsd";

    const std::vector<Case> cases = {
        {"layoutdump, usage", {programs + "/layoutdump"}, true},
        {"layoutdump, tiny page", {programs + "/layoutdump", page}, true},
        {"layoutvalidate, usage", {programs + "/layoutvalidate"}, true},
        {"layoutvalidate, tiny page", {programs + "/layoutvalidate", page}, true},
        {"xmllint with the schema, tiny page",
         {"xmllint", "--noout", "--schema", schema, page},
         false},
        {"/bin/true", {"/bin/true"}, false},
    };
    std::vector<std::vector<double>> wall(cases.size());
    std::vector<std::vector<double>> processor(cases.size());
    std::vector<long> peak(cases.size(), 0);
    std::vector<int> exitCodes(cases.size(), 0);
    std::vector<std::size_t> order(cases.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 random(49);
    const double loadBefore = Load();
    // One round unmeasured: the programs and their libraries in the page cache.
    for (const Case& c : cases)
        TestSupport::RunMeasured(c.command);
    for (int round = 0; round < ROUNDS; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        for (const std::size_t i : order) {
            const TestSupport::MeasuredRun run = TestSupport::RunMeasured(cases[i].command);
            wall[i].push_back(run.wallSeconds);
            processor[i].push_back(run.processorSeconds);
            peak[i] = std::max(peak[i], run.peakKilobytes);
            exitCodes[i] = run.exitCode;
        }
    }
    std::printf("start-up, medians of %d interleaved rounds (load %.2f before, %.2f after)\n",
                ROUNDS, loadBefore, Load());
    std::printf("%-36s %9s %9s %9s %5s %s\n", "program", "wall s", "cpu s", "peak MB", "exit",
                "goal 0.05 s");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const double seconds = Median(wall[i]);
        std::printf("%-36s %9.4f %9.4f %9.1f %5d %s\n", cases[i].name, seconds,
                    Median(processor[i]), double(peak[i]) / 1024, exitCodes[i],
                    cases[i].ours ? (seconds <= 0.05 ? "met" : "MISSED") : "");
    }
    std::remove(page.c_str());
    rmdir(folder);
    return 0;
}
