// The values a user gives a tool in its parameter bar: kept for the next time the tool is picked,
// for that tool only, and in the settings file for the next start.

#include "DocumentFixture.h"

#include "analysis/DrawingTool.h"
#include "analysis/PepperNoiseFilter.h"
#include "analysis/SauvolaBinarizer.h"
#include "analysis/ThresholdBinarizer.h"
#include "foundation/Algorithm.h"
#include "foundation/MsXmlParameterReader.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "imaging/BoundingBoxOutlineGeneratorAlgorithm.h"
#include "imaging/ComponentOutlineGeneratorAlgorithm.h"
#include "view/ParameterDlgBar.h"

#include "support/Screens.h"

#include <QAbstractSlider>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

using namespace Ostrel;

namespace {

struct BarValue
{
    int command;   // picks the tool
    int row;       // of the bar
    int position;  // of the row's slider or spin box
    int id;        // of the parameter
    double stored; // the parameter's value
};

// The tools of the black-and-white image, each with a value other than its default.
const BarValue VALUES[] = {
    {33276, 0, 100, 4041, 100},  // threshold
    {33278, 0, 60, 4061, 60},    // local binarisation: window size
    {33278, 1, 450, 4062, 0.45}, // local binarisation: weight, in thousandths
    {33280, 0, 7, 4051, 7},      // noise filter: minimum size
};

int Position(CParameterDlgBar* bar, int row)
{
    QWidget* value = bar->findChild<QWidget*>(QStringLiteral("value_%1").arg(row));
    if (auto* slider = qobject_cast<QAbstractSlider*>(value))
        return slider->value();
    if (auto* spin = qobject_cast<QSpinBox*>(value))
        return spin->value();
    return -1;
}

void SetPosition(CParameterDlgBar* bar, int row, int position)
{
    QWidget* value = bar->findChild<QWidget*>(QStringLiteral("value_%1").arg(row));
    if (auto* slider = qobject_cast<QAbstractSlider*>(value))
        slider->setValue(position);
    else if (auto* spin = qobject_cast<QSpinBox*>(value))
        spin->setValue(position);
    else
        ADD_FAILURE() << "row " << row << " has no number control";
}

} // namespace

TEST_F(DocumentFixture, BarValuesThatRanAreShownNextTimeForTheirToolAndKeptInTheSettingsFile)
{
    ASSERT_NO_FATAL_FAILURE(StartApp());
    CDocumentView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    for (int command : {33276, 33278, 33280}) {
        Command(command);
        CParameterDlgBar* bar = view->GetParameterBar();
        ASSERT_TRUE(bar && bar->isVisible()) << command;
        for (const BarValue& value : VALUES)
            if (value.command == command)
                SetPosition(bar, value.row, value.position);
        QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([view] { return !view->GetDocument()->IsAlgorithmRunning(); }, 10000))
            << command;
    }

    for (const BarValue& value : VALUES) {
        Command(value.command);
        EXPECT_EQ(Position(view->GetParameterBar(), value.row), value.position) << value.id;
    }
    TestSupport::SaveGrab(view->GetParameterBar(), QStringLiteral("NoiseFilterBarRemembered"));

    ASSERT_TRUE(m_Frame->SaveSettings());
    const QByteArray file =
        (m_Folder.Settings() + QStringLiteral("quillora_settings.xml")).toUtf8();
    std::unique_ptr<CParameterMap> stored(CMsXmlParameterReader().ReadParameters(file.constData()));
    ASSERT_NE(stored, nullptr);
    for (const BarValue& value : VALUES) {
        CParameter* parameter = stored->GetParamForId(value.id);
        ASSERT_NE(parameter, nullptr) << value.id;
        if (auto* real = dynamic_cast<CDoubleParameter*>(parameter))
            EXPECT_DOUBLE_EQ(real->GetValue(), value.stored) << value.id;
        else if (auto* number = dynamic_cast<CIntParameter*>(parameter))
            EXPECT_EQ(number->GetValue(), value.stored) << value.id;
        else
            ADD_FAILURE() << value.id << " is not a number";
    }
    stored->DeleteAll();
}

