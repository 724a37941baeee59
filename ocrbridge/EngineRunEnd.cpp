#include "ocrbridge/EngineRunEnd.h"

#include "platform/AddressSpace.h"
#include "platform/SignalEnd.h"

#include <algorithm>
#include <thread>

namespace Ostrel {

namespace {

// Measured on a page of printed text at 300 dpi (8.3 million pixels): with one engine thread,
// recognition down to glyphs took 4.3 s of processor time and layout analysis 0.6 s. The worker
// threads spin while they wait for each other, and on a machine busy with other work they spend
// most of their time so: with eight threads at a load of 24 on eight processors, recognition took
// 171 s of processor time, with four at a load of 47 more than 27 min. The bound is given a
// thread for every processor, each spinning the whole time, and lies far above that: it ends
// only a run that would never end.
constexpr std::int64_t kBaseSeconds = 300;
constexpr std::int64_t kSecondsPerMillionPixels = 300;

} // namespace

IsolatedRunBounds EngineRunBounds(std::int64_t pixels)
{
    const std::int64_t processors = std::max<std::int64_t>(std::thread::hardware_concurrency(), 1);
    IsolatedRunBounds bounds;
    bounds.processorTime = std::chrono::seconds(
        processors
        * (kBaseSeconds + std::max<std::int64_t>(pixels, 0) * kSecondsPerMillionPixels / 1000000));
    return bounds;
}

CUniString EngineRunFailure(const IsolatedRunEnd& end)
{
    const bool limited = AddressSpaceRoom().has_value();
    switch (end.kind) {
    case IsolatedRunEnd::Kind::OutOfMemory:
        return CUniString("There is not enough memory to recognise the page: an allocation of the "
                          "OCR engine failed.");
    case IsolatedRunEnd::Kind::Signalled:
        if (end.sender != 0)
            return CUniString(
                QStringLiteral("The OCR engine failed on the page: it ended by %1, sent by "
                               "process %2.")
                    .arg(SignalDescription(end.signal))
                    .arg(end.sender));
        if (!SignalMeansMemoryRanOut(end.signal, limited))
            return CUniString(QStringLiteral("The OCR engine failed on the page: it ended by %1.")
                                  .arg(SignalDescription(end.signal)));
        return CUniString(
            QStringLiteral("There is not enough memory to recognise the page: the OCR engine "
                           "ended by %1, %2.")
                .arg(SignalDescription(end.signal),
                     limited ? QStringLiteral("as it does where an allocation fails under the "
                                              "process's address-space limit")
                             : QStringLiteral("as the system ends a program when memory runs "
                                              "out")));
    case IsolatedRunEnd::Kind::Stopped:
        return CUniString(
            QStringLiteral("The OCR engine was stopped on the page: %1.").arg(end.reason));
    case IsolatedRunEnd::Kind::NotStarted:
        return CUniString(
            QStringLiteral("The OCR engine could not be started: %1.").arg(end.reason));
    case IsolatedRunEnd::Kind::Answered:
    case IsolatedRunEnd::Kind::Failed:
        break;
    }
    if (limited)
        return CUniString(QStringLiteral("There is not enough memory to recognise the page: the "
                                         "OCR engine failed under the process's address-space "
                                         "limit: %1.")
                              .arg(end.reason));
    return CUniString(QStringLiteral("The OCR engine failed on the page: %1.").arg(end.reason));
}

} // namespace Ostrel
