#pragma once
// Test support: an algorithm that runs until the test releases it; given a change, it first makes
// it on the worker thread, as a segmentation changes the layout, and then holds the layout.

#include "foundation/Algorithm.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace TestSupport {

class WaitingAlgorithm : public Ostrel::CAlgorithm
{
public:
    explicit WaitingAlgorithm(std::shared_ptr<std::atomic<bool>> released,
                              std::function<void()> change = {})
        : m_Released(std::move(released)), m_Change(std::move(change))
    {
    }

    // Set once the change is made; shared, as the document frees the algorithm.
    std::shared_ptr<std::atomic<bool>> changed = std::make_shared<std::atomic<bool>>(false);

protected:
    void DoRun() override
    {
        if (m_Change)
            m_Change();
        *changed = true;
        while (!*m_Released)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        SetSuccess(true);
    }

private:
    std::shared_ptr<std::atomic<bool>> m_Released;
    std::function<void()> m_Change;
};

} // namespace TestSupport
