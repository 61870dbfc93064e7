#pragma once

#include <functional>

// What keeps the window alive while a data-store call waits for another program's lock.
// The data layer knows no widgets: the user interface installs an observer, and a call on
// the thread it watches that waits longer than a moment hands the rest of its waiting to
// it. The observer runs that work on another thread and returns once it finished, showing
// meanwhile that the program waits and taking no user input, so the caller is never
// re-entered from the window.
class WaitObserver
{
public:
    virtual ~WaitObserver();

    // True when calls on the current thread are to be handed over (the GUI thread).
    virtual bool watchesCurrentThread() const = 0;
    // Runs `work` on another thread and returns when it has finished; rethrows what it threw.
    virtual void wait(const std::function<void()> &work) = 0;

    // Null removes the observer; removing one that is not installed changes nothing.
    static void install(WaitObserver *observer);
    static void remove(WaitObserver *observer);
    static WaitObserver *installed();
};
