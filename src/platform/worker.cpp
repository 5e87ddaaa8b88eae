#include "platform/worker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>
#include <deque>
#include <set>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

enum StepState { kPending, kRunning, kDone, kDropped };

struct Step {
    explicit Step(const std::function<void()>& f) : fn(f) {}
    std::function<void()> fn;
    std::exception_ptr error;
    std::mutex m;
    std::condition_variable cv;
    StepState state = kPending;  // guarded by m
};

// The queue the main thread works off. `signal` counts hand-overs and thread
// ends so that waiters on the main thread can tell that something happened.
struct MainQueue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<Step>> steps;
    unsigned long long signal = 0;
};

// Never destroyed: workers may still touch it while the process ends.
MainQueue& Queue() {
    static MainQueue* q = new MainQueue;
    return *q;
}

struct Registry {
    std::mutex m;
    std::set<TThread*> workers;
};

Registry& Workers() {
    static Registry* r = new Registry;
    return *r;
}

std::atomic<bool> g_stopping{false};

bool IsMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Signal() {
    MainQueue& q = Queue();
    {
        std::lock_guard<std::mutex> g(q.m);
        ++q.signal;
    }
    q.cv.notify_all();
}

void Finish(Step& s, StepState state) {
    {
        std::lock_guard<std::mutex> g(s.m);
        s.state = state;
    }
    s.cv.notify_all();
}

// Runs the oldest waiting step, if any. Returns whether one ran.
bool RunOneStep() {
    std::shared_ptr<Step> s;
    {
        MainQueue& q = Queue();
        std::lock_guard<std::mutex> g(q.m);
        if (q.steps.empty()) return false;
        s = q.steps.front();
        q.steps.pop_front();
        std::lock_guard<std::mutex> sg(s->m);
        s->state = kRunning;
    }
    try {
        s->fn();
    } catch (...) {
        s->error = std::current_exception();
    }
    Finish(*s, kDone);
    return true;
}

// How far below the program a lower-priority worker runs, in nice levels.
// Linux shares the processor by weight rather than by strict priority, so
// one level (a tenth less) would hardly be felt; five make such a worker
// take about a third of what a normal thread gets when both want to run.
constexpr int kLowerNiceSteps = 5;

// Gives the calling thread the nice value for `p`, counted from the
// program's own (its main thread's). Linux keeps a nice value per thread
// and ignores the priority a thread is started with under the normal
// policy. Raising above the program would need privileges, so the highest
// priority stays at the program's level.
void ApplyNice(pid_t tid, TThreadPriority p) {
    if (tid <= 0) return;
    const int base = getpriority(PRIO_PROCESS, getpid());
    const int nice = p == tpLower ? base + kLowerNiceSteps : base;
    (void)setpriority(PRIO_PROCESS, id_t(tid), nice);
}

QThread::Priority ToQt(TThreadPriority p) {
    switch (p) {
        case tpLower: return QThread::LowPriority;
        case tpHighest: return QThread::HighestPriority;
        case tpNormal: break;
    }
    return QThread::NormalPriority;
}

}  // namespace

class TThread::Runner : public QThread {
public:
    explicit Runner(TThread* owner) : owner_(owner) {}

protected:
    void run() override { owner_->Run(); }

private:
    TThread* owner_;
};

TThread::TThread() : runner_(std::make_unique<Runner>(this)) {
    Registry& r = Workers();
    std::lock_guard<std::mutex> g(r.m);
    r.workers.insert(this);
}

TThread::~TThread() {
    bool ended = Release();
    {
        Registry& r = Workers();
        std::lock_guard<std::mutex> g(r.m);
        r.workers.erase(this);
    }
    // A thread that would not end cannot be destroyed under its feet; the
    // process takes it down.
    if (!ended) (void)runner_.release();
}

void TThread::Run() {
    tid_.store(gettid());
    ApplyNice(tid_.load(), priority_.load());
    try {
        if (!terminated_.load()) Execute();
    } catch (...) {
        // An error escaping the body ends the thread; nobody is told.
    }
    finished_.store(true);
    Signal();
}

void TThread::Resume() {
    if (finished_.load() || g_stopping.load()) return;
    if (!started_.exchange(true)) {
        suspended_.store(false);
        runner_->start(ToQt(priority_.load()));
        return;
    }
    {
        std::lock_guard<std::mutex> g(m_);
        suspended_.store(false);
    }
    cv_.notify_all();
}

void TThread::Suspend() {
    {
        std::lock_guard<std::mutex> g(m_);
        suspended_.store(true);
    }
    // A pause under way halts at once, keeping what is left of it.
    cv_.notify_all();
}

void TThread::Wake() {
    { std::lock_guard<std::mutex> g(m_); }
    cv_.notify_all();
}

