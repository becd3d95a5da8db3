/*
 * Keeps an ownership tree and a web of removal notices between components. Each component holds
 * the components it owns and the components that asked to hear when it goes. The private Insert
 * and Remove keep a child's FOwner and its owner's list in step, and every public ownership change
 * goes through them. FreeNotification registers both sides, and sending or removing notices erases
 * both sides, so neither keeps a pointer to a freed peer. The destructor first marks the subtree
 * as destroying, then notifies listeners, then frees the owned components, and leaves its owner
 * last.
 */
#include "platform/vcl/Component.h"

#include <algorithm>
#include <strings.h>

#include "platform/rtl/SysUtils.h"

namespace {
// The length test comes first, so strncasecmp compares the whole string: "Edit1" and "EDIT1"
// match, but "Edit" and "Edit1" do not.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Removes only the first match, and does nothing when the item is absent.
void Erase(std::vector<TComponent*>& list, TComponent* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}
}  // namespace

TComponent::TComponent(TComponent* AOwner) {
    // InsertComponent sets FOwner and sends opInsert to the owner.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Marking the subtree first lets the children and the listeners see csDestroying while they
    // are notified.
    Destroying();
    SendFreeNotifications();
    DestroyComponents();
    // This runs last, so the owner's other children hear opRemove for this component only after
    // its own children are gone.
    if (FOwner) FOwner->RemoveComponent(this);
}

// Tells everyone who asked; they drop their references before the memory goes.
void TComponent::SendFreeNotifications() {
    while (!FFreeNotifies.empty()) {
        // The entry is popped, and this component is erased from the listener's list, before the
        // call, so the listener never calls back into a component being destroyed.
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        Erase(other->FFreeNotifies, this);
        other->Notification(this, opRemove);
    }
}

void TComponent::SetName(const std::string& Value) {
    if (Value == FName) return;
    // Empty names are never checked, so any number of unnamed siblings is allowed.
    if (FOwner && !Value.empty()) {
        TComponent* other = FOwner->FindComponent(Value);
        // A component finding itself is allowed, so a change of case only, such as "Edit1" to
        // "EDIT1", succeeds.
        if (other && other != this) throw Exception("A component named " + Value + " already exists");
    }
    FName = Value;
}

TComponent* TComponent::GetComponent(int32_t Index) const {
    if (Index < 0 || Index >= GetComponentCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FComponents[static_cast<size_t>(Index)];
}

int32_t TComponent::GetComponentIndex() const {
    // Returns -1 when there is no owner or the component is not in the owner's list.
    if (!FOwner) return -1;
    auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    // Unnamed components can never be found; otherwise the first match in insertion order is
    // returned.
    if (AName.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameName(c->FName, AName)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    // Moving to a new owner first runs the old owner's opRemove notifications.
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    // This runs while AComponent is still owned, so handlers still see its owner.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        // Remove clears FOwner before Free, so the child's destructor does not call
        // RemoveComponent again.
        Remove(last);
        last->Free();
    }
}

void TComponent::Destroying() {
    // The destructor calls this again after Free already did, and the guard keeps the subtree from
    // being walked a second time.
    if (FComponentState.contains(csDestroying)) return;
    FComponentState += csDestroying;
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::Free() {
    Destroying();
    BeforeDestruction();
    delete this;
}

void TComponent::FreeNotification(TComponent* AComponent) {
    // Null and self are ignored, and the find checks keep each list free of duplicates.
    if (!AComponent || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
        AComponent->FFreeNotifies.end())
        AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    DropFreeNotify(AComponent);
    AComponent->DropFreeNotify(this);
}

void TComponent::DropFreeNotify(TComponent* AComponent) { Erase(FFreeNotifies, AComponent); }

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // Only non-null removals are passed on to the owned components.
    if (Operation != opRemove || !AComponent) return;
    // Owned components hear about each other's removal, as the framework does.
    for (TComponent* c : FComponents)
        if (c != AComponent) c->Notification(AComponent, Operation);
}

void TComponent::SetComponentStateItem(TComponentStateItem Item, bool On) {
    if (On) FComponentState += Item;
    else FComponentState -= Item;
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    AComponent->FOwner = nullptr;
    Erase(FComponents, AComponent);
}
