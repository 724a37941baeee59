/*
 * Checks what nine image tools report about themselves right after construction, without running
 * them. A table pairs a factory for each tool with the button label, log text and parameter list
 * expected of it, and one loop builds the tools in turn and compares. Describe flattens a
 * parameter into a single string, so a changed id, value, bound or set flag shows up as a readable
 * text difference.
 */
#include "analysis/BorderEraser.h"
#include "analysis/ComponentEraser.h"
#include "analysis/ConnectedComponentAnalysis.h"
#include "analysis/DrawingTool.h"
#include "analysis/LoadNewImage.h"
#include "analysis/OtsuBinarizer.h"
#include "analysis/PepperNoiseFilter.h"
#include "analysis/SauvolaBinarizer.h"
#include "analysis/ThresholdBinarizer.h"

#include "foundation/Parameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Ostrel;

namespace {

// The cast is unchecked, so the caller must have matched GetType to Number first. std::to_string
// prints integers plainly but doubles with six decimals, hence "1..15 step 0" beside
// "0.050000..0.950000 step 0.050000".
template <class Number>
std::string Bounds(const CParameter* parameter)
{
    const auto* number = static_cast<const Number*>(parameter);
    return " " + std::to_string(number->GetMin()) + ".." + std::to_string(number->GetMax())
           + " step " + std::to_string(number->GetStep());
}

// Id, log text, bounds, set flag and description of a parameter on one line.
std::string Describe(const CParameter* parameter)
{
    std::string text =
        std::to_string(parameter->GetId()) + " " + parameter->GetLogMessage().toStdString();
    // Other types get no bounds: parameter 4052 goes straight from "Select only=false" to its set
    // flag.
    if (parameter->GetType() == CParameter::TYPE_INT)
        text += Bounds<CIntParameter>(parameter);
    if (parameter->GetType() == CParameter::TYPE_DOUBLE)
        text += Bounds<CDoubleParameter>(parameter);
    text += parameter->IsSet() ? " set: " : ": ";
    return text + parameter->GetDescription().toStdString();
}

TEST(ToolParametersTest, EachToolsLabelLogTextAndParameters)
{
    struct Case
    {
        std::function<std::unique_ptr<CAlgorithm>()> make;
        const char* label;
        const char* log;
        // Compared in the order of the tool's parameter indexes; an empty list demands a tool
        // without parameters.
        std::vector<std::string> parameters;
    };
    const Case cases[] = {
        {[] { return std::make_unique<CPepperNoiseFilter>(nullptr, nullptr); },
         "Run",
         "PepperNoiseFilter CAlgorithm NoiseThreshld=3 Select only=false",
         {"4051 NoiseThreshld=3 1..15 step 0 set: Minimum component size (smaller components are "
          "classified as noise and are removed)",
          "4052 Select only=false set: Option to only select and highlight noise components "
          "(click 'Remove Components' to delete selected noise)"}},
        {[] {
             // The empty vector needs its type spelled out, because make_unique cannot deduce one
             // from bare braces.
             return std::make_unique<CComponentEraser>(std::vector<CConnectedComponent*>{}, nullptr,
                                                       nullptr);
         },
         "Run",
         "ComponentEraser CAlgorithm",
         {}},
        {[] { return std::make_unique<CDrawingTool>(nullptr, nullptr); },
         "Apply",
         "DrawingTool CAlgorithm Size=1",
         {"4071 Size=1 1..10 step 0 set: Drawing tool size (radius)"}},
        {[] { return std::make_unique<CBorderEraser>(nullptr, nullptr); },
         "Run",
         "BorderEraser CAlgorithm",
         {}},
        {[] { return std::make_unique<CLoadNewImage>(true, CUniString("a.tif")); },
         "Run",
         "LoadNewImage CAlgorithm",
         {}},
        {[] { return std::make_unique<CConnectedComponentAnalysis>(nullptr); },
         "Run",
         "Connected component analysis",
         {}},
        {[] { return std::make_unique<CThresholdBinarizer>(nullptr); },
         "Run",
         "ThresholdBinarizer CAlgorithm Threshold=128",
         {"4041 Threshold=128 0..255 step 0: Binarisation threshold"}},
        {[] { return std::make_unique<COtsuBinarizer>(nullptr); },
         "Run",
         "OtsuBinarizer CAlgorithm",
         {}},
        {[] { return std::make_unique<CSauvolaBinarizer>(nullptr); },
         "Run",
         "SauvolaBinarizer CAlgorithm WindowSize=40 Weight=0.3",
         {"4061 WindowSize=40 10..100 step 5: Window size for local thresholding",
          "4062 Weight=0.3 0.050000..0.950000 step 0.050000: Weighting factor"}},
    };
    for (const Case& c : cases) {
        const auto tool = c.make();
        // The expectations below let the loop go on after a failure, so the trace tells which tool
        // a message belongs to.
        SCOPED_TRACE(c.log);
        EXPECT_EQ(std::u16string(tool->GetRunButtonLabel()), QString(c.label).toStdU16String());
        EXPECT_TRUE(tool->IsStoppable());
        EXPECT_TRUE(tool->CanRun());
        EXPECT_EQ(tool->GetLogMessage().toStdString(), c.log);
        std::vector<std::string> parameters;
        for (int i = 0; i < tool->GetParameterCount(); ++i)
            parameters.push_back(Describe(tool->GetParameter(i)));
        // Comparing whole vectors also catches a missing, surplus or reordered parameter.
        EXPECT_EQ(parameters, c.parameters);
    }
}

} // namespace
