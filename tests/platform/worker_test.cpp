// Worker threads: main-thread steps, cooperative suspension, termination,
// release and the program-end stop.

#include "platform/worker.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "support/printing.h"
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

using platform::ThreadPtr;
using platform::TThread;

// A worker whose body is given by the test.
class Body : public TThread {
public:
    explicit Body(std::function<void(Body&)> f) : f_(std::move(f)) {}

protected:
    void Execute() override { f_(*this); }

private:
    std::function<void(Body&)> f_;
};

constexpr int kEnough = 10000;  // an upper bound that only proves "it ended"

// Lets the main thread work off hand-overs for a while, to show that
// nothing happens that should not.
void RunStepsFor(int ms) {
    platform::RunMainThreadStepsUntil([] { return false; }, ms);
}

// Waits on the test's thread without working off any hand-over.
bool WaitUntil(const std::atomic<bool>& flag) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEnough);
    while (!flag.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}

TEST(Worker, StepRunsOnMainThreadFromEventLoopWhileWorkerWaits) {
    std::atomic<int> ran{0};
    QThread* stepThread = nullptr;
    bool sawStepDone = false;
    ThreadPtr<Body> w(new Body([&](Body& self) {
        self.Synchronize([&] {
            stepThread = QThread::currentThread();
            ran = 1;
        });
        sawStepDone = ran.load() == 1;
    }));
    w->Resume();

    // Nothing runs the step until the main thread gets to its events.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(w->Finished());

    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Finished(); }, kEnough));
    EXPECT_EQ(stepThread, QCoreApplication::instance()->thread());
    EXPECT_TRUE(sawStepDone);
}

// The scheduler honours a thread's nice value, not the priority a thread
// is started with, so that is what a lower priority must change.
TEST(Worker, LowerPriorityLowersTheThreadsOwnNiceValue) {
    const int program = getpriority(PRIO_PROCESS, gettid());
    std::atomic<int> atStart{-100}, afterChange{-100};
    std::atomic<bool> changed{false};
    ThreadPtr<Body> lower(new Body([&](Body& self) {
        atStart = getpriority(PRIO_PROCESS, gettid());
        while (!changed.load() && !self.Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        afterChange = getpriority(PRIO_PROCESS, gettid());
    }));
    std::atomic<int> normalNice{-100};
    ThreadPtr<Body> normal(new Body([&](Body&) { normalNice = getpriority(PRIO_PROCESS, gettid()); }));
    lower->Resume();
    normal->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return atStart.load() != -100 && normal->Finished(); }, kEnough));
    EXPECT_EQ(atStart.load(), program);
    EXPECT_EQ(normalNice.load(), program);
    lower->SetPriority(platform::tpLower);  // while it runs
    changed = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return lower->Finished(); }, kEnough));
    EXPECT_GT(afterChange.load(), program);
    EXPECT_EQ(getpriority(PRIO_PROCESS, gettid()), program);  // the program keeps its own

    std::atomic<int> fromStart{-100};
    ThreadPtr<Body> started(new Body([&](Body&) { fromStart = getpriority(PRIO_PROCESS, gettid()); }));
    started->SetPriority(platform::tpLower);
    started->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started->Finished(); }, kEnough));
    EXPECT_GT(fromStart.load(), program);
}

TEST(Worker, HandOverOnMainThreadRunsAtOnce) {
    std::string order;
    ThreadPtr<Body> w(new Body([&](Body& self) {
        self.Synchronize([&] {
            order += "outer(";
            self.Synchronize([&] { order += "inner"; });
            order += ")";
        });
    }));
    w->Synchronize([&] { order += "direct;"; });  // from the main thread itself
    EXPECT_EQ(order, "direct;");

    w->Resume();
    ASSERT_TRUE(w->WaitFor(kEnough));
    EXPECT_EQ(order, "direct;outer(inner)");
}

TEST(Worker, ErrorInStepIsRaisedAgainInWorker) {
    std::string caught;
    ThreadPtr<Body> w(new Body([&](Body& self) {
        try {
            self.Synchronize([] { throw std::runtime_error("table is gone"); });
        } catch (const std::runtime_error& e) {
            caught += e.what();
        }
        try {
            self.Synchronize([] { throw 42; });
        } catch (int v) {
            caught += ";" + std::to_string(v);
        }
    }));
    w->Resume();
    ASSERT_TRUE(w->WaitFor(kEnough));
    EXPECT_EQ(caught, "table is gone;42");
}

TEST(Worker, WaitForWorksOffHandOversWithoutEventLoop) {
    std::atomic<int> steps{0};
    QThread* stepThread = nullptr;
    ThreadPtr<Body> w(new Body([&](Body& self) {
        for (int i = 0; i < 3; ++i) self.Synchronize([&] { stepThread = QThread::currentThread(); ++steps; });
    }));
    w->Resume();
    ASSERT_TRUE(w->WaitFor(kEnough));
    EXPECT_EQ(steps.load(), 3);
    EXPECT_EQ(stepThread, QCoreApplication::instance()->thread());
}

TEST(Worker, WaitForGivesUpWhileWorkerStillRuns) {
    ThreadPtr<Body> w(new Body([](Body& self) { self.Sleep(60000); }));
    w->Resume();
    EXPECT_FALSE(w->WaitFor(50));
    w->Terminate();  // ends the pause early
    EXPECT_TRUE(w->WaitFor(kEnough));
}

