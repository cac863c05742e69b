#pragma once
// A handler is a bound method of a step: called with the sender that raised it, dropped
// silently when the step it belongs to has been destroyed. An empty handler means "none"
// and is never called.

#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>

class Handler {
public:
    Handler() = default;

    // Bind a method taking the sender.
    template <class T>
    Handler(T* obj, void (T::*method)(QObject*))
        : guard_(obj), guarded_(true), fn_([obj, method](QObject* s) { (obj->*method)(s); }) {}

    // Bind a method that ignores the sender.
    template <class T>
    Handler(T* obj, void (T::*method)())
        : guard_(obj), guarded_(true), fn_([obj, method](QObject*) { (obj->*method)(); }) {}

    // Bind any callable to the lifetime of `owner` (null owner: unguarded).
    Handler(QObject* owner, std::function<void(QObject*)> fn)
        : guard_(owner), guarded_(owner != nullptr), fn_(std::move(fn)) {}

    explicit operator bool() const { return fn_ && (!guarded_ || !guard_.isNull()); }

    void operator()(QObject* sender) const {
        if (*this) fn_(sender);
    }

    void clear() {
        fn_ = nullptr;
        guard_.clear();
        guarded_ = false;
    }

private:
    QPointer<QObject> guard_;
    bool guarded_ = false;
    std::function<void(QObject*)> fn_;
};
