#pragma once
// Worker threads and the hand-over of steps to the main thread.
//
// A worker is a TThread subclass that overrides Execute(). It is created
// suspended and starts running at its first Resume().
//
// Main-thread steps: a worker calls Synchronize(step); the step joins a
// queue of our own that the main thread works off, one step per pass of its
// event loop (so a step always runs between two events), and the worker
// blocks until its step has run. Whatever the step throws is thrown again in
// the worker. Called on the main thread, Synchronize runs the step at once,
// so a step that hands over another step simply runs it. WaitFor and
// RunMainThreadStepsUntil keep working the queue while they wait, so a
// worker blocked in a hand-over can always get through it.
//
// Suspension is cooperative: Suspend() only asks, and the worker halts at
// its next hand-over (before handing the step over, or after its step has
// run) or inside a pause (Sleep). Those are the only places it halts, so it
// never halts while holding a lock of its own. Suspended() reports the
// request, not whether the thread has reached its halting point yet.
//
// Program end: StopAllWorkers() marks every worker terminated, drops the
// steps still waiting in the queue, and releases every worker that is
// halted, pausing or waiting for a step, by throwing WorkerStopped at that
// point (and at every later hand-over or pause). It then waits a bounded
// time for the threads to end. An Execute body that catches every exception
// must test Terminated() at the head of its loops to end there.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace platform {

enum TThreadPriority {
    tpLower,    // one step below normal
    tpNormal,
    tpHighest,  // the highest below time-critical
};

// Thrown in a worker at a hand-over or pause once the program is stopping
// its workers.
class WorkerStopped : public std::runtime_error {
public:
    WorkerStopped() : std::runtime_error("worker stopped for program end") {}
};

class TThread {
public:
    TThread();
    // Releases the worker (see Release) unless that was done already. A
    // subclass's own members are gone by the time this runs, so owners should
    // Release before deleting; ThreadPtr does that.
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts the thread the first time, otherwise lifts a suspension.
    void Resume();
    // Asks the worker to halt at its next hand-over or pause.
    void Suspend();
    bool Suspended() const { return suspended_.load(); }

    void Terminate() { terminated_.store(true); Wake(); }
    bool Terminated() const { return terminated_.load(); }

    // True once the thread has run (or skipped) its body and ended.
    bool Finished() const { return finished_.load(); }

    // Waits until the thread has ended, working off main-thread steps in the
    // meantime when called on the main thread. timeoutMs < 0 waits without
    // limit. Returns Finished(). A thread that was never started does not end
    // by itself.
    bool WaitFor(int timeoutMs = -1);

    // What releasing a worker means: set its terminate request, resume it if
    // it is suspended (a thread that never started ends without running its
    // body), and wait until it has ended, working off main-thread steps.
    // Once StopAllWorkers has run it does not wait any longer. Returns whether
    // the thread has ended (only then may the object be deleted).
    bool Release();

    // Also sets the thread's own nice value (tpLower: below the program).
    void SetPriority(TThreadPriority p);
    TThreadPriority Priority() const { return priority_.load(); }

    // Hands `step` to the main thread and blocks until it has run (see the
    // top of this file). Throws what the step threw, or WorkerStopped.
    void Synchronize(const std::function<void()>& step);

    // A pause on the worker's own thread. It halts here while the worker is
    // suspended (the rest of the pause follows the resumption) and ends early
    // once the worker is terminated; returns false when it ended early.
    // Throws WorkerStopped at program end.
    bool Sleep(int ms);

protected:
    virtual void Execute() = 0;

private:
    class Runner;
    friend class Runner;
    friend bool StopAllWorkers(int timeoutMs);

    void Run();
    // Halts while suspended; throws WorkerStopped at program end. Call with
    // `lock` holding m_.
    void HaltWhileSuspended(std::unique_lock<std::mutex>& lock);
    void Wake();

    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<bool> started_{false};
    std::atomic<bool> suspended_{true};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> released_{false};
    std::atomic<TThreadPriority> priority_{tpNormal};
    std::atomic<int> tid_{0};  // the thread's id for its nice value, once it runs
    std::unique_ptr<Runner> runner_;
};

// Owns a worker and releases it before deleting it; a worker that would not
// end at program end is left to the process rather than deleted while it
// runs.
struct ThreadReleaser {
    void operator()(TThread* t) const {
        if (t && t->Release()) delete t;
    }
};
template <class T>
using ThreadPtr = std::unique_ptr<T, ThreadReleaser>;

// Works off the main-thread steps waiting now. Main thread only (elsewhere
// it does nothing). Returns how many ran.
int DrainMainThreadSteps();

// Works off main-thread steps as they come until `done` returns true or
// timeoutMs has passed (timeoutMs < 0: no limit). `done` is tested before
// each wait, whenever a step has been handed over or a worker has ended, and
// at the end. Main thread only. Returns the last result of `done`.
bool RunMainThreadStepsUntil(const std::function<bool()>& done, int timeoutMs);

// The program-end release described at the top of this file. Waits at most
// timeoutMs for the threads to end; returns whether they all did.
bool StopAllWorkers(int timeoutMs);

// Set by StopAllWorkers; long operations on a worker (a download) can watch
// it to end early.
const std::atomic<bool>& WorkersStopping();

// A short text flag ("yes"/"no", "aa", "true"/"false") that one thread
// writes and another reads; every read sees a whole value.
class SharedText {
public:
    SharedText() = default;
    explicit SharedText(const QString& v) : value_(v) {}
    QString Get() const {
        std::lock_guard<std::mutex> g(m_);
        return value_;
    }
    void Set(const QString& v) {
        std::lock_guard<std::mutex> g(m_);
        value_ = v;
    }
    bool Is(const QString& v) const {
        std::lock_guard<std::mutex> g(m_);
        return value_ == v;
    }
    SharedText& operator=(const QString& v) {
        Set(v);
        return *this;
    }

private:
    mutable std::mutex m_;
    QString value_;
};

}  // namespace platform
