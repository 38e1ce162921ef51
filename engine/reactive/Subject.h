#pragma once
// Subjects: streams the owner publishes to.
//  - Delivery follows the listener lists' rules (engine/kernel/ListenerList.h): synchronous, in
//    subscription order, to the subscribers present when the value is published; a handler
//    may publish again (the delivery nests).
//  - A handler's exception is logged with the stream's name and delivery goes on.
//  - Subject keeps no value (no replay). BehaviorSubject and ReactiveProperty hold one and give
//    it to each new subscriber at once; ReactiveProperty publishes only real changes.
//  - OnCompleted tells every subscriber, ends every subscription and ignores later values; a
//    later subscriber is told at once.
// Main thread only.
#include "engine/kernel/ListenerList.h"
#include "engine/reactive/Observable.h"

#include <optional>
#include <string>

namespace Engine {

namespace Detail {

template <typename T>
struct SubjectCore {
  explicit SubjectCore(std::string n) : name(std::move(n)) {}
  std::string name;
  SlotList<Observer<T>> observers;
  std::optional<T> current;  // held by value subjects
  bool completed = false;
};

template <typename T>
Disposable Subscribe(const std::shared_ptr<SubjectCore<T>>& core, Observer<T> observer) {
  if (core->completed) {
    if (observer.OnCompleted) GuardListener(core->name, observer.OnCompleted);
    return Disposable();
  }
  const int id = core->observers.Add(std::move(observer));
  std::weak_ptr<SubjectCore<T>> weakCore = core;
  Disposable subscription([weakCore, id] {
    if (auto c = weakCore.lock()) c->observers.Remove(id);
  });
  if (core->current) {
    T value = *core->current;
    core->observers.VisitOne(id, [&](Observer<T>& o) {
      if (o.OnNext) GuardListener(core->name, [&] { o.OnNext(value); });
    });
  }
  return subscription;
}

template <typename T>
void Publish(std::shared_ptr<SubjectCore<T>> core, const T& value) {
  // core is held by value: a handler may destroy the subject that is delivering.
  if (core->completed) return;
  core->observers.ForEach([&](Observer<T>& o) {
    if (o.OnNext && !core->completed) GuardListener(core->name, [&] { o.OnNext(value); });
  });
}

template <typename T>
void Complete(std::shared_ptr<SubjectCore<T>> core) {
  if (core->completed) return;
  core->completed = true;
  core->observers.ForEach([&](Observer<T>& o) {
    if (o.OnCompleted) GuardListener(core->name, o.OnCompleted);
  });
  core->observers.RemoveAll();
}

template <typename T>
Observable<T> ObservableOf(const std::shared_ptr<SubjectCore<T>>& core) {
  return Observable<T>([core](Observer<T> o) { return Subscribe(core, std::move(o)); });
}

}  // namespace Detail

template <typename T>
class Subject : public ObservableMethods<Subject<T>, T> {
 public:
  explicit Subject(std::string name = {}) : _core(std::make_shared<Detail::SubjectCore<T>>(std::move(name))) {}
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  void OnNext(const T& value) { Detail::Publish(_core, value); }
  void OnNext()
    requires std::is_same_v<T, Unit>
  {
    Detail::Publish(_core, Unit{});
  }
  void OnCompleted() { Detail::Complete(_core); }

  Observable<T> AsObservable() const { return Detail::ObservableOf(_core); }
  const std::string& Name() const { return _core->name; }
  std::size_t ObserverCount() const { return _core->observers.Count(); }
  bool HasObservers() const { return ObserverCount() > 0; }
  bool IsCompleted() const { return _core->completed; }

 private:
  std::shared_ptr<Detail::SubjectCore<T>> _core;
};

// A subject with a current value, replayed to each new subscriber. Every OnNext publishes.
template <typename T>
class BehaviorSubject : public ObservableMethods<BehaviorSubject<T>, T> {
 public:
  explicit BehaviorSubject(T initial, std::string name = {})
      : _core(std::make_shared<Detail::SubjectCore<T>>(std::move(name))) {
    _core->current = std::move(initial);
  }
  BehaviorSubject(const BehaviorSubject&) = delete;
  BehaviorSubject& operator=(const BehaviorSubject&) = delete;

  const T& Value() const { return *_core->current; }
  void OnNext(const T& value) {
    if (_core->completed) return;
    // Delivered from a copy: a nested OnNext replaces the held value mid-delivery.
    T copy = value;
    _core->current = copy;
    Detail::Publish(_core, copy);
  }
  void OnCompleted() { Detail::Complete(_core); }

  Observable<T> AsObservable() const { return Detail::ObservableOf(_core); }
  const std::string& Name() const { return _core->name; }
  std::size_t ObserverCount() const { return _core->observers.Count(); }

 private:
  std::shared_ptr<Detail::SubjectCore<T>> _core;
};

// A value that tells its subscribers the current value at once and then each change. Setting
// a value equal (operator==) to the current one publishes nothing.
template <typename T>
class ReactiveProperty : public ObservableMethods<ReactiveProperty<T>, T> {
 public:
  explicit ReactiveProperty(T initial = T{}, std::string name = {}) : _subject(std::move(initial), std::move(name)) {}

  const T& Value() const { return _subject.Value(); }
  void SetValue(const T& value) {
    if (_subject.Value() == value) return;
    _subject.OnNext(value);
  }

  Observable<T> AsObservable() const { return _subject.AsObservable(); }
  const std::string& Name() const { return _subject.Name(); }
  std::size_t ObserverCount() const { return _subject.ObserverCount(); }

 private:
  BehaviorSubject<T> _subject;
};

// A button's click stream; the UI layer's button publishes with Click() and completes the
// stream when the button is destroyed, so its subscribers are let go with it.
class ButtonClickStream : public Subject<Unit> {
 public:
  explicit ButtonClickStream(std::string name = "OnClick") : Subject<Unit>(std::move(name)) {}
  void Click() { OnNext(); }
};

}  // namespace Engine
