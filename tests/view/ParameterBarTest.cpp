// The parameter bar: one row per visible parameter by its type, its size, and the controls that
// write into the parameters at once.

#include "foundation/Algorithm.h"
#include "foundation/Parameter.h"
#include "support/Screens.h"
#include "view/ParameterDlgBar.h"
#include "view/ParameterSlider.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Ostrel;

namespace {

// Stands in for a tool behind the bar: whether it can run is fixed at construction, and a run
// lasts just as long as the test holds it.
class ToolAlgorithm : public CAlgorithm
{
public:
    explicit ToolAlgorithm(bool canRun = true) : CAlgorithm(u"Tool", u""), m_CanRun(canRun) {}
    // Takes the parameter over.
    template <class T>
    T* Add(T* parameter)
    {
        AddParameter(parameter);
        // The concrete type is handed back so that a test can read with GetValue what the bar's
        // controls wrote.
        return parameter;
    }
    bool CanRun() override { return m_CanRun; }
    // A run started while held waits for Release.
    void Hold() { m_Held = true; }
    void Release() { m_Held = false; }

protected:
    void DoRun() override
    {
        // Spins until Release stores false; yielding leaves the processor to the test's thread
        // meanwhile.
        while (m_Held)
            std::this_thread::yield();
        SetSuccess(true);
    }

private:
    bool m_CanRun;
    // Set by the test while a run reads it, hence atomic: with a plain bool the loop might never
    // see the change.
    std::atomic<bool> m_Held = false;
};

// Searches by object name and by type, so a result that is not null also proves which kind of
// control the row got.
template <class T>
T* Child(QWidget& bar, const QString& name)
{
    return bar.findChild<T*>(name);
}

} // namespace