void TThread::SetPriority(TThreadPriority p) {
    priority_.store(p);
    if (started_.load() && runner_->isRunning()) {
        runner_->setPriority(ToQt(p));
        ApplyNice(tid_.load(), p);
    }
}

void TThread::HaltWhileSuspended(std::unique_lock<std::mutex>& lock) {
    cv_.wait(lock, [this] { return !suspended_.load() || g_stopping.load(); });
    if (g_stopping.load()) throw WorkerStopped();
}

void TThread::Synchronize(const std::function<void()>& step) {
    if (IsMainThread()) {
        step();
        return;
    }
    if (!QCoreApplication::instance()) throw WorkerStopped();
    {
        std::unique_lock<std::mutex> lock(m_);
        HaltWhileSuspended(lock);
    }
    auto s = std::make_shared<Step>(step);
    {
        MainQueue& q = Queue();
        std::lock_guard<std::mutex> g(q.m);
        // Checked under the queue's lock so that StopAllWorkers, which drops
        // the queue under the same lock, cannot miss this step.
        if (g_stopping.load()) throw WorkerStopped();
        q.steps.push_back(s);
        ++q.signal;
    }
    Queue().cv.notify_all();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { RunOneStep(); }, Qt::QueuedConnection);
    {
        std::unique_lock<std::mutex> sl(s->m);
        s->cv.wait(sl, [&] { return s->state == kDone || s->state == kDropped; });
        if (s->state == kDropped) throw WorkerStopped();
    }
    {
        std::unique_lock<std::mutex> lock(m_);
        HaltWhileSuspended(lock);
    }
    if (s->error) std::rethrow_exception(s->error);
}

bool TThread::Sleep(int ms) {
    std::unique_lock<std::mutex> lock(m_);
    auto deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        if (g_stopping.load()) throw WorkerStopped();
        if (suspended_.load()) {
            // The rest of the pause follows the resumption.
            const auto left = deadline - Clock::now();
            HaltWhileSuspended(lock);
            deadline = Clock::now() + (left.count() > 0 ? left : Clock::duration::zero());
            continue;
        }
        if (terminated_.load()) return false;
        if (Clock::now() >= deadline) return true;
        cv_.wait_until(lock, deadline);
    }
}

bool TThread::WaitFor(int timeoutMs) {
    if (finished_.load()) return true;
    return RunMainThreadStepsUntil([this] { return finished_.load(); }, timeoutMs);
}

bool TThread::Release() {
    if (released_.exchange(true)) return Finished() || !started_.load();
    Terminate();
    if (!started_.exchange(true)) {
        // Never started: it ends without running its body.
        finished_.store(true);
        return true;
    }
    {
        std::lock_guard<std::mutex> g(m_);
        suspended_.store(false);
    }
    cv_.notify_all();
    const bool ended = WaitFor(g_stopping.load() ? 0 : -1);
    if (ended) runner_->wait();
    return ended;
}

int DrainMainThreadSteps() {
    if (!IsMainThread()) return 0;
    int n = 0;
    while (RunOneStep()) ++n;
    return n;
}

bool RunMainThreadStepsUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    MainQueue& q = Queue();
    for (;;) {
        unsigned long long seen;
        {
            std::lock_guard<std::mutex> g(q.m);
            seen = q.signal;
        }
        DrainMainThreadSteps();
        if (done()) return true;
        std::unique_lock<std::mutex> lock(q.m);
        auto woken = [&] { return q.signal != seen; };
        if (timeoutMs < 0) {
            q.cv.wait(lock, woken);
        } else if (!q.cv.wait_until(lock, deadline, woken)) {
            lock.unlock();
            return done();
        }
    }
}

bool StopAllWorkers(int timeoutMs) {
    g_stopping.store(true);
    MainQueue& q = Queue();
    std::deque<std::shared_ptr<Step>> dropped;
    {
        std::lock_guard<std::mutex> g(q.m);
        dropped.swap(q.steps);
        ++q.signal;
    }
    for (auto& s : dropped) Finish(*s, kDropped);
    q.cv.notify_all();

    std::vector<TThread*> workers;
    {
        Registry& r = Workers();
        std::lock_guard<std::mutex> g(r.m);
        workers.assign(r.workers.begin(), r.workers.end());
    }
    for (TThread* w : workers) w->Terminate();

    auto allEnded = [&] {
        for (TThread* w : workers) {
            if (w->started_.load() && !w->finished_.load()) return false;
        }
        return true;
    };
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    std::unique_lock<std::mutex> lock(q.m);
    if (timeoutMs < 0) {
        q.cv.wait(lock, allEnded);
        return true;
    }
    return q.cv.wait_until(lock, deadline, allEnded);
}

const std::atomic<bool>& WorkersStopping() { return g_stopping; }

}  // namespace platform