TEST(Worker, SuspendFromStepHaltsAfterThatStepUntilResumed) {
    std::atomic<int> count{0};
    ThreadPtr<Body> w(new Body([&](Body& self) {
        for (int i = 0; i < 5; ++i)
            self.Synchronize([&] {
                if (++count == 2) self.Suspend();
            });
    }));
    w->Resume();
    ASSERT_TRUE(platform::RunMainThreadStepsUntil([&] { return count.load() == 2; }, kEnough));
    RunStepsFor(200);
    EXPECT_EQ(count.load(), 2);
    EXPECT_TRUE(w->Suspended());
    EXPECT_FALSE(w->Finished());

    w->Resume();
    ASSERT_TRUE(w->WaitFor(kEnough));
    EXPECT_EQ(count.load(), 5);
}

TEST(Worker, SuspendHaltsBeforeNextHandOver) {
    std::atomic<bool> running{false}, go{false};
    std::atomic<int> count{0};
    ThreadPtr<Body> w(new Body([&](Body& self) {
        running = true;
        while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        self.Synchronize([&] { ++count; });
    }));
    w->Resume();
    ASSERT_TRUE(WaitUntil(running));
    w->Suspend();
    go = true;
    RunStepsFor(200);
    EXPECT_EQ(count.load(), 0);

    w->Resume();
    ASSERT_TRUE(w->WaitFor(kEnough));
    EXPECT_EQ(count.load(), 1);
}

TEST(Worker, SuspendHaltsInsidePauseEvenWhenTerminated) {
    std::atomic<bool> entered{false}, woke{false};
    std::atomic<int> pauseResult{-1};
    ThreadPtr<Body> w(new Body([&](Body& self) {
        entered = true;
        pauseResult = self.Sleep(60000) ? 1 : 0;
        woke = true;
    }));
    w->Resume();
    ASSERT_TRUE(WaitUntil(entered));
    // The shutdown's order: suspend where it stands, then mark terminated.
    w->Suspend();
    w->Terminate();
    RunStepsFor(200);
    EXPECT_FALSE(woke.load());

    w->Resume();
    ASSERT_TRUE(w->WaitFor(kEnough));
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(pauseResult.load(), 0);  // cut short, not the full minute
}

TEST(Worker, TerminateWithStepPendingEndsOnceWaitForRunsIt) {
    std::atomic<bool> handing{false};
    std::atomic<int> steps{0};
    ThreadPtr<Body> w(new Body([&](Body& self) {
        while (!self.Terminated()) {
            handing = true;
            self.Synchronize([&] { ++steps; });
        }
    }));
    w->Resume();
    ASSERT_TRUE(WaitUntil(handing));  // the worker is at (or about to be at) its hand-over
    w->Terminate();
    ASSERT_TRUE(w->WaitFor(kEnough));
    EXPECT_TRUE(w->Finished());
    EXPECT_GE(steps.load(), 1);
}

TEST(Worker, ReleaseOfNeverStartedWorkerSkipsBody) {
    bool ran = false;
    ThreadPtr<Body> w(new Body([&](Body&) { ran = true; }));
    EXPECT_TRUE(w->Suspended());
    w.reset();
    EXPECT_FALSE(ran);
}

TEST(Worker, ReleaseLetsWorkerSuspendedInItsOwnStepLeaveAndEnd) {
    std::atomic<bool> stepRan{false}, afterStep{false};
    ThreadPtr<Body> w(new Body([&](Body& self) {
        self.Synchronize([&] {
            stepRan = true;
            self.Suspend();  // the step stops its own worker and marks it done
            self.Terminate();
        });
        afterStep = true;
    }));
    w->SetPriority(platform::tpHighest);
    w->Resume();
    ASSERT_TRUE(platform::RunMainThreadStepsUntil([&] { return stepRan.load(); }, kEnough));
    RunStepsFor(100);
    EXPECT_TRUE(w->Suspended());
    EXPECT_FALSE(afterStep.load());

    EXPECT_TRUE(w->Release());
    EXPECT_TRUE(afterStep.load());
    EXPECT_TRUE(w->Finished());
}

// Stops three workers at program end; exits 0 when each was released as
// expected.
[[noreturn]] void StopAllScenario() {
    std::atomic<int> stopped{0};
    std::atomic<bool> pendingStepRan{false}, halted{false}, pausing{false}, handing{false};
    auto counting = [&](std::function<void(Body&)> f) {
        return new Body([&stopped, f](Body& self) {
            try {
                f(self);
            } catch (const platform::WorkerStopped&) {
                ++stopped;
            }
        });
    };
    // Halted after a step that suspended it.
    ThreadPtr<Body> a(counting([&](Body& self) {
        self.Synchronize([&] { self.Suspend(); halted = true; });
        self.Synchronize([] {});
    }));
    // In a long pause.
    ThreadPtr<Body> b(counting([&](Body& self) {
        pausing = true;
        self.Sleep(600000);
    }));
    // Waiting for a step that the main thread never gets to.
    ThreadPtr<Body> c(counting([&](Body& self) {
        handing = true;
        self.Synchronize([&] { pendingStepRan = true; });
    }));
    a->Resume();
    platform::RunMainThreadStepsUntil([&] { return halted.load(); }, kEnough);
    b->Resume();
    c->Resume();
    if (!WaitUntil(pausing) || !WaitUntil(handing)) std::_Exit(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const bool ended = platform::StopAllWorkers(kEnough);
    const bool ok = ended && stopped.load() == 3 && !pendingStepRan.load() &&
                    platform::WorkersStopping().load() && a->Finished() && b->Finished() &&
                    c->Finished();
    std::_Exit(ok ? 0 : 1);
}

// The program-end stop is final for the process, so it runs in a child.
TEST(WorkerDeathTest, StopAllWorkersReleasesHaltedPausingAndWaitingWorkers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StopAllScenario(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
