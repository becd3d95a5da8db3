/*
 * Tests TComponent ownership: owners free what they own, freeing notifies the owner and any
 * watcher registered through FreeNotification, names are unique per owner ignoring case, and
 * Destroying marks owned components. TProbe logs its name to gFreed when destroyed and keeps every
 * opRemove notification it receives, so each test reads order and notifications from these two
 * records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Component.h"

namespace {

// Shared by all tests; each test that reads it clears it first.
std::vector<std::string> gFreed;

class TProbe : public TComponent {
public:
    TProbe(TComponent* owner, std::string name) : TComponent(owner) { SetName(name); }
    ~TProbe() override { gFreed.push_back(GetName()); }
    std::vector<std::string> heard;

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        // Only removals are kept; the base call runs first so TComponent's own handling is not
        // skipped.
        if (op == opRemove) heard.push_back(c->GetName());
    }
};

class TOther : public TProbe {
public:
    using TProbe::TProbe;
};

}  // namespace

TEST(TComponent, OwnerFreesOwnedComponentsLastCreatedFirst) {
    gFreed.clear();
    auto* owner = new TProbe(nullptr, "Owner");
    new TProbe(owner, "A");
    new TProbe(owner, "B");
    new TProbe(owner, "C");
    EXPECT_EQ(owner->GetComponentCount(), 3);
    delete owner;
    // "Owner" comes first because ~TProbe runs before the base destructor frees C, B, then A.
    EXPECT_EQ(gFreed, (std::vector<std::string>{"Owner", "C", "B", "A"}));
}

TEST(TComponent, FreeingAComponentRemovesItFromItsOwnerAndNotifiesWhoAsked) {
    gFreed.clear();
    TProbe owner(nullptr, "Owner");
    auto* a = new TProbe(&owner, "A");
    auto* watcher = new TProbe(nullptr, "Watcher");
    a->FreeNotification(watcher);
    a->Free();
    EXPECT_EQ(owner.GetComponentCount(), 0);
    EXPECT_EQ(watcher->heard, (std::vector<std::string>{"A"}));
    // The owner hears of A too, without asking, because it owned A.
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"A"}));
    // The watcher going first must not leave a dangling notification behind.
    auto* b = new TProbe(&owner, "B");
    b->FreeNotification(watcher);
    delete watcher;
    delete b;
}

TEST(TComponent, NamesAreUniqueAmongOneOwnersComponentsRegardlessOfCase) {
    TProbe owner(nullptr, "Owner");
    auto* a = new TProbe(&owner, "Button1");
    EXPECT_EQ(owner.FindComponent("BUTTON1"), a);
    EXPECT_EQ(owner.FindComponent("Button2"), nullptr);
    // "button1" differs from "Button1" only in case, so the constructor throws and no second
    // component is kept.
    EXPECT_THROW(new TProbe(&owner, "button1"), Exception);
    EXPECT_EQ(owner.GetComponentCount(), 1);
}

TEST(TComponent, DestroyingStateReachesOwnedComponentsAndClassNamesAreTheCodesOwn) {
    TProbe owner(nullptr, "Owner");
    auto* a = new TOther(&owner, "A");
    EXPECT_EQ(a->ClassName(), "TOther");
    EXPECT_TRUE(InheritsFrom<TProbe>(a));
    EXPECT_FALSE(InheritsFrom<TOther>(&owner));
    owner.Destroying();
    EXPECT_TRUE(a->GetComponentState().contains(csDestroying));
}
