/*
 * Exercises engine::Channel, a list of handlers that Raise calls in the order they subscribed.
 * Handlers are registered as a receiver plus a member function, or as a token address plus a
 * callable, and the same pair is used to take them off again. Recorder writes its name and the
 * raised value to a log shared by several receivers, so one vector shows both who ran and in what
 * order. The later tests cover changes made from inside a raise and subscriptions from several
 * threads.
 */
#include "engine/core/channel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Recorder {
  // Not owned: the log must outlive the recorder, and sharing one log is what makes the order
  // between recorders visible.
  std::vector<std::string>* log;
  std::string name;
  void OnEvent(int v) { log->push_back(name + std::to_string(v)); }
};

// Outlives the test that uses it, so that test has to take its local receivers off before they go
// out of scope.
engine::Channel<int> channel;

TEST(Channel, RaiseWithNoHandlerDoesNothing) {
  engine::Channel<int> empty;
  empty.Raise(1);
  EXPECT_EQ(empty.Count(), 0u);
}

TEST(Channel, CallsHandlersInOrderAndUnsubscribeRemovesOne) {
  std::vector<std::string> log;
  Recorder a{&log, "A"}, b{&log, "B"}, c{&log, "C"};
  engine::Channel<int> ch;
  ch.Subscribe(&a, &Recorder::OnEvent);
  ch.Subscribe(&b, &Recorder::OnEvent);
  ch.Subscribe(&c, &Recorder::OnEvent);
  ch.Raise(1);
  ch.Unsubscribe(&b, &Recorder::OnEvent);
  ch.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "B1", "C1", "A2", "C2"}));
}

TEST(Channel, DuplicateRunsTwiceAndOneUnsubscribeLeavesOne) {
  std::vector<std::string> log;
  Recorder a{&log, "A"};
  engine::Channel<int> ch;
  ch.Subscribe(&a, &Recorder::OnEvent);
  ch.Subscribe(&a, &Recorder::OnEvent);
  ch.Raise(1);
  ch.Unsubscribe(&a, &Recorder::OnEvent);
  ch.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "A1", "A2"}));
}

TEST(Channel, UnsubscribeOfUnknownHandlerChangesNothing) {
  std::vector<std::string> log;
  Recorder a{&log, "A"}, b{&log, "B"};
  engine::Channel<int> ch;
  ch.Subscribe(&a, &Recorder::OnEvent);
  ch.Unsubscribe(&b, &Recorder::OnEvent);
  ch.Raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A1"}));
}

// The same receiver with two different operations, and two receivers with the
// same operation, are different registrations.
struct Two {
  int first = 0, second = 0;
  void First(int) { ++first; }
  void Second(int) { ++second; }
};

TEST(Channel, EqualityNeedsBothReceiverAndOperation) {
  Two x, y;
  engine::Channel<int> ch;
  ch.Subscribe(&x, &Two::First);
  ch.Subscribe(&x, &Two::Second);
  ch.Subscribe(&y, &Two::First);
  // Takes off one of three registrations; x.Second shares the receiver and y.First the operation,
  // and both must survive.
  ch.Unsubscribe(&x, &Two::First);
  ch.Raise(0);
  EXPECT_EQ(x.first, 0);
  EXPECT_EQ(x.second, 1);
  EXPECT_EQ(y.first, 1);
}

// A handler that unsubscribes itself (and subscribes another) during a raise
// is still called for that raise; the change shows at the next raise.
struct SelfRemover {
  engine::Channel<int>* ch;
  Recorder* late;
  int calls = 0;
  void OnEvent(int) {
    ++calls;
    ch->Unsubscribe(this, &SelfRemover::OnEvent);
    ch->Subscribe(late, &Recorder::OnEvent);
  }
};

TEST(Channel, ChangesDuringRaiseApplyToLaterRaises) {
  std::vector<std::string> log;
  Recorder late{&log, "L"};
  Recorder after{&log, "A"};
  SelfRemover s{&channel, &late};
  channel.Subscribe(&s, &SelfRemover::OnEvent);
  channel.Subscribe(&after, &Recorder::OnEvent);
  channel.Raise(1);
  EXPECT_EQ(s.calls, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"A1"}));
  channel.Raise(2);
  EXPECT_EQ(s.calls, 1);
  // L2 comes last because late was subscribed during the first raise, behind after.
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "A2", "L2"}));
  // s has already removed itself; these two would otherwise stay behind as pointers to dead
  // locals.
  channel.Unsubscribe(&after, &Recorder::OnEvent);
  channel.Unsubscribe(&late, &Recorder::OnEvent);
}

TEST(Channel, ConcurrentSubscribersAllLand) {
  engine::Channel<> ch;
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  // Sized before the threads start and not resized, so the element addresses stay valid as tokens.
  std::vector<int> tokens(kThreads * kEach);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Gives each subscription its own token: thread 1 takes elements 500 to 999, for example.
      for (int i = 0; i < kEach; ++i) ch.Subscribe(nullptr, &tokens[t * kEach + i], [] {});
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(ch.Count(), static_cast<std::size_t>(kThreads * kEach));
}

}  // namespace
