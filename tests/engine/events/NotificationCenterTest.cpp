// The notification centre: names, senders, and observers changing while posting.
#include "support/EventsFixture.h"

using namespace evtest;

namespace {
// Adds callbacks to the shared notification centre, posts by name and checks which callbacks ran,
// in what order and with which object. An observer is known by its target's address and a name, so
// the addresses of local ints serve as targets. The last test changes the observers and posts
// again from inside a callback, then posts once more to see what lasted.
class NotificationCenterTest : public EventsTest {
protected:
    NotificationCenter* nc() { return NotificationCenter::getInstance(); }
    NotificationCenter::Callback note(const std::string& word) {
        return [this, word](Ref*) { journal.add(word); };
    }
};
} // namespace

TEST_F(NotificationCenterTest, SenderFilterDecidesWhoHears) {
    RefPtr<Node> a = Node::create();
    RefPtr<Node> b = Node::create();
    struct Case {
        const char* title;
        Ref* observerSender;
        Ref* posted;
        bool heard;
    };
    // A post is held back when both the observer's sender and the posted object are set and
    // differ. A null on either side matches.
    const Case cases[] = {
        {"no sender, no object", nullptr, nullptr, true},
        {"no sender hears any object", nullptr, a.get(), true},
        {"a sender hears posts without object", a.get(), nullptr, true},
        {"a sender hears its own object", a.get(), a.get(), true},
        {"a sender ignores other objects", a.get(), b.get(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        int target = 0;
        Ref* got = nullptr;
        bool called = false;
        nc()->addObserver(&target, [&](Ref* o) { called = true; got = o; }, "n", c.observerSender);
        nc()->postNotification("n", c.posted);
        nc()->postNotification("other", c.posted);
        EXPECT_EQ(called, c.heard);
        if (c.heard) {
            EXPECT_EQ(got, c.posted);
        }
        // The target and the captured variables end with this loop pass, so the observer must be
        // gone before then.
        nc()->removeObserver(&target, "n");
        EXPECT_FALSE(nc()->hasObserver(&target, "n"));
    }
}

TEST_F(NotificationCenterTest, OneObserverPerTargetAndName) {
    int t1 = 0, t2 = 0;
    nc()->addObserver(&t1, note("first"), "n");
    nc()->addObserver(&t1, note("again"), "n");  // ignored
    nc()->addObserver(&t1, note("m"), "m");
    nc()->addObserver(&t2, note("second"), "n");
    // The repeated "n" for t1 adds nothing and its "m" is counted under another name, which leaves
    // t1 and t2.
    EXPECT_EQ(nc()->getObserverCount("n"), 2u);
    nc()->postNotification("n");
    EXPECT_EQ(journal.str(), "first second");

    // The return value is the number removed, here "n" and "m"; a second call finds none.
    EXPECT_EQ(nc()->removeAllObservers(&t1), 2);
    EXPECT_EQ(nc()->removeAllObservers(&t1), 0);
    nc()->postNotification("n");
    nc()->postNotification("m");
    EXPECT_EQ(journal.str(), "first second second");
}

TEST_F(NotificationCenterTest, ObserversChangingDuringAPost) {
    int a = 0, b = 0, c = 0, late = 0;
    nc()->addObserver(&a, [&](Ref*) {
        journal.add("a");
        nc()->removeObserver(&a, "n");  // itself
        nc()->removeObserver(&b, "n");  // one still to come
        // An observer added during a post waits for the next one, so "late" is missing from the
        // first result.
        nc()->addObserver(&late, note("late"), "n");
    }, "n");
    nc()->addObserver(&b, note("b"), "n");
    nc()->addObserver(&c, [&](Ref*) {
        journal.add("c");
        // The nested post runs at once, so "inner" is written before the outer post goes on.
        nc()->postNotification("inner");  // nested post
    }, "n");
    nc()->addObserver(&c, note("inner"), "inner");

    nc()->postNotification("n");
    EXPECT_EQ(journal.str(), "a c inner");
    journal.clear();
    nc()->postNotification("n");
    // a and b are gone for good, and late runs after c because it was added last.
    EXPECT_EQ(journal.str(), "c inner late");
    EXPECT_FALSE(nc()->hasObserver(&a, "n"));
    EXPECT_FALSE(nc()->hasObserver(&b, "n"));
}