TEST(ParameterBar, FourParametersAndRunMakeA280By200BarWithOneRowEach)
{
    ToolAlgorithm algorithm;
    auto* flag = algorithm.Add(new CBoolParameter(1, "Select only", "Only select", false));
    algorithm.Add(new CIntParameter(2, "Threshold", "Noise threshold", 8, 1, 50));
    algorithm.Add(new CDoubleParameter(3, "Weight", "Weight", 0.35, 0.0, 1.0, 0.0));
    algorithm.Add(new CDoubleParameter(4, "Factor", "Stepped", 0.2, 0.0, 2.0, 0.1));
    auto* hidden = algorithm.Add(new CStringParameter());
    hidden->Init(5, "Name", "A string has no row", CUniString("x"));

    // Declared before the bar so that the bar is destroyed first; the other way round the parent
    // would delete a child that lives on the stack.
    QWidget parent;
    CParameterDlgBar bar(&parent);
    ASSERT_TRUE(bar.CreateControls(&algorithm));
    bar.InitSizes();
    // A base height of 60 plus four rows of 35 gives 200; the string parameter adds nothing.
    EXPECT_EQ(bar.size(), QSize(280, 200));
    EXPECT_NE(Child<QCheckBox>(bar, QStringLiteral("value_0")), nullptr);
    EXPECT_NE(Child<CParameterSlider>(bar, QStringLiteral("value_1")), nullptr);
    EXPECT_NE(Child<CParameterSlider>(bar, QStringLiteral("value_2")), nullptr);
    // Weight and Factor are both doubles: the step of 0.0 gives a slider, the step of 0.1 an
    // up-down control.
    EXPECT_NE(Child<QSpinBox>(bar, QStringLiteral("value_3")), nullptr);
    EXPECT_EQ(Child<QWidget>(bar, QStringLiteral("value_4")), nullptr);
    EXPECT_EQ(Child<QLineEdit>(bar, QStringLiteral("label_1"))->text(),
              QStringLiteral("Threshold"));
    auto* run = Child<QPushButton>(bar, QStringLiteral("run"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text(), QStringLiteral("Run"));
    // Centred, as (280 - 120) / 2 = 80; the top is at 160 and the bottom at 185, 15 pixels above
    // the bar's lower edge.
    EXPECT_EQ(run->geometry(), QRect(80, 15 + 3 * 35 + 40, 120, 25));
    bar.show();
    TestSupport::SaveGrab(&bar, QStringLiteral("ParameterBarFourRows"));

    auto* box = Child<QCheckBox>(bar, QStringLiteral("value_0"));
    // A check box reacts only on its indicator and text, which the default click position, the
    // widget's centre, could miss.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_TRUE(flag->GetValue());

    // No events are handled before the lookups below, so the controls must have left the bar when
    // this returns.
    bar.RemoveControls();
    EXPECT_EQ(Child<QWidget>(bar, QStringLiteral("value_0")), nullptr);
    EXPECT_EQ(Child<QPushButton>(bar, QStringLiteral("run")), nullptr);
}

TEST(ParameterBar, SlidersShowAndWriteTheValueAtOnce)
{
    ToolAlgorithm algorithm;
    auto* weight = algorithm.Add(new CDoubleParameter(3, "Weight", "Weight", 0.35, 0.0, 1.0));
    auto* size = algorithm.Add(new CIntParameter(2, "Size", "Size", 3, 1, 10));
    auto* unbounded = algorithm.Add(new CIntParameter(6, "Free", "Unbounded", 7));
    QWidget parent;
    CParameterDlgBar bar(&parent);
    ASSERT_TRUE(bar.CreateControls(&algorithm));

    // Names count the rows in the order of adding, not by parameter id: Weight has the id 3 but is
    // value_0.
    auto* slider = Child<CParameterSlider>(bar, QStringLiteral("value_0"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 1000);
    // The slider moves in whole thousandths of a double: 0.35 * 1000 = 350.
    EXPECT_EQ(slider->value(), 350);
    auto* label = Child<QLabel>(bar, QStringLiteral("valueLabel_0"));
    EXPECT_EQ(label->text(), QStringLiteral("0.35"));
    slider->setValue(500);
    EXPECT_DOUBLE_EQ(weight->GetValue(), 0.5);
    EXPECT_EQ(label->text(), QStringLiteral("0.50"));

    auto* sizeSlider = Child<CParameterSlider>(bar, QStringLiteral("value_1"));
    // An integer parameter is not scaled: position 9 is the value 9.
    sizeSlider->setValue(9);
    EXPECT_EQ(size->GetValue(), 9);
    EXPECT_EQ(Child<QLabel>(bar, QStringLiteral("valueLabel_1"))->text(), QStringLiteral("9"));

    // Without bounds the range is 0 to 0: the slider cannot move the value.
    auto* freeSlider = Child<CParameterSlider>(bar, QStringLiteral("value_2"));
    EXPECT_EQ(freeSlider->maximum(), 0);
    freeSlider->setValue(5);
    // The 7 lies outside the slider's range and must still survive both the creation of the row
    // and the attempt to move it.
    EXPECT_EQ(unbounded->GetValue(), 7);
}

TEST(ParameterBar, ASteppedDoublesUpDownControlWritesThousandths)
{
    ToolAlgorithm algorithm;
    auto* factor = algorithm.Add(new CDoubleParameter(4, "Factor", "Stepped", 0.2, 0.0, 2.0, 0.1));
    QWidget parent;
    CParameterDlgBar bar(&parent);
    ASSERT_TRUE(bar.CreateControls(&algorithm));
    auto* spin = Child<QSpinBox>(bar, QStringLiteral("value_0"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->maximum(), 2000);
    EXPECT_EQ(spin->value(), 200);
    spin->setValue(1250);
    // 1250 / 1000 = 1.25 is no multiple of the step 0.1, so the value is written as set and not
    // snapped to the step.
    EXPECT_DOUBLE_EQ(factor->GetValue(), 1.25);
}

TEST(ParameterBar, NothingVisibleAndNothingToRunLeavesTheBarEmpty)
{
    ToolAlgorithm silent(false);
    auto* hidden = silent.Add(new CIntParameter(2, "Size", "Size", 3, 1, 10));
    hidden->SetVisible(false);
    QWidget parent;
    CParameterDlgBar bar(&parent);
    // False means there was nothing to show, and no stray child may be left behind either.
    EXPECT_FALSE(bar.CreateControls(&silent));
    EXPECT_TRUE(bar.findChildren<QWidget*>().isEmpty());

    // Only a run button: the base height, the button at y 20.
    ToolAlgorithm runOnly;
    // The same bar is filled again after the empty attempt; a run button alone is enough for
    // success.
    ASSERT_TRUE(bar.CreateControls(&runOnly));
    bar.InitSizes();
    EXPECT_EQ(bar.size(), QSize(280, 60));
    EXPECT_EQ(Child<QPushButton>(bar, QStringLiteral("run"))->y(), 20);
}

TEST(ParameterBar, EachRowShowsItsDescriptionInATooltipOfAtMost300Pixels)
{
    ToolAlgorithm algorithm;
    const char* const longText = "Components smaller than this many pixels count as noise and are "
                                 "removed from the black-and-white image when the filter runs "
                                 "over the page";
    algorithm.Add(new CIntParameter(2, "Threshold", longText, 8, 1, 50));
    algorithm.Add(new CBoolParameter(1, "Select only", "Only select", false));
    QWidget parent;
    CParameterDlgBar bar(&parent);
    ASSERT_TRUE(bar.CreateControls(&algorithm));

    // Line widths depend on the font, so they are measured in the one tooltips are drawn in.
    const QFontMetrics metrics(QToolTip::font());
    for (const char* name : {"label_0", "value_0"}) {
        QWidget* control = Child<QWidget>(bar, QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->toolTipDuration(), 10000) << name;
        const QStringList lines = control->toolTip().split(QLatin1Char('\n'));
        EXPECT_GT(lines.size(), 1) << name;
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), 300) << line.toStdString();
        // Wrapping may only turn spaces into line breaks: putting the spaces back must give the
        // description unchanged, with no word split or lost.
        EXPECT_EQ(control->toolTip().replace(QLatin1Char('\n'), QLatin1Char(' ')),
                  QLatin1String(longText));
    }
    EXPECT_EQ(Child<QWidget>(bar, QStringLiteral("value_1"))->toolTip(),
              QStringLiteral("Only select"));
}

TEST(ParameterBar, TheValuesAndTheRunButtonWaitWhileTheAlgorithmRuns)
{
    ToolAlgorithm algorithm;
    algorithm.Add(new CBoolParameter(1, "Select only", "Only select", false));
    algorithm.Add(new CIntParameter(2, "Threshold", "Noise threshold", 8, 1, 50));
    QWidget parent;
    CParameterDlgBar bar(&parent);
    ASSERT_TRUE(bar.CreateControls(&algorithm));
    // Looks the control up as a plain QWidget because the types differ; the name must exist, as
    // the result is not checked for null.
    const auto enabled = [&bar](const char* name) {
        return bar.findChild<QWidget*>(QLatin1String(name))->isEnabled();
    };

    // Must come before RunAsync, or the run could end before the controls are checked.
    algorithm.Hold();
    algorithm.RunAsync();
    // Called straight after the start, so the algorithm must already count as running when
    // RunAsync returns.
    bar.UpdateEnabling();
    EXPECT_FALSE(enabled("value_0"));
    EXPECT_FALSE(enabled("value_1"));
    EXPECT_FALSE(enabled("run"));

    algorithm.Release();
    // Waiting this way keeps handling events, and the controls are refreshed only once the run has
    // ended; without the Release above it would time out.
    ASSERT_TRUE(QTest::qWaitFor([&algorithm] { return !algorithm.IsRunning(); }, 10000));
    bar.UpdateEnabling();
    EXPECT_TRUE(enabled("value_0"));
    EXPECT_TRUE(enabled("value_1"));
    EXPECT_TRUE(enabled("run"));
}