// A slider shows thousandths; a stored value with more decimals is not cut by a run that leaves
// the slider alone.
TEST_F(DocumentFixture, ARunKeepsTheExactValueOfASliderTheUserDidNotMove)
{
    ASSERT_NO_FATAL_FAILURE(StartApp());
    auto* weight = dynamic_cast<CDoubleParameter*>(m_Frame->GetUserSettings()->GetParamForId(4062));
    ASSERT_NE(weight, nullptr);
    weight->SetValue(0.4567);
    CDocumentView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    Command(33278);
    CParameterDlgBar* bar = view->GetParameterBar();
    ASSERT_TRUE(bar && bar->isVisible());
    EXPECT_EQ(Position(bar, 1), 456);
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([view] { return !view->GetDocument()->IsAlgorithmRunning(); }, 10000));
    EXPECT_DOUBLE_EQ(weight->GetValue(), 0.4567);
    Command(33278);
    EXPECT_EQ(Position(view->GetParameterBar(), 1), 456);
}

// Only a parameter the defaults declare has a setting the take-over can copy its value into.
TEST(ToolParameterDefaults, EveryParameterABarShowsIsDeclaredInTheShippedDefaults)
{
    const QByteArray file = QByteArrayLiteral(OSTREL_PROGRAM_DIR "/default_settings.xml");
    std::unique_ptr<CParameterMap> defaults(
        CMsXmlParameterReader().ReadParameters(file.constData()));
    ASSERT_NE(defaults, nullptr);
    const std::function<CAlgorithm*()> tools[] = {
        [] { return new CThresholdBinarizer(nullptr); },
        [] { return new CSauvolaBinarizer(nullptr); },
        [] { return new CPepperNoiseFilter(nullptr, nullptr); },
        [] { return new CDrawingTool(nullptr, nullptr); },
        [] { return new CComponentOutlineGeneratorAlgorithm(nullptr, {}); },
        [] { return new CBoundingBoxOutlineGeneratorAlgorithm(nullptr, {}); },
    };
    for (const auto& make : tools) {
        std::unique_ptr<CAlgorithm> tool(make());
        for (int i = 0; i < tool->GetParameterCount(); ++i) {
            CParameter* parameter = tool->GetParameter(i);
            if (!parameter->IsVisible())
                continue;
            CParameter* declared = defaults->GetParamForId(parameter->GetId());
            ASSERT_NE(declared, nullptr) << parameter->GetName().toStdString();
            EXPECT_EQ(declared->GetType(), parameter->GetType()) << parameter->GetId();
            EXPECT_FALSE(declared->IsVisible()) << parameter->GetId();
            EXPECT_EQ(declared->GetLogMessage(), parameter->GetLogMessage()) << parameter->GetId();
        }
    }
    defaults->DeleteAll();
}

// Each "keep tool" setting is named after the tool whose end reads it: the text split tool's, the
// OCR tool's, the first-object tools'.
TEST(ToolParameterDefaults, EachKeepToolSettingIsNamedAfterTheToolItKeeps)
{
    const QByteArray file = QByteArrayLiteral(OSTREL_PROGRAM_DIR "/default_settings.xml");
    std::unique_ptr<CParameterMap> defaults(
        CMsXmlParameterReader().ReadParameters(file.constData()));
    ASSERT_NE(defaults, nullptr);
    const struct
    {
        int id;
        const char* name;
        const char* tool;
    } settings[] = {
        {13005, "Keep tool after text split", "text split tool"},
        {13007, "Keep tool after OCR", "OCR tool"},
        {13008, "Keep tool after first object", "first text line"},
    };
    for (const auto& setting : settings) {
        const CParameter* parameter = defaults->GetParamForId(setting.id);
        ASSERT_NE(parameter, nullptr) << setting.id;
        EXPECT_EQ(parameter->GetName(), QLatin1String(setting.name)) << setting.id;
        EXPECT_TRUE(QString(parameter->GetDescription()).contains(QLatin1String(setting.tool)))
            << setting.id;
    }
    defaults->DeleteAll();
}
