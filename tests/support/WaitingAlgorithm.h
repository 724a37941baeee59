#pragma once
// Test support: an algorithm that runs until the test releases it.

#include "foundation/Algorithm.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace TestSupport {

class WaitingAlgorithm : public Ostrel::CAlgorithm
{
public:
    explicit WaitingAlgorithm(std::shared_ptr<std::atomic<bool>> released)
        : m_Released(std::move(released))
    {
    }

protected:
    void DoRun() override
    {
        while (!*m_Released)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        SetSuccess(true);
    }

private:
    std::shared_ptr<std::atomic<bool>> m_Released;
};

} // namespace TestSupport
